// The login of the real main window through its dialog against the simulated server. Shared by
// the window's tests and its benchmark.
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
