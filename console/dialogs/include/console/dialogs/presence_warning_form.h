// The presence warning: shown when the operator dials a contact that has a presence state set.
// It shows the state, the colleague's phone state and alternate numbers, and points the main
// window's call-control actions at the alternate chosen in its list. One window for the whole
// run. GUI (main) thread only.
#pragma once

#include <QDialog>

#include <string>

#include "console/dialogs/directory_dialog_host.h"
#include "console/model/window_services.h"

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolBar;

namespace console {

class TCallObject;
class TContactDetails;
class TCustomDisplayObject;
class TDirectoryFrame;
class TDisplayObject;
class TDSKContactStatus;
class TPresenceStatusROFrame;
class TSharedPicture;

class TPresenceSetWarningForm : public QDialog {
public:
    explicit TPresenceSetWarningForm(TDirectoryDialogHost& host, QWidget* parent = nullptr);

    // Fills the window for the call being made (or none) and the contact dialled.
    void SetEnvironment(TCallObject* call, TContactDetails* contact);
    // The phone state of the contact's internal entry.
    void UpdatePhoneStatus(const TSharedPicture* picture, const std::string& text);
    // The main window's call-control actions work on the alternate selected in the list.
    void SetBtnStates();
    // The park item of the tool bar is bound to another action.
    void RebindToolBarAction(QAction* from, QAction* to);

    TCallObject* Call() const { return call_; }
    TDSKContactStatus* State() const { return state_; }
    TDisplayObject* InternalEntry() const { return internal_; }
    // The entry of the selected line of the alternate numbers, or nullptr.
    TCustomDisplayObject* SelectedObject() const;

    void CloseWith(ModalResult result) { done(static_cast<int>(result)); }
    void reject() override { CloseWith(ModalResult::mrCancel); }
    // Closing gives the actions back to the main window's own selection.
    void done(int result) override;

    QLabel* const WarningImage;
    QLabel* const PresenceWarningLabel;
    QGroupBox* const PresenceDetailsGroupBox;
    TPresenceStatusROFrame* const PresenceDetailsFrame;
    QGroupBox* const PhoneStateGroupBox;
    QLabel* const PhoneStateImage;
    QLabel* const PhoneStatusLabel;
    QGroupBox* const AlternateDetailsGroupBox;
    TDirectoryFrame* const AlternateNumbersFrame;
    QToolBar* const CallControlActionToolBar;
    QPushButton* const CloseButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDirectoryDialogHost& host_;
    TCallObject* call_ = nullptr;
    TDSKContactStatus* state_ = nullptr;
    TDisplayObject* internal_ = nullptr;
};

} // namespace console
