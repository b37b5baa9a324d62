// The login of the real main window through its login dialog against the simulated server.
// Shared by the window's tests and its benchmark.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "console/model/settings.h"
#include "console/window/console_form.h"
#include "console/window/login_form.h"
#include "platform/registry.h"

namespace console::testing {

// The main job's settings for its operator: the console connects to the simulated server on
// `port` and logs in as OPERATOR1 at 2001 on the sample site. False when the registry refuses.
inline bool WriteSampleSiteSettings(platform::Registry& registry, uint32_t port) {
    auto write = [&registry](const std::string& key, auto&& put) {
        if (!registry.openKey(kRegistryRoot + key, true))
            return false;
        put();
        registry.closeKey();
        return true;
    };
    return write("Defaults",
                 [&] {
                     registry.writeString("Last Connected Server", "127.0.0.1");
                     registry.writeDword("Server Port No.", port);
                 }) &&
           write("Zarazeri\\Preferences", [&] {
               registry.writeString("User Name", "OPERATOR1");
               registry.writeString("User Ext", "2001");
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
