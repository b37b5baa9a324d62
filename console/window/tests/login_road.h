// The login of the real main window against the simulated server, with the connection unit's
// routines stood in for by the least they do on this road: the login message on the
// connection, the login request, the dialog closed on the accepted login. Shared by the window's
// tests and its benchmark.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/window/console_form.h"
#include "console/window/login_form.h"

namespace console::testing {

inline void StandInForTheConnectionUnit(TConsoleForm& form, const std::string& name,
                                        const std::string& password, const std::string& extension) {
    agent::TQDXAgent& agent = *form.Context().G_OperatorOBJ;
    form.SetEventRoutine(OperatorEventRoutine::EVT_Process_Connection, [&form, &agent] {
        if (agent.Connected()) {
            PostedMessage m;
            m.message = WindowMessage::WM_LOGINUSER;
            form.PostMessage(std::move(m));
        }
    });
    form.LoginToServer = [&agent, name, password, extension] {
        int32_t invoke = 0;
        agent.ConsoleAgentLoginEx(invoke, name, password, extension, 1);
    };
    form.SetEventRoutine(OperatorEventRoutine::EVT_Process_Login, [&form, &agent] {
        if (agent.LoggedIn())
            form.CloseForm(WindowForm::LoginForm, console::ModalResult::mrOk);
    });
}

// Logs in through the dialog with the password typed; `until` serves the loop until its
// condition holds. True when the agent is logged in.
inline bool LogInThroughTheDialog(TConsoleForm& form, const std::string& password,
                                  const std::function<bool(const std::function<bool()>&)>& until) {
    QTimer::singleShot(0, &form, [&form, &password, &until] {
        TLoginForm& login = *form.LoginForm();
        (void)QTest::qWaitForWindowExposed(&login);
        QTest::keyClicks(login.LoginPassword, QString::fromStdString(password));
        login.LoginBtn->click();
        until([&login] { return !login.isVisible(); });
        if (login.isVisible())
            login.CloseWith(2);
    });
    form.FileLoginActionExecute();
    return form.Context().G_OperatorOBJ->LoggedIn();
}

} // namespace console::testing
