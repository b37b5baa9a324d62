#include "admin/app/logon_forms.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <exception>

#include "admin/app/main_form.h"
#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "platform/registry.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "serverlink/scramble.h"

namespace admin {

namespace {

std::string trimmed(const QLineEdit& edit) {
    return platform::ui::fromQt(edit.text().trimmed());
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return platform::ui::toQt(a).compare(platform::ui::toQt(b), Qt::CaseInsensitive) == 0;
}

QLineEdit* addEdit(QFormLayout& form, const char* label, const char* name, bool secret) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    form.addRow(label, edit);
    return edit;
}

// The group, its form and the button row of both dialogs.
QFormLayout* buildDialog(QDialog& dialog, const char* caption, const char* group, QPushButton*& ok,
                         const char* okText, QPushButton*& cancel, int helpContext) {
    dialog.setWindowTitle(caption);
    dialog.setProperty("helpContext", helpContext);
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QGroupBox(group);
    auto* form = new QFormLayout(box);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(okText);
    ok->setDefault(true);
    cancel = new QPushButton("&Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* help = new QPushButton("&Help");
    help->setObjectName("HelpButton");
    QObject::connect(help, &QPushButton::clicked, &dialog, [helpContext] { ShowHelp(helpContext); });
    buttons->addWidget(help);
    layout->addLayout(buttons);
    return form;
}

} // namespace

TLogon::TLogon(QWidget* parent) : QDialog(parent) {
    setObjectName("TLogon");
    QFormLayout* form = buildDialog(*this, "Logon", " User Details ", LoginButton, "&Login", CancelButton, 5);
    LogonName = addEdit(*form, "Login Name:", "LogonName", false);
    LogonPassword = addEdit(*form, "Password:", "LogonPassword", true);
    // Typed at once, the name goes into its field (not the default button).
    LogonName->setFocus();
    connect(LoginButton, &QPushButton::clicked, this, [this] { LoginClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TLogon::SetUserDetails(const TRegistryData& registryData) {
    expectedName_ = registryData.LoginName;
    expectedPassword_ = serverlink::UnscrambleText(registryData.Password);
}

bool TLogon::ReadEntries() {
    name_ = trimmed(*LogonName);
    password_ = trimmed(*LogonPassword);
    if (name_.empty()) {
        LogonName->setFocus();
        Inform("You must Specify a User Login Name.");
        return false;
    }
    return true;
}

void TLogon::LoginClick() {
    assertMainThread();
    if (!ReadEntries())
        return;
    const bool nameOk = name_ == expectedName_;
    const bool passwordOk = password_ == expectedPassword_;
    if (nameOk && passwordOk) {
        accept();
        return;
    }
    if (!nameOk) {
        LogonName->selectAll();
        LogonName->setFocus();
    }
    if (!passwordOk) {
        LogonPassword->selectAll();
        LogonPassword->setFocus();
    }
    Inform("Specified details for user are incorrect.\n\rThe correct details must be entered to login "
           "successfully.");
}

bool WriteAdministratorPassword(platform::Registry& registry, const std::string& scrambled) {
    try {
        if (!registry.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false))
            return false;
        registry.writeString("password", scrambled);
        registry.closeKey();
        return true;
    } catch (const std::exception&) {
        registry.closeKey();
        return false;
    }
}

TChangePWord::TChangePWord(TRegistryData& registryData, platform::Registry& registry, QWidget* parent)
    : QDialog(parent), data_(registryData), registry_(registry) {
    setObjectName("TChangePWord");
    QFormLayout* form =
        buildDialog(*this, "Change Password", " Change Password ", OkButton, "&OK", CancelButton, 6);
    TxtUserName = addEdit(*form, "User Name:", "TxtUserName", false);
    TxtOldPassword = addEdit(*form, "Old Password:", "TxtOldPassword", true);
    TxtNewPassword = addEdit(*form, "New Password:", "TxtNewPassword", true);
    TxtConfirmNewPassword = addEdit(*form, "Confirm New Password:", "TxtConfirmNewPassword", true);
    TxtUserName->setEnabled(false);
    TxtUserName->setText(platform::ui::toQt(registryData.LoginName));
    password_ = serverlink::UnscrambleText(registryData.Password);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TChangePWord::ValidateEntries() {
    if (!sameIgnoringCase(trimmed(*TxtOldPassword), password_)) {
        TxtOldPassword->setFocus();
        Inform("Password cannot be changed.\n\rPlease enter a valid old password.");
        return false;
    }
    const std::string fresh = trimmed(*TxtNewPassword);
    if (!sameIgnoringCase(fresh, trimmed(*TxtConfirmNewPassword))) {
        TxtConfirmNewPassword->setFocus();
        Inform("Please type the same password in both fields.");
        return false;
    }
    if (!fresh.empty())
        return true;
    TxtNewPassword->setFocus();
    platform::ui::MessageRequest request;
    request.caption = "No Password Specified";
    request.text = "Leaving the password blank will allow the user to login without using password.";
    request.buttons = platform::ui::MessageButtons::OkCancel;
    return platform::ui::showMessage(request) == platform::ui::ModalResult::Ok;
}

void TChangePWord::OkClick() {
    assertMainThread();
    if (!ValidateEntries())
        return;
    const std::string scrambled = serverlink::ScrambleText(trimmed(*TxtNewPassword));
    // The password alone is written, so values other views changed since the start stay; a
    // failed write keeps the old password everywhere.
    if (!WriteAdministratorPassword(registry_, scrambled)) {
        Inform("Your password could not be changed: the settings could not be written.");
        return;
    }
    data_.Password = scrambled;
    Inform("Your password has been changed successfully.");
    accept();
}

void TChangePWord::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing here.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace admin
