// The settings dialog's server pages: loading, the status lights, typing, Connect and Activate.
#include "console/dialogs/settings_servers.h"
#include "console/model/invoke_ids.h"
#include "platform/text.h"
#include "settings_fixture.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;
using platform::ui::toQt;

// An address is four dotted numbers up to 255; anything else is a name to look up.
TEST(ServerChoice, OnlyADottedAddressIsAnAddress) {
    struct Case {
        const char* text;
        bool address;
    };
    // The near misses each break one part of the form: .1.2.3 has nothing before its first dot,
    // 1234 is above 255, a.b.c.d has four parts but no digits, and 10.1.2.3.4 has one part too
    // many.
    const Case cases[] = {
        {"10.1.2.3", true},          {".1.2.3", false},  {"1234.1.2.3", false}, {"callserver", false},
        {"host.example.com", false}, {"a.b.c.d", false}, {"10.1.2.3.4", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(GP_IsIPAddress(c.text), c.address) << c.text;
}

class ServerPagesTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so that the values below are laid over whatever it prepares.
        SettingsDialogTest::SetUp();
        settings().ShowAlternateServer = true;
        // The two ports differ so that a request shows which one was used.
        settings().ServerPortNo = 4000;
        settings().ServerPortNo2 = 5000;
    }
    // isVisibleTo asks whether a light would show if its panel did, so the answer also holds for a
    // page that is not the current tab.
    static bool green(const TServerPage& page) {
        return page.GreenLight->isVisibleTo(page.StatusPanel) &&
               !page.RedLight->isVisibleTo(page.StatusPanel) && fromQt(page.StatusLabel->text()) == "Active";
    }
    // Stricter than green(): the amber light has to be off as well, so a page that is still
    // waiting does not pass for red.
    static bool red(const TServerPage& page) {
        return page.RedLight->isVisibleTo(page.StatusPanel) &&
               !page.GreenLight->isVisibleTo(page.StatusPanel) &&
               !page.AmberLight->isVisibleTo(page.StatusPanel) &&
               fromQt(page.StatusLabel->text()) == "Not Active";
    }
    // Sends key events, which make the edit emit textEdited as well as textChanged; setText emits
    // textChanged alone. The edit is cleared first so that the new text replaces the old one
    // instead of being added to it.
    static void type(QLineEdit* edit, const char* text) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
};

TEST_F(ServerPagesTest, StoredServersLoadByNameOrAddress) {
    settings().ServerName = "10.1.2.3";
    settings().ServerName2 = "callhost";
    ASSERT_NO_FATAL_FAILURE(open());
    const TServerPage& primary = form->PrimaryServer;
    EXPECT_TRUE(primary.AddressRadio->isChecked());
    EXPECT_EQ(fromQt(primary.AddressEdit->text()), "10.1.2.3");
    EXPECT_TRUE(primary.NameEdit->text().isEmpty());
    EXPECT_FALSE(primary.NameEdit->isEnabled());
    const TServerPage& alternate = form->AlternateServer;
    EXPECT_TRUE(alternate.NameRadio->isChecked());
    EXPECT_EQ(fromQt(alternate.NameEdit->text()), "callhost");
    EXPECT_FALSE(alternate.AddressEdit->isEnabled());
    // Neither is the active server: red, Connect waits for a change, Activate is offered.
    for (const TServerPage* page : {&primary, &alternate}) {
        EXPECT_TRUE(red(*page));
        EXPECT_FALSE(page->Connect->isEnabled());
        EXPECT_TRUE(page->Activate->isEnabled());
    }
    // Choosing the other radio clears the edit it leaves.
    form->PrimaryServer.NameRadio->click();
    EXPECT_TRUE(primary.AddressEdit->text().isEmpty());
    EXPECT_TRUE(primary.NameEdit->isEnabled());
    // focusWidget() names the child that has the focus within the form, even when the window
    // itself is not active.
    EXPECT_EQ(form->focusWidget(), primary.NameEdit);
}

// Being connected is not enough for green: the page has to name the server in use, so backup stays
// red beside a connected callserver.
TEST_F(ServerPagesTest, ActiveServerShowsGreen) {
    settings().ServerName = "callserver";
    settings().ServerName2 = "backup";
    settings().LastConnectedServer = "callserver";
    agent.connected = true;
    agent.server = "callserver";
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(green(form->PrimaryServer));
    EXPECT_TRUE(red(form->AlternateServer));
    // Connected to it: Connect has nothing to do, Activate is offered.
    EXPECT_FALSE(form->PrimaryServer.Connect->isEnabled());
    EXPECT_TRUE(form->PrimaryServer.Activate->isEnabled());
    // A login while the dialog is open: the console's event refreshes the pages.
    agent.loggedIn = true;
    // The refresh below is given no form and has to find the open dialog through this lookup, so
    // the lookup is checked first.
    ASSERT_EQ(OperatorSettingsForm(), form.get());
    OperatorSettingsSetServerTabEnabledState();
    // A login locks the choice of server on both pages, but the status panels stay enabled so that
    // the lights go on showing the connection.
    for (const TServerPage* page : {&form->PrimaryServer, &form->AlternateServer}) {
        EXPECT_FALSE(page->Group->isEnabled());
        EXPECT_FALSE(page->Activate->isEnabled());
        EXPECT_TRUE(page->StatusPanel->isEnabled());
    }
    EXPECT_TRUE(green(form->PrimaryServer));
}

// The typed name is compared with the agent's server without regard to case: CallServer equals
// callserver, so there is nothing to connect and Activate is offered. With otherhost both buttons
// turn round. The default button follows Connect, so Enter connects only when a connection can be
// asked for.
TEST_F(ServerPagesTest, TypingTheConnectedServerOffersActivateInsteadOfConnect) {
    agent.connected = true;
    agent.server = "callserver";
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->PrimaryServerTabSheet);
    TServerPage& page = form->PrimaryServer;
    type(page.NameEdit, "CallServer");
    EXPECT_FALSE(page.Connect->isEnabled());
    EXPECT_TRUE(page.Activate->isEnabled());
    EXPECT_TRUE(form->OkBtn->isDefault());
    type(page.NameEdit, "otherhost");
    EXPECT_TRUE(page.Connect->isEnabled());
    EXPECT_FALSE(page.Activate->isEnabled());
    EXPECT_TRUE(page.Connect->isDefault());
    EXPECT_FALSE(form->OkBtn->isDefault());
    // Leaving the page makes OK the default again.
    showPage(form->GeneralTabSheet);
    EXPECT_TRUE(form->OkBtn->isDefault());
    EXPECT_FALSE(page.Connect->isDefault());
}

// Each case opens a new dialog and presses Connect with one text and one answer from the agent.
// Blank text and the connected server are refused before the agent is asked; nohost and deadhost
// fail at the agent; newhost goes through.
TEST_F(ServerPagesTest, ConnectRefusesOrReportsWhatFails) {
    agent.connected = true;
    agent.server = "callserver";
    struct Case {
        const char* typed;
        // What the agent answers to QDXConnect: 0 accepts the request, 2 leads to the message that
        // the server was not located, 1 to the general one.
        int32_t result;
        const char* message; // none: the connection is being made
    };
    const Case cases[] = {{"   ", 0, "You must specify the server you wish to connect to."},
                          {"callserver", 0, "You are already connected to this server."},
                          {"nohost", 2, "The server you have specified has not been located."},
                          {"deadhost", 1, "Unable to connect to server."},
                          {" newhost ", 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        agent.connectResult = c.result;
        agent.requests.clear();
        // Set again for each pass so that it starts connected, whatever the QDXDisconnect of the
        // pass before has done.
        agent.connected = true;
        ASSERT_NO_FATAL_FAILURE(open());
        showPage(form->PrimaryServerTabSheet);
        TServerPage& page = form->PrimaryServer;
        page.NameEdit->setText(QString::fromLatin1(c.typed));
        // Typing callserver turns the button off, and a disabled button takes no click, so it is
        // enabled by hand to reach the handler.
        page.Connect->setEnabled(true); // the empty text leaves it as it was
        click(page.Connect);
        if (c.message) {
            // A refusal and a failure end alike: one message, Connect still available and the
            // focus on the edit that was read, ready for another try.
            EXPECT_EQ(askedTexts(), (std::vector<std::string>{c.message}));
            EXPECT_TRUE(page.Connect->isEnabled());
            EXPECT_EQ(form->focusWidget(), page.NameEdit);
            EXPECT_EQ(settings().ServerName, "");
        } else {
            EXPECT_TRUE(boxes_.asked().empty());
            // While the connection is being made neither button can be pressed again, and with
            // Connect off OK is the default.
            EXPECT_FALSE(page.Connect->isEnabled());
            EXPECT_FALSE(page.Activate->isEnabled());
            EXPECT_TRUE(form->OkBtn->isDefault());
            EXPECT_EQ(settings().ServerName, " newhost "); // as typed
        }
        // Picks the cases that got as far as the agent: the failures by their code, the success by
        // its missing message. The request carries the trimmed text, so newhost is sent without
        // the blanks that the setting keeps.
        if (c.result != 0 || !c.message) {
            EXPECT_EQ(
                agent.requests,
                (std::vector<std::string>{
                    "QDXDisconnect", "QDXConnect(1," + std::string(platform::trim(c.typed)) + ",4000)"}));
        }
        // The wait cursor has to be gone on each path, refusals and failures included.
        EXPECT_FALSE(platform::ui::hourglass());
        // The recorded messages outlive the form; left in place they would be counted again in the
        // next pass.
        boxes_.clear();
        form.reset();
    }
}

// The first argument of QDXConnect tells the pages apart, 1 for the primary and 2 for the
// alternate, while the port is ServerPortNo for both: 4000 goes out although ServerPortNo2 is
// 5000.
TEST_F(ServerPagesTest, ConnectOnTheAlternatePageUsesTheOnePortAndSetsTheSecondName) {
    settings().ServerName = "callserver";
    // The handler keeps the invoke id of the logout here, so the object has to exist before an
    // operator who is logged in connects.
    context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->AlternateServerTabSheet);
    TServerPage& page = form->AlternateServer;
    page.AddressRadio->click();
    type(page.AddressEdit, "10.9.8.7");
    // The handler as the button calls it, for an operator still logged in.
    agent.loggedIn = agent.connected = true;
    form->ConnectButtonClick(page.Connect);
    // The order matters: the operator is logged out while the connection still stands, then the
    // connection is dropped, and only then is the new one asked for.
    EXPECT_EQ(agent.requests,
              (std::vector<std::string>{"QDXAgentLogout", "QDXDisconnect", "QDXConnect(2,10.9.8.7,4000)"}));
    // The id returned for the logout request, the same 77 that the log test below finds in its
    // result line.
    EXPECT_EQ(context.G_InvokeIDs->Logout, 77);
    EXPECT_EQ(settings().ServerName2, "10.9.8.7");
    EXPECT_EQ(settings().ServerName, "callserver");
    EXPECT_EQ(settings().ServerPortNo2, 5000);
}

// With logging on, each request and its result is a line of the console log.
TEST_F(ServerPagesTest, ConnectLogsEachRequestAndItsResult) {
    // The file name and the folder are set before GP_CreateLogs, and logging is started before the
    // dialog makes its requests, so that the first of them is caught.
    settings().LoggingOn = true;
    settings().GeneralLogFile = "DSKlog.txt";
    settings().SetLogLocation((root / "Log").string());
    // The number becomes part of the file name, padded to four digits: DSKlog.txt is written as
    // DSKlog_0001.txt.
    GP_CreateLogs("1");
    GP_StartLogging();
    context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    ASSERT_NO_FATAL_FAILURE(open());
    agent.loggedIn = agent.connected = true;
    agent.connectResult = 2;
    form->PrimaryServer.NameEdit->setText(QStringLiteral("otherhost"));
    form->ConnectButtonClick(form->PrimaryServer.Connect);
    // Logging is stopped before the file is read, so that nothing is added to it during the
    // comparison.
    GP_StopLogging();
    std::vector<std::string> lines;
    // Keeps the part behind the arrow, at + 2 being the first character after it, so the start of
    // a line, which the test does not compare, drops out. Lines without an arrow are passed over.
    for (const std::string& line : readLines(root / "Log" / "DSKlog_0001.txt"))
        if (const size_t at = line.find("->"); at != std::string::npos)
            lines.push_back(line.substr(at + 2));
    const std::string label = "\"TOperatorSettingsForm.ConnectButtonClick\",";
    // Three requests give six lines, each request before its result. The failure shows by name:
    // the answer 2 is written as QDXRC_NOSERVER.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         label + "\"QDXAgentLogout\"",
                         label + "\"QDXAgentLogout - QDXRC_SUCCESS\",\"Invoke: 77\"",
                         label + "\"QDXDisconnect\"",
                         label + "\"QDXDisconnect - QDXRC_SUCCESS\"",
                         label + "\"QDXConnect(1,otherhost,4000)\"",
                         label + "\"QDXConnect(1,otherhost,4000) - QDXRC_NOSERVER\"",
                     }));
    EXPECT_EQ(askedTexts(),
              (std::vector<std::string>{"The server you have specified has not been located."}));
}

// Activating a server other than the connected one drops the present connection and records the
// new name in LastConnectedServer. The page asks for no connection itself, so QDXDisconnect is the
// only request.
TEST_F(ServerPagesTest, ActivateMakesThePageTheConsolesServer) {
    settings().ServerName = "callserver";
    settings().ServerName2 = "backup";
    settings().LastConnectedServer = "callserver";
    agent.connected = true;
    agent.server = "callserver";
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->AlternateServerTabSheet);
    TServerPage& page = form->AlternateServer;
    click(page.Activate);
    EXPECT_EQ(agent.requests, (std::vector<std::string>{"QDXDisconnect"}));
    EXPECT_EQ(settings().ServerName2, "backup");
    EXPECT_EQ(settings().LastConnectedServer, "backup");
    // Not connected to it yet: both red until the connection event refreshes the pages.
    EXPECT_TRUE(red(form->PrimaryServer));
    EXPECT_TRUE(red(page));
    // Puts the agent into the state it has after reconnecting, then refreshes the pages as the
    // connection event would.
    agent.connected = true;
    agent.server = "backup";
    OperatorSettingsSetServerTabEnabledState();
    EXPECT_TRUE(green(page));
    EXPECT_TRUE(red(form->PrimaryServer));
    // Activate with nothing given is refused as Connect refuses it.
    showPage(form->PrimaryServerTabSheet);
    form->PrimaryServer.NameEdit->clear();
    // The handler is called directly, so the outcome does not depend on whether the button is
    // enabled for a cleared edit.
    form->ActivateButtonClick(form->PrimaryServer.Activate);
    EXPECT_EQ(askedTexts(),
              (std::vector<std::string>{"You must specify the server you wish to connect to."}));
    EXPECT_EQ(settings().LastConnectedServer, "backup");
}

// The server edits of the open dialog are changed by code only while the pages are refreshed;
// the dialog's Apply, OK and Cancel leave the server settings alone.
TEST_F(ServerPagesTest, ApplyLeavesTheServerSettingsAlone) {
    settings().ServerName = "callserver";
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    // Gives OK something to apply; with no edit at all it would close the dialog without applying,
    // and the test would show nothing.
    form->AutoMinimizeCheckBox->click();
    click(form->OkBtn);
    EXPECT_EQ(settings().ServerName, "callserver");
    EXPECT_EQ(settings().ServerName2, "");
    EXPECT_TRUE(agent.requests.empty());
    form.reset();
    // Destroying the dialog also ends the lookup, so an event that arrives later finds no form to
    // refresh.
    EXPECT_EQ(OperatorSettingsForm(), nullptr);
    OperatorSettingsSetServerTabEnabledState(); // no dialog: nothing to refresh
}

} // namespace
} // namespace console::testing
