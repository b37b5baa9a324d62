// The main window's own dialogs as the console's event processing reaches them: the hold
// dialog (kept), the code entry of a call, the changed-phone-settings dialog and the speed-dial
// dialog.
#include "console/window/about_form.h"
#include "console/window/changed_phone_settings_form.h"
#include "console/window/code_form.h"
#include "console/window/console_form.h"
#include "console/window/hold_form.h"
#include "console/window/speed_dial_form.h"

#include <QApplication>

#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "platform/ui_text.h"

namespace console {

// Built on first use and kept, so it comes back with whatever the last showing left in its fields;
// callers set them before exec.
THoldForm& TConsoleForm::HoldForm() {
    if (!holdForm_)
        holdForm_ = std::make_unique<THoldForm>(this);
    return *holdForm_;
}

TCodeForm& TConsoleForm::MakeCodeForm(const std::string& codeName, int32_t callID) {
    // The new dialog is built before the assignment destroys an earlier one, so a reference from a
    // previous call is dead after this.
    codeForm_ = std::make_unique<TCodeForm>(this);
    codeForm_->SetEnvironment(codeName, callID);
    return *codeForm_;
}

int32_t TConsoleForm::CodeFormCallID() const {
    // Gives -1 when no code dialog exists.
    return codeForm_ ? codeForm_->CallID() : -1;
}

void TConsoleForm::SetChangedPhoneSettingsText(const std::string& text) {
    changedPhoneSettingsText_ = text;
    // The dialog is made here but not shown; while it exists, a further text goes into the same
    // one.
    if (!changedPhoneSettingsForm_)
        changedPhoneSettingsForm_ = std::make_unique<TChangedPhoneSettingsForm>(this);
    changedPhoneSettingsForm_->SetEnvironment(text);
}

void TConsoleForm::ShowSpeedDialForm(TSpeedDial* speedDial) {
    if (speedDialForm_)
        return; // only one at a time
    // Held in the member while exec runs, so that OwnDialog can find it, CloseOwnDialog can end
    // it, and a second request arriving in the dialog's event loop meets the test above.
    speedDialForm_ = std::make_unique<TSpeedDialForm>(this);
    speedDialForm_->SetEnvironment(speedDial);
    speedDialForm_->exec();
    speedDialForm_.reset();
}

void TConsoleForm::HelpAboutActionExecute() {
    try {
        if (aboutForm_)
            return;
        aboutForm_ = std::make_unique<TAboutForm>(this);
        aboutForm_->SetMainCaption = [this](const std::string& caption) {
            setWindowTitle(platform::ui::toQt(caption));
            QApplication::setApplicationDisplayName(platform::ui::toQt(caption));
        };
        aboutForm_->SetLogHandlers = [this](bool logging, bool fullLogging) {
            if (agent_) {
                // A null handler switches the report off. With logging on and fullLogging off,
                // errors are logged and debug text is not.
                agent_->SetOnErrorEvent(
                    logging ? agent::TQDXAgent::TDebugEvent(
                                  [this](const void*, const std::string& t) { LogCommsError(t); })
                            : nullptr);
                agent_->SetOnDebugEvent(
                    logging && fullLogging
                        ? agent::TQDXAgent::TDebugEvent(
                              [this](const void*, const std::string& t) { LogCommsDebug(t); })
                        : nullptr);
            }
            // The driver's debug output is left as it is when the server does the call control;
            // OnCTIDebugEvent drops it then too.
            if (tsapi_ && !context_.G_Operator_Registry->ServerBasedCallControl)
                tsapi_->SetDebugCBProc(
                    logging ? TTSAPI::DebugHandler(
                                  [this](int32_t level, const std::string& t) { OnCTIDebugEvent(level, t); })
                            : nullptr);
        };
        aboutForm_->FormCreate();
        aboutForm_->exec();
        aboutForm_.reset();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.HelpAboutActionExecute", e.what());
    }
}

// The dialog stays owned by the form. The pointer is null when the dialog does not exist or the
// window is not one of these four, and it must not be kept past FreeOwnDialog.
QDialog* TConsoleForm::OwnDialog(WindowForm form) const {
    switch (form) {
    case WindowForm::HoldForm:
        return holdForm_.get();
    case WindowForm::CodeForm:
        return codeForm_.get();
    case WindowForm::ChangedPhoneSettingsForm:
        return changedPhoneSettingsForm_.get();
    case WindowForm::SpeedDialForm:
        return speedDialForm_.get();
    default:
        return nullptr;
    }
}

void TConsoleForm::CloseOwnDialog(WindowForm form, ModalResult result) {
    // ShowHoldForm judges by HoldResult, so the hold dialog ends through CloseWith; for the others
    // the result becomes what exec returns. Without a dialog the call does nothing.
    if (form == WindowForm::HoldForm && holdForm_)
        holdForm_->CloseWith(static_cast<int32_t>(result));
    else if (QDialog* dialog = OwnDialog(form))
        dialog->done(static_cast<int>(result));
}

// The hold dialog stays for the next hold; the speed-dial dialog goes when its showing ends.
void TConsoleForm::FreeOwnDialog(WindowForm form) {
    if (form == WindowForm::CodeForm)
        codeForm_.reset();
    else if (form == WindowForm::ChangedPhoneSettingsForm)
        changedPhoneSettingsForm_.reset();
}

} // namespace console
