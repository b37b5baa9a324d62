// The server pages on the console's own agent, connecting to the simulated server.
#include <chrono>

#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "console/dialogs/settings_servers.h"
#include "platform/testing/wait_while_moving.h"
#include "platform/ui_loop.h"
#include "settings_fixture.h"

namespace console::testing {
namespace {

// Presses Connect and Activate on the primary server page with a real agent that talks to a
// simulated server. The simulator runs on its own thread while the agent uses the test's Qt loop,
// so the test has to wait on a condition until the connection is made. Both the agent and the port
// are handed over through the context and the settings before the dialog opens.
TEST_F(SettingsDialogTest, ConnectReachesTheServerThroughTheConsolesAgent) {
    platform::ui::QtLoop loop;
    platform::LoopThread simThread{"cdssim-settings"};
    auto sim = std::make_unique<cdssim::TSimulator>(
        cdssim::parseSite(R"({"users": [{"name": "op1", "password": "pw", "reference": "C1"}]})"),
        &simThread.loop());
    // Started with port 0, so the port to connect to is read back from the simulator afterwards.
    ASSERT_TRUE(sim->Start(0));
    agent::TQDXAgent consoleAgent(&loop);
    context.G_OperatorOBJ = &consoleAgent;
    settings().ServerPortNo = sim->Port();
    TOperatorAgent operatorAgent;
    form = std::make_unique<TOperatorSettingsForm>(console, operatorAgent);
    form->SetEnvironment();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    showPage(form->PrimaryServerTabSheet);
    TServerPage& page = form->PrimaryServer;
    page.AddressRadio->click();
    QTest::keyClicks(page.AddressEdit, QStringLiteral("127.0.0.1"));
    click(page.Connect);
    EXPECT_TRUE(boxes_.asked().empty());
    EXPECT_EQ(settings().ServerName, "127.0.0.1");
    ASSERT_TRUE(platform::testing::waitWhileWorking(
        [&] { return consoleAgent.Connected() && !sim->Sessions().empty(); }));
    // The connection event refreshes the page; the server is now the agent's.
    OperatorSettingsSetServerTabEnabledState();
    EXPECT_EQ(platform::ui::fromQt(page.AddressEdit->text()), "127.0.0.1");
    // The leading blank changes the text but still names the connected server. Connect stays off,
    // so the handler is called directly to reach its refusal.
    page.AddressEdit->setText(QStringLiteral(" 127.0.0.1"));
    EXPECT_FALSE(page.Connect->isEnabled());
    EXPECT_TRUE(page.Activate->isEnabled());
    form->ConnectButtonClick(page.Connect);
    EXPECT_EQ(askedTexts(), (std::vector<std::string>{"You are already connected to this server."}));
    // Activating it makes it the console's server without another connection.
    click(page.Activate);
    EXPECT_EQ(settings().LastConnectedServer, "127.0.0.1");
    EXPECT_TRUE(consoleAgent.Connected());
    // The dialog goes first, then the pointer, because consoleAgent is a local that ends with this
    // test.
    form.reset();
    context.G_OperatorOBJ = nullptr;
}

} // namespace
} // namespace console::testing
