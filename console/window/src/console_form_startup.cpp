// The main window's start-up and shutdown, its File and Connections actions and its close path.
#include "console/window/console_form.h"

#include <QCloseEvent>

#include "console/agent/qdx_agent.h"
#include "console/ctbinding/tsapi.h"
#include "console/model/console_context.h"
#include "console/window/login_form.h"
#include "console/window/string_constants.h"
#include "console/window/unavailable_form.h"

namespace console {

bool TConsoleForm::FormCreate() {
    stringConstants_ = std::make_unique<TStringConstantsForm>();
    loginForm_ = std::make_unique<TLoginForm>(
        context_, [this] { return tsapi_.get(); }, this);
    unavailableForm_ = std::make_unique<TUnavailableForm>(context_, this);
    return true;
}

InitResult TConsoleForm::Initialize_App() {
    return InitResult::Success;
}

void TConsoleForm::UnInitialize_App() {}

bool TConsoleForm::FormCloseQuery() {
    return true;
}

void TConsoleForm::FormClose() {}

void TConsoleForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TConsoleForm::FileLoginActionExecute() {
    if (loginForm_ && !loginForm_->isVisible())
        loginForm_->ShowModal();
}

void TConsoleForm::FileLogoutActionExecute() {}
void TConsoleForm::SelectServerActionExecute(WindowAction) {}
void TConsoleForm::OptionsPreferencesActionExecute() {}
void TConsoleForm::OnRuntimeThreadTerminate() {
    RuntimeThreadActive = false;
}

} // namespace console
