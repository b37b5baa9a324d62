/*
 * Tells the user that the person being called has a presence status set, and offers that contact's
 * alternate numbers to call instead. The constructor builds the widgets and puts the host's call
 * control actions on a toolbar; SetEnvironment then fills them for one call and contact. From
 * there on, the entry selected in the alternate numbers list is the target of those actions:
 * eventFilter notices a changed selection and SetBtnStates passes it on. The actions are shared
 * with the rest of the console, so done has to give them back to the main window's selection when
 * the dialog ends.
 */
#include "console/dialogs/presence_warning_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

#include "console/dialogs/directory_frame.h"
#include "console/dialogs/presence_frames.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "platform/ui_text.h"

namespace console {

namespace {
// The pictures beside the state picture: secondary, meeting; external entries show their device.
constexpr uint8_t kPictureFlags = epSecondary | epMeeting | epDeviceForExternal;
} // namespace

TPresenceSetWarningForm::TPresenceSetWarningForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent), WarningImage(new QLabel(this)),
      PresenceWarningLabel(
          new QLabel(QStringLiteral("The person you are trying to call has a presence status set."), this)),
      PresenceDetailsGroupBox(new QGroupBox(QStringLiteral("Presence Status Details "), this)),
      PresenceDetailsFrame(new TPresenceStatusROFrame(host, PresenceDetailsGroupBox)),
      PhoneStateGroupBox(new QGroupBox(QStringLiteral(" Phone State "), this)),
      PhoneStateImage(new QLabel(PhoneStateGroupBox)), PhoneStatusLabel(new QLabel(PhoneStateGroupBox)),
      AlternateDetailsGroupBox(new QGroupBox(QStringLiteral("Alternate Contact Details "), this)),
      AlternateNumbersFrame(new TDirectoryFrame(host, AlternateDetailsGroupBox)),
      CallControlActionToolBar(new QToolBar(this)),
      CloseButton(new QPushButton(QStringLiteral("&Close"), this)), host_(host) {
    setObjectName(QStringLiteral("PresenceSetWarningForm"));
    WarningImage->setObjectName(QStringLiteral("WarningImage"));
    WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    PresenceWarningLabel->setObjectName(QStringLiteral("PresenceWarningLabel"));
    PresenceWarningLabel->setWordWrap(true);
    QFont bold = PresenceWarningLabel->font();
    bold.setBold(true);
    PresenceWarningLabel->setFont(bold);
    PhoneStateImage->setObjectName(QStringLiteral("PhoneStateImage"));
    PhoneStateImage->setFixedSize(16, 16);
    PhoneStatusLabel->setObjectName(QStringLiteral("PhoneStatusLabel"));
    AlternateNumbersFrame->setObjectName(QStringLiteral("AlternateNumbersFrame"));
    PresenceDetailsFrame->setObjectName(QStringLiteral("PresenceDetailsFrame"));
    CallControlActionToolBar->setObjectName(QStringLiteral("CallControlActionToolBar"));
    CallControlActionToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar shows the host's own action objects and does not own them. Enabling or disabling
    // one elsewhere is therefore visible here at once, and the actions outlive the dialog.
    for (QAction* action : host.CallControlActions())
        CallControlActionToolBar->addAction(action);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter pressed
    // elsewhere in the dialog could press Close.
    CloseButton->setAutoDefault(false);
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseWith(ModalResult::mrCancel); });

    auto* warning = new QHBoxLayout;
    warning->addWidget(WarningImage);
    warning->addWidget(PresenceWarningLabel, 1);
    (new QVBoxLayout(PresenceDetailsGroupBox))->addWidget(PresenceDetailsFrame);
    auto* phone = new QHBoxLayout(PhoneStateGroupBox);
    phone->addWidget(PhoneStateImage);
    phone->addWidget(PhoneStatusLabel, 1);
    (new QVBoxLayout(AlternateDetailsGroupBox))->addWidget(AlternateNumbersFrame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(warning);
    layout->addWidget(PresenceDetailsGroupBox);
    layout->addWidget(PhoneStateGroupBox);
    layout->addWidget(AlternateDetailsGroupBox, 1);
    layout->addWidget(CallControlActionToolBar);
    layout->addLayout(buttons);
    resize(640, 560);
    setProperty("HelpContext", 343);

    // The actions follow the list after a click and after Up or Down.
    AlternateNumbersFrame->DirectoryListView->viewport()->installEventFilter(this);
    AlternateNumbersFrame->DirectoryListView->installEventFilter(this);
}

// A filter sees an event before the watched widget does. Releases are used because the preceding
// press has by then moved the selection; at the press itself the old entry would still be read.
// The base result is returned unchanged, so the list still gets its events.
bool TPresenceSetWarningForm::eventFilter(QObject* watched, QEvent* event) {
    const bool result = QDialog::eventFilter(watched, event);
    // Item views receive mouse events on their viewport but key events on the view itself, which
    // is why two objects are watched.
    if (watched == AlternateNumbersFrame->DirectoryListView->viewport() &&
        event->type() == QEvent::MouseButtonRelease)
        SetBtnStates();
    if (watched == AlternateNumbersFrame->DirectoryListView && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            SetBtnStates();
    }
    return result;
}

// With a null contact the stored state and internal object become null and the widgets keep what
// they showed. An exception is logged and ends the filling at that step.
void TPresenceSetWarningForm::SetEnvironment(TCallObject* call, TContactDetails* contact) {
    try {
        call_ = call;
        state_ = contact ? contact->ContactStatus : nullptr;
        internal_ = contact ? contact->GetInternalDisplayObject() : nullptr;
        if (!contact)
            return;
        // The brackets stay even without a status: "Reception - [Away]" with one, "Reception - []"
        // without.
        setWindowTitle(platform::ui::toQt(contact->GetFullName() + " - [" +
                                          (state_ ? state_->GetPresenceName() : std::string()) + "]"));
        PresenceDetailsFrame->UpdateScreenDetails(state_ ? state_->GetStatusImage() : nullptr, state_);
        AlternateNumbersFrame->SetEnvironment(contact, TDirectoryFrameMode::PresenceWarning,
                                              &consoleSettings().AlternateNumbersColumns, kPictureFlags);
        AlternateNumbersFrame->DirectoryListView->setFocus();
        // An entry that is not monitored has no phone state to show, so picture and text are left
        // alone.
        if (internal_ && internal_->IsMonitored())
            UpdatePhoneStatus(internal_->GetDeviceImage(), internal_->GetStateText());
        // Runs after the list has been filled, because it reads the list's selection.
        SetBtnStates();
    } catch (const std::exception& e) {
        EXCEPTION("TPresenceSetWarningForm.SetEnvironment", e.what());
    }
}

// Catches its own exceptions, so a failure here does not keep SetEnvironment from going on to set
// the buttons.
void TPresenceSetWarningForm::UpdatePhoneStatus(const TSharedPicture* picture, const std::string& text) {
    try {
        PhoneStateImage->setPixmap(host_.Picture(picture));
        PhoneStatusLabel->setText(platform::ui::toQt(text));
    } catch (const std::exception& e) {
        EXCEPTION("TPresenceSetWarningForm.UpdatePhoneStatus", e.what());
    }
}

TCustomDisplayObject* TPresenceSetWarningForm::SelectedObject() const {
    return AlternateNumbersFrame->SelectedEntry();
}

// Buttons, directory menu and host all get the same entry, read once, so they cannot disagree
// about the target.
void TPresenceSetWarningForm::SetBtnStates() {
    try {
        TCustomDisplayObject* target = SelectedObject();
        GP_SetupToolButtonState(target);
        GP_SetDirectoryMenuStatus(target);
        host_.SetCallControlTarget(target);
    } catch (const std::exception& e) {
        EXCEPTION("TPresenceSetWarningForm.SetBtnStates", e.what());
    }
}

void TPresenceSetWarningForm::RebindToolBarAction(QAction* from, QAction* to) {
    if (!from || !to || !CallControlActionToolBar->actions().contains(from))
        return;
    // Inserted before the old action is removed, because the old one marks the position. Once it
    // was gone, the new action would land at the end of the bar.
    CallControlActionToolBar->insertAction(from, to);
    CallControlActionToolBar->removeAction(from);
}

// Accepting, rejecting and closing the window all end up here, so the actions are handed back
// whichever way the dialog ends.
void TPresenceSetWarningForm::done(int result) {
    // Hidden first: the main window's own selection is the one that counts then.
    QDialog::done(result);
    try {
        // Drops the entry from this dialog's list as target before the buttons and menu are set
        // for the main window's selection.
        host_.SetCallControlTarget(nullptr);
        TCustomDisplayObject* own = GP_SelectedDisplayObject();
        GP_SetupToolButtonState(own);
        GP_SetDirectoryMenuStatus(own);
    } catch (const std::exception& e) {
        EXCEPTION("TPresenceSetWarningForm.FormClose", e.what());
    }
}

} // namespace console
