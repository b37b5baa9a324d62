// The contact status dialog: for one directory or busy-lamp entry, the calls at the colleague's
// device, the messages on it and the colleague's presence state. The operator picks up a
// ringing call, reclaims a message or edits the presence state. The model keeps it current
// through its hooks while it is open (on the main thread: the model posts the snapshots a
// worker receives to the main thread before they reach a device). GUI (main) thread only.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "console/dialogs/directory_dialog_host.h"
#include "console/model/window_services.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"
#include "platform/ui_actions.h"
#include "platform/ui_list_box.h"
#include "platform/ui_views.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace console {

class TCallDeviceSnapShot;
class TDisplayObject;
class TDSKContactStatus;
class TInternalDevice;
class TMessageDeviceSnapShot;
class TPresenceStatusAmendFrame;
class TPresenceStatusROFrame;
class TSharedPicture;

class TStatusForm : public QDialog {
public:
    // The navigation entries, and the pages SetEnvironment opens on.
    enum TStatusPage : uint8_t { spCalls = 0, spMessages = 1, spPresence = 2 };

    explicit TStatusForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);
    ~TStatusForm() override;

    // Fills the dialog for the entry and opens it on a page.
    void SetEnvironment(uint8_t page, TDisplayObject* entry);

    // The model holds the lock while it changes the snapshots of the device shown.
    void Lock() ACQUIRE(lock_) { lock_.enter(); }
    void UnLock() RELEASE(lock_) { lock_.leave(); }
    // Adds, changes or removes the line of the call or message (a snapshot in state 1 is
    // recognised by its identity).
    void UpdateCall(TCallDeviceSnapShot* snapshot);
    void UpdateMessage(TMessageDeviceSnapShot* snapshot);
    // The position a message of that sort key goes in at; -1: appended.
    int InsertPosition(const std::string& sortKey) const;
    void RefreshSnapShotCount();
    void SetButtonStates();
    // A presence state downloaded or changed, or deleted (nullptr).
    void UpdateContactStatus(const std::string& reference, TDSKContactStatus* state);
    void UpdatePresenceImage(const TSharedPicture* picture);
    // The model's hooks: the reference of the presence state just stored, and the Edit button.
    void SetStoredPresenceRef(const std::string& reference) { storedPresenceRef_ = reference; }
    const std::string& StoredPresenceRef() const { return storedPresenceRef_; }
    void SetPresenceEditVisible(bool visible);

    void AnswerActionExecute();
    void ReclaimMsgActionExecute();
    void PresenceEditButtonClick();
    void PresenceApplyButtonClick();
    void PresenceCancelButtonClick();
    // Which button is the default in the presence panel.
    void PresenceAmendChange();

    TDisplayObject* Entry() const { return entry_; }
    TInternalDevice* Device() const { return device_; }
    // The navigation entry's caption ("Calls (2)"), empty when it is not listed.
    std::string NavigationCaption(TStatusPage page) const;
    // The panel shown (nullptr: none).
    QWidget* ShownPanel() const { return shownPanel_; }
    // The snapshot of a line of the calls or messages list.
    TCallDeviceSnapShot* CallLine(int row) const;
    TMessageDeviceSnapShot* MessageLine(int row) const;

    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }
    void reject() override { CloseWith(ModalResult::mrCancel); }

    platform::ui::ListBox* const ButtonsListView;
    QGroupBox* const BaseGroupBox;
    QWidget* const BasePanel;
    QWidget* const CallsBasePanel;
    platform::ui::ReportView* const CallsListView;
    QWidget* const MessagesBasePanel;
    platform::ui::ListBox* const MessagesListBox;
    QPlainTextEdit* const MessageMemo;
    TPresenceStatusROFrame* const PresenceStatusROFrame;
    TPresenceStatusAmendFrame* const PresenceStatusAmendFrame;
    QPushButton* const PresenceEditButton;
    QPushButton* const PresenceApplyButton;
    QPushButton* const PresenceCancelButton;
    QPushButton* const CloseButton;
    QPushButton* const Button1;
    platform::ui::ActionList* const Actions;
    platform::ui::Action* const AnswerAction;
    platform::ui::Action* const ReclaimMsgAction;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct NavigationEntry {
        TStatusPage page;
        std::string base;
        QWidget* panel;
    };
    class CallsDelegate;
    void ActivateCurrentPanel(int navigationRow, QWidget* panel);
    void ButtonsListViewChange(int row);
    void MessagesListBoxClick();
    void DrawNavigationLine(QPainter& painter, int row, const QRect& rect);
    void DrawMessageLine(QPainter& painter, int row, const QRect& rect);
    int NavigationRow(TStatusPage page) const;
    void RemoveNavigation(TStatusPage page);
    void SetHelpJumps();
    const TSharedPicture* CallPicture(int32_t state) const;

    TDirectoryDialogHost& host_;
    platform::CriticalSection lock_;
    TDisplayObject* entry_ = nullptr;
    TInternalDevice* device_ = nullptr;
    std::vector<NavigationEntry> navigation_;
    std::vector<std::string> captions_; // the navigation lines' captions
    QWidget* shownPanel_ = nullptr;
    // Set from creation to the first showing and while a call line changes: every change of
    // the selected call line is allowed then.
    bool updating_ = true;
    const TMessageDeviceSnapShot* memoMessage_ = nullptr;
    std::string storedPresenceRef_;
};

} // namespace console
