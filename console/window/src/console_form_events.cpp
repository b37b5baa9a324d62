// The main window's doors: the agent's events, the CT driver's callbacks, the posted messages
// and the application-wide key hook.
#include "console/window/console_form.h"

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "platform/ui_keys.h"

namespace console {

void TConsoleForm::OperatorEvent(int32_t) {}
void TConsoleForm::Run(OperatorEventRoutine) {}
void TConsoleForm::CallDeviceEvent(const CTLineEventRecord*) {}
void TConsoleForm::OnCTIEnvEvent(const CTEnvironmentRecord*) {}
void TConsoleForm::OnCTIConfEvent(const CTConfirmationRecord*) {}
void TConsoleForm::OnCTIDebugEvent(int32_t, const std::string&) {}
void TConsoleForm::LogCommsError(const std::string&) {}
void TConsoleForm::LogCommsDebug(const std::string&) {}
void TConsoleForm::WMRECONNECTSERVER(PostedMessage&) {}
void TConsoleForm::WMSHOWSALUTATIONFORM(PostedMessage&) {}
void TConsoleForm::WMLOGINUSER(PostedMessage&) {}

void TConsoleForm::DispatchMessage(PostedMessage& message) {
    auto it = handlers_.find(message.message);
    if (it != handlers_.end() && it->second)
        it->second(message);
}

bool TConsoleForm::ApplicationEvents1Message(const platform::ui::KeyStroke&) {
    return false;
}
void TConsoleForm::ApplicationEvents1Activate() {}
void TConsoleForm::ApplicationEvents1Deactivate() {}
void TConsoleForm::CheckNumLockState() {}
void TConsoleForm::ResetNumLockState() {}
bool TConsoleForm::DialingBoxShowsStatusCaption() const {
    return false;
}
bool TConsoleForm::ConsoleHasKeyFocus() const {
    return isActiveWindow();
}
bool TConsoleForm::inActiveWindow() const {
    return isActiveWindow();
}

} // namespace console
