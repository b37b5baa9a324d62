/*
 * Checks how calls become lines in the call, current-call and held-call lists, and how those lines
 * are worded, selected and removed. A test builds a call, passes it to the display functions with
 * add, refresh or remove, and then reads the line through the call's DisplayObject or from the
 * list. Names come from the contact directory or the colleague names in `links`, settings from the
 * operator registry, and the effects on the screen are read from the fixture's fake window and
 * views. Lines and calls point at each other, so lines have to go while their calls still exist.
 * The last test leaves calls aside and covers the type-ahead search in a directory list.
 */
#include "console/model/call_display.h"

#include <memory>
#include <vector>

#include "call_model_fixture.h"
#include "console/model/directory_contacts.h"
#include "console/model/monitored_devices.h"
#include "console/model/park_devices.h"

namespace console::testing {
namespace {

// Owns the calls itself, in `calls`, because the display lists own just the lines.
class CallDisplayTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        // A queued call whose CLI is this extension counts as the operator's own and is kept off
        // the screen.
        context.G_Operator_Registry->UserExt = "2000";
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
    }
    // Ann Lee of Acme, in the console's directory with a business number.
    void addCallerContact(const std::string& number) {
        context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
        // The items applied below name their property by these same three references.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "COMPANY_NAME"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = name;
            property->Name = name;
            context.G_ContactPropertiesList->Add(name, std::move(property));
        }
        context.G_ContactList = std::make_unique<TContactList>();
        auto made = std::make_unique<TContactDetails>(context.G_ContactList.get());
        made->ContactRef = "CON1";
        // Taken before the move: the list owns the contact from AddContact on, and the pointer is
        // still needed to apply its items and its number.
        TContactDetails* contact = made.get();
        context.G_ContactList->AddContact(std::move(made));
        context.G_ContactList->ApplyContactItem(contact, "FIRST_NAME", 1, "Ann", "I1");
        context.G_ContactList->ApplyContactItem(contact, "LAST_NAME", 1, "Lee", "I2");
        context.G_ContactList->ApplyContactItem(contact, "COMPANY_NAME", 1, "Acme", "I3");
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = "N1";
        phone->Type = 4;
        phone->NumberText = number;
        phone->SetNumber(number);
        context.G_ContactList->AddContactNumber(contact, std::move(phone), 1);
    }
    void TearDown() override {
        // The lines go first, while the calls they show are still alive in `calls`; the vector is
        // not destroyed until the fixture is.
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        GP_HLClearList(WindowList::HoldQueueList);
        CallModelTest::TearDown();
    }
    TCallObject& makeCall(int32_t id, int32_t status, const std::string& cli = "") {
        // Each call has its own allocation, so a reference handed out earlier stays valid when the
        // vector grows. Tests with two calls rely on that.
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject& call = *calls.back();
        call.IPCallID = id;
        call.CallStatus = status;
        call.CLI = cli;
        call.CallOrigin = 2;
        call.CallType = 1;
        call.CallCategory = 3;
        return call;
    }
    TCallDisplayObject* currentLine(int index = 0) {
        return lineAt<TCallDisplayObject>(WindowList::CurrentCallList, index);
    }
    THeldCallDisplayObject* heldLine(int index = 0) {
        return lineAt<THeldCallDisplayObject>(WindowList::HoldQueueList, index);
    }
    std::vector<std::unique_ptr<TCallObject>> calls;
};

TEST_F(CallDisplayTest, AQueuedCallGetsItsLineWithTheCallersName) {
    // The directory has the number with a space and the call brings it without one; the contact
    // must be found all the same.
    addCallerContact("01632 960001");
    TCallObject& call = makeCall(5, kCallStatusQueued, "01632960001");
    // 75 seconds split into 1 minute and 15 seconds on the line.
    call.CallQueuedTime = 75;
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CallList);
    ASSERT_EQ(lines(WindowList::CallList).Count(), 1);
    auto* line = lineAt<TCallDisplayObject>(WindowList::CallList, 0);
    EXPECT_EQ(call.DisplayObject, line);
    // Both sides of the link are set by the add: DisplayObject names the new line and OnScreen
    // says it is shown.
    EXPECT_TRUE(call.OnScreen);
    EXPECT_EQ(line->StateText, "External");
    EXPECT_EQ(line->CallerText, "Lee Ann "); // the full name: last name first
    EXPECT_EQ(line->CompanyText, "Acme");
    EXPECT_EQ(line->ContactRef, "CON1");
    EXPECT_EQ(line->QueuedMinutes, 1);
    EXPECT_EQ(line->QueuedSeconds, 15);
    EXPECT_EQ(line->DisplayNumber, "01632960001");
}

TEST_F(CallDisplayTest, TheOperatorsOwnQueuedCallIsNeverShown) {
    // The blanks around the extension must not hide the match with UserExt "2000".
    TCallObject& call = makeCall(5, kCallStatusQueued, " 2000 ");
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CallList);
    EXPECT_EQ(lines(WindowList::CallList).Count(), 0);
    // A call that is refused a line must not keep a trace of one either, or a later refresh would
    // take it for shown.
    EXPECT_EQ(call.DisplayObject, nullptr);
    EXPECT_FALSE(call.OnScreen);
}

TEST_F(CallDisplayTest, ServiceQueueCallsStayOffTheAllQueuesView) {
    addServiceQueue("SVCQ");
    TCallObject& call = makeCall(5, kCallStatusQueued, "300");
    call.DeliveryQueueRef = "SVCQ";
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CallList);
    EXPECT_EQ(lines(WindowList::CallList).Count(), 0);
    // The same call is added again once its own service queue is the one on view. The first
    // attempt left no line behind, so the count is 1 and not 2.
    window.shownQueue = "SVCQ";
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CallList);
    EXPECT_EQ(lines(WindowList::CallList).Count(), 1);
}

TEST_F(CallDisplayTest, CurrentCallTexts) {
    // One row for each wording. When the condition takes the place of the caller, the state stays
    // empty: a busy call without a number reads "Busy" as its caller, while with number "300" the
    // word moves to the state and the caller reads "External ".
    struct Case {
        const char* name;
        int32_t status, callData, ctState;
        const char* number;
        bool failed;
        const char *state, *caller;
    } cases[] = {
        {"ringing", kCallStatusAlerting, 0, 0, "300", false, "Ringing", "External "},
        {"talking", kCallStatusConnected, 0, 0, "300", false, "Talking", "External "},
        {"busy, no number", kCallStatusAlerting, kCallDataBusy, 0, "", false, "", "Busy"},
        {"busy with number", kCallStatusAlerting, kCallDataBusy, 0, "300", false, "Busy", "External "},
        {"off hook", kCallStatusDialling, 0, 0, "300", false, "", "Off Hook"},
        {"FAC needed", kCallStatusCallToneChange, kCallDataFAC, 0, "300", false, "", "FAC Required"},
        {"FAC failed", kCallStatusAlerting, kCallDataFAC, 0, "300", true, "FAC Failure", "External "},
        {"invalid", kCallStatusAlerting, kCallDataInvalidDestination, 0, "", false, "",
         "Invalid Destination"},
        {"reorder", kCallStatusAlerting, kCallDataReorderTone, 0, "300", false, "Failed", "External "},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        // CallData, CTCallState and CallFailed must be set before the add, because the texts are
        // worked out when the line is made.
        TCallObject& call = makeCall(id, c.status, c.number);
        call.CallData = c.callData;
        call.CTCallState = c.ctState;
        call.CallFailed = c.failed;
        GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CurrentCallList);
        auto* line = dynamic_cast<TCallDisplayObject*>(call.DisplayObject);
        // Stops the test here, since the next two checks read through the pointer.
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(line->StateText, c.state) << c.name;
        EXPECT_EQ(line->CallerText, c.caller) << c.name;
        // Taken away before the next row, so that no row is judged in the company of another call.
        // A second line in this list changes the selection.
        GP_UpdateCallDisplay(&call, kDisplayRemove, WindowList::CurrentCallList);
        ++id;
    }
}

TEST_F(CallDisplayTest, ReasonTexts) {
    // The one reference with a name. OPR7 becomes "Bob"; OPR8 and OPR9 are unknown and appear as
    // the bare reference.
    links.colleagues["OPR7"] = "Bob";
    // Rows that give a CallForName get it in brackets after the reason. " OPR7 " is trimmed and
    // found, which gives "No Reply Bob"; " OPR9 " is trimmed and not found, and then the reference
    // stands alone without "No Reply". A revert status without special wording is shown as it
    // came.
    struct Case {
        int32_t callData;
        const char *instigation, *revert, *divertedBy, *callForName, *reason;
    } cases[] = {
        {kCallDataHoldTimeout, "", "", "", "Ann", "Hold Timeout (Ann)"},
        {kCallDataRecall, " OPR7 ", "", "", "", "No Reply Bob"},
        {kCallDataRecall, " OPR9 ", "", "", "", "OPR9"},
        {0, "", "", "OPR7", "", "Diverted (Bob)"},
        {0, "", "", "OPR8", "", "Diverted (OPR8)"},
        {0, "", "Held", "", "Ann", "Retrieved From Hold (Ann)"},
        {0, "", "Call Reclaim", "", "Ann", "Call Reclaim (Ann)"},
        {0, "", "Something", "", "", "Something"},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        // These lines stay in the list from row to row and are cleared in TearDown; each check
        // goes through its own call's DisplayObject.
        TCallObject& call = makeCall(id++, kCallStatusConnected, "300");
        call.CallData = c.callData;
        call.InstigationData = c.instigation;
        call.RevertStatus = c.revert;
        call.DivertedByRef = c.divertedBy;
        call.CallForName = c.callForName;
        GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CurrentCallList);
        EXPECT_EQ(dynamic_cast<TCallDisplayObject*>(call.DisplayObject)->ReasonText, c.reason) << c.reason;
    }
}

TEST_F(CallDisplayTest, RefreshingACallWithoutALineLogsAndCreatesNothing) {
    TCallObject& call = makeCall(5, kCallStatusConnected, "300");
    GP_UpdateCallDisplay(&call, kDisplayRefresh, WindowList::CurrentCallList);
    GP_UpdateHeldCallDisplay(&call, kDisplayRefresh);
    // Held lines depend on the service queue reason, so the refresh is tried without one and with
    // one that would earn a line on an add. Neither may create it.
    call.ServiceQReason = "Held";
    GP_UpdateHeldCallDisplay(&call, kDisplayRefresh);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);
    EXPECT_EQ(lines(WindowList::HoldQueueList).Count(), 0);
    EXPECT_TRUE(logged(R"("GP_UpdateCallDisplay","No call found to update")"));
    EXPECT_TRUE(logged(R"("GP_UpdateHeldCallDisplay","No call found to update")"));
}

TEST_F(CallDisplayTest, RefreshRepaintsTheLineWithTheNewState) {
    TCallObject& call = makeCall(5, kCallStatusAlerting, "300");
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CurrentCallList);
    call.CallStatus = kCallStatusConnected;
    GP_UpdateCallDisplay(&call, kDisplayRefresh, WindowList::CurrentCallList);
    EXPECT_EQ(currentLine()->StateText, "Talking");
    EXPECT_EQ(views[WindowList::CurrentCallList].invalidated, (std::vector<int>{0}));
    // The line now shows a connected call, and with it the phone image comes on and the line is
    // selected.
    EXPECT_TRUE(window.ImageVisible(WindowImage::OpPhoneOn));
    EXPECT_EQ(views[WindowList::CurrentCallList].itemIndex, 0);
}

TEST_F(CallDisplayTest, AConsultationPairSelectsTheConnectedSecondLine) {
    // A held first call and a connected second one are what makes the pair. The connected one, at
    // index 1, takes both selection and focus.
    TCallObject& first = makeCall(1, kCallStatusHeld, "300");
    TCallObject& second = makeCall(2, kCallStatusConnected, "301");
    GP_UpdateCallDisplay(&first, kDisplayAdd, WindowList::CurrentCallList);
    GP_UpdateCallDisplay(&second, kDisplayAdd, WindowList::CurrentCallList);
    EXPECT_EQ(views[WindowList::CurrentCallList].itemIndex, 1);
    EXPECT_TRUE(views[WindowList::CurrentCallList].focused);

    GP_UpdateCallDisplay(&second, kDisplayRemove, WindowList::CurrentCallList);
    // With the second line gone the selection falls back to the one that remains.
    EXPECT_EQ(views[WindowList::CurrentCallList].itemIndex, 0);
    // Filled by hand so that its clearing can be seen: removing the last current call must empty
    // it.
    window.strippedNumber = "301";
    GP_UpdateCallDisplay(&first, kDisplayRemove, WindowList::CurrentCallList);
    EXPECT_EQ(window.strippedNumber, "");
}

TEST_F(CallDisplayTest, SelectingACallShowsItsParkDevices) {
    TRegistryObject& s = *context.G_Operator_Registry;
    // Both settings are switched on together, and the one that would show all park devices after a
    // park is off, so what appears depends on the selected call.
    s.AllowCallParking = s.DisplayCallRelatedParkDevices = true;
    s.ShowAllParkDevicesAfterCallPark = false;
    context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
    auto device = std::make_unique<TInternalDevice>();
    device->DeviceNumber = "801";
    // The link from call to device runs through the group: device 801 belongs to "R1", and the
    // second call below names "R1" as its ResourceGroup.
    device->SetResourceGroupRef("R1");
    context.G_InternalDeviceList->Add("801", std::move(device));
    // Makes 801 a free park device. It comes after the device list is filled, since that is where
    // its group is recorded.
    GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, "801", {});

    TCallObject& first = makeCall(1, kCallStatusHeld, "300");
    TCallObject& second = makeCall(2, kCallStatusConnected, "301");
    second.ResourceGroup = "R1";
    GP_UpdateCallDisplay(&first, kDisplayAdd, WindowList::CurrentCallList);
    GP_UpdateCallDisplay(&second, kDisplayAdd, WindowList::CurrentCallList); // selected
    ASSERT_EQ(lines(WindowList::ParkedDevicesList).Count(), 1);
    // The shown list is the group's own object and not a copy, and its RelatedCall is the selected
    // call.
    EXPECT_EQ(context.G_ShownParkDevices, &context.G_ResourceGroupList->Find("R1")->ParkDevices);
    EXPECT_EQ(context.G_ShownParkDevices->RelatedCall, &second);
    // RelatedCall still points at a call owned by this fixture, so both calls are withdrawn from
    // the park devices before they go.
    GP_ForgetParkedCall(&second);
    GP_ForgetParkedCall(&first);
}

TEST_F(CallDisplayTest, OnlyRecallsAndHeldCallsGetAHeldLine) {
    // The reason and CallData decide together. "Transfer" gets no line with CallData 0 but gets
    // one as a recall, where the cause picks the text: 3 gives "Busy", 40 gives "CMC Failure".
    // "Campon" needs UserDisplayCampon, and an empty reason still gets a line for the paging
    // instance.
    struct Case {
        const char* reason;
        int32_t callData, instance, cause;
        bool userCampon;
        bool line;
        const char* state;
        bool recall;
    } cases[] = {
        {"Held", 0, 1, -1, false, true, "Held", false},
        {"Transfer", 0, 1, -1, false, false, "", false},
        {"Transfer", kCallDataRecall, 1, 3, false, true, "Busy (Ann)", true},
        {"Transfer Busy", kCallDataRecall, 1, 40, false, true, "CMC Failure (Ann)", true},
        {"Campon", 0, 1, -1, true, true, "Campon", false},
        {"Campon", 0, 1, -1, false, false, "", false},
        {"Parked", kCallDataRecall, 1, -1, false, true, "Park Timeout (Ann)", true},
        {"Held", kCallDataHoldTimeout, 1, -1, false, true, "Hold Timeout (Ann)", true},
        {"", 0, kCallInstancePaging, -1, false, true, "External", false},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        TCallObject& call = makeCall(id++, kCallStatusHeld, "300");
        call.ServiceQReason = c.reason;
        call.CallData = c.callData;
        call.CallInstance = c.instance;
        call.CallCause = c.cause;
        call.UserDisplayCampon = c.userCampon;
        // Set in each row, yet it shows up only in the texts of recalls: a plain "Held" or
        // "Campon" stays without the name in brackets.
        call.CallForName = "Ann";
        GP_UpdateHeldCallDisplay(&call, kDisplayAdd);
        auto* line = dynamic_cast<THeldCallDisplayObject*>(call.DisplayObject);
        EXPECT_EQ(line != nullptr, c.line) << c.reason << "/" << c.callData;
        // A row without a line has been checked in full and has nothing to remove.
        if (!line)
            continue;
        EXPECT_EQ(line->StateText, c.state) << c.reason << "/" << c.callData;
        EXPECT_EQ(call.Recall, c.recall);
        GP_UpdateHeldCallDisplay(&call, kDisplayRemove);
        // The call outlives its line, so the removal must cut the pointer.
        EXPECT_EQ(call.DisplayObject, nullptr);
    }
}

TEST_F(CallDisplayTest, AHeldLineTakesTheCallersNamesAndExtension) {
    addCallerContact("300");
    // Two different priorities, so the check can tell that the held call took the hold setting and
    // the transfer the transfer setting.
    context.G_Operator_Registry->AutoAnswerHoldRecallPriority = 4;
    context.G_Operator_Registry->AutoAnswerTransferRecallPriority = 7;
    TCallObject& held = makeCall(1, kCallStatusHeld, "300");
    held.ServiceQReason = "Held";
    held.CallForExt = "2001";
    held.HeldNotes = "call back";
    GP_UpdateHeldCallDisplay(&held, kDisplayAdd);
    // Number 555 belongs to no contact, so this line falls back to "External".
    TCallObject& transfer = makeCall(2, kCallStatusHeld, "555");
    transfer.ServiceQReason = "Transfer";
    transfer.CallData = kCallDataRecall;
    transfer.XFerToDisplayNo = "2002";
    GP_UpdateHeldCallDisplay(&transfer, kDisplayAdd);

    ASSERT_EQ(lines(WindowList::HoldQueueList).Count(), 2);
    THeldCallDisplayObject* a = dynamic_cast<THeldCallDisplayObject*>(held.DisplayObject);
    THeldCallDisplayObject* b = dynamic_cast<THeldCallDisplayObject*>(transfer.DisplayObject);
    // First name first here, unlike the call list, where the same contact reads "Lee Ann ".
    EXPECT_EQ(a->GetCallerText(), "Ann Lee");
    EXPECT_EQ(a->Extension, "2001");
    EXPECT_EQ(a->HeldNotes, "call back");
    EXPECT_EQ(a->RecallPriority, 4);
    EXPECT_EQ(b->GetCallerText(), "External");
    // The extension of a transfer comes from its display number, that of the held call from
    // CallForExt. With no name known, the number also fills the brackets of the state text.
    EXPECT_EQ(b->Extension, "2002");
    EXPECT_EQ(b->StateText, "No Reply (2002)");
    EXPECT_EQ(b->RecallPriority, 7);
    // Two lines were added but one of them is a recall, and that one sounds.
    EXPECT_EQ(links.revertedSounds, 1);
    EXPECT_GE(window.holdListClicks, 1);
}

TEST_F(CallDisplayTest, TheLastHeldLineMinimisesOnlyWithAutoMinimiseAndAnActedOnCall) {
    // Both conditions must hold. With either one missing the window stays open although the last
    // line has gone.
    struct Case {
        bool autoMinimize, minimiseOnClear, minimised;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    int32_t id = 1;
    for (const Case& c : cases) {
        context.G_Operator_Registry->AutoMinimize = c.autoMinimize;
        // Reset for each row, or the first row's result would carry over to the two that expect no
        // minimising.
        window.minimized = false;
        TCallObject& call = makeCall(id++, kCallStatusHeld, "300");
        call.ServiceQReason = "Held";
        call.MinimiseOnClear = c.minimiseOnClear;
        GP_UpdateHeldCallDisplay(&call, kDisplayAdd);
        GP_UpdateHeldCallDisplay(&call, kDisplayRemove);
        EXPECT_EQ(window.minimized, c.minimised);
    }
}

TEST_F(CallDisplayTest, RemovingFromScreenTakesTheCurrentAndHeldLines) {
    TCallObject& call = makeCall(9, kCallStatusConnected, "300");
    GP_UpdateCallDisplay(&call, kDisplayAdd, WindowList::CurrentCallList);
    // A second call object with the same ID 9. The removal goes by ID, so it has to find both the
    // current and the held line, and both calls must lose their pointer. `held` dies with this
    // body, so its line may not stay behind.
    auto held = std::make_unique<TCallObject>();
    held->IPCallID = 9;
    held->ServiceQReason = "Held";
    GP_UpdateHeldCallDisplay(held.get(), kDisplayAdd);
    GP_RemoveCallFromScreen(9);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 0);
    EXPECT_EQ(lines(WindowList::HoldQueueList).Count(), 0);
    EXPECT_EQ(call.DisplayObject, nullptr);
    EXPECT_EQ(held->DisplayObject, nullptr);
}

// Hands out three separate lists, so that a test can tell from the address in a request which one
// the search picked.
class FakeView : public TDirectorySearchView {
public:
    TCustomSearchList list, field, filter;
    TCustomSearchList* ReturnSearchList(int) override { return &list; }
    TCustomSearchList* SearchField(int) override { return &field; }
    TCustomSearchList* FilterField() override { return &filter; }
};

// Keeps a copy of each directory search request in place of running it, and otherwise behaves as
// RecordingLinks.
class SearchRecorder : public RecordingLinks {
public:
    std::vector<TDirectorySearchRequest> requests;
    void RequestDirectorySearch(const TDirectorySearchRequest& r) override { requests.push_back(r); }
};

TEST_F(CallModelTest, TypeAheadSelectsTheNearestLineOrHandsTheSearchOn) {
    SearchRecorder search;
    // `search` is local, so the fixture's links are put back at the end of the test, before it
    // goes out of scope.
    SetCallModelLinks(&search);
    FakeView view;
    TObject entries[3];
    view.list.Add("Adams", &entries[0]);
    view.list.Add("Brown", &entries[1]);
    view.list.Add("Smith", &entries[2]);
    int lastColumn = 0, sorts = 0;
    auto sort = [&](TCustomSearchList*) { ++sorts; };

    // " br " is trimmed and compared without regard to case, and finds "Brown" at index 1, which
    // is also scrolled to the top. lastColumn goes from 0 to 1, and this change of column causes
    // the one sort.
    GP_FindDisplayItem(view, false, false, " br ", 1, lastColumn, WindowList::InternalDirectoryListBox, sort);
    EXPECT_EQ(views[WindowList::InternalDirectoryListBox].itemIndex, 1);
    EXPECT_EQ(views[WindowList::InternalDirectoryListBox].topIndex, 1);
    EXPECT_EQ(lastColumn, 1);
    EXPECT_EQ(sorts, 1);

    // Empty text takes the selection away. The column is still 1, so nothing is sorted again.
    GP_FindDisplayItem(view, false, false, "", 1, lastColumn, WindowList::InternalDirectoryListBox, sort);
    EXPECT_EQ(views[WindowList::InternalDirectoryListBox].itemIndex, -1);

    // With the second argument true nothing is looked up in the list; the text goes out as a
    // request with column 4 and the view's filter field.
    GP_FindDisplayItem(view, true, false, "sm", 4, lastColumn, WindowList::InternalDirectoryListBox, sort);
    ASSERT_EQ(search.requests.size(), 1u);
    EXPECT_EQ(search.requests[0].Field, &view.filter);
    EXPECT_EQ(search.requests[0].Text, "sm");
    EXPECT_EQ(search.requests[0].Column, 4);
    EXPECT_EQ(sorts, 1); // a search re-sorts nothing itself
    SetCallModelLinks(&links);
}

} // namespace
} // namespace console::testing
