#include "console/model/message_boxes.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "console/model/call_objects.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/thread.h"
#include "test_support.h"

namespace console::testing {
namespace {

class MessageBoxTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        context.Services.mainLoop = &loop;
        context.Services.swapServers = [this](WindowAction target, WindowAction other,
                                              const std::string& server) {
            swaps.push_back({target, other, server});
        };
        context.G_Operator_Registry->ServerName = "cds1";
        context.G_Operator_Registry->ServerName2 = "cds2";
        context.G_Operator_Registry->LastConnectedServer = "cds1";
        context.G_Operator_Registry->ShowAlternateServer = true;
    }
    // Runs what was posted to the main loop until `done` or a bounded real time passed.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end)
            loop.processPendingOnce(platform::tickCount() + 20);
        return done();
    }
    void pump() {
        while (loop.processPendingOnce(platform::tickCount()))
            ;
    }

    struct Swap {
        WindowAction target, other;
        std::string server;
    };
    platform::PollLoop loop;
    std::vector<Swap> swaps;
};

TEST_F(MessageBoxTest, BoxFromAWorkerIsShownOnTheMainThreadAndTheWorkerGoesOn) {
    std::atomic<bool> workerDone{false};
    platform::FunctionThread worker("worker", [&](auto&) {
        GP_DisplayMsgBox("Download failed", mbOK, kMsgBoxInformation);
        GP_DisplayMsgBox("Second", mbOK, kMsgBoxInformation);
        workerDone = true;
    });
    worker.start();
    // The worker finishes while the main thread, not serving its loop, has shown nothing yet.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!workerDone && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(workerDone);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(worker.waitFor(std::chrono::seconds(10)));

    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() == 2; }));
    EXPECT_EQ(boxes.shown[0].text, "Download failed");
    EXPECT_EQ(boxes.shown[1].text, "Second");
    EXPECT_EQ(boxes.shown[0].thread, std::this_thread::get_id());
    EXPECT_EQ(boxes.shown[0].buttons, mbOK);
}

TEST_F(MessageBoxTest, InformationBoxBringsTheConsoleForwardAndSkipsEmptyText) {
    window.minimized = true;
    window.active = false;
    GP_AutoMsgBox("Failure text", mbOK | mbCancel, kMsgBoxInformation);
    GP_AutoMsgBox("", mbOK, kMsgBoxInformation);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].buttons, mbOK | mbCancel);
    EXPECT_EQ(window.restored, 1);
    EXPECT_EQ(window.broughtToFront, 2);
    EXPECT_EQ(window.shiftKeyUps, 2);
}

TEST_F(MessageBoxTest, OutOfServiceBoxOnlyWhileThePhoneShowsOutOfService) {
    GP_AutoMsgBox("Your phone is out of service", mbOK, kMsgBoxPhoneOutOfService);
    EXPECT_TRUE(boxes.shown.empty());

    window.images[WindowImage::OpPhoneOOSImage] = true;
    // While the box is open the phone comes back: the box is closed with OK.
    boxes.Answer(ModalResult::mrOk, [] {
        EXPECT_TRUE(GP_PendingErrorBoxOpen());
        GP_ClosePendingErrorBox();
    });
    GP_AutoMsgBox("Your phone is out of service", mbOK, kMsgBoxPhoneOutOfService);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].pending);
    EXPECT_EQ(boxes.pendingClosed, 1);
    EXPECT_FALSE(GP_PendingErrorBoxOpen());
    GP_ClosePendingErrorBox(); // nothing open: nothing to close
    EXPECT_EQ(boxes.pendingClosed, 1);

    boxes.failPendingBox = true;
    GP_AutoMsgBox("Out of service", mbOK, kMsgBoxPhoneOutOfService);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_FALSE(boxes.shown[1].pending); // the ordinary box instead
}

TEST_F(MessageBoxTest, ConnectionLostOffersRetryOrTheOtherServer) {
    window.texts["server: "] = "Server: ";
    // Without "Show Alternate Server": only the retry box; Cancel changes nothing.
    context.G_Operator_Registry->ShowAlternateServer = false;
    window.hourGlass = true;
    boxes.Answer(ModalResult::mrCancel);
    GP_AutoMsgBox("Switch to the alternate server?", mbYes | mbNo, kMsgBoxConnectionLost);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Server: cds1 connection lost. Retry log on?");
    EXPECT_EQ(boxes.shown[0].buttons, mbCancel | mbRetry);
    EXPECT_TRUE(window.hourGlass);
    EXPECT_EQ(window.loginEnabled, 0);
    EXPECT_EQ(window.forms[WindowForm::LoginForm].shown, 0);

    // Retry: the login window comes back, enabled, with the normal cursor.
    boxes.Answer(ModalResult::mrRetry);
    GP_AutoMsgBox("", mbOK, kMsgBoxConnectionLost);
    EXPECT_FALSE(window.hourGlass);
    EXPECT_EQ(window.loginEnabled, 1);
    EXPECT_EQ(window.forms[WindowForm::LoginForm].shown, 1);
    EXPECT_TRUE(swaps.empty());

    // With "Show Alternate Server", Yes to the caller's question switches to the alternate server.
    context.G_Operator_Registry->ShowAlternateServer = true;
    boxes.shown.clear();
    boxes.Answer(ModalResult::mrYes);
    GP_AutoMsgBox("Switch to the alternate server?", mbYes | mbNo, kMsgBoxConnectionLost);
    ASSERT_EQ(boxes.shown.size(), 1u);
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].target, WindowAction::ConnectionAlternateServerAction);
    EXPECT_EQ(swaps[0].other, WindowAction::ConnectionPrimaryServerAction);
    EXPECT_EQ(swaps[0].server, "cds2");
    EXPECT_EQ(window.forms[WindowForm::LoginForm].shown, 2);

    // No to the question: the retry box follows.
    boxes.shown.clear();
    boxes.Answer(ModalResult::mrNo);
    boxes.Answer(ModalResult::mrCancel);
    GP_AutoMsgBox("Switch to the alternate server?", mbYes | mbNo, kMsgBoxConnectionLost);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(swaps.size(), 1u);
}

TEST_F(MessageBoxTest, SwitchServerOfferGoesBackToThePrimary) {
    context.G_Operator_Registry->LastConnectedServer = "cds2";
    window.hourGlass = true;
    boxes.Answer(ModalResult::mrNo);
    GP_AutoMsgBox("Your Primary Server is back. Re-connect?", mbYes | mbNo | mbCancel, kMsgBoxSwitchServer);
    EXPECT_TRUE(swaps.empty());
    EXPECT_TRUE(window.hourGlass);
    boxes.Answer(ModalResult::mrYes);
    GP_AutoMsgBox("Your Primary Server is back. Re-connect?", mbYes | mbNo | mbCancel, kMsgBoxSwitchServer);
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_EQ(swaps[0].target, WindowAction::ConnectionPrimaryServerAction);
    EXPECT_EQ(swaps[0].server, "cds1");
    EXPECT_FALSE(window.hourGlass);
}

TEST_F(MessageBoxTest, ChangedPhoneSettingsFormLogsOutOnOk) {
    GP_AutoMsgBox("", mbOK, kMsgBoxPhoneSettingsChanged); // no form: nothing
    EXPECT_EQ(window.forms[WindowForm::ChangedPhoneSettingsForm].shown, 0);

    auto& form = window.forms[WindowForm::ChangedPhoneSettingsForm];
    form.exists = true;
    form.modalAnswer = ModalResult::mrCancel;
    GP_AutoMsgBox("", mbOK, kMsgBoxPhoneSettingsChanged);
    EXPECT_EQ(form.shown, 1);
    EXPECT_EQ(form.freed, 1);
    EXPECT_EQ(window.actions[WindowAction::FileLogoutAction].executed, 0);

    form.exists = true;
    form.modalAnswer = ModalResult::mrOk;
    GP_AutoMsgBox("", mbOK, kMsgBoxPhoneSettingsChanged);
    EXPECT_EQ(window.actions[WindowAction::FileLogoutAction].executed, 1);
    EXPECT_FALSE(form.exists);

    form.exists = form.visible = true; // already showing: not shown again
    GP_AutoMsgBox("", mbOK, kMsgBoxPhoneSettingsChanged);
    EXPECT_EQ(form.shown, 2);
}

TEST_F(MessageBoxTest, MaximizeModesAndStatusBar) {
    window.minimized = true;
    lines(WindowList::CurrentCallList).Add(std::make_unique<TCallDisplayObject>());
    GP_MaximizeApp(0); // a current call: stays as it is
    GP_MaximizeApp(3);
    EXPECT_TRUE(window.minimized);
    GP_MaximizeApp(2);
    EXPECT_FALSE(window.minimized);
    EXPECT_EQ(window.broughtToFront, 0); // the application was active

    GP_UpdateStatusBar("Downloading Data", 2);
    EXPECT_EQ(window.statusPanels[2], "Downloading Data");
    EXPECT_EQ(window.refreshed, 1);
    GP_MouseOff();
    EXPECT_TRUE(window.hourGlass);
    GP_MouseOn();
    EXPECT_FALSE(window.hourGlass);
}

} // namespace
} // namespace console::testing
