/*
 * Feeds call and message snapshots into one monitored internal device and checks what its
 * directory lines then show. The fixture gives contact C1 two numbers 201 in different views, so a
 * single device stands behind two lines. Tests push snapshots straight into the device or through
 * the main loop, then read the result from the lines, the device's snapshot maps and the fakes for
 * list views, dialogs and message boxes. Several tests put local objects into the shared context
 * or the global links, and take them out again before those objects are destroyed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "console/agent/qdx_agent.h"
#include "console/model/call_model_links.h"
#include "console/model/dialog_services.h"
#include "directory_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

class DeviceTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        TContactDetails* contact = addContact("C1", "Ann", "Adams");
        line = addNumber(contact, "N1", "201", 1, dirViews().BusyLampView);
        second = addNumber(contact, "N2", "201", 1, dirViews().InternalView);
        device = context.G_InternalDeviceList->Find("201");
        // Fatal on purpose: it leaves SetUp before the null pointer is used, and the test
        // framework then skips the test body.
        ASSERT_NE(device, nullptr);
        device->DeviceMonitored = device->DeviceInService = true;
        // Puts line on row 0 of the busy lamp list, which is the row index the repaint checks
        // below expect.
        dirViews().Populate(WindowList::BusyLampList);
    }

    // The snapshot lives on this stack frame only, so the helper relies on the device copying
    // whatever it stores. State 1 ends the call with that ID; repeating an ID with another state
    // updates that call.
    void snapshot(int32_t callID, int32_t state, int32_t cause = 0) {
        TCallDeviceSnapShot s;
        s.Device = "201";
        s.CallID = callID;
        s.State = state;
        s.Origin = 2;
        s.CallType = 1;
        s.Cause = cause;
        device->ProcessCallSnapShot(false, &s);
    }

    TDisplayObject* line = nullptr;
    TDisplayObject* second = nullptr;
    TInternalDevice* device = nullptr;
};

// A transfer's snapshots stay the transaction's: the device keeps copies, so freeing the
// transaction after an ending snapshot frees each snapshot once.
TEST_F(DeviceTest, TransactionKeepsItsSnapshotsWhileTheDeviceKeepsCopies) {
    auto transaction = std::make_unique<TSnapShotTransaction>();
    // Call 7 connects and ends, then call 8 rings in. The device is therefore left with one stored
    // call, 8, while the transaction still holds all three snapshots.
    for (int32_t state : {5, 1, 3}) {
        auto made = std::make_unique<TCallDeviceSnapShot>();
        made->Device = "201";
        made->CallID = state == 3 ? 8 : 7;
        made->State = state;
        // Taken before the move, because made is null afterwards. The transaction owns the object,
        // so the pointer stays good until the reset below.
        const TCallDeviceSnapShot* taken = made.get();
        transaction->Snapshots.Add(std::to_string(transaction->Snapshots.Count()), std::move(made));
        device->ProcessCallSnapShot(false, taken);
    }
    EXPECT_EQ(line->CallID, 8);
    ASSERT_EQ(device->CallSnapshots.size(), 1u);
    // Index 2 is the third snapshot added, the one for call 8. A different address shows that the
    // device stored a copy and not the transaction's object.
    EXPECT_NE(device->CallSnapshots.at(8).get(), transaction->Snapshots.GetObject(2));
    transaction.reset();
    EXPECT_EQ(device->CallSnapshots.at(8)->State, 3);
}

TEST_F(DeviceTest, ShownCallIsTheOneOfHighestPriority) {
    snapshot(7, 5); // connected
    snapshot(3, 3); // ringing in, another call: stored, not shown
    EXPECT_EQ(line->CallID, 7);
    EXPECT_EQ(line->GetDeviceImage(), DirectoryImage(DirectoryPicture::Connected));
    EXPECT_EQ(device->CallSnapshots.size(), 2u);

    snapshot(7, 1); // the connected call ends
    EXPECT_EQ(line->CallID, 3);
    EXPECT_EQ(line->State, 3);
    EXPECT_EQ(second->CallID, 3); // every line of the device shows it
    EXPECT_EQ(line->GetDeviceImage(), DirectoryImage(DirectoryPicture::RingingIn));
    EXPECT_EQ(device->CallSnapshots.size(), 1u);

    // With no call left to promote, the shown ID falls back to -1, the value that stands for no
    // call.
    snapshot(3, 1);
    EXPECT_EQ(line->CallID, -1);
    EXPECT_TRUE(device->CallSnapshots.empty());
    EXPECT_EQ(line->GetDeviceImage(), DirectoryImage(DirectoryPicture::Idle));
}

// Calls 8 and 4 wait with the same state behind call 9. Call 8 was stored first, yet 4 is shown
// once 9 ends, so ties are settled by call ID and not by arrival.
TEST_F(DeviceTest, EqualPrioritiesShowTheLowerCallIDNext) {
    snapshot(9, 5);
    snapshot(8, 10);
    snapshot(4, 10);
    snapshot(9, 1);
    EXPECT_EQ(line->CallID, 4);
}

TEST_F(DeviceTest, OnlyNotedCausesChangeTheShownCall) {
    struct Case {
        int32_t cause;
        const TSharedPicture* picture;
    };
    const Case cases[] = {{33, DirectoryImage(DirectoryPicture::Busy)},
                          {5, DirectoryImage(DirectoryPicture::Failed)}};
    for (const Case& c : cases) {
        snapshot(5, 11, 0);
        // The same call and state arrive again with only the cause changed, so the new picture can
        // come from nothing but the cause.
        snapshot(5, 11, c.cause);
        EXPECT_EQ(line->GetDeviceImage(), c.picture) << c.cause;
        // Ends the call so that the next case starts with nothing stored or shown.
        snapshot(5, 1);
    }
    // Dialling has no priority: it never displaces a shown call.
    snapshot(5, 5);
    snapshot(6, 12);
    EXPECT_EQ(line->CallID, 5);
}

TEST_F(DeviceTest, EndOfAnUnknownCallIsNotStoredButRepaintsTheLine) {
    FakeListView& box = views[WindowList::BusyLampList];
    // Drops the repaints recorded while the fixture filled the list, so the check below sees those
    // of this snapshot alone.
    box.invalidated.clear();
    snapshot(11, 1);
    EXPECT_TRUE(device->CallSnapshots.empty());
    EXPECT_EQ(box.invalidated, std::vector<int>{0});
}

TEST_F(DeviceTest, OwnSnapshotGivenBackIsCopiedBeforeItIsFreed) {
    snapshot(7, 5);
    // Changes the stored copy in place, so the refresh meets an ending state that never arrived as
    // a snapshot of its own.
    device->CallSnapshots.at(7)->State = 1;
    // Handling it erases entry 7, the very object passed in. Anything read from the argument after
    // that erase would be freed memory, hence the need to copy first.
    device->RefreshDeviceStatus(false); // hands the device its own snapshot, which ends the call
    EXPECT_TRUE(device->CallSnapshots.empty());
    EXPECT_EQ(line->CallID, -1);
}

TEST_F(DeviceTest, MessagesOfAnotherMessageWaitBehindTheShownOne) {
    auto message = [this](const char* ref, int32_t state) {
        TMessageDeviceSnapShot m;
        m.MessageRef = ref;
        m.MessageState = state;
        device->ProcessMessageSnapShot(false, &m);
    };
    message("M1", 2);
    message("M2", 2);
    EXPECT_EQ(line->Message().Ref, "M1");
    // State 1 ends M1, which removes its entry and moves the waiting M2 onto the line, much as an
    // ended call gives way to the next one.
    message("M1", 1);
    EXPECT_EQ(line->Message().Ref, "M2");
    EXPECT_EQ(device->MessageSnapshots.size(), 1u);

    TMessageDeviceSnapShot reclaim;
    EXPECT_TRUE(reclaim.CanReclaim());
    // A message that carries a call ID can no longer be reclaimed; with the default ID it can.
    reclaim.CallID = 5;
    EXPECT_FALSE(reclaim.CanReclaim());
}

// Links that count what the devices asked of the other units.
class CountingLinks : public CallModelLinks {
public:
    int toolButtons = 0, calendarRemovals = 0, presenceRemovals = 0;
    void SetupToolButtonState() override { ++toolButtons; }
    void RemoveCalendarObjects() override { ++calendarRemovals; }
    void RemovePresenceObjects() override { ++presenceRemovals; }
};

// A message's sort key is its sort number in at least two upper-case hex digits and the marker;
// keys order by the number, however many digits it takes.
TEST(MessageSortKey, WritesTheWholeSortNumberAndOrdersByIt) {
    struct Case {
        int32_t number;
        bool marker;
        const char* key;
    };
    // Sort number 5 gives 05, then 00 with the marker set or 01 without, so marked messages come
    // first among equals. 256 gives 100 and 01. Compared as plain text, 10001 would come before
    // FF00 although 256 is greater than 255, which is why keys must be ordered with
    // CompareSortKeys.
    const Case cases[] = {{5, true, "0500"},     {5, false, "0501"},   {255, true, "FF00"},
                          {256, false, "10001"}, {300, true, "12C00"}, {0x1ABCD, true, "1ABCD00"}};
    std::vector<std::string> keys;
    for (const Case& c : cases) {
        TMessageDeviceSnapShot message;
        message.MessagePriority = c.number;
        message.MessageFlag = c.marker;
        EXPECT_EQ(message.GetSortKey(), c.key) << c.number;
        keys.push_back(message.GetSortKey());
    }
    // The cases are in order: every earlier key is smaller than every later one.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j)
            EXPECT_EQ(TMessageDeviceSnapShot::CompareSortKeys(keys[i], keys[j]) < 0, i < j)
                << keys[i] << " " << keys[j];
}

TEST_F(DeviceTest, TheWindowsShowingTheDeviceFollowItsSnapshots) {
    CountingLinks links;
    // The links are registered by address and this object is local, so the pointer has to be
    // cleared before the test returns.
    SetCallModelLinks(&links);
    dialogs.dialogs[ConsoleDialog::StatusForm] = {true, true, nullptr, line};
    dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm] = {true, true, nullptr, line};
    // Selects the row of line. Repainting the selected row is what makes the device ask for the
    // tool buttons to be set up again.
    views[WindowList::BusyLampList].itemIndex = 0;
    snapshot(7, 5);
    // The order matters as well as the content: the call update must fall between lock and unlock,
    // and the presence parts follow after the unlock.
    const std::vector<std::string> expected = {"StatusLock", "StatusUpdateCall", "StatusUnLock",
                                               "StatusUpdatePresenceImage",
                                               "PresenceWarningUpdatePhoneStatus:" + line->GetStateText()};
    EXPECT_EQ(dialogs.calls, expected);
    EXPECT_EQ(links.toolButtons, 1); // the selected line was repainted

    // A status window showing another device is left alone.
    dialogs.calls.clear();
    // One window now shows no display object and the other is hidden, so each is passed over for a
    // different reason.
    dialogs.dialogs[ConsoleDialog::StatusForm].displayObject = nullptr;
    dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].visible = false;
    TMessageDeviceSnapShot m;
    m.MessageRef = "M1";
    m.MessageState = 2;
    device->ProcessMessageSnapShot(false, &m);
    EXPECT_TRUE(dialogs.calls.empty());
    SetCallModelLinks(nullptr);
}

TEST_F(DeviceTest, AServiceGoingDownRepaintsTheDirectoriesAndDropsItsObjects) {
    CountingLinks links;
    SetCallModelLinks(&links);
    window.panelVisible[WindowPanel::BusyLampPanel] = true;
    TLocalEnvironment environment;
    environment.SetExchangeServiceActive(true);
    environment.SetPresenceServiceActive(true);
    FakeListView& box = views[WindowList::BusyLampList];
    // Cleared after both services came up, so only repaints caused by their going down are
    // counted.
    box.invalidated.clear();
    environment.SetExchangeServiceActive(false);
    environment.SetExchangeServiceActive(false); // no change: nothing more
    environment.SetPresenceServiceActive(false);
    EXPECT_EQ(links.calendarRemovals, 1);
    EXPECT_EQ(links.presenceRemovals, 1);
    // One repaint of row 0 for each service that went down. The repeated call for the exchange
    // service adds no third entry.
    EXPECT_EQ(box.invalidated, (std::vector<int>{0, 0}));
    environment.SetRecordServiceActive(true);
    environment.SetRecordServiceActive(true);
    // Two identical calls, one setup: the tool buttons follow a change of the record service, not
    // each call of the setter.
    EXPECT_EQ(links.toolButtons, 1);
    SetCallModelLinks(nullptr);
}

TEST_F(DirectoryTest, OperatorWithCallsCannotLogOutOrExit) {
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop);
    // The context now points at a local agent, so the pointer is cleared at the end, before the
    // agent and its loop are destroyed.
    context.G_OperatorOBJ = &agent;
    struct Case {
        bool held, current, serverClearsHeld, loggingOut;
        const char* told; // nothing: the operator may go
    };
    // Held calls are judged first: with both kinds present the text speaks of calls in progress.
    // When the server clears held calls they no longer count, and only a current call keeps the
    // operator, with the active calls text. The last flag merely picks the word logout or exit.
    const Case cases[] = {
        {true, true, false, true, "You cannot logout while there are still calls in progress."},
        {true, false, false, false, "You cannot exit while there are still calls in progress."},
        {true, false, true, true, nullptr},
        {true, true, true, false, "You cannot exit while you have active calls."},
        {false, true, false, true, "You cannot logout while you have active calls."},
        {false, false, false, true, nullptr},
    };
    for (const Case& c : cases) {
        lines(WindowList::HoldQueueList).Clear();
        lines(WindowList::CurrentCallList).Clear();
        if (c.held)
            lines(WindowList::HoldQueueList).Add(std::make_unique<TObject>());
        if (c.current)
            lines(WindowList::CurrentCallList).Add(std::make_unique<TObject>());
        agent.SetClearHeldCallsInd(c.serverClearsHeld);
        boxes.shown.clear();
        EXPECT_EQ(GP_ActiveOrHeldCalls(c.loggingOut), c.told != nullptr) << c.held << c.current;
        if (c.told) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.told);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
    context.G_OperatorOBJ = nullptr;
}

TEST_F(DeviceTest, SnapshotFromAWorkerIsProcessedOnTheMainLoop) {
    platform::PollLoop loop;
    context.Services.mainLoop = &loop;
    // The snapshot is a local of the worker and is gone after the join, so the main loop must be
    // working from a copy.
    std::thread worker([] {
        TCallDeviceSnapShot s;
        s.Device = "201";
        s.CallID = 2;
        s.State = 5;
        GP_PostCallSnapShot(s);
    });
    worker.join();
    EXPECT_EQ(line->CallID, -1); // not before the main loop runs it
    // Bounds the wait, so a snapshot that never arrives fails the check below and does not hang
    // the test.
    uint64_t deadline = platform::tickCount() + 2000;
    while (line->CallID == -1 && platform::tickCount() < deadline)
        loop.processPendingOnce(platform::tickCount() + 20);
    EXPECT_EQ(line->CallID, 2);
    context.Services.mainLoop = nullptr;
}

} // namespace
} // namespace console::testing
