#include "console/window/changed_phone_settings_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

#include "console/model/console_log.h"
#include "console/model/monitored_devices.h"
#include "console/model/window_services.h"
#include "platform/ui_text.h"

namespace console {

TChangedPhoneSettingsForm::TChangedPhoneSettingsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ChangedPhoneSettingsForm");
    setWindowTitle("Phone Settings Have Changed");
    // No border icons: the dialog ends only through Logout or the console.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName("WarningImage");
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
    auto* texts = new QVBoxLayout;
    ReasonLabel = new QLabel(this);
    ReasonLabel->setObjectName("ReasonLabel");
    QFont bold = ReasonLabel->font();
    bold.setBold(true);
    ReasonLabel->setFont(bold);
    auto* advice = new QLabel(
        "You will not be able to answer any more calls unless you change your phone settings.", this);
    advice->setObjectName("AdviceLabel");
    advice->setFont(bold);
    advice->setWordWrap(true);
    texts->addWidget(ReasonLabel);
    texts->addWidget(advice);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    LogoutButton = new QPushButton("&Logout", this);
    LogoutButton->setObjectName("LogoutButton");
    LogoutButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(LogoutButton);
    layout->addLayout(buttons);
    QObject::connect(LogoutButton, &QPushButton::clicked, this, [this] { LogoutButtonClick(); });
    setFixedWidth(360);
}

void TChangedPhoneSettingsForm::SetEnvironment(const std::string& reason) {
    try {
        ReasonLabel->setText(platform::ui::toQt(reason));
        AllowClose = true;
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TChangedPhoneSettingsForm.SetEnvironment", e.what()});
    }
}

void TChangedPhoneSettingsForm::LogoutButtonClick() {
    try {
        if (!GP_ActiveOrHeldCalls(true))
            QDialog::done(static_cast<int>(ModalResult::mrOk));
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TChangedPhoneSettingsForm.LogoutButtonClick", e.what()});
    }
}

bool TChangedPhoneSettingsForm::FormCloseQuery() {
    const bool allowed = AllowClose;
    AllowClose = true;
    return allowed;
}

void TChangedPhoneSettingsForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        AllowClose = false;
        close();
        return;
    }
    // Escape does not close it either: there is no cancel button.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TChangedPhoneSettingsForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The console's own close (the phone no longer forwards) and Logout pass; Alt+F4 does not.
void TChangedPhoneSettingsForm::done(int result) {
    if (FormCloseQuery())
        QDialog::done(result);
}

} // namespace console
