/*
 * Shows the program's name, version and legal notices, and also lets logging be switched by key
 * while the dialog is open. The constructor builds the widgets and ends with FormCreate, which
 * fills the texts from the current settings. Key releases go through FormKeyUp, which changes the
 * logging flags in the operator's settings, starts or stops the log and has switched() rewrite
 * both captions. SetMainCaption and SetLogHandlers are optional hooks to the rest of the program;
 * each is tested before it is called, so the dialog also works without them.
 */
#include "console/window/about_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::toQt;

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutForm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(platform::ui::programIconLabel(this));
    auto* texts = new QVBoxLayout;
    ApplicationLabel = new QLabel(this);
    ApplicationLabel->setObjectName("ApplicationLabel");
    QFont bold = ApplicationLabel->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ApplicationLabel->setFont(bold);
    DevDirLabel = new QLabel(this);
    DevDirLabel->setObjectName("DevDirLabel");
    auto* copyright = new QLabel("Copyright \u00a9 the Zarazeri developers. All rights reserved.", this);
    copyright->setObjectName("CopyrightLabel");
    copyright->setWordWrap(true); // the box is narrower than the line
    auto* warning =
        new QLabel("This program is protected by copyright law. Copying or distributing it, or any "
                   "part of it, without permission is prohibited.",
                   this);
    warning->setObjectName("LegalNoticeLabel");
    warning->setWordWrap(true);
    texts->addWidget(ApplicationLabel);
    texts->addWidget(DevDirLabel);
    texts->addSpacing(8);
    texts->addWidget(copyright);
    texts->addWidget(warning);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton("&OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    QObject::connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(380);
    // Has to stay last: FormCreate writes into ApplicationLabel and DevDirLabel, which exist only
    // from here on.
    FormCreate();
}

// The title suffix depends on both flags: full logging is shown only when LoggingOn is set too, so
// a FullLoggingOn left over without LoggingOn gives the plain title. An exception is logged and
// the dialog still opens, with whatever texts were set by then.
void TAboutForm::FormCreate() {
    try {
        const TRegistryObject& settings = consoleSettings();
        std::string caption = strABOUT + strAPP_DESC;
        if (settings.LoggingOn && settings.FullLoggingOn)
            caption += strFULL_LOGGING_MODE;
        else if (settings.LoggingOn)
            caption += strLOGGING_MODE;
        setWindowTitle(toQt(caption));
        ApplicationLabel->setText(toQt(strAPP_DESC));
        DevDirLabel->setText(toQt(strAPP_VERSION + " DSK." + kConsoleVersion));
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TAboutForm.FormCreate", e.what()});
    }
}

// `mode` is the caption suffix of the new logging state; an empty one brings back the plain
// captions of both windows.
void TAboutForm::switched(const std::string& mode) {
    if (SetMainCaption)
        SetMainCaption(strAPP_NAME + mode);
    setWindowTitle(toQt(strABOUT + strAPP_DESC + mode));
}

void TAboutForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    try {
        // Reduces the modifiers to these four, so that others, such as the keypad flag, don't
        // spoil the comparison. The test for equality then refuses additional keys: Ctrl+Alt+T
        // passes, Ctrl+Alt+Shift+T does not.
        const Qt::KeyboardModifiers held =
            modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (held != (Qt::ControlModifier | Qt::AltModifier))
            return;
        TRegistryObject& settings = *consoleContext().G_Operator_Registry;
        if (key == Qt::Key_T) {
            // Cleared on switching on as well as off, so that T starts in normal logging and full
            // logging has to be asked for again with F.
            settings.FullLoggingOn = false;
            settings.LoggingOn = !settings.LoggingOn;
            if (settings.LoggingOn) {
                GP_StartLogging();
                switched(strLOGGING_MODE);
                if (SetLogHandlers)
                    SetLogHandlers(true, false);
            } else {
                // The reverse of the order used for switching on: the handlers are taken off while
                // the log is still running, and then the log is stopped.
                if (SetLogHandlers)
                    SetLogHandlers(false, false);
                GP_StopLogging();
                switched("");
            }
        } else if (key == Qt::Key_F && settings.LoggingOn) {
            settings.FullLoggingOn = !settings.FullLoggingOn;
            switched(settings.FullLoggingOn ? strFULL_LOGGING_MODE : strLOGGING_MODE);
            if (SetLogHandlers)
                SetLogHandlers(true, settings.FullLoggingOn);
        }
    } catch (const std::exception& e) {
        GP_LogFields({"EXCEPTION", "TAboutForm.FormKeyUp", e.what()});
    }
}

void TAboutForm::keyReleaseEvent(QKeyEvent* event) {
    FormKeyUp(event->key(), event->modifiers());
    QDialog::keyReleaseEvent(event);
}

} // namespace console
