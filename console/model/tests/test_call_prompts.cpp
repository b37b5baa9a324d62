/*
 * Checks two prompts that open while calls are handled: the salutation of a call filter and the
 * warning about a contact's presence state. The salutation is observed as a message posted to the
 * window, the warning through the dialogs of the fixture. Each prompt gets one test in which all
 * its conditions hold and one that breaks them one at a time. The warning is shown from the main
 * loop, so its test has to run that loop.
 */
#include "console/model/call_prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/presence_calendar.h"
#include "console/model/server_queues.h"
#include "directory_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

class SalutationTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        context.G_ServiceQueueList = std::make_unique<TServiceQueueList>();
        auto queue = std::make_unique<TQDXQueue>();
        queue->QueueRef = "SQ";
        // This is the only service queue, so a call to "Q1" counts as coming from an ordinary
        // queue.
        context.G_ServiceQueueList->Add("SQ", std::move(queue));
        context.G_CallFilterList = std::make_unique<TCallFilterList>();
        serverlink::TQDXFilterItemDetails details;
        details.FilterItemReference = "F1";
        auto made = std::make_unique<TCallFilter>(details, "Word Search");
        // Taken before the filter moves into the list, which owns it from then on.
        filter = made.get();
        context.G_CallFilterList->Add("F1", std::move(made));
        arm();
    }
    // Everything set for a salutation.
    void arm() {
        // Called again before each case, so that a case differs from a working salutation in one
        // condition alone.
        context.G_Operator_Registry->DisplaySalutation = true;
        filter->Details.Salutation = "Good morning, Acme";
        event.CallStatus = static_cast<int32_t>(TServerCallStatus::Alerting);
        event.CallType = 1;
        event.CallCategory = 1;
        event.CallFilterUnique = "F1";
        event.CallDestinationUnique = "Q1";
    }

    TCallFilter* filter = nullptr;
    TServerCallEvent event;
};

TEST_F(SalutationTest, AQueuedCallAlertingShowsItsFiltersSalutation) {
    GP_DisplaySalutation(event);
    auto posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_SHOWSALUTATIONFORM);
    // The message carries the filter itself, not a copy of its text.
    EXPECT_EQ(posted[0].object, filter);
}

TEST_F(SalutationTest, NothingIsShownOtherwise) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"setting off", [this] { context.G_Operator_Registry->DisplaySalutation = false; }},
        {"connected", [this] { event.CallStatus = 2; }},
        {"outbound", [this] { event.CallType = 2; }},
        {"not queued", [this] { event.CallCategory = 3; }},
        {"from the service queue", [this] { event.CallDestinationUnique = "SQ"; }},
        {"unknown filter", [this] { event.CallFilterUnique = "F2"; }},
        {"blank salutation", [this] { filter->Details.Salutation = "   "; }},
    };
    for (const Case& c : cases) {
        arm();
        c.change();
        GP_DisplaySalutation(event);
        EXPECT_TRUE(window.TakePosted().empty()) << c.what;
    }
}

class PresenceWarningTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        context.G_Operator_Registry->PresenceStatusPrompt = true;
        contact = addContact("C1", "Ann", "Adams");
        status = std::make_unique<TDSKContactStatus>(contact);
        // The contact holds a bare pointer; the fixture keeps the state.
        contact->ContactStatus = status.get();
    }

    TContactDetails* contact = nullptr;
    std::unique_ptr<TDSKContactStatus> status;
    TCallObject call;
};

TEST_F(PresenceWarningTest, TheWarningOpensForAContactWithAPresenceState) {
    platform::PollLoop loop;
    context.Services.mainLoop = &loop;
    EXPECT_TRUE(GP_DisplayPresenceWarning(&call, contact));
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"PresenceWarningSetEnvironment"});
    // Shown from the main loop, after the caller went on.
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].shown, 0);
    // The wait ends after 2000 ticks at the latest, so a warning that does not come fails the
    // check below and does not hang the test.
    const uint64_t deadline = platform::tickCount() + 2000;
    while (dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].shown == 0 &&
           platform::tickCount() < deadline)
        loop.processPendingOnce(platform::tickCount() + 20);
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].shown, 1);
    // The loop is local to this test, so the shared pointer must not outlive it.
    context.Services.mainLoop = nullptr;
}

TEST_F(PresenceWarningTest, NoWarningWithoutPromptStateOrWhenOverridden) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"no prompt", [this] { context.G_Operator_Registry->PresenceStatusPrompt = false; }},
        {"no state", [this] { contact->ContactStatus = nullptr; }},
        {"overridden", [this] { call.OverridePresence = true; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(GP_DisplayPresenceWarning(&call, contact)) << c.what;
        // Prompt and state are put back for the next case. The override is not, because the call
        // that honours it also clears it.
        context.G_Operator_Registry->PresenceStatusPrompt = true;
        contact->ContactStatus = status.get();
    }
    EXPECT_FALSE(call.OverridePresence); // used once
    EXPECT_FALSE(GP_DisplayPresenceWarning(&call, nullptr));
    // None of the refused cases reached a dialog, not even to prepare it.
    EXPECT_TRUE(dialogs.calls.empty());

    // One open already is closed instead.
    dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].visible = true;
    // The prompt and the state are in place again, so the refusal comes from the open dialog
    // alone.
    EXPECT_FALSE(GP_DisplayPresenceWarning(&call, contact));
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].closedWith, ModalResult::mrOk);
}

} // namespace
} // namespace console::testing
