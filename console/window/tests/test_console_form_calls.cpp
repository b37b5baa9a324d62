// The main window's call lists and call window: the lists the window shows are the owner-drawn
// call lists (saved as a picture with calls in them), and the keys reach the window's actions.
#include <QTest>

#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/window/call_window.h"
#include "console/window/keys.h"
#include "console/window/line_list_view.h"
#include "console_form_fixture.h"
#include "platform/ui_actions.h"

namespace console::testing {
namespace {

TEST_F(ConsoleFormTest, TheWindowShowsItsCallsInTheOwnerDrawnListsAndItsKeysRunItsActions) {
    ASSERT_TRUE(make(environment()));
    TCallWindow* calls = callWindow();
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(form->CallList->itemHeight(), 39) << "three rows of 13";
    EXPECT_EQ(form->HoldQueueList->itemHeight(), 32) << "two rows of 16";

    std::vector<std::unique_ptr<TCallObject>> owned;
    auto call = [&](int32_t id, int32_t status, int32_t origin) {
        owned.push_back(std::make_unique<TCallObject>());
        TCallObject& c = *owned.back();
        c.IPCallID = id;
        c.CallStatus = status;
        c.CallOrigin = origin;
        c.CallType = 1;
        return &c;
    };
    auto add = [&](WindowList list, TCallObject* c, const char* state, const char* caller) {
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = c->IPCallID;
        line->Link(c);
        line->StateText = state;
        line->CallerText = caller;
        line->QueuedSeconds = 12;
        line->DisplayNumber = "01234 567890";
        GP_CLAddNewCall(list, std::move(line));
    };
    add(WindowList::CallList, call(1, kCallStatusQueued, 2), "External", "Acme Widgets");
    add(WindowList::CallList, call(2, kCallStatusQueued, 1), "Internal", "Jo Bloggs (2001)");
    add(WindowList::CurrentCallList, call(3, kCallStatusConnected, 2), "Talking", "Ann Other");
    auto held = std::make_unique<THeldCallDisplayObject>();
    held->Link(call(4, kCallStatusHeld, 2));
    held->IPCallID = 4;
    held->CallForName = "Sam Smith";
    held->FirstName = "Bob";
    held->LastName = "Jones";
    held->StateText = "Held";
    context->HoldQueueList.Add(std::move(held));

    // Enter on the queued list answers through the window's own action.
    int answered = 0;
    platform::ui::Action* answer = form->FindAction("QueueCallsAnswerAction");
    ASSERT_NE(answer, nullptr);
    answer->onUpdate = [](platform::ui::Action& a) { a.setEnabled(true); };
    answer->onExecute = [&answered](platform::ui::Action&) { ++answered; };
    KP_ProcessQueueCallListCharKey(13);
    EXPECT_EQ(answered, 1);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The held list gets the focus from its function key.
    calls->FocusControl(FormControl::HoldQueueList);
    saveScreenshot(*form, "console_form_calls");
    GP_CLClearList(WindowList::CallList);
    GP_CLClearList(WindowList::CurrentCallList);
    context->HoldQueueList.Clear();
}

} // namespace
} // namespace console::testing
