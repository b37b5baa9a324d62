// The server's pushed operator, queue, colleague and not-ready events, decoded by the console's
// agent from the records as the server sends them and run through the model's event sink; and
// the choice of address type and port for a server.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "console/agent/qdx_agent.h"
#include "console/model/connection_management.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/time_thread.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_record_encode.h"
#include "serverlink/records/qdx_session_records.h"

namespace console::testing {
namespace {

using serverlink::kSubCodePushed;
using serverlink::TQDXHeader;
namespace qc = serverlink::qdxcode;

// Sends each event the whole way. A helper fills a record, receive() encodes it behind a pushed
// header, the agent decodes the bytes and raises its event, and the callback set here dispatches
// that to the sink, which changes the lists, windows and dialogs the tests look at.
class ServerEventsTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.G_Operator_Registry->DisplayQueues = true;
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_OperatorOBJ = &agent;
        // The callback gets just the event number; the event's type is read from the agent at that
        // moment, so the dispatch has to happen inside the callback.
        agent.SetOnQDXAgentEvent(
            [this](const void*, int32_t event) { DispatchOperatorEvent(event, agent.P().EventType, sink); });
    }
    void TearDown() override {
        // agent is a member of this fixture, so the context lets go of it before the base tears
        // down.
        context.G_OperatorOBJ = nullptr;
        CallModelTest::TearDown();
    }
    template <class Record> void receive(uint16_t code, const Record& record) {
        // The bytes are handed over as one whole message, header first, so a test also covers the
        // encoding of its record.
        const std::string bytes = serverlink::encodeFixed(TQDXHeader{code, kSubCodePushed, 0}, record);
        agent.ReceiveMessage(bytes.data(), bytes.size());
    }
    void queueEvent(int32_t state, int32_t type, const std::string& ref, const std::string& name,
                    int32_t status) {
        // In these tests state 1 adds, 2 amends and 3 removes. Types 6 and 11 are queues shown in
        // the panel and type 7 is a service queue, for which the status field carries the number
        // instead of a login state.
        serverlink::TQDXQueueEvent e;
        e.QueueReference = ref;
        e.QueueName = name;
        e.StatusCode = status;
        e.DataState = state;
        e.ItemType = type;
        receive(qc::QueueEvent, e);
    }
    void queueSetup(int32_t state, const std::string& ref, const std::string& location, int32_t status) {
        serverlink::TQDXQueueCompletionSetup e;
        e.QueueReference = ref;
        e.QueueLocation = location;
        // The queue's status travels in ItemType. StatusCode gets 12, which no test expects, so
        // reading the wrong field would show as a QueueStatus of 12 instead of 3.
        e.StatusCode = 12;
        e.ItemType = status;
        e.DataState = state;
        receive(qc::QueueCompletionSetup, e);
    }
    void agentState(int32_t status) {
        serverlink::TQDXAgentState e;
        e.StatusCode = status;
        receive(qc::AgentState, e);
    }
    void colleague(const std::string& ref, int32_t status, const std::string& name = "Ann",
                   const std::string& ext = "2001") {
        serverlink::TQDXAgentCallInformation e;
        e.AgentReference = ref;
        e.Name = name;
        e.Extension = ext;
        e.StatusCode = status;
        receive(qc::AgentCallInformation, e);
    }
    void reason(int32_t state, const std::string& code, const std::string& text) {
        serverlink::TQDXNotReadyReasonChange e;
        // The reason's code travels in the AgentReference field and its text in Description.
        e.AgentReference = code;
        e.Description = text;
        e.DataState = state;
        receive(qc::NotReadyReasonChange, e);
    }
    std::vector<std::string> queueLines() {
        // Reads the list box rather than G_QueuesList, so it shows that the panel followed the
        // change, in panel order.
        std::vector<std::string> out;
        for (int i = 0; i < lines(WindowList::QueuesListBox).Count(); ++i)
            out.push_back(lineAt<TQueueLine>(WindowList::QueuesListBox, i)->Queue->Key);
        return out;
    }

    agent::TQDXAgent agent{&loop};
    TConsoleEventSink sink;
};

TEST_F(ServerEventsTest, QueueMembershipAddsAmendsAndRemovesConsoleAndServiceQueues) {
    queueEvent(1, 6, "Q01", "Sales", 1);
    // The first line of an empty panel is selected.
    EXPECT_EQ(queueLines(), std::vector<std::string>{"Q01"});
    EXPECT_EQ(views[WindowList::QueuesListBox].itemIndex, 0);
    // Cleared by hand, so that the next add would show if it selected a line. It must not, as the
    // panel already holds Q01.
    views[WindowList::QueuesListBox].itemIndex = -1;
    queueEvent(1, 11, "Q02", "Hunt", 0);
    EXPECT_EQ(queueLines(), (std::vector<std::string>{"Q01", "Q02"}));
    EXPECT_EQ(views[WindowList::QueuesListBox].itemIndex, -1);
    EXPECT_EQ(context.G_QueuesList->FindQueue("Q02")->LoginState, "Logged Out");

    // An amendment keeps the key and replaces name and login state: status 2 reads as logged out,
    // just as status 0 did for Q02.
    queueEvent(2, 6, "Q01", "Sales East", 2);
    const TQueueObject* q01 = context.G_QueuesList->FindQueue("Q01");
    EXPECT_EQ(q01->Name, "Sales East");
    EXPECT_EQ(q01->LoginState, "Logged Out");

    // Status 42 becomes the number "42", and the first service queue to arrive is the one
    // ServiceQueueRef() gives.
    queueEvent(1, 7, "SQ1", "Operators", 42);
    ASSERT_NE(context.G_ServiceQueueList->Find("SQ1"), nullptr);
    EXPECT_EQ(context.G_ServiceQueueList->Find("SQ1")->Number, "42");
    EXPECT_EQ(ServiceQueueRef(), "SQ1");
    // Other types are not the console's.
    queueEvent(1, 2, "Q09", "Calls", 1);
    EXPECT_EQ(context.G_QueuesList->FindQueue("Q09"), nullptr);

    // A removal goes by the reference alone; name and status are left blank.
    queueEvent(3, 7, "SQ1", "", 0);
    queueEvent(3, 11, "Q02", "", 0);
    EXPECT_EQ(context.G_ServiceQueueList->Count(), 0);
    EXPECT_EQ(queueLines(), std::vector<std::string>{"Q01"});
}

TEST_F(ServerEventsTest, QueueSetUpIndexesByLocationAndTheTotalsFollowTheClosedQueues) {
    queueEvent(1, 6, "Q01", "Sales", 1);
    queueEvent(1, 6, "Q02", "Hunt", 1);
    // Without a location nothing changes.
    queueSetup(1, "Q01", "", 3);
    // The index may not exist yet at this point, so both a missing and an empty one are accepted.
    EXPECT_TRUE(!context.G_QueueIndex || context.G_QueueIndex->Count() == 0);

    queueSetup(1, "Q01", "4001", 3);
    // The location and the queue's reference must lead to the same entry of the index.
    ASSERT_EQ(context.G_QueueIndex->IndexOfQueueRef("4001"), context.G_QueueIndex->IndexOf("Q01"));
    EXPECT_EQ(context.G_QueuesList->FindQueue("Q01")->QueueStatus, 3);
    // The total takes a status when the queues agree on it. With Q01 at 3 and Q02 not set up it is
    // -1, with both at 3 it is 3, and once Q02 moves to 1 it is -1 again.
    EXPECT_EQ(context.G_QueuesList->AllQueues().QueueStatus, -1);
    queueSetup(1, "Q02", "4002", 3);
    EXPECT_EQ(context.G_QueuesList->AllQueues().QueueStatus, 3);
    // A new location replaces the old one in the index.
    queueSetup(2, "Q02", "4012", 1);
    EXPECT_EQ(context.G_QueuesList->AllQueues().QueueStatus, -1);
    EXPECT_LT(context.G_QueueIndex->IndexOfQueueRef("4002"), 0);
    EXPECT_GE(context.G_QueueIndex->IndexOfQueueRef("4012"), 0);
    // Removing the set-up must clear both ways into the index, by reference and by location.
    queueSetup(3, "Q02", "4012", 0);
    EXPECT_LT(context.G_QueueIndex->IndexOf("Q02"), 0);
    EXPECT_LT(context.G_QueueIndex->IndexOfQueueRef("4012"), 0);
}

TEST_F(ServerEventsTest, TheOperatorsStateShowsAndStartsAnsweringWaitingCalls) {
    // Switched on so that the check on autoAnswerStarts means something: what keeps the timer off
    // is that no call waits, not the setting.
    context.G_Operator_Registry->AutoAnswerCalls = true;
    agentState(0);
    EXPECT_EQ(window.StatusPanelText(1), "Not Ready.");
    // Shown from the main loop, the event going on meanwhile.
    EXPECT_TRUE(platform::EventLoop::waitServing(
        [&] { return window.forms[WindowForm::UnavailableForm].shown == 1; }, std::chrono::seconds(30)));

    // Set by hand, so that the ready state has a visible form to hide.
    window.forms[WindowForm::UnavailableForm].visible = true;
    agentState(2);
    EXPECT_EQ(window.StatusPanelText(1), "Ready.");
    EXPECT_FALSE(window.forms[WindowForm::UnavailableForm].visible);
    // No call waits: the auto-answer timer stays off.
    EXPECT_EQ(links.autoAnswerStarts, 0);

    // Emptied first, or the "Ready." left from before would hide whether status 5 writes to the
    // panel. That status is logged and leaves the panel empty.
    window.statusPanels.clear();
    agentState(5);
    EXPECT_TRUE(window.StatusPanelText(1).empty());
    EXPECT_TRUE(logged(LogFields({"EVT_Process_Agent_Status", "Status:QDXAS_STATUS_PROCESSING"})));
}

TEST_F(ServerEventsTest, ColleaguesComeChangeAndGo) {
    // The blanks around name and extension are trimmed before they are stored.
    colleague("C2", QDXACS_READY, " Ann ", " 2001 ");
    ASSERT_NE(FindColleague("C2"), nullptr);
    EXPECT_EQ(FindColleague("C2")->Name, "Ann");
    EXPECT_EQ(FindColleague("C2")->Extension, "2001");
    // A known reference is changed in place, so the count stays at 1.
    colleague("C2", QDXACS_NOTREADY, "Ann Smith");
    EXPECT_EQ(FindColleague("C2")->AgentState, QDXACS_NOTREADY);
    EXPECT_EQ(FindColleague("C2")->Name, "Ann Smith");
    EXPECT_EQ(context.G_ColleagueList->Count(), 1);
    // Logged off: gone; one nobody knew changes nothing.
    colleague("C3", QDXACS_LOGGEDOFF);
    EXPECT_EQ(context.G_ColleagueList->Count(), 1);
    colleague("C2", QDXACS_LOGGEDOFF);
    EXPECT_EQ(FindColleague("C2"), nullptr);
}

TEST_F(ServerEventsTest, NotReadyReasonsFollowTheirChanges) {
    TNotReadyReasonsList& reasons = *context.G_NotReadyReasonsList;
    reason(1, "R1", "Lunch");
    reason(1, "R2", "Meeting");
    reason(2, "R1", "Late lunch");
    // An amendment for an unknown code adds nothing, so the count below is 2; the removal of R9
    // further down is ignored in the same way.
    reason(2, "R9", "Nobody");
    ASSERT_EQ(reasons.Count(), 2);
    EXPECT_EQ(reasons.Items(reasons.IndexOfCode("R1"))->Description, "Late lunch");
    reason(3, "R2", "");
    reason(3, "R9", "");
    EXPECT_EQ(reasons.Count(), 1);
    EXPECT_LT(reasons.IndexOfCode("R2"), 0);
}

TEST_F(ServerEventsTest, TheOpenContactDialogLearnsOfItsContactAndNumbersBeforeTheReRead) {
    context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
    dialogs.dialogs[ConsoleDialog::UpdateContactForm] = {true, true};
    // The dialog is waiting for the contact C7 and for the numbers N5 and N6, so the changes
    // received below are the ones it asked for.
    dialogs.newContactRef = "C7";
    dialogs.confirmedRefs = {"N5", "N6"};
    serverlink::TQDXRecordChange contact;
    contact.Reference = "C7";
    contact.ChangeType = serverlink::qdxkind::QDXCTE_CONTACTDETAILS;
    contact.DataState = 1;
    receive(qc::ContactChange, contact);
    // The group comes as text. "12" reaches the dialog as 12, while "x" is no number and arrives
    // as -1.
    for (const auto& [ref, group] : {std::pair{"N5", "12"}, std::pair{"N6", "x"}}) {
        serverlink::TQDXRecordChangeSecondary number;
        number.Reference = ref;
        number.SecondaryReference = group;
        number.ChangeType = serverlink::qdxkind::QDXCTE_CONTACTNUMBERS;
        number.DataState = 2;
        receive(qc::ContactChangeSecondary, number);
    }
    // The order matters here: the contact's items, numbers and details come before either number
    // joins its group. Each number is taken off confirmedRefs as it is handled, which leaves that
    // list empty.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"UpdateContactCreateNewContactItems:C7",
                                                       "UpdateContactCreateNewContactNumbers:C7",
                                                       "UpdateContactCreateNewContactInfo:C7",
                                                       "UpdateContactAddNewNumberToDirectoryGroup:N5/12",
                                                       "UpdateContactAddNewNumberToDirectoryGroup:N6/-1"}));
    EXPECT_TRUE(dialogs.confirmedRefs.empty());
    // Not logged in: the re-reads could not be sent and leave nothing pending.
    EXPECT_EQ(context.G_InvokeIDs->ContactDetailsReRead, 0);
    EXPECT_TRUE(context.G_InvokeIDs->ContactNumberReReads.empty());
}

TEST_F(ServerEventsTest, ServiceStatusesSwitchTheServices) {
    auto status = [&](const std::string& name, bool up) {
        serverlink::TServiceStatus e;
        e.ServiceName = name;
        e.Status = up ? 1 : 0;
        // This record is encoded with encodeBody, unlike those sent through receive().
        const std::string bytes = serverlink::encodeBody(TQDXHeader{qc::ServiceStatus, kSubCodePushed, 0}, e);
        agent.ReceiveMessage(bytes.data(), bytes.size());
    };
    status("PRESENCE", true);
    status("RECORD", true);
    status("OTHER", true);
    // The test does not create the environment itself, so its presence is checked before it is
    // used. The unknown service OTHER switches nothing, and PRESENCE going down later must leave
    // the others alone.
    ASSERT_NE(context.G_LocalEnvironment, nullptr);
    EXPECT_TRUE(context.G_LocalEnvironment->PresenceServiceActive);
    EXPECT_TRUE(context.G_LocalEnvironment->RecordServiceActive);
    EXPECT_FALSE(context.G_LocalEnvironment->ExchangeServiceActive);
    status("PRESENCE", false);
    EXPECT_FALSE(context.G_LocalEnvironment->PresenceServiceActive);
    EXPECT_TRUE(
        logged(LogFields({"EVT_ServiceStatus", "Service:PRESENCE", "Status:No", "Reason:0", "Instance:"})));
}

TEST_F(ServerEventsTest, EnvironmentPropertiesSetTheirFlagAndTheActionsFollow) {
    // The status dialog has to be open for the last check, which expects it to be told about
    // presence editing.
    dialogs.dialogs[ConsoleDialog::StatusForm] = {true, true};
    struct Case {
        const char* name;
        const char* data;
        bool TRegistryObject::*flag;
        bool value;
    };
    // The cases share one settings object and build on each other. " y " counts as Y, as blanks
    // and case are ignored, but "yes" does not. The amendments flag set by the second case is
    // still true after the third one sends "N".
    for (const Case c :
         {Case{"Allow Contact Deletions", " y ", &TRegistryObject::AllowContactDeletions, true},
          Case{"Allow Contact Amendments", "Y", &TRegistryObject::AllowContactAmendments, true},
          Case{"allow contact amendments", "N", &TRegistryObject::AllowContactAmendments, true},
          Case{"Allow Presence Status Amendments", "yes", &TRegistryObject::AllowPresenceStatusAmendments,
               false}}) {
        SCOPED_TRACE(c.name);
        serverlink::TEnvironmentProperty p;
        p.PropertyName = c.name;
        p.PropertyData = c.data;
        ProcessEnvProperties(p);
        EXPECT_EQ(context.G_Operator_Registry.get()->*c.flag, c.value);
    }
    // The first case allowed deletions, so both delete actions show. No case names additions, so
    // adding a contact stays hidden.
    EXPECT_TRUE(window.ActionVisible(WindowAction::ContactsDeleteContactAction));
    EXPECT_TRUE(window.ActionVisible(WindowAction::ContactsDeleteNumberAction));
    EXPECT_FALSE(window.ActionVisible(WindowAction::ContactsAddContactAction));
    EXPECT_EQ(dialogs.calls.back(), "StatusSetPresenceEditVisible:0");
}

// Three points alone do not make an address: "abc.de.fg.h" has them but no digits, and "10.1.2"
// has digits but one part too few. Empty text is no address either.
TEST(ServerChoice, DottedAddressesAndThePortOfEachServer) {
    struct Address {
        const char* text;
        bool address;
    };
    // A name with three points is a name (it is looked up).
    for (const Address a :
         {Address{"10.1.2.3", true}, Address{"abc.de.fg.h", false}, Address{"10.1.2", false},
          Address{"switchboard.example", false}, Address{"", false}})
        EXPECT_EQ(GP_IsIPAddress(a.text), a.address) << a.text;
}

TEST_F(ServerEventsTest, TheAlternateServerIsReachedOnItsOwnPort) {
    TRegistryObject& s = *context.G_Operator_Registry;
    s.ServerName = "primary.example";
    s.ServerPortNo = 4000;
    s.ServerName2 = "backup.example";
    s.ServerPortNo2 = 4100;
    // The port goes with the server's name, compared without regard to case. A name that is
    // neither server gets the first port, and so does the second server when its own port is 0.
    EXPECT_EQ(GP_ServerPort("primary.example"), 4000);
    EXPECT_EQ(GP_ServerPort("BACKUP.example"), 4100);
    EXPECT_EQ(GP_ServerPort("elsewhere.example"), 4000);
    // A site that never set the second port keeps the one port.
    s.ServerPortNo2 = 0;
    EXPECT_EQ(GP_ServerPort("backup.example"), 4000);
}

} // namespace
} // namespace console::testing
