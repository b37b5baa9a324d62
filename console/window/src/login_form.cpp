/*
 * Runs the modal login dialog: it takes a name, password, extension and phone type, and starts the
 * connection to the server last used. Each showing passes through showEvent to FormActivate, which
 * reloads the fields from the operator's stored settings and undoes the disabling left by an
 * earlier attempt. LoginBtnClick starts the connection without waiting for its outcome, so on a
 * good start the dialog stays open and disabled until something calls CloseWith. Return and Escape
 * in the extension box take a path of their own, through eventFilter to ExtComboBoxKeyUp, which
 * clicks the same buttons as the mouse.
 */
#include "console/window/login_form.h"

#include "console/model/connection_management.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/texts/string_constants.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {
// Lets FormActivate treat a name of nothing but blanks as no name at all.
std::string trimmed(const QString& text) {
    return std::string(platform::trim(fromQt(text)));
}
} // namespace

// Builds the widgets once and leaves their values to FormActivate. The tsapi function is stored
// rather than called, so the device list is looked up when the dialog is shown, not when it is
// made.
TLoginForm::TLoginForm(TConsoleContext& context, std::function<TTSAPI*()> tsapi, QWidget* parent)
    : QDialog(parent), context_(context), tsapi_(std::move(tsapi)) {
    setObjectName("LoginForm");
    setWindowTitle("Login");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    auto* details = new QGroupBox(" Zarazeri Details ", this);
    details->setObjectName("ZarazeriDetailsGroup");
    auto* detailsLayout = new QFormLayout(details);
    LoginName = new QLineEdit(details);
    LoginName->setObjectName("LoginName");
    LoginName->setMaxLength(49);
    // Upper-case as typed.
    QObject::connect(LoginName, &QLineEdit::textEdited, LoginName, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is kept and put back. Typing "b"
        // between "A" and "C" gives "AbC" with the cursor at 2; the text becomes "ABC" and the
        // cursor returns to 2 instead of 3. setText does not emit textEdited, so this handler does
        // not call itself, and a name loaded from the settings keeps its own case.
        const int cursor = LoginName->cursorPosition();
        LoginName->setText(text.toUpper());
        LoginName->setCursorPosition(cursor);
    });
    LoginPassword = new QLineEdit(details);
    LoginPassword->setObjectName("LoginPassword");
    LoginPassword->setMaxLength(49);
    LoginPassword->setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask as a character code; 42 is the asterisk, used in place of the
    // style's own mask.
    LoginPassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
    // The password is upper-cased as well, so "abc" and "ABC" are the same password once typed
    // here. The mask hides the change from the operator.
    QObject::connect(LoginPassword, &QLineEdit::textEdited, LoginPassword, [this](const QString& text) {
        const int cursor = LoginPassword->cursorPosition();
        LoginPassword->setText(text.toUpper());
        LoginPassword->setCursorPosition(cursor);
    });
    detailsLayout->addRow("Login Name: ", LoginName);
    detailsLayout->addRow("Password: ", LoginPassword);
    layout->addWidget(details);

    auto* device = new QGroupBox(" Device Details ", this);
    device->setObjectName("DeviceDetailsGroup");
    auto* deviceLayout = new QFormLayout(device);
    ExtComboBox = new QComboBox(device);
    ExtComboBox->setObjectName("ExtComboBox");
    ExtComboBox->setMaxVisibleItems(20);
    // This policy covers text a user enters into the editable box. Items added by code go to the
    // end whatever it says, which is why FormActivate sorts the list itself.
    ExtComboBox->setInsertPolicy(QComboBox::InsertAlphabetically);
    // The filter sees the box's key events before the box does, so eventFilter can hold back
    // Return and Escape.
    ExtComboBox->installEventFilter(this);
    PhoneTypeComboBox = new QComboBox(device);
    PhoneTypeComboBox->setObjectName("PhoneTypeComboBox");
    deviceLayout->addRow("Extension: ", ExtComboBox);
    deviceLayout->addRow("Type: ", PhoneTypeComboBox);
    layout->addWidget(device);

    auto* buttons = new QHBoxLayout;
    LoginBtn = new QPushButton("&Login", this);
    LoginBtn->setObjectName("LoginBtn");
    // ExtComboBoxKeyUp checks this default state before it lets Return log in.
    LoginBtn->setDefault(true);
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("&Help", this);
    HelpBtn->setObjectName("HelpBtn");
    buttons->addStretch();
    buttons->addWidget(LoginBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    QObject::connect(LoginBtn, &QPushButton::clicked, this, [this] { LoginBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    QObject::connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    setTabOrder(LoginName, LoginPassword);
    setTabOrder(LoginPassword, ExtComboBox);
    setTabOrder(ExtComboBox, PhoneTypeComboBox);
    setTabOrder(PhoneTypeComboBox, LoginBtn);
    setTabOrder(LoginBtn, CancelBtn);
    setTabOrder(CancelBtn, HelpBtn);
    // At least 320 wide, with the height left to the layout: a hint of 280 by 210 becomes 320 by
    // 210.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void TLoginForm::setControlsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{LoginName, LoginPassword, ExtComboBox,
                                                      PhoneTypeComboBox, LoginBtn, CancelBtn, HelpBtn})
        w->setEnabled(on);
    // Paints at once. LoginBtnClick goes straight on to the connection call, and a change left to
    // the event loop would not show until that call was over.
    repaint();
}

void TLoginForm::EnableFormControls() {
    setControlsEnabled(true);
}

void TLoginForm::DisableFormControls() {
    setControlsEnabled(false);
}

// Blocks in the dialog's own event loop until CloseWith or a rejection ends it, and returns that
// result; Cancel gives QDialog::Rejected, which is 0.
int TLoginForm::ShowModal() {
    return exec();
}

void TLoginForm::CloseWith(int result) {
    done(result);
}

void TLoginForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Brings the dialog to its starting state, and so has to give the same outcome however often it is
// shown. Lists are therefore cleared or tested for being empty before they are filled.
void TLoginForm::FormActivate() {
    try {
        // A login that got under way leaves the controls disabled, so a later showing has to
        // enable them here before focus can be set.
        EnableFormControls();
        GP_MouseOn();
        const TRegistryObject& settings = *context_.G_Operator_Registry;
        LoginName->setText(toQt(std::string(platform::trim(settings.UserName))));
        LoginPassword->clear();
        // With a name already known the operator has just the password to type, so focus goes
        // there.
        if (!trimmed(LoginName->text()).empty()) {
            if (LoginPassword->isEnabled())
                LoginPassword->setFocus();
        } else if (LoginName->isEnabled()) {
            LoginName->setFocus();
        }
        if (settings.ServerBasedCallControl) {
            // A plain text field showing the operator's extension.
            ExtComboBox->clear();
            ExtComboBox->setEditable(true);
            ExtComboBox->setEditText(toQt(settings.UserExt));
        } else {
            // Without server-based call control the extension has to be one of the listed devices,
            // so free text is turned off.
            ExtComboBox->setEditable(false);
            TTSAPI* tsapi = tsapi_ ? tsapi_() : nullptr;
            // The list is read once and kept for later showings. If there is no TSAPI object yet,
            // the box stays empty and the next showing tries again.
            if (ExtComboBox->count() == 0 && tsapi) {
                GP_LogFields({"TLoginForm.FormActivate", "SetFirstDeviceInList"});
                if (tsapi->SetFirstDeviceInList()) {
                    GP_LogFields({"TLoginForm.FormActivate", "SetFirstDeviceInList - SUCCESS"});
                    // SetFirstDeviceInList has already moved to the first device, so its name is
                    // read before stepping on; testing SetNextDeviceInList first would lose it. A
                    // null name is skipped without ending the walk.
                    do {
                        if (const char* name = tsapi->GetCurrentDeviceInList())
                            ExtComboBox->addItem(toQt(name));
                    } while (tsapi->SetNextDeviceInList());
                    // The items are text and sort as text: "1000" comes before "999".
                    ExtComboBox->model()->sort(0);
                } else {
                    GP_LogFields({"TLoginForm.FormActivate", "SetFirstDeviceInList - FAILURE"});
                }
            }
            // findText returns -1 for an extension that is not listed, which leaves nothing
            // selected rather than a wrong device. The match is on the whole text, so "201" does
            // not pick "2011".
            ExtComboBox->setCurrentIndex(ExtComboBox->findText(toQt(settings.UserExt), Qt::MatchExactly));
        }
        PhoneTypeComboBox->clear();
        PhoneTypeComboBox->addItem(toQt(strHANDSET_TEXT));
        PhoneTypeComboBox->addItem(toQt(strHEADSET_TEXT));
        // With no stored type, the handset stays selected, as the first item added to an empty box
        // becomes current.
        if (!settings.UserType.empty())
            PhoneTypeComboBox->setCurrentIndex(PhoneTypeComboBox->findText(toQt(settings.UserType)));
        // A stored type that matches neither text gives -1 above, and falls back to the handset.
        if (PhoneTypeComboBox->currentIndex() < 0)
            PhoneTypeComboBox->setCurrentIndex(0);
    } catch (const std::exception& e) {
        EXCEPTION("TLoginForm.FormActivate", e.what());
    }
}

// Starts the login but does not read the name, password or extension itself. The controls go off
// first so that a second click cannot start another attempt while this one runs.
void TLoginForm::LoginBtnClick() {
    try {
        DisableFormControls();
        GP_MouseOff();
        agent::TQDXAgent* agent = context_.G_OperatorOBJ;
        // With a connection already up there is nothing to connect, so the work goes on from the
        // update check and the controls stay disabled.
        if (agent && agent->Connected()) {
            GP_CheckForAppUpdates();
            return;
        }
        const TRegistryObject& settings = *context_.G_Operator_Registry;
        const std::string server = settings.LastConnectedServer;
        const int32_t port = GP_ServerPort(server);
        const int32_t result = GP_QDXConnect("TLoginForm.LoginBtnClick", server, port, true);
        if (result == 0)
            return; // the connection event carries on
        // 1 and 2 have messages of their own. Another non-zero result shows none, but still gives
        // the controls back below for a new try.
        if (result == 1)
            platform::ui::showInformation(strCONNECTION_FAILURE_OCCURED + "\r" + strSERVER + server + ", " +
                                              strUSING_SERVER_PORT + std::to_string(port) + ".\r\r" +
                                              strENSURE_SERVER_ACTIVE + "\r" + strINFORMATION_IS_CORRECT,
                                          {}, this);
        else if (result == 2)
            platform::ui::showInformation(strSERVER + server + strCANNOT_BE_LOCATED, {}, this);
        EnableFormControls();
        GP_MouseOn();
    } catch (const std::exception& e) {
        EXCEPTION("TLoginForm.LoginBtnClick", e.what());
    }
}

void TLoginForm::CancelBtnClick() {
    try {
        LoginName->clear();
        // setEditText acts on an editable box; a fixed list is emptied of its choice by index -1
        // instead. Both forms are handled because FormActivate switches between them.
        ExtComboBox->setEditText({});
        if (!ExtComboBox->isEditable())
            ExtComboBox->setCurrentIndex(-1);
        LoginPassword->clear();
        reject();
    } catch (const std::exception& e) {
        EXCEPTION("TLoginForm.CancelBtnClick", e.what());
    }
}

void TLoginForm::HelpBtnClick() {
    try {
        platform::ui::HelpFolder(platform::programFolder() / "HELP").showContext(kHelpTopic);
    } catch (const std::exception& e) {
        EXCEPTION("TLoginForm.HelpBtnClick", e.what());
    }
}

// Uses click() so that the keys run the same handlers as the buttons, and checks the button's
// state first, as the controls are disabled during an attempt.
void TLoginForm::ExtComboBoxKeyUp(int key) {
    try {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (LoginBtn->isEnabled() && LoginBtn->isDefault())
                LoginBtn->click();
        } else if (key == Qt::Key_Escape) {
            if (CancelBtn->isEnabled())
                CancelBtn->click();
        }
    } catch (const std::exception& e) {
        EXCEPTION("TLoginForm.ExtComboBoxKeyUp", e.what());
    }
}

bool TLoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ExtComboBox && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            ExtComboBoxKeyUp(key);
            // True ends the event here; the box and the dialog do not see the release.
            return true;
        }
    }
    // Enter and Escape act on the release, as the dialog's keys.
    if (watched == ExtComboBox && event->type() == QEvent::KeyPress) {
        // Without swallowing the press, QDialog would act on it and the release would then act
        // again, so one Return could start two logins.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace console
