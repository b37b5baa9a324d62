// What the console's model asks of the console dialogs: which dialog is open and what it
// shows, closing it, and the hooks through which the model updates an open dialog. The
// dialogs implement ConsoleDialogs; tests use a fake. Main thread only.
#pragma once

#include <string>

#include "console/model/window_services.h"

namespace console {

// Model classes the dialogs show (defined by the model units that own them).
class TCallObject;
class TContactDetails;
class TCallFilter;
class TProfile;
class TMeeting;
class TProfileMeeting;
class TDSKContactStatus;
class TCallDeviceSnapShot;
class TMessageDeviceSnapShot;
// One of the shared pictures that the console window makes at start.
class TSharedPicture;

enum class ConsoleDialog {
    AlternateNumbersForm,
    AlternatePickerForm,
    MeetingsForm,
    OperatorSettingsForm,
    PagingForm,
    PresenceSetWarningForm,
    StatusForm,
    UpdateContactForm,
    XMLMsgReplyForm,
    SalutationForm,
    SpeedDialForm,
};

class ConsoleDialogs {
public:
    virtual ~ConsoleDialogs() = default;

    // Open (its global instance exists) and visible.
    virtual bool DialogExists(ConsoleDialog dialog) const = 0;
    virtual bool DialogVisible(ConsoleDialog dialog) const = 0;
    // Closes an open dialog with a modal result (Cancel on a lost connection, 2 when the call
    // it shows ends, OK to replace the presence warning).
    virtual void CloseDialog(ConsoleDialog dialog, ModalResult result) = 0;
    // The call that the paging, presence-warning or page-reply dialog shows, or nullptr.
    virtual TCallObject* DialogCall(ConsoleDialog dialog) const = 0;
    // The display object that the status or presence-warning dialog shows, or nullptr.
    virtual TObject* DialogDisplayObject(ConsoleDialog dialog) const = 0;
    // The display object of the selected line of the presence warning's list, or nullptr.
    virtual TObject* PresenceWarningSelectedObject() const = 0;
    // A display object taken out of the directory leaves the list of the alternate-numbers
    // window or the alternate picker.
    virtual void RemoveDisplayObjectLine(ConsoleDialog dialog, const TObject* displayObject) = 0;
    // The park item of the dialog's call-control toolbar is bound to another action.
    virtual void RebindParkAction(ConsoleDialog dialog, WindowAction action) = 0;

    // Alternate numbers.
    virtual void AlternateNumbersPopulateList(TContactDetails* contact) = 0;

    // Meetings.
    virtual void MeetingsClearProfileMeetings(TProfile* profile) = 0;
    virtual void MeetingsUpdateProfileMeeting(TProfileMeeting* meeting) = 0;
    virtual void MeetingsRefreshMeetings() = 0;
    virtual void MeetingsUpdateMeeting(TMeeting* meeting) = 0;

    // Operator settings: refreshes the connection controls of the server page.
    virtual void OperatorSettingsSetServerTabEnabledState() = 0;

    // Shows the dialog modally; the button it was closed with.
    virtual ModalResult ShowDialogModal(ConsoleDialog dialog) = 0;

    // Presence warning.
    virtual void PresenceWarningSetEnvironment(TCallObject* call, TContactDetails* contact) = 0;
    virtual void PresenceWarningUpdatePhoneStatus(const TSharedPicture* picture,
                                                  const std::string& stateText) = 0;

    // Colleague status.
    virtual void StatusSetButtonStates() = 0;
    virtual void StatusSetStoredPresenceRef(const std::string& reference) = 0;
    virtual void StatusSetPresenceEditVisible(bool visible) = 0;
    // A contact's changed status, or its removal (nullptr).
    virtual void StatusUpdateContactStatus(const std::string& contactRef, TDSKContactStatus* status) = 0;
    virtual void StatusLock() = 0;
    virtual void StatusUnLock() = 0;
    virtual void StatusUpdateCall(TCallDeviceSnapShot* snapshot) = 0;
    virtual void StatusUpdateMessage(TMessageDeviceSnapShot* snapshot) = 0;
    virtual void StatusUpdatePresenceImage(const TSharedPicture* picture) = 0;

    // Contact dialog.
    virtual std::string UpdateContactNewContactRef() const = 0;
    virtual void SetUpdateContactNewContactRef(const std::string& reference) = 0;
    virtual void UpdateContactAddConfirmedRef(const std::string& numberRef) = 0;
    virtual void UpdateContactRemoveConfirmedRef(const std::string& numberRef) = 0;
    virtual bool UpdateContactHasConfirmedRef(const std::string& numberRef) const = 0;
    virtual void UpdateContactCreateNewContactItems(const std::string& contactRef) = 0;
    virtual void UpdateContactCreateNewContactNumbers(const std::string& contactRef) = 0;
    virtual void UpdateContactCreateNewContactInfo(const std::string& contactRef) = 0;
    // `group` -1: none.
    virtual void UpdateContactAddNewNumberToDirectoryGroup(const std::string& numberRef, int group) = 0;
    virtual void UpdateContactRemoveAlternateFromScreen(TContactDetails* contact) = 0;

    // Salutation: fills the salutation window for a call filter before it is shown.
    virtual void SalutationSetEnvironment(TCallFilter* filter) = 0;
};

// There are dialog services, and the dialog exists and is visible.
inline bool DialogShown(const ConsoleDialogs* dialogs, ConsoleDialog dialog) {
    return dialogs && dialogs->DialogExists(dialog) && dialogs->DialogVisible(dialog);
}

} // namespace console
