// The console's keys: the function keys and the fixed global keys, the list keys by the focused
// control, the directory keys and the log labels.
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/call_filters.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/window/keys.h"

namespace console::testing {
namespace {

// Sends key codes to the global key routine and to the list key routine and checks which actions,
// handlers, focus changes and log lines follow. The window is a fake host: a test states which
// actions are enabled, which control has the focus and which panels are visible, and the host
// records what the keys caused. The result of a key routine tells whether the key was used up,
// which is not the same as whether an action ran. What the host has recorded stays until a test
// clears it, so several checks depend on the steps before them.
class KeysTest : public CallWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        // The function keys come from the registry object, unlike the fixed keys, so they are set
        // up before a test presses one.
        context.G_Operator_Registry->SetupFunctionKeys();
    }
    // Adds to the actions already enabled and switches none off. A test that needs only its own
    // actions clears the map first.
    void enable(std::initializer_list<FormAction> actions) {
        for (FormAction a : actions)
            host.enabledActions[a] = true;
    }
    // Lines get the identifiers 900, 901 and so on, without a linked call, as only their number
    // and position matter here.
    void addCallLines(WindowList list, int count) {
        for (int i = 0; i < count; ++i) {
            auto line = std::make_unique<TCallDisplayObject>();
            line->IPCallID = 900 + i;
            GP_CLAddNewCall(list, std::move(line));
        }
    }
};

TEST_F(KeysTest, FixedGlobalKeysRunTheirFirstEnabledAction) {
    struct Case {
        int key;
        TShiftState shift;
        std::vector<FormAction> enabled;
        std::vector<FormAction> executed;
        // What the routine must return. It is kept apart from the executed actions because a key
        // can be used up without running anything.
        bool handled;
    };
    using A = FormAction;
    // When several actions are enabled, the key's own order decides: 33 prefers hold with notes,
    // 36 prefers the call park. Key 80 needs Ctrl alone, so Ctrl with Shift is refused. With
    // nothing enabled, 45 is still used up, while 80 and 107 are passed on.
    const Case cases[] = {
        {19, 0, {A::CallControlRecordAction}, {A::CallControlRecordAction}, true},
        {33, 0, {A::HoldDetailsAction}, {A::HoldDetailsAction}, true},
        {33,
         0,
         {A::CallControlHoldWithNotesAction, A::HoldDetailsAction},
         {A::CallControlHoldWithNotesAction},
         true},
        {34, 0, {A::CallControlRetrieveAction}, {A::CallControlRetrieveAction}, true},
        {35, 0, {A::CallControlConferenceAction}, {A::CallControlConferenceAction}, true},
        {36, 0, {A::CallControlParkAction, A::PersonalCallParkAction}, {A::CallControlParkAction}, true},
        {45, 0, {}, {}, true}, // disabled: still handled, goes no further
        {80, ssCtrl, {A::CallControlPageAction}, {A::CallControlPageAction}, true},
        {80, 0, {A::CallControlPageAction}, {}, false},
        {80, ssShift | ssCtrl, {A::CallControlPageAction}, {}, false},
        {80, ssCtrl, {}, {}, false},
        {107, 0, {A::QueuedCallsAnswerNextAction}, {A::QueuedCallsAnswerNextAction}, true},
        {107, 0, {}, {}, false},
        {65, 0, {}, {}, false},
    };
    for (const Case& c : cases) {
        // Several rows share a key, so a failure names the key but the row has to be told from the
        // expected values.
        SCOPED_TRACE(c.key);
        // Enabled and executed actions are both emptied, so no row can profit from the one before.
        host.enabledActions.clear();
        host.executions.clear();
        for (FormAction a : c.enabled)
            host.enabledActions[a] = true;
        EXPECT_EQ(ProcessGlobalKey(c.key, c.shift, nullptr), c.handled);
        EXPECT_EQ(host.executedActions(), c.executed);
    }
    // Page Down retrieves from the held list when it cannot hold.
    host.executions.clear();
    // The last row of the table enabled nothing, so retrieve is the only action available now.
    enable({A::CallControlRetrieveAction});
    ProcessGlobalKey(34, 0, nullptr);
    ASSERT_EQ(host.executions.size(), 1u);
    // The table checks only which action ran; this checks the list passed along with it.
    EXPECT_TRUE(host.executions[0].args.hasComponent);
    EXPECT_EQ(host.executions[0].args.component, WindowList::HoldQueueList);
    EXPECT_TRUE(logged(R"x("ProcessGlobalKey","Key:KEY_HOLD","Shift:[]")x"));
    // This line stems from the table's row with Shift and Ctrl: a refused key is logged too.
    EXPECT_TRUE(logged(R"x("ProcessGlobalKey","Key:KEY_PAGE","Shift:[ssShift,ssCtrl]")x"));
}

TEST_F(KeysTest, FunctionKeysSelectTheirLists) {
    // F5 with an empty held list: the focus, no selection; with lines the first is selected.
    EXPECT_TRUE(ProcessGlobalKey(116, 0, nullptr));
    EXPECT_EQ(host.focused, FormControl::HoldQueueList);
    // Index -1 means no selection. The click handler runs all the same, so the window still reacts
    // to the empty list.
    EXPECT_EQ(views[WindowList::HoldQueueList].itemIndex, -1);
    EXPECT_EQ(host.handlers, std::vector<FormHandler>{FormHandler::HoldQueueListClick});
    addCallLines(WindowList::CurrentCallList, 2);
    EXPECT_TRUE(ProcessGlobalKey(118, 0, nullptr));
    EXPECT_EQ(views[WindowList::CurrentCallList].itemIndex, 0);
    EXPECT_EQ(host.focused, FormControl::CurrentCallList);
    EXPECT_TRUE(logged(R"x("ProcessGlobalKey","Key:atCurrentCalls","Shift:[]")x"));

    // Ctrl+F5: handled, nothing else.
    host.handlers.clear();
    // Set to a neutral control, so that any move of the focus would show.
    host.focused = FormControl::Other;
    EXPECT_TRUE(ProcessGlobalKey(116, ssCtrl, nullptr));
    EXPECT_TRUE(host.handlers.empty());
    EXPECT_EQ(host.focused, FormControl::Other);

    // F3 shows the internal directory and focuses its first search field; with Ctrl it toggles
    // its contacts.
    host.enabledActions[FormAction::INTToggleContactsAction] = true;
    EXPECT_TRUE(ProcessGlobalKey(114, ssCtrl, nullptr));
    EXPECT_EQ(host.handlers, std::vector<FormHandler>{FormHandler::InternalExtensionsLabelClick});
    EXPECT_EQ(host.focused, FormControl::IntSearch1Edit);
    // The executions were not cleared in this test, so a count of one also shows that the list
    // keys before ran no action.
    ASSERT_EQ(host.executions.size(), 1u);
    EXPECT_TRUE(host.executions[0].args.selfComponent);

    // F10 without the privilege only logs; F11 with the call filter off changes nothing.
    sim->ClearReceived();
    // The refused key is still used up, so it does not reach the focused control.
    EXPECT_TRUE(ProcessGlobalKey(121, 0, nullptr));
    EXPECT_TRUE(logged(R"x("ProcessGlobalKey","No privileges to go unavailable.")x"));
    EXPECT_TRUE(ProcessGlobalKey(122, 0, nullptr));
    EXPECT_FALSE(host.ActionChecked(FormAction::EXTToggleCallFilterAction));
    // Gives a wrongly sent request the chance to arrive before the list is checked.
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
}

TEST_F(KeysTest, CurrentCallListKeys) {
    // The list key routines choose their branch by the focused control, so each step sets it
    // first.
    host.focused = FormControl::CurrentCallList;
    // Enter while a blind transfer runs: only the log line.
    enable({FormAction::CallControlTransferAction});
    context.CallEvents->BlindTransferActive = true;
    // The key counts as handled although transfer is enabled and does not run: the running blind
    // transfer is checked before the actions.
    EXPECT_TRUE(KP_ProcessVirtualKey(13, 0, nullptr));
    EXPECT_TRUE(logged(R"x("KP_ProcessCurrentCallListKey","Already performing blind transfer - exiting")x"));
    EXPECT_TRUE(host.executions.empty());
    context.CallEvents->BlindTransferActive = false;

    // Enter: transfer, else clear (only while the window is active), else answer; each with
    // the dialling box focused first.
    struct Case {
        std::vector<FormAction> enabled;
        bool active;
        std::vector<FormAction> executed;
    };
    using A = FormAction;
    // The third row is the special one: with the window inactive clear is passed over and answer
    // runs, though both are enabled. In the last row nothing remains, so Enter is not handled.
    const Case cases[] = {
        {{A::CallControlTransferAction, A::CallControlClearAction}, true, {A::CallControlTransferAction}},
        {{A::CallControlClearAction, A::CallControlAnswerAction}, true, {A::CallControlClearAction}},
        {{A::CallControlClearAction, A::CallControlAnswerAction}, false, {A::CallControlAnswerAction}},
        {{A::CallControlClearAction}, false, {}},
    };
    for (const Case& c : cases) {
        host.enabledActions.clear();
        host.executions.clear();
        // Set again in each round, because a successful Enter moves the focus to the dialling box
        // and the next Enter would no longer be a key for this list.
        host.focused = FormControl::CurrentCallList;
        host.active = c.active;
        for (FormAction a : c.enabled)
            host.enabledActions[a] = true;
        EXPECT_EQ(KP_ProcessVirtualKey(13, 0, nullptr), !c.executed.empty());
        EXPECT_EQ(host.executedActions(), c.executed);
        // The focus moves only when an action ran; otherwise the operator stays in the list.
        EXPECT_EQ(host.focused,
                  c.executed.empty() ? FormControl::CurrentCallList : FormControl::InternalDialingBox);
    }

    // Keypad +: answer-next when enabled, else the call toggle; "." does nothing; Delete
    // re-establishes.
    host.enabledActions.clear();
    host.executions.clear();
    host.focused = FormControl::CurrentCallList;
    enable({A::CallControlToggleAction, A::CallControlReEstablishAction});
    EXPECT_TRUE(KP_ProcessVirtualKey(107, 0, nullptr));
    // The toggle stays enabled here, so the second press shows that answer-next is preferred.
    enable({A::QueuedCallsAnswerNextAction});
    EXPECT_TRUE(KP_ProcessVirtualKey(107, 0, nullptr));
    // The character '.' and the virtual key of Delete share the number 46. Only the route tells
    // them apart: as a character it does nothing, as a virtual key it re-establishes the call.
    KP_ProcessCharKey('.', nullptr);
    EXPECT_TRUE(KP_ProcessVirtualKey(46, 0, nullptr));
    EXPECT_EQ(host.executedActions(),
              (std::vector<FormAction>{A::CallControlToggleAction, A::QueuedCallsAnswerNextAction,
                                       A::CallControlReEstablishAction}));
}

TEST_F(KeysTest, ListAndDirectoryKeysFollowTheFocus) {
    using A = FormAction;
    // Enter in the queued list answers; in the held and park lists retrieves from that list.
    enable({A::QueueCallsAnswerAction, A::CallControlRetrieveAction});
    host.focused = FormControl::CallList;
    // In the queued list Enter goes through the character routine, in the held and parked lists
    // below through the virtual key routine.
    KP_ProcessCharKey(13, nullptr);
    host.focused = FormControl::HoldQueueList;
    EXPECT_TRUE(KP_ProcessVirtualKey(13, 0, nullptr));
    host.focused = FormControl::ParkedDevicesList;
    EXPECT_TRUE(KP_ProcessVirtualKey(13, 0, nullptr));
    // Fatal on a mismatch, because the next checks read the second and third execution by index.
    ASSERT_EQ(host.executedActions(), (std::vector<A>{A::QueueCallsAnswerAction, A::CallControlRetrieveAction,
                                                      A::CallControlRetrieveAction}));
    EXPECT_EQ(host.executions[1].args.component, WindowList::HoldQueueList);
    EXPECT_EQ(host.executions[2].args.component, WindowList::ParkedDevicesList);

    // Enter in a directory: call unless the busy-lamp answer is enabled, then answer.
    host.enabledActions.clear();
    host.executions.clear();
    // Stands for the directory row; only its address matters, which the call action must pass on
    // as its tag.
    TObject entry;
    host.focused = FormControl::IntSearch2Edit;
    enable({A::CallControlCallAction, A::CallControlBLFAnswerAction});
    EXPECT_TRUE(KP_ProcessVirtualKey(13, 0, &entry));
    ASSERT_EQ(host.executedActions(), std::vector<A>{A::CallControlBLFAnswerAction});
    // The focus is in a search field, but the action gets the list that belongs to that field.
    EXPECT_EQ(host.executions[0].args.component, WindowList::InternalDirectoryListBox);
    host.enabledActions[A::CallControlBLFAnswerAction] = false;
    EXPECT_TRUE(KP_ProcessVirtualKey(13, 0, &entry));
    // The executions were not cleared, so the call follows the busy-lamp answer at index 1.
    EXPECT_EQ(host.executions[1].args.tag, &entry);
    EXPECT_TRUE(logged(
        R"x("KP_ProcessDirectoryKeyPress","ListBox:InternalDirectoryListBox","Key:KEY_MULTI_FUNCTION","Shift:[]")x"));

    // Down in a search field moves the list's selection until the last line.
    for (int i = 0; i < 2; ++i)
        context.InternalDirectoryListBox.Add(std::make_unique<TObject>());
    host.focused = FormControl::IntSearch1Edit;
    EXPECT_TRUE(KP_ProcessVirtualKey(40, 0, nullptr));
    EXPECT_EQ(views[WindowList::InternalDirectoryListBox].itemIndex, 0);
    EXPECT_EQ(host.focused, FormControl::InternalDirectoryListBox);
    // Down has moved the focus into the list, so it is put back to press the key in the search
    // field again.
    host.focused = FormControl::IntSearch1Edit;
    EXPECT_TRUE(KP_ProcessVirtualKey(40, 0, nullptr));
    host.focused = FormControl::IntSearch1Edit;
    EXPECT_FALSE(KP_ProcessVirtualKey(40, 0, nullptr));
    EXPECT_EQ(views[WindowList::InternalDirectoryListBox].itemIndex, 1);
    context.InternalDirectoryListBox.Clear();

    // Space and backspace reach the dialling box from any control; keys need a login.
    host.focused = FormControl::CallList;
    // The queued list has the focus, and yet backspace takes the last digit off the dialling box.
    host.SetEditText(WindowEdit::InternalDialingBox, "123");
    KP_ProcessCharKey(8, nullptr);
    EXPECT_EQ(host.EditText(WindowEdit::InternalDialingBox), "12");
    server.Stop();
    host.executions.clear();
    host.focused = FormControl::CallList;
    KP_ProcessCharKey(13, nullptr);
    EXPECT_TRUE(host.executions.empty());
}

TEST_F(KeysTest, F11TogglesTheVisibleDirectoryBetweenItsFullViewAndTheCallsFilter) {
    context.G_ContactList = std::make_unique<TContactList>();
    context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Word Search");
    context.G_CallFilterList = std::make_unique<TCallFilterList>();
    serverlink::TQDXFilterItemDetails details;
    // The same reference appears three times: in the filter, as its key in the list and in the
    // call. F11 finds the filter through it.
    details.FilterItemReference = "F1";
    details.Description = "Sales line";
    auto made = std::make_unique<TCallFilter>(details, "Word Search");
    // Taken before the list becomes the owner, so that the view can be compared later.
    TCallFilter* filter = made.get();
    context.G_CallFilterList->Add("F1", std::move(made));
    context.G_Operator_Registry->DisplayCallFilterBusyLamp = true;
    // The visible panel decides which directory F11 changes. With the busy lamp hidden it is the
    // internal one, hence the INT action and setting below.
    host.panelVisible[WindowPanel::BusyLampPanel] = false;
    host.panelVisible[WindowPanel::InternalExtensionsPanel] = true;
    TCallObject call;
    call.IPCallID = 77;
    call.FilterRef = "F1";
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 77;
    // Links the line to a call that is local to this test, so the line must not outlive it.
    line->Link(&call);
    GP_CLAddNewCall(WindowList::CallList, std::move(line));
    // The selected line of the focused list supplies the call whose filter is used.
    views[WindowList::CallList].itemIndex = 0;
    host.focused = FormControl::CallList;
    // A reference, so the same variable shows the view after each key press.
    TDirectoryViews::Shown& shown = context.G_DirectoryViews->ShownIn(WindowList::InternalDirectoryListBox);

    EXPECT_TRUE(ProcessGlobalKey(122, 0, nullptr));
    EXPECT_EQ(shown.View, filter->InternalView.get());
    EXPECT_EQ(shown.View->FilterCall, &call);
    EXPECT_TRUE(host.ActionChecked(FormAction::INTToggleCallFilterAction));
    EXPECT_TRUE(context.G_Operator_Registry->INTFilterOn);
    // The log names the filter by its description, not by its reference F1.
    EXPECT_TRUE(logged(R"x("ToggleDirectoryGroups","Call Filter","FilterItemRef:Sales line")x"));

    EXPECT_TRUE(ProcessGlobalKey(122, 0, nullptr));
    EXPECT_EQ(shown.View, &context.G_DirectoryViews->InternalView);
    // Going back must also release the call from the view, or the view would keep pointing at a
    // call that may be gone.
    EXPECT_EQ(shown.View->FilterCall, nullptr);
    EXPECT_FALSE(context.G_Operator_Registry->INTFilterOn);
    // The line is removed while its linked call still exists. Then the filters, the views and the
    // contacts go, in the reverse order of their creation.
    GP_CLClearList(WindowList::CallList);
    context.G_CallFilterList.reset();
    context.G_DirectoryViews.reset();
    context.G_ContactList.reset();
}

TEST(KeyLabels, LabelsOfKeysShiftsAndActionTypes) {
    EXPECT_EQ(GetKey(13), "KEY_MULTI_FUNCTION");
    EXPECT_EQ(GetKey(32), "KEY_ESCAPE");
    EXPECT_EQ(GetKey(107), "KEY_ANSWER_NEXT / KEY_TOGGLE_CALL");
    // A key without a label keeps its number in the text, so the log still tells which one was
    // pressed.
    EXPECT_EQ(GetKey(65), "Unknown - (65)");
    EXPECT_EQ(GetShift(0), "[]");
    // The shifts are a set of flags, and each one set adds its name, separated by commas; none
    // gives empty brackets.
    EXPECT_EQ(GetShift(ssShift | ssCtrl | ssDouble), "[ssShift,ssCtrl,ssDouble]");
    EXPECT_EQ(GetKeyActionType(0), "atBLF");
    EXPECT_EQ(GetKeyActionType(9), "atContactDetails");
    // 9 is the last value with a label, so 10 tests the first one beyond the end.
    EXPECT_EQ(GetKeyActionType(10), "Unknown");
}

} // namespace
} // namespace console::testing
