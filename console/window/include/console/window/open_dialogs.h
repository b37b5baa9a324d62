// The console's dialogs as the model reaches them: each dialog has a form reference that points
// at it while it is open, through which the event processing finds it to close or update it.
// The window's actions open the dialogs one use at a time with the reference set; the presence
// warning is made on first use and kept. Also what the directory, status, meetings, contact and
// settings dialogs ask of the main window, and the running of the settings dialog for the
// window's preferences action. Made and owned by the main window. Main (GUI) thread only.
#pragma once

#include <memory>
#include <string>

#include "console/dialogs/contact_dialog_host.h"
#include "console/dialogs/directory_dialog_host.h"
#include "console/dialogs/settings_services.h"
#include "console/model/dialog_services.h"

class QDialog;

namespace console {

class TConsoleForm;
class TAlternateNumbersForm;
class TMeetingsForm;
class TStatusForm;
class TPresenceSetWarningForm;
class TSalutationForm;
class TSpeedDialForm;
namespace dialogs {
class TUpdateContactForm;
class TAlternatePickerForm;
} // namespace dialogs

class TOpenDialogs final : public ConsoleDialogs,
                           public TDirectoryDialogHost,
                           public dialogs::ContactDialogHost,
                           public TSettingsConsole {
public:
    explicit TOpenDialogs(TConsoleForm& form);
    ~TOpenDialogs() override;
    TOpenDialogs(const TOpenDialogs&) = delete;
    TOpenDialogs& operator=(const TOpenDialogs&) = delete;

    // The form references of the dialogs made for one use (none while closed).
    TAlternateNumbersForm* AlternateNumbersForm = nullptr;
    TMeetingsForm* MeetingsForm = nullptr;
    TStatusForm* StatusForm = nullptr;
    dialogs::TUpdateContactForm* UpdateContactForm = nullptr;
    // The picker that the open contact dialog shows, or none.
    dialogs::TAlternatePickerForm* AlternatePickerForm() const;
    // The presence warning (none before its first filling) and the salutation between its
    // filling and the end of its showing.
    TPresenceSetWarningForm* PresenceSetWarningForm() const { return presenceWarning_.get(); }
    TSalutationForm* SalutationForm() const { return salutation_.get(); }
    // The open dialog, or none.
    QDialog* Dialog(ConsoleDialog dialog) const;
    // The operator settings dialog, made for the one showing (its own global refers to it).
    void RunOperatorSettings();

    // ConsoleDialogs.
    bool DialogExists(ConsoleDialog dialog) const override;
    bool DialogVisible(ConsoleDialog dialog) const override;
    void CloseDialog(ConsoleDialog dialog, ModalResult result) override;
    TCallObject* DialogCall(ConsoleDialog dialog) const override;
    TObject* DialogDisplayObject(ConsoleDialog dialog) const override;
    TObject* PresenceWarningSelectedObject() const override;
    void RemoveDisplayObjectLine(ConsoleDialog dialog, const TObject* displayObject) override;
    void RebindParkAction(ConsoleDialog dialog, WindowAction action) override;
    void AlternateNumbersPopulateList(TContactDetails* contact) override;
    void MeetingsClearProfileMeetings(TProfile* profile) override;
    void MeetingsUpdateProfileMeeting(TProfileMeeting* meeting) override;
    void MeetingsRefreshMeetings() override;
    void MeetingsUpdateMeeting(TMeeting* meeting) override;
    void OperatorSettingsSetServerTabEnabledState() override;
    ModalResult ShowDialogModal(ConsoleDialog dialog) override;
    void PresenceWarningSetEnvironment(TCallObject* call, TContactDetails* contact) override;
    void PresenceWarningUpdatePhoneStatus(const TSharedPicture* picture,
                                          const std::string& stateText) override;
    void StatusSetButtonStates() override;
    void StatusSetStoredPresenceRef(const std::string& reference) override;
    void StatusSetPresenceEditVisible(bool visible) override;
    void StatusUpdateContactStatus(const std::string& contactRef, TDSKContactStatus* status) override;
    void StatusLock() override;
    void StatusUnLock() override;
    void StatusUpdateCall(TCallDeviceSnapShot* snapshot) override;
    void StatusUpdateMessage(TMessageDeviceSnapShot* snapshot) override;
    void StatusUpdatePresenceImage(const TSharedPicture* picture) override;
    std::string UpdateContactNewContactRef() const override;
    void SetUpdateContactNewContactRef(const std::string& reference) override;
    void UpdateContactAddConfirmedRef(const std::string& numberRef) override;
    void UpdateContactRemoveConfirmedRef(const std::string& numberRef) override;
    bool UpdateContactHasConfirmedRef(const std::string& numberRef) const override;
    void UpdateContactCreateNewContactItems(const std::string& contactRef) override;
    void UpdateContactCreateNewContactNumbers(const std::string& contactRef) override;
    void UpdateContactCreateNewContactInfo(const std::string& contactRef) override;
    void UpdateContactAddNewNumberToDirectoryGroup(const std::string& numberRef, int group) override;
    void UpdateContactRemoveAlternateFromScreen(TContactDetails* contact) override;
    void SalutationSetEnvironment(TCallFilter* filter) override;

    // TDirectoryDialogHost and TSettingsConsole.
    void ShowHelp(int context) override;
    std::vector<QAction*> CallControlActions() override;
    void SetCallControlTarget(TCustomDisplayObject* target) override;

    // ContactDialogHost.
    std::optional<std::string> SelectedCallCLI() const override;
    bool OpenUrl(const std::string& url) override;

    // TSettingsConsole.
    void SetupBusyLampSort() override;
    void SetupInternalDirectorySort() override;
    void SetupExternalDirectorySort() override;
    void PopulateBusyLampList() override { populate(0); }
    void PopulateInternalDirectoryList() override { populate(1); }
    void PopulateExternalDirectoryList() override { populate(2); }
    void SetupInternalDirectory(bool rebuildHeader) override;
    void SetupExternalDirectory(bool rebuildHeader) override;
    void RepaintList(WindowList list) override;
    void RepaintHeader(WindowList list) override;
    void RefreshRoutingTagInfo() override;
    void SetFilterButtonStates() override;

private:
    // Refills a directory panel's list from the view it shows, in its sort column's order.
    void populate(int panel);

    TConsoleForm& form_;
    TOperatorAgent agent_;
    std::unique_ptr<TPresenceSetWarningForm> presenceWarning_;
    std::unique_ptr<TSalutationForm> salutation_;
};

} // namespace console
