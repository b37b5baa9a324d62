// The server's call events: where a call is placed and found, what its packets change, what
// each status posts to the window, and how a call ends.
#include "console/model/call_events.h"
#include "console/model/server_events.h"

#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "console/model/app_timer.h"
#include "console/model/call_display.h"
#include "console/model/connection_management.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "fakes/sample_call_events.h"

namespace console::testing {
namespace {

// Values of CallStatus as the events carry them. Tests of other statuses write the number
// directly.
constexpr int32_t kFinish = 6, kQueued = 8, kAlerting = 1, kInformation = 7, kConnected = 2, kHeld = 3;

// Feeds server events to one TCallEvents and looks at three places for the result: the queue list
// for waiting calls, the matching list for the operator's own calls, and the messages posted to
// the window.
class CallEventsTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        // Two queues that differ in type, because calls from the ACD queue are answered
        // automatically under a further condition.
        context.G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
        context.G_QueuesList->AddQueue("Q11", "Hunt", kQueueTypeACD, "Logged In");
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.G_Operator_Registry->UserExt = "2000";
        // With this on an event can make its own call. The tests of the other mode switch it off
        // themselves.
        context.G_Operator_Registry->ServerBasedCallControl = true;
    }
    void TearDown() override {
        // Throws away what a test left unread, including the info objects such messages own,
        // before the lines and calls go.
        window.TakePosted();
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        GP_HLClearList(WindowList::HoldQueueList);
        context.G_InvokeIDs.reset();
        CallModelTest::TearDown();
    }

    // Category 1 is the distributed call; tests that want a call straight in the operator's
    // matching list pass 3.
    static TServerCallEvent event(int32_t status, int32_t id, int32_t category = 1) {
        return SampleCallEvent(status, id, category, "Q01", "01234567");
    }
    TServerCallEvent queued(int32_t id, std::string queue = "Q01") {
        TServerCallEvent e = event(kQueued, id);
        // Assigned from right to left: the source takes the moved string and the destination is
        // then copied from the source, so both hold the queue.
        e.CallDestinationUnique = e.CallSourceUnique = std::move(queue);
        return e;
    }
    // Takes the messages out, so a second call sees just those posted since.
    std::vector<WindowMessage> posted() {
        std::vector<WindowMessage> out;
        for (const PostedMessage& m : window.TakePosted())
            out.push_back(m.message);
        return out;
    }

    // Lives for the whole test, because it carries state from event to event, such as the held
    // consultation call, the confirmed pick-up and the calls of the service queues.
    TCallEvents events;
};

TEST_F(CallEventsTest, AQueuedCallWaitsInItsQueueAndShowsWhileItsQueueOrAllQueuesIsSelected) {
    struct Case {
        const char* shown;
        int lines;
    };
    // "All Queues" and the call's own queue show a line; another queue or no selection shows none.
    // The call waits in its queue in all four cases. ID 500 can be used again each time because
    // the finish has freed the call before.
    for (const Case c : {Case{"All Queues", 1}, Case{"Q01", 1}, Case{"Q11", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.shown);
        window.shownQueue = c.shown;
        events.ProcessIPCallEvent(queued(500));
        TCallObject* call = context.G_QueuesList->FindCall(500);
        ASSERT_NE(call, nullptr);
        EXPECT_TRUE(call->QueuedCall);
        EXPECT_EQ(lines(WindowList::CallList).Count(), c.lines);
        // A waiting call is not yet the operator's, so the matching list stays empty.
        EXPECT_EQ(context.G_CallMatchingList->Count(), 0);

        // The end of a queued call takes the line away and frees the call.
        TServerCallEvent finish = event(kFinish, 500);
        // This value tells the end of a waiting call from the end of a connected one and sends the
        // search to the queues.
        finish.CallData = kCallDataQueuedFinish;
        events.ProcessIPCallEvent(finish);
        EXPECT_EQ(context.G_QueuesList->FindCall(500), nullptr);
        EXPECT_EQ(lines(WindowList::CallList).Count(), 0);
        EXPECT_TRUE(logged(R"x("GP_ProcessIPCallEvent","Delete call from queue call list")x"));
    }
}

TEST_F(CallEventsTest, EventsThatFindNothingAreDroppedOrMakeANewCall) {
    // Another console's queued call from the operator's own extension.
    TServerCallEvent own = queued(501);
    // The CLI matches the operator's extension after trimming, and the instigator is "C9" and not
    // this console's "C1". Such a call is dropped without being queued.
    own.CallCLI = " 2000 ";
    own.CallInstigationData = "C9";
    events.ProcessIPCallEvent(own);
    EXPECT_EQ(context.G_QueuesList->FindCall(501), nullptr);

    // No queue has this reference, so the call can't be placed and the log says so.
    events.ProcessIPCallEvent(queued(502, "QXX"));
    EXPECT_TRUE(logged(R"x("GP_ProcessIPCallEvent","Unable to add IP call object to queue")x"));

    // Nothing with ID 503 was ever queued. The finish must be logged and must not create a call
    // just to end it.
    TServerCallEvent finish = event(kFinish, 503);
    finish.CallData = kCallDataQueuedFinish;
    events.ProcessIPCallEvent(finish);
    EXPECT_TRUE(logged(R"x("GP_ProcessIPCallEvent","No queued call but queued call finish event")x"));

    // The same event twice, differing in category: as a distributed call (1) it finds nothing and
    // is dropped, as an inbound one (3) it makes a call with a line in the current list.
    events.ProcessIPCallEvent(event(kInformation, 504, 1));
    EXPECT_EQ(context.G_CallMatchingList->Count(), 0);
    events.ProcessIPCallEvent(event(kInformation, 504, 3));
    ASSERT_EQ(context.G_CallMatchingList->Count(), 1);
    EXPECT_EQ(context.G_CallMatchingList->Items(0)->IPCallID, 504);
    EXPECT_NE(context.G_CallMatchingList->Items(0)->CallStatus, kInformation)
        << "information never becomes the status";
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 1);
    // Nothing of the refused calls 501 and 502 may be left in the queues.
    EXPECT_EQ(context.G_QueuesList->AllQueues().Calls.Count(), 0);
}

TEST_F(CallEventsTest, WithoutServerCallControlAnEventClaimsTheFirstCallTheCTDriverReported) {
    context.G_Operator_Registry->ServerBasedCallControl = false;
    // First in the list but failed, so it must be passed over; the claim goes to call 4, the first
    // that is still usable.
    auto* failed = new TCallObject;
    failed->CTCallID = 3;
    failed->CallFailed = true;
    auto* ctFirst = new TCallObject;
    ctFirst->CTCallID = 4;
    context.G_CallMatchingList->Add(failed);
    context.G_CallMatchingList->Add(ctFirst);
    events.ProcessIPCallEvent(event(kInformation, 505, 3));
    EXPECT_EQ(ctFirst->IPCallID, 505);
    EXPECT_TRUE(ctFirst->ShowOnScreen);
    // Still two calls: the event attached itself to an existing one and added none.
    EXPECT_EQ(context.G_CallMatchingList->Count(), 2);
    // The log shows the call as it was before the event was taken in: the server ID is still -1,
    // and status, category and type are still 0, although the event brings values for them.
    EXPECT_TRUE(logged(
        R"x("GP_ProcessIPCallEvent","CallMatchingFound","IP->CT Match","CTCID:4","IPCID:-1",)x"
        R"x("CTLinkCID:-1","IPLinkCID:-1","CallStatus:Unknown(0)","CallCategory:Unknown(0)",)x"
        R"x("CallType:Unknown(0)","CallOrigin:Unknown(0)","CallInstance:Unknown(0)","CLI:","DDI:",)x"
        R"x("DeliveryQueueRef:","ArrivalQueueRef:","FilterRef:","RouteTag:","InstigationData:",)x"
        R"x("CallData:0","IPPurgeInd:No","CTPurgeInd:No","EnquiryCall:No","ConferenceController:No",)x"
        R"x("ConferenceParty:No","ConferenceXFer:No","ServiceQCall:No","ServiceQReason:",)x"
        R"x("PerformBlindXFer:No","AutoRetrieve:No","PerformCampon:No","UserDisplayCampon:No",)x"
        R"x("XFerToDisplayNo:","XFerToDialledNo:","XFerConnected:No","XFerPending:No","Connected:No",)x"
        R"x("Ringingout:No","CallFailed:No")x"));
}

TEST_F(CallEventsTest, AnAlertingCallIsAnsweredAutomaticallyOnlyWhenItMay) {
    // Each row changes one condition. A distributed call is answered at once, an inbound one needs
    // a confirmed pick-up. Without server control a CT side must exist, as with ID 9. A call for
    // the ACD queue also needs its own setting.
    struct Case {
        const char* what;
        int32_t category;
        std::string queue;
        bool confirmed, serverControl, acdAutoAnswer;
        int32_t ctID;
        bool answered;
    };
    const Case cases[] = {
        {"distributed call", 1, "Q01", false, true, false, -1, true},
        {"inbound without a pick-up", 3, "Q01", false, true, false, -1, false},
        {"inbound after a confirmed pick-up", 3, "Q01", true, true, false, -1, true},
        {"no CT side without server control", 1, "Q01", false, false, false, -1, false},
        {"CT side without server control", 1, "Q01", false, false, false, 9, true},
        {"ACD queue", 1, "Q11", false, true, false, -1, false},
        {"ACD queue with ACD answering", 1, "Q11", false, true, true, -1, true},
    };
    int32_t id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.G_Operator_Registry->ServerBasedCallControl = c.serverControl;
        context.G_Operator_Registry->AutoAnswerACDTypeCalls = c.acdAutoAnswer;
        events.AnswerConfirmed = c.confirmed;
        auto* call = new TCallObject;
        call->CTCallID = c.ctID;
        // The call is put in place first under the event's ID, so that the CT side of each row can
        // be chosen.
        call->IPCallID = ++id;
        context.G_CallMatchingList->Add(call);
        TServerCallEvent e = event(kAlerting, id, c.category);
        // Only the destination changes; the source stays "Q01". The ACD rows therefore show that
        // the destination decides.
        e.CallDestinationUnique = c.queue;
        events.ProcessIPCallEvent(e);
        auto messages = window.TakePosted();
        ASSERT_EQ(messages.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(messages[0].message, WindowMessage::WM_ANSWERCALL);
            // The message carries both IDs, CT in wParam and server in lParam. Without a CT side
            // wParam is -1.
            EXPECT_EQ(messages[0].wParam, c.ctID);
            EXPECT_EQ(messages[0].lParam, id);
        }
        if (c.category == 1 || c.confirmed) {
            // A confirmation is good for one call: the alerting event uses it up, so the next
            // inbound call isn't answered on the strength of it.
            EXPECT_FALSE(events.AnswerConfirmed);
        }
    }
    // 606 is the sixth row: IDs count up from 600, and that row is the ACD queue without its
    // setting.
    EXPECT_TRUE(logged(R"x("GP_ProcessIPCallEvent","WM_ANSWERCALL","CTCID:-1","IPCID:606",)x"
                       R"x("ACD type call will not be auto answered")x"));
}

TEST_F(CallEventsTest, PacketsAreTakenInByLabel) {
    auto* call = new TCallObject;
    call->IPCallID = 700;
    context.G_CallMatchingList->Add(call);
    // All events go to call 700, so what one of them stores is there for the next to change or
    // leave alone.
    auto send = [&](int32_t status, int32_t instance, int32_t type, std::vector<TCallPacket> packets) {
        TServerCallEvent e = event(status, 700, 3);
        e.CallInstance = instance;
        e.CallType = type;
        e.Packets = std::move(packets);
        events.ProcessIPCallEvent(e);
    };
    // The first packet carries 5 where the others carry 0 and is ignored in spite of its known
    // label. "XML_" labels fill the reply and "Console_PageMsg1" the page message; each object is
    // made when its first packet arrives.
    send(kAlerting, 1, 1,
         {{5, "Console_CallForName", "Ignored"},
          {0, "Console_PageMsg1", " URGENT "},
          {0, "XML_MsgLine1", "urgent"},
          {0, "XML_Timeout", "abc"},
          {0, "XML_TransactionRef", "abc"},
          {0, "XML_Priority", "7"},
          {0, "Console_HeldNotes", "call back"},
          {0, "XML_ReplyType", "NOW"}});
    EXPECT_EQ(call->CallForName, "");
    ASSERT_TRUE(call->PageMessage && call->PageReply);
    EXPECT_TRUE(call->PageMessage->Urgent);
    // Trimming serves the comparison alone; the stored line keeps its blanks. Lower-case "urgent"
    // in the reply is not a match.
    EXPECT_EQ(call->PageMessage->MsgLine1, " URGENT ");
    EXPECT_FALSE(call->PageReply->Urgent) << "the comparison is exact after trimming";
    // Text that is no number gives each field its own default: -1 for the time-out and 0 for the
    // reply ID.
    EXPECT_EQ(call->PageReply->TimeOut, -1);
    EXPECT_EQ(call->PageReply->ReplyID, 0);
    EXPECT_EQ(call->PageReply->Priority, 7);
    EXPECT_EQ(call->HeldNotes, "call back");
    EXPECT_EQ(posted(), std::vector<WindowMessage>{WindowMessage::WM_SHOWXMLMSGFORM});

    // Empty data leaves numbers alone; a transferred-out information event only clears down.
    send(kInformation, 2, 2,
         {{0, "XML_Priority", ""},
          {0, "Console_CallForName", "Jo"},
          {0, "Console_CallForEMail", "jo@example.org"},
          {0, "XML_ReplyType", "VMAIL"}});
    EXPECT_EQ(call->PageReply->Priority, 7);
    // The name packet carries 0 this time and would normally count. In this event it isn't stored
    // but deleted from the call at the server, as the log shows; the e-mail is stored and the
    // reply type keeps its first value.
    EXPECT_EQ(call->CallForName, "");
    EXPECT_EQ(call->CallForEMail, "jo@example.org");
    EXPECT_EQ(call->PageReply->ReplyType, "NOW");
    EXPECT_TRUE(logged(
        R"x("GP_ClearDownCallData","QDXDeleteDataPacket(700,PACKET_TYPE_SYSTEM,Console_CallForName)")x"));
}

// A transfer target is named from the directory: the display number by the contact that has it
// (name and e-mail), a page reply's extension only by the internal directory's lines.
TEST_F(CallEventsTest, ATransferTargetIsNamedFromTheDirectory) {
    context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
    for (const char* name : {"FIRST_NAME", "LAST_NAME", "EMAIL"}) {
        auto property = std::make_unique<TContactProperty>();
        // Reference and name are made the same, so the items applied below can use one word for
        // both.
        property->PropertyRef = property->Name = name;
        context.G_ContactPropertiesList->Add(name, std::move(property));
    }
    context.G_ContactList = std::make_unique<TContactList>();
    context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Word Search");
    TContactList& contacts = *context.G_ContactList;
    auto addContact = [&](const char* ref, const char* first, const char* email, const char* number,
                          int32_t type) {
        // Builds a contact with name, e-mail and one number, and puts the number's line in the
        // view that fits its type: 1 goes to the internal directory, anything else to the external
        // one.
        auto made = std::make_unique<TContactDetails>(&contacts);
        made->ContactRef = ref;
        TContactDetails* contact = made.get();
        contacts.AddContact(std::move(made));
        contacts.ApplyContactItem(contact, "FIRST_NAME", 1, first, std::string(ref) + "F");
        contacts.ApplyContactItem(contact, "LAST_NAME", 1, "Lee", std::string(ref) + "L");
        contacts.ApplyContactItem(contact, "EMAIL", 1, email, std::string(ref) + "E");
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = std::string(ref) + "N";
        phone->Type = type;
        phone->NumberText = number;
        phone->SetNumber(number);
        // The reference is taken before the pointer is moved away. The phone object itself doesn't
        // move, so it is still good for AddNumberDisplay.
        const TPhoneDetails& added = *phone;
        contacts.AddContactNumber(contact, std::move(phone), 1);
        TContactSortList& view =
            type == 1 ? context.G_DirectoryViews->InternalView : context.G_DirectoryViews->ExternalView;
        view.AddDisplayObject(contact->AddNumberDisplay(added, false));
    };
    addContact("C1", "Ann", "ann@example.org", "2001", 1);
    addContact("C2", "Bob", "bob@example.org", "4001", 4);
    auto send = [&](int32_t id, std::vector<TCallPacket> packets) {
        TServerCallEvent e = event(kAlerting, id, 3);
        e.Packets = std::move(packets);
        events.ProcessIPCallEvent(e);
    };
    // The calls are in the matching list before their events arrive, so each event finds its call
    // by ID.
    for (int32_t id : {730, 731, 732}) {
        auto* call = new TCallObject;
        call->IPCallID = id;
        context.G_CallMatchingList->Add(call);
    }
    TCallObject* display = context.G_CallMatchingList->FindCallID(730, true);
    TCallObject* replyInternal = context.G_CallMatchingList->FindCallID(731, true);
    TCallObject* replyExternal = context.G_CallMatchingList->FindCallID(732, true);
    send(730, {{0, "Console_TransferToDisplayExt", "4001"}});
    // An event without packets follows, and the name and e-mail must still stand after it.
    send(730, {});
    EXPECT_EQ(display->CallForName, "Lee Bob"); // the full name
    EXPECT_EQ(display->CallForEMail, "bob@example.org");

    send(731, {{0, "XML_ReplyExtn", "2001"}});
    // A reply extension uses the display order, first name first, and becomes the display number
    // of the transfer too. The transfer target above has the full name, last name first.
    EXPECT_EQ(replyInternal->CallForName, "Ann Lee");
    EXPECT_EQ(replyInternal->XFerToDisplayNo, "2001");
    send(732, {{0, "XML_ReplyExtn", "4001"}});
    EXPECT_EQ(replyExternal->CallForName, "") << "an external number is not an internal directory line";

    // Taken down in order of dependence: the views hold display objects made from contacts, so
    // they go before the contact list.
    context.G_CallMatchingList->Clear();
    context.G_DirectoryViews.reset();
    context.G_ContactList.reset();
}

// The group a call is paged for names the call by the group's name from the console's page
// groups; an unknown group leaves the name alone.
TEST_F(CallEventsTest, APageGroupPacketNamesTheCallAfterItsGroup) {
    auto group = std::make_unique<TPageGroup>();
    group->GroupRef = "PG1";
    group->Name = "Sales Team";
    context.G_PageGroupList->Add("PG1", std::move(group));
    // The unknown group comes first. Its reference is stored on the call all the same, but the
    // name stays empty.
    for (const char* ref : {"PG9", "PG1"}) {
        auto* call = new TCallObject;
        call->IPCallID = 720;
        context.G_CallMatchingList->Add(call);
        TServerCallEvent e = event(kAlerting, 720, 3);
        e.Packets = {{0, "Console_PageForGroup", ref}};
        events.ProcessIPCallEvent(e);
        EXPECT_EQ(call->PageForGroup, ref);
        EXPECT_EQ(call->CallForName, std::string(ref) == "PG1" ? "Sales Team" : "") << ref;
        // Empties the list so the next round can use ID 720 again and its event can't find the
        // earlier call.
        context.G_CallMatchingList->Clear();
    }
}

TEST_F(CallEventsTest, ACallKeepsItsFailureDataAndItsFirstCause) {
    auto* call = new TCallObject;
    call->IPCallID = 710;
    context.G_CallMatchingList->Add(call);
    TServerCallEvent e = event(kAlerting, 710, 3);
    e.CallData = kCallDataBusy;
    e.CallCause = 22;
    e.CallDDI = "(020) 7946-0000";
    events.ProcessIPCallEvent(e);
    // The second event brings a new value for data, cause and status, and none of the three may
    // take hold: busy is a failure that stays, the first cause 22 wins over 23, and information is
    // never stored as a status.
    e.CallData = 44;
    e.CallCause = 23;
    e.CallStatus = kInformation;
    events.ProcessIPCallEvent(e);
    EXPECT_EQ(call->CallData, kCallDataBusy);
    EXPECT_EQ(call->CallCause, 22);
    EXPECT_EQ(call->CallStatus, kAlerting);
    // Brackets, blank and hyphen are dropped and the digits stay, leading zero included.
    EXPECT_EQ(call->DDI, "02079460000");
}

TEST_F(CallEventsTest, AServiceQueueTransferIsCompletedExactlyOnce) {
    addServiceQueue("SQ1");
    TServerCallEvent e = queued(800, "SQ1");
    // The instigator is this console, so completing the transfer is its own job. Calls of other
    // operators are treated differently.
    e.CallInstigationData = "C1";
    e.Packets = {{0, "Console_CallReason", "Transfer"}, {0, "Console_TransferToDialledNumber", "2002"}};
    events.ProcessIPCallEvent(e);
    TCallObject* call = events.ServiceQueueCalls.Find(800);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->ServiceQCall);
    EXPECT_TRUE(posted().empty()) << "not yet at its destination";

    // The packets don't come again. The number 2002 in the message below must come from what the
    // call stored at the first event.
    e.Packets.clear();
    e.CallStatus = kInformation;
    // Instance 2 is what marks the call as having reached its destination.
    e.CallInstance = 2;
    events.ProcessIPCallEvent(e);
    // The same event once more; a second message would transfer the call twice.
    events.ProcessIPCallEvent(e);
    auto messages = window.TakePosted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessage::WM_COMPLETECALL);
    // The message owns the info object, so it is valid for as long as `messages` is.
    auto* info = dynamic_cast<TCompleteCallInfo*>(messages[0].owned.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->CallID, 800);
    EXPECT_EQ(info->QueueRef, "SQ1");
    EXPECT_EQ(info->DestinationNumber, "2002");
    EXPECT_EQ(info->CompletionType, kCompletionTransfer);
    EXPECT_EQ(events.LastTransferredCallID, 800);

    // Its finish takes it out of the service queue and frees it.
    TServerCallEvent finish = event(kFinish, 800);
    finish.CallData = kCallDataQueuedFinish;
    // The finish carries "Q01" from the helper and not "SQ1"; the call is found by its ID among
    // the service queue calls. The remembered transfer is forgotten with it.
    events.ProcessIPCallEvent(finish);
    EXPECT_EQ(events.ServiceQueueCalls.Count(), 0);
    EXPECT_EQ(lines(WindowList::HoldQueueList).Count(), 0);
    EXPECT_EQ(events.LastTransferredCallID, -1);

    // A call whose first cause was busy is "Transfer Busy" and never completed.
    TServerCallEvent busy = queued(801, "SQ1");
    busy.CallInstigationData = "C1";
    busy.CallCause = kCauseBusy;
    // Already at its destination in its first event, so the busy cause is the one thing that holds
    // the completion back.
    busy.CallInstance = 2;
    busy.Packets = {{0, "Console_CallReason", "Transfer"}};
    events.ProcessIPCallEvent(busy);
    EXPECT_EQ(events.ServiceQueueCalls.Find(801)->ServiceQReason, "Transfer Busy");
    EXPECT_TRUE(posted().empty());
}

TEST_F(CallEventsTest, ServiceQueueCallsOfOtherOperatorsShowByTheirState) {
    addServiceQueue("SQ1");
    // One colleague at work and one logged off; the state decides whether this console shows the
    // colleague's calls.
    for (const auto& [ref, state] : {std::pair{"C2", QDXACS_READY}, std::pair{"C3", QDXACS_LOGGEDOFF}}) {
        auto colleague = std::make_unique<TColleague>();
        colleague->Reference = ref;
        colleague->AgentState = state;
        context.G_ColleagueList->Add(ref, std::move(colleague));
    }
    struct Case {
        const char* instigator;
        const char* lastQueue;
        bool shown;
    };
    int32_t id = 810;
    // C2 is ready and looks after the call alone. C3 is logged off, so the call is shown here if
    // it last came from a queue of this console: "Sales" is the name of Q01, "Elsewhere" belongs
    // to none.
    for (const Case c :
         {Case{"C2", "Sales", false}, Case{"C3", "Sales", true}, Case{"C3", "Elsewhere", false}}) {
        SCOPED_TRACE(c.instigator + std::string(" ") + c.lastQueue);
        TServerCallEvent e = queued(++id, "SQ1");
        e.CallInstigationData = c.instigator;
        e.CallLastSystemQueue = c.lastQueue;
        events.ProcessIPCallEvent(e);
        // The call is kept in both outcomes; only its visibility differs.
        ASSERT_NE(events.ServiceQueueCalls.Find(id), nullptr);
        EXPECT_EQ(events.ServiceQueueCalls.Find(id)->ShowOnScreen, c.shown);
    }
}

TEST_F(CallEventsTest, ABlindTransferIsPostedWhenTheHeldCallConnectsAgain) {
    struct Case {
        bool campon;
        int32_t type;
    };
    int32_t id = 900;
    for (const Case c : {Case{true, kCompletionCampon}, Case{false, kCompletionTransfer}}) {
        // The held event creates the call and makes it the held consultation call. The connected
        // event further down ends that and finds the transfer waiting on the call.
        events.ProcessIPCallEvent(event(kHeld, ++id, 3));
        TCallObject* call = context.G_CallMatchingList->FindCallID(id, true);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(events.HeldConsultationCall, call);
        // The transfer is prepared on the call itself while it is held. PerformCampon picks the
        // completion type: camp-on in the first round, plain transfer in the second.
        call->PerformBlindXFer = true;
        call->PerformCampon = c.campon;
        call->XFerToDialledNo = "2003";
        events.ProcessIPCallEvent(event(kConnected, id, 3));
        auto messages = window.TakePosted();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, WindowMessage::WM_BLINDXFERCALL);
        auto* info = dynamic_cast<TCompleteCallInfo*>(messages[0].owned.get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->CompletionType, c.type);
        EXPECT_EQ(info->DestinationNumber, "2003");
        // Used up with the message, so a later hold and connect can't ask for the camp-on again.
        EXPECT_FALSE(call->PerformCampon);
        EXPECT_EQ(events.HeldConsultationCall, nullptr) << "retrieved";
    }
    // Held and connected again with nothing pending posts nothing.
    events.ProcessIPCallEvent(event(kHeld, ++id, 3));
    events.ProcessIPCallEvent(event(kConnected, id, 3));
    EXPECT_TRUE(posted().empty());
}

TEST_F(CallEventsTest, AConsultationEndsWithTheHeldCallRetrieved) {
    events.ProcessIPCallEvent(event(kHeld, 950, 3));
    TCallObject* held = context.G_CallMatchingList->FindCallID(950, true);
    // Asks for the held call to come back when the consultation ends. The CT ID 5 set next is what
    // the retrieve message must carry beside the server ID 950.
    held->AutoRetrieve = true;
    held->CTCallID = 5;
    TServerCallEvent enquiry = event(10, 951, 4);
    enquiry.CallType = 2;
    events.ProcessIPCallEvent(enquiry);
    TCallObject* call = context.G_CallMatchingList->FindCallID(951, true);
    ASSERT_NE(call, nullptr);
    // The link runs both ways, so either call can find and release the other when it ends.
    EXPECT_EQ(call->LinkedCall, held);
    EXPECT_EQ(held->LinkedCall, call);
    EXPECT_TRUE(call->EnquiryCall);
    EXPECT_TRUE(events.OperatorPhoneBusy);

    // The end of the enquiry does several things at once: it posts the retrieval of 950, frees
    // 951, cuts the link on the held side and marks the phone free.
    events.ProcessIPCallEvent(event(kFinish, 951, 4));
    auto messages = window.TakePosted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WindowMessage::WM_RETRIEVECALL);
    EXPECT_EQ(messages[0].wParam, 5);
    EXPECT_EQ(messages[0].lParam, 950);
    EXPECT_EQ(context.G_CallMatchingList->FindCallID(951, true), nullptr) << "no CT side: freed at once";
    EXPECT_EQ(events.HeldConsultationCall, nullptr);
    EXPECT_EQ(held->LinkedCall, nullptr);
    EXPECT_FALSE(events.OperatorPhoneBusy);

    // A call that still has a CT side only loses its server side; later events are ignored.
    held->AutoRetrieve = false;
    events.ProcessIPCallEvent(event(kFinish, 950, 3));
    // Held call 950 has CT ID 5, so it stays in the list with its line and is only marked as ended
    // by the server. Call 951 had no CT side and was removed outright.
    EXPECT_TRUE(held->IPPurgeInd);
    EXPECT_EQ(context.G_CallMatchingList->FindCallID(950, true), held);
    EXPECT_EQ(lines(WindowList::CurrentCallList).Count(), 1);
    // Category 1 under server control would normally be answered at once. The silence shows that
    // the mark stops the event.
    events.ProcessIPCallEvent(event(kAlerting, 950, 1));
    EXPECT_TRUE(posted().empty());
}

TEST_F(CallEventsTest, AQueuedCallFreedFromItsQueueLeavesNothingPointingAtIt) {
    events.ProcessIPCallEvent(queued(990));
    TCallObject* call = context.G_QueuesList->FindCall(990);
    ASSERT_NE(call, nullptr);
    events.ProcessIPCallEvent(event(kHeld, 990)); // the server may say so of a waiting call
    // The held consultation call may thus be one that a queue owns, so freeing it from the queue
    // has to clear this pointer too.
    EXPECT_EQ(events.HeldConsultationCall, call);
    // A new connected call is linked to the held one, which gives the waiting call a second place
    // that points at it.
    events.ProcessIPCallEvent(event(kConnected, 991, 3));
    TCallObject* partner = context.G_CallMatchingList->FindCallID(991, true);
    ASSERT_EQ(partner->LinkedCall, call);

    // The finish names no queue; the call goes from the queue it waits in all the same.
    TServerCallEvent finish = event(kFinish, 990);
    finish.CallData = kCallDataQueuedFinish;
    // Without the queue's name the ID alone has to lead to the call.
    finish.CallDestinationUnique.clear();
    events.ProcessIPCallEvent(finish);
    EXPECT_EQ(context.G_QueuesList->FindCall(990), nullptr);
    EXPECT_EQ(context.G_QueuesList->Queue(context.G_QueuesList->IndexOfQueueName("Q01"))->Calls.Count(), 0);
    // Both pointers would otherwise name a freed call: the held consultation call and the
    // partner's link.
    EXPECT_EQ(events.HeldConsultationCall, nullptr);
    EXPECT_EQ(partner->LinkedCall, nullptr);
}

// The clear-down frees the calls held through the service queue, after the lines that show them,
// and no call of the consultation is remembered after it.
TEST_F(CallEventsTest, TheClearDownFreesTheCallsHeldThroughTheServiceQueue) {
    // The clear-down works on the context and not on the fixture's `events`, so this test puts a
    // TCallEvents of its own there.
    context.CallEvents = std::make_unique<TCallEvents>();
    TServiceQueueCalls& held = context.CallEvents->ServiceQueueCalls;
    for (int32_t id : {810, 811}) {
        auto call = std::make_unique<TCallObject>();
        call->IPCallID = id;
        call->ServiceQCall = true;
        call->CallStatus = kHeld;
        held.Add(std::move(call));
    }
    // Call 811 gets a line and 810 doesn't, so the clear-down meets a call with a display object
    // and one without.
    GP_UpdateCallDisplay(held.Find(811), kDisplayAdd, WindowList::HoldQueueList);
    ASSERT_EQ(lines(WindowList::HoldQueueList).Count(), 1);
    // Both remembered pointers name calls that are about to be freed and must be null afterwards.
    context.CallEvents->HeldConsultationCall = held.Find(810);
    context.CallEvents->LastBusyConsultationCall = held.Find(811);
    GP_ClearDownAllListObjects();
    EXPECT_EQ(context.CallEvents->HeldConsultationCall, nullptr);
    EXPECT_EQ(context.CallEvents->LastBusyConsultationCall, nullptr);
    EXPECT_EQ(held.Count(), 0);
    EXPECT_EQ(lines(WindowList::HoldQueueList).Count(), 0);
    context.CallEvents.reset();
}

TEST_F(CallEventsTest, TheLastCallGoneStopsTheBeep) {
    TAppTimerRoutines routines;
    context.G_AppTimer = std::make_unique<TAppTimer>(routines, &loop, false);
    context.G_AppTimer->SetBeepTimerActive(true);
    // This call goes on waiting in its queue. The beep stops anyway, because it depends on the
    // current calls, and the last of these ends with 999.
    events.ProcessIPCallEvent(queued(998));
    events.ProcessIPCallEvent(event(kAlerting, 999, 3));
    events.ProcessIPCallEvent(event(kFinish, 999, 3));
    EXPECT_FALSE(context.G_AppTimer->Active(TAppTimerKind::Beep)) << "no current call left";
    // The timer refers to the local `routines`, so it goes before they do.
    context.G_AppTimer.reset();
}

TEST_F(CallEventsTest, StatusesThatOnlyPostAMessage) {
    struct Case {
        int32_t status;
        WindowMessage message;
        int64_t wParam, lParam;
    };
    // The call ID sits in a different place in each: status 9 has the kind of assignment in wParam
    // and the ID in lParam, status 15 the ID in wParam and the cause, 41, in lParam.
    const Case cases[] = {
        {9, WindowMessage::WM_ASSIGNCALLSTATE, kAssignConnectCall, 960},
        {15, WindowMessage::WM_CALLTONECHANGE, 960, 41},
    };
    for (const Case& c : cases) {
        TServerCallEvent e = event(c.status, 960, 3);
        e.CallCause = 41;
        events.ProcessIPCallEvent(e);
        auto messages = window.TakePosted();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].wParam, c.wParam);
        EXPECT_EQ(messages[0].lParam, c.lParam);
    }
    for (int32_t status : {11, 14}) {
        events.ProcessIPCallEvent(event(status, 960, 3));
        // Both statuses are stored as 10, so the number in the event can't be read back from the
        // call.
        EXPECT_EQ(context.G_CallMatchingList->FindCallID(960, true)->CallStatus, 10);
    }
}

TEST_F(CallEventsTest, AFailedCallSaysWhyInTheDiallingBox) {
    struct Case {
        int32_t cause;
        bool dnd;
        const char* text;
    };
    TDialledDevice device;
    int32_t id = 970;
    // Causes 3 and 33 read "Busy", 15 "Invalid Destination" and 1 falls to "Failed". In the last
    // row cause 3 comes again with the device on do-not-disturb, and that text takes precedence
    // over "Busy".
    for (const Case c :
         {Case{3, false, "Busy"}, Case{33, false, "Busy"}, Case{15, false, "Invalid Destination"},
          Case{1, false, "Failed"}, Case{3, true, "Do Not Disturb"}}) {
        device.DoNotDisturb = c.dnd;
        // Points at the local `device`, which supplies the do-not-disturb state and is given the
        // ID of the failed call.
        events.LastDialledDevice = &device;
        TServerCallEvent e = event(12, ++id, 4);
        e.CallCause = c.cause;
        events.ProcessIPCallEvent(e);
        EXPECT_EQ(window.EditText(WindowEdit::InternalDialingBox), c.text);
        EXPECT_TRUE(context.G_CallMatchingList->FindCallID(id, true)->CallFailed);
    }
    // The device keeps the latest failure, here 975, the fifth row counted up from 970.
    EXPECT_EQ(device.FailedCallID, id);
}

TEST_F(CallEventsTest, AParkedQueuedCallMarksItsParkDevice) {
    context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
    // The device starts out free, so the change to parked must come from the event.
    GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, "P1", {});
    TServerCallEvent e = queued(980);
    // The port names the park device. It links the call to it although the call also waits in
    // queue Q01.
    e.CallPort = "P1";
    e.CallInstigationData = "C1";
    events.ProcessIPCallEvent(e);
    TCallObject* call = context.G_QueuesList->FindCall(980);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->ParkedOnDevice);
    TParkDevice* park = context.G_ParkDeviceList->Find("P1");
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(park->Kind, kParkDeviceParked);
    EXPECT_EQ(park->ParkedCall, call);
    // A blank port is not a device, so a call without a port isn't taken for a parked one.
    EXPECT_FALSE(GP_IsParkDevice("   "));
}

TEST_F(CallEventsTest, TheCodeEntryWindowClosesOnAnEventOfItsCall) {
    window.forms[WindowForm::CodeForm].visible = true;
    window.codeFormCallID = 996;
    // An event of another call, 997, must leave the window open; the one for 996 closes it with
    // the abort result.
    events.ProcessIPCallEvent(event(kAlerting, 997, 3));
    EXPECT_TRUE(window.FormVisible(WindowForm::CodeForm));
    events.ProcessIPCallEvent(event(kAlerting, 996, 3));
    EXPECT_FALSE(window.FormVisible(WindowForm::CodeForm));
    EXPECT_EQ(window.forms[WindowForm::CodeForm].closedWith, ModalResult::mrAbort);
}

TEST_F(CallEventsTest, TheEndOfACallClosesTheDialogsThatShowIt) {
    events.ProcessIPCallEvent(event(kAlerting, 995, 3));
    TCallObject* call = context.G_CallMatchingList->FindCallID(995, true);
    TCallObject other;
    // The three dialogs differ in one point each: this one shows the ending call, the next shows
    // another call, and the third names the right call but has its second flag off. Only the first
    // is closed.
    dialogs.dialogs[ConsoleDialog::PagingForm] = {true, true, call};
    dialogs.dialogs[ConsoleDialog::XMLMsgReplyForm] = {true, true, &other};
    dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm] = {true, false, call};
    events.ProcessIPCallEvent(event(kFinish, 995, 3));
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::PagingForm].closedWith, ModalResult::mrCancel);
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::XMLMsgReplyForm].closedWith, ModalResult::mrNone);
    EXPECT_EQ(dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].closedWith, ModalResult::mrNone);
}

TEST_F(CallEventsTest, TheParkItemFollowsTheSetting) {
    struct Case {
        bool allow, personal;
        WindowAction before, after;
        bool success;
    };
    // Without call parking the item stays as it is, even where the personal setting asks for the
    // other action. With it, the item follows OneKeyPersonalCallPark, and the third row finds it
    // already right.
    const Case cases[] = {
        {false, true, WindowAction::CallControlParkAction, WindowAction::CallControlParkAction, false},
        {true, true, WindowAction::CallControlParkAction, WindowAction::PersonalCallParkAction, true},
        {true, true, WindowAction::PersonalCallParkAction, WindowAction::PersonalCallParkAction, false},
        {true, false, WindowAction::PersonalCallParkAction, WindowAction::CallControlParkAction, true},
    };
    for (const Case& c : cases) {
        context.G_Operator_Registry->AllowCallParking = c.allow;
        context.G_Operator_Registry->OneKeyPersonalCallPark = c.personal;
        window.parkItem = c.before;
        // The counter runs on through all rows, so each row compares with its own start. The
        // buttons are set up whenever parking is allowed, even if the item didn't change.
        const int toolButtons = links.toolButtons;
        GP_SetupCallParkType();
        EXPECT_EQ(window.parkItem, c.after);
        EXPECT_EQ(links.toolButtons, toolButtons + (c.allow ? 1 : 0));
    }
    EXPECT_TRUE(logged(R"x("GP_SetupCallParkType","Default Call Park - SUCCESS")x"));
    // With this dialog in existence its park action has to be bound again. The list holds one
    // entry, so the four rows before made no such call.
    dialogs.dialogs[ConsoleDialog::PresenceSetWarningForm].exists = true;
    GP_SetupCallParkType();
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"RebindParkAction"});
}

TEST_F(CallEventsTest, PageAndPickUpRequestsThatAreNotSent) {
    // Each request below is turned down by a check of its own, and the log line names which one.
    TCallObject call;
    call.IPCallID = 42;
    EXPECT_FALSE(GP_ParkForPage(nullptr, "2001", "", "", call, false));
    EXPECT_TRUE(logged(R"x("GP_ParkForPage","No Service Queues")x"));
    // Now that a service queue exists the first check passes, and the move already under way stops
    // the request.
    addServiceQueue("SQ1");
    call.MovingCall = true;
    EXPECT_FALSE(GP_ParkForPage(nullptr, "2001", "", "", call, false));
    EXPECT_TRUE(logged(R"x("GP_ParkForPage","Already Moving Call")x"));

    EXPECT_FALSE(GP_SendXMLMessage(nullptr, "", "2001", "", 42));
    // A page object without content is refused just as a null pointer is.
    TXMLMsgPage empty;
    EXPECT_FALSE(GP_SendXMLMessage(&empty, "", "2001", "", 42));
    EXPECT_TRUE(logged(R"x("GP_SendXMLMessage","No Page Message")x"));

    // A transaction number other than 0 means a pick-up is still open. The second is refused, and
    // the log names the open one.
    context.G_InvokeIDs->GroupPickupCall = 9;
    GP_GroupPickUpCall("2001", 42);
    EXPECT_TRUE(
        logged(R"x("GP_GroupPickUpCall","Already answering a call","TransNo:9","Device:2001","CallID:42")x"));
    // 0 stands for no page message sent, so there is nothing to retract.
    context.G_InvokeIDs->RecallPageMessage = 0;
    GP_RetractPageMessage("");
    EXPECT_TRUE(logged(R"x("GP_RetractPageMessage","No message transaction number")x"));
}

TEST_F(CallEventsTest, ABoundedWaitForAPacketWithoutAServer) {
    // Not connected: nothing is sent and nothing waits.
    EXPECT_FALSE(GP_AddDataToCall(1, 0, "Console_DataAddedBy", "C1", true));
    // The attempt is logged although the call returns false, so the log alone doesn't prove that a
    // packet was attached.
    EXPECT_TRUE(logged(R"x("GP_AddDataToCall","QDXAttachDataPacket(1,0,Console_DataAddedBy,C1)")x"));
}

} // namespace
} // namespace console::testing
