// The login and unavailable dialogs, and the login road through them against the simulated
// call-distribution server up to queued calls in the main window's list.
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "cdssim/call_scenario.h"
#include "cdssim/simulator.h"
#include "console/agent/agent_requests.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/invoke_ids.h"
#include "console/model/queue_list.h"
#include "console/model/settings.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "console/window/login_form.h"
#include "console/window/unavailable_form.h"
#include "console_form_fixture.h"
#include "login_road.h"
#include "platform/ui_app.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

using platform::ui::ModalResult;

class LoginFormTest : public ConsoleFormTest {
protected:
    TLoginForm& login() { return *form->LoginForm(); }
    // Shows the login dialog (modal, as the File action does) and runs `inside` while it is open.
    void withLoginOpen(const std::function<void()>& inside) {
        QTimer::singleShot(0, form.get(), [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&login()));
            inside();
            if (login().isVisible())
                login().CloseWith(2);
        });
        form->FileLoginActionExecute();
    }
};

TEST_F(LoginFormTest, OpeningFillsTheFieldsFromTheSettings) {
    setting("Zarazeri\\Preferences", "User Name", "  OPERATOR1  ");
    setting("Zarazeri\\Preferences", "User Ext", "2001");
    setting("Zarazeri\\Preferences", "User Type", "Speaker");
    ASSERT_TRUE(make(environment()));
    form->show();
    withLoginOpen([&] {
        EXPECT_EQ(login().LoginName->text(), "OPERATOR1");
        EXPECT_EQ(login().LoginPassword->text(), "");
        EXPECT_EQ(login().LoginPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(QApplication::focusWidget(), login().LoginPassword);
        EXPECT_TRUE(login().ExtComboBox->isEditable()) << "a plain text field with server-based call control";
        EXPECT_EQ(login().ExtComboBox->currentText(), "2001");
        EXPECT_EQ(login().PhoneTypeComboBox->currentText(), "Handset") << "an unknown type selects Handset";
        EXPECT_EQ(login().PhoneTypeComboBox->count(), 2);
        QTest::keyClicks(login().LoginPassword, "operator1");
        EXPECT_EQ(login().LoginPassword->text(), "OPERATOR1") << "upper case as typed";
        saveScreenshot(login(), "login_form");
    });

    form.reset(); // writes the settings back
    GP_FreeLogs();
    setting("Zarazeri\\Preferences", "User Name", "   ");
    setting("Zarazeri\\Preferences", "User Type", "Headset");
    context = std::make_unique<TConsoleContext>();
    ASSERT_TRUE(make(environment()));
    form->show();
    withLoginOpen([&] {
        EXPECT_EQ(login().LoginName->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), login().LoginName);
        EXPECT_EQ(login().PhoneTypeComboBox->currentText(), "Headset");
    });
}

// The server of "Last Connected Server" is reached by address when it is one, else by name;
// the port is "Server Port No." either way.
TEST_F(LoginFormTest, LoginConnectsByAddressForADottedAddressAndByNameOtherwise) {
    platform::LoopThread simThread{"cdssim-login"};
    cdssim::TSimulator sim(cdssim::parseSite(R"({"users": [{"name": "OP1", "password": "PW"}]})"),
                           &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    setting("Defaults", "Last Connected Server", "10.1.2.3");
    settingNumber("Defaults", "Server Port No.", sim.Port());
    ASSERT_TRUE(make(environment()));
    form->show();
    withLoginOpen([&] {
        login().LoginBtn->click();
        EXPECT_FALSE(login().LoginBtn->isEnabled()) << "waiting for the connection event";
    });
    EXPECT_TRUE(logged(R"("TLoginForm.LoginBtnClick","QDXConnect(IPCT_ADDRESS,10.1.2.3,)" +
                       std::to_string(sim.Port()) + ")\""))
        << allLog();
    context->G_OperatorOBJ->QDXDisconnect();
    ASSERT_TRUE(until([&] { return !context->G_OperatorOBJ->Connected(); }));

    context->G_Operator_Registry->LastConnectedServer = "localhost";
    withLoginOpen([&] {
        login().LoginBtn->click();
        EXPECT_TRUE(until([&] { return context->G_OperatorOBJ->Connected(); }));
    });
    EXPECT_TRUE(logged(R"("TLoginForm.LoginBtnClick","QDXConnect(IPCT_NAME,localhost,)" +
                       std::to_string(sim.Port()) + ")\""))
        << allLog();
    EXPECT_TRUE(logged(R"("TLoginForm.LoginBtnClick","QDXConnect - QDXRC_SUCCESS")"));
    EXPECT_TRUE(sim.WaitSessions(1));

    // The connection goes on to the version check.
    EXPECT_TRUE(until([&] {
        for (const cdssim::TReceivedRequest& r : sim.Received())
            if (r.Code == agent::request::ModuleVersion)
                return true;
        return false;
    }));
}

TEST_F(LoginFormTest, EscapeInTheExtensionFieldCancelsAndEmptiesTheFields) {
    setting("Zarazeri\\Preferences", "User Name", "OPERATOR1");
    ASSERT_TRUE(make(environment()));
    form->show();
    int result = -1;
    QTimer::singleShot(0, form.get(), [&] {
        login().ExtComboBox->setFocus();
        QTest::keyClick(login().ExtComboBox, Qt::Key_Escape);
    });
    result = login().ShowModal();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(login().LoginName->text(), "");
}

// A ready request that could not be sent leaves the operator able to try again, and says so.
TEST_F(LoginFormTest, GoAvailableWhenTheRequestCannotBeSentRestoresTheDialogAndTells) {
    ASSERT_TRUE(make(environment()));
    TUnavailableForm& unavailable = *form->UnavailableForm();
    unavailable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&unavailable));
    saveScreenshot(unavailable, "unavailable_form");
    EXPECT_TRUE(unavailable.GoAvailableButton->isEnabled());
    answers.push(ModalResult::Ok);
    unavailable.GoAvailableButton->click();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text,
              "Failed to make operator available \rcall processing will not be available.");
    EXPECT_TRUE(unavailable.GoAvailableButton->isEnabled());
    EXPECT_FALSE(platform::ui::hourglass());
    EXPECT_EQ(context->G_InvokeIDs->AgentReady, 0);
    unavailable.hide();
}

// The road of the operator's login through the dialog, and of two queued calls into the list:
// connection, version check, login, download, then the calls the server queues. The sample
// site and settings of the main job.
TEST_F(LoginFormTest, TheOperatorLogsInThroughTheDialogAndSeesTwoQueuedCalls) {
    platform::LoopThread simThread{"cdssim-road"};
    cdssim::TSimulator sim(cdssim::loadSite(CDSSIM_FIXTURES "/sample_site.json"), &simThread.loop());
    ASSERT_TRUE(sim.Start(0));
    ASSERT_TRUE(WriteSampleSiteSettings(*registry, sim.Port()));
    ASSERT_TRUE(make(environment()));
    form->resize(1000, 640);
    form->show();
    agent::TQDXAgent& agent = *context->G_OperatorOBJ;

    withLoginOpen([&] {
        QTest::keyClicks(login().LoginPassword, "operator1");
        login().LoginBtn->click();
        EXPECT_TRUE(until([&] { return !login().isVisible(); }));
    });
    ASSERT_TRUE(agent.LoggedIn());
    ASSERT_TRUE(until([&] { return form->StatusPanelText(2) == kContactsDownloaded; }));
    EXPECT_EQ(form->StatusPanelText(0), "OPERATOR1 is logged in at 2001");
    EXPECT_TRUE(form->ActionEnabled(WindowAction::FileLogoutAction));

    // The operator's queues, announced by the server at login.
    ASSERT_TRUE(until([&] { return context->G_QueuesList->FindQueue("Q00000001") != nullptr; }));
    for (int32_t id : {4711, 4712}) {
        cdssim::TSimCallEvent queued =
            cdssim::queuedCallScenario(id, "Q00000001", id == 4711 ? "01234567" : "07700900123", "2001")[0]
                .Event;
        ASSERT_TRUE(sim.Push(sim.Sessions().front(), cdssim::encodeCallEvent(queued)));
    }
    ASSERT_TRUE(until([&] { return context->CallList.Count() == 2; }));
    EXPECT_EQ(form->CallList->model()->rowCount(), 2);
    QTest::qWait(50);
    saveScreenshot(*form, "console_form_queued_calls");
    GP_CLClearList(WindowList::CallList);
}

// A second start of the program finds the first, which comes to the front, and ends at once.
TEST_F(ConsoleFormTest, ASecondStartBringsTheFirstWindowForwardAndExits) {
    ASSERT_TRUE(make(environment()));
    form->show();
    platform::ui::SingleInstance first("zarazeri", root);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    first.onRaise = [&] {
        ++raised;
        platform::ui::SingleInstance::raiseWindow(form.get());
    };
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CALLPLEXA_ROOT", QString::fromStdString(root.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(ZARAZERI_PROGRAM, {});
    ASSERT_TRUE(second.waitForStarted(10'000));
    ASSERT_TRUE(until([&] { return second.state() == QProcess::NotRunning; }, 20'000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(raised, 1);
}

} // namespace
} // namespace console::testing
