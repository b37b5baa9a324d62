// Call events and their data packets come from the server: any sequence of events, with any
// labels and data, must leave the model's lists consistent (every line shows a live call that
// shows it back) and free every call exactly once.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/console_context.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/model/server_events.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "fakes/fake_console_window.h"
#include "platform/registry.h"

namespace {

using namespace console;
using console::testing::FakeConsoleWindow;

// Unlike assert, this also stops the program in builds that define NDEBUG. The abort is what the
// fuzzer records as a failing input.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Chosen by the low seven bits of a packet's label byte: 0 to 37 pick an entry, higher values make
// the loop read a free text instead.
const char* const kLabels[] = {
    "Console_CallForExt",
    "Console_ParkForHdrRef",
    "Console_TransferToDisplayExt",
    "Console_TransferToDialledNumber",
    "Console_DataAddedBy",
    "PARKED_BY",
    "Revert Status",
    "Console_CallForName",
    "Console_CallForEMail",
    "Console_AutoCampon",
    "Console_ServiceQCallCompleted",
    "Console_PageForExt",
    "XML_ReceiverExtn",
    "Console_PageForGroup",
    "XML_ReceiverGroup",
    "Console_PageMsg1",
    "Console_PageMsg4",
    "Console_PageClientData",
    "Console_PageMsgRef",
    "XML_TransactionRef",
    "XML_Timeout",
    "XML_Priority",
    "Console_PageMsgPriority",
    "Console_PageMsgTimeout",
    "XML_OriginalSender",
    "XML_SenderName",
    "XML_SenderExtn",
    "Console_PageError",
    "XML_ReplyType",
    "XML_ReplyText",
    "XML_MsgLine1",
    "XML_MsgLine3",
    "XML_ClientData",
    "XML_ReasonText",
    "XML_ItemUnique",
    "XML_ReplyExtn",
    "Console_CallReason",
    "Console_HeldNotes",
};
const char* const kReasons[] = {"Transfer", "Parked", "Page", "AutoPark", "Campon", "Held", "Transfer Busy"};
// Q01 and Q11 are set up again for each input and SQ1 is the service queue made once in Setting;
// QXX is added nowhere, so events can also name an unknown queue.
const char* const kQueues[] = {"Q01", "Q11", "SQ1", "QXX", ""};
// Listed because a byte could not reach kCallDataQueuedFinish (0x7FFFFFFF), and would seldom hit
// kCallDataVoiceOn and kCallDataVoiceOff (50 and 51).
const int32_t kCallData[] = {0, 3, 15, 27, 29, 33, 50, 51, 0x7FFFFFFF};

// Turns the input into values, front to back, so the same bytes replay the same events. It holds
// only a view: the input must outlive it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool empty() const { return bytes_.empty(); }
    // An exhausted input gives 0, so an event cut short is completed with zeros instead of being
    // dropped.
    uint8_t byte() {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    // The first byte, modulo 24, asks for the length: 30 asks for 6 characters, and no text is
    // longer than 23.
    std::string text() {
        const size_t n = std::min<size_t>(byte() % 24, bytes_.size());
        std::string out(bytes_.substr(0, n));
        bytes_.remove_prefix(n);
        return out;
    }

private:
    std::string_view bytes_;
};

TConsoleContext& context() {
    return consoleContext();
}

// Every line of the three call lists shows a call that shows it back.
void checkLines() {
    for (WindowList list : {WindowList::CallList, WindowList::CurrentCallList, WindowList::HoldQueueList})
        for (int i = 0; i < context().List(list).Count(); ++i) {
            auto* line = AsCallLine(context().List(list).Line(i));
            check(line != nullptr);
            // A line without a call passes. A call shown by two lines fails on one of them, since
            // DisplayObject can name only one.
            check(line->Call == nullptr || line->Call->DisplayObject == line);
        }
}

// One settings object for the whole run; each input sets what it uses.
struct Setting {
    // Members are constructed before this body runs, so context() already reaches `console` here.
    Setting() {
        std::string made = "/tmp/fuzz_call_data_XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so `made` holds the real folder
        // from here on.
        check(::mkdtemp(made.data()) != nullptr);
        registry = std::make_unique<platform::Registry>(std::filesystem::path(made) / "registry.txt");
        context().G_Operator_Registry = std::make_unique<TRegistryObject>(*registry);
        context().Services.window = &window;
        context().G_ServiceQueueList = std::make_unique<TServiceQueueList>();
        auto queue = std::make_unique<TQDXQueue>();
        queue->QueueRef = "SQ1";
        context().G_ServiceQueueList->Add("SQ1", std::move(queue));
        auto group = std::make_unique<TPageGroup>();
        group->GroupRef = "G1";
        group->Name = "Group One";
        context().G_PageGroupList->Add("G1", std::move(group));
        folder = made;
    }
    // The registry object goes before the registry it was built on, and the folder last. The body
    // runs before members are destroyed, so the context still exists. The error_code form keeps a
    // failed removal from throwing out of a destructor.
    ~Setting() {
        context().G_Operator_Registry.reset();
        registry.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Declared before `console`, hence destroyed after it: the context keeps a plain pointer to
    // this window.
    FakeConsoleWindow window;
    TConsoleContext console; // installs itself as the program's context
    std::string folder;
    std::unique_ptr<platform::Registry> registry;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept until exit. Whatever the code below does not replace or
    // clear carries over to the next input.
    static Setting setting;
    Reader in(std::string_view(reinterpret_cast<const char*>(data), size));
    // One bit per setting: 9 (8 + 1) turns on server-based call control and shows Q01, with
    // automatic answer and music on hold off.
    const uint8_t flags = in.byte();
    context().G_Operator_Registry->ServerBasedCallControl = flags & 1;
    context().G_Operator_Registry->AutoAnswerACDTypeCalls = flags & 2;
    context().G_Operator_Registry->MusicOnHold = flags & 4;
    context().G_Operator_Registry->UserExt = "2000";
    // With 0, a routine that waits for a server answer has no time to wait, so no input stalls on
    // a server that is not there.
    context().G_Operator_Registry->ServerRequestsTimeOutMS = 0;
    setting.window.shownQueue = flags & 8 ? "Q01" : "All Queues";
    context().G_QueuesList = std::make_unique<TQueuesList>(context());
    context().G_QueuesList->AddQueue("Q01", "Sales", 6, "Logged In");
    context().G_QueuesList->AddQueue("Q11", "Hunt", 11, "Logged In");
    context().G_CallMatchingList = std::make_unique<TCallMatchingList>();
    context().G_InvokeIDs = std::make_unique<TInvokeIDs>();
    {
        // The inner block ends the life of `events` after the lists are cleared and before the
        // invoke IDs go.
        TCallEvents events;
        context().G_ColleagueList->Clear();
        // C2 and C3 are the colleagues an event may name as its instigator, one in each of two
        // agent states.
        for (const auto& [ref, state] :
             {std::pair{"C2", console::QDXACS_READY}, std::pair{"C3", console::QDXACS_LOGGEDON}}) {
            auto colleague = std::make_unique<console::TColleague>();
            colleague->Reference = ref;
            colleague->AgentState = state;
            context().G_ColleagueList->Add(ref, std::move(colleague));
        }
        context().G_ResourceGroupList->Clear();
        context().G_ParkDeviceList->Clear();
        context().G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
        GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, "P1", {});
        // The cap of 64 bounds the time one input can take.
        for (int n = 0; n < 64 && !in.empty(); ++n) {
            TServerCallEvent e;
            e.ClientReference = "C1";
            e.CallStatus = in.byte() % 17;
            // Only eight identifiers, so that later events often meet a call that already exists.
            e.CallIdentifier = in.byte() % 8;
            // Bits 0-1 give the category, 2 the type, 3 the origin, 4-5 the instance: 45 gives
            // category 2, type 2, origin 2, instance 3.
            const uint8_t kinds = in.byte();
            e.CallCategory = 1 + kinds % 4;
            e.CallType = 1 + (kinds >> 2) % 2;
            e.CallOrigin = 1 + (kinds >> 3) % 2;
            e.CallInstance = 1 + (kinds >> 4) % 4;
            e.CallData = kCallData[in.byte() % std::size(kCallData)];
            // 0 to 39 takes in the named causes, the highest being kCauseConferenceParty (38).
            e.CallCause = in.byte() % 40;
            e.CallDestinationUnique = kQueues[in.byte() % std::size(kQueues)];
            e.CallSourceUnique = kQueues[in.byte() % std::size(kQueues)];
            // The low two bits choose the instigator, C1 being this console itself. 17 gives C2,
            // the operator's own extension 2000 as CLI and no port.
            const uint8_t who = in.byte();
            e.CallInstigationData = who % 4 == 0 ? "C1" : who % 4 == 1 ? "C2" : who % 4 == 2 ? "C3" : "";
            e.CallCLI = who & 16 ? "2000" : "01234";
            e.CallPort = who & 32 ? "P1" : "";
            e.CallDDI = in.text();
            e.CallPriority = in.byte() % 30;
            for (int p = in.byte() % 6; p > 0; --p) {
                TCallPacket packet;
                const uint8_t label = in.byte();
                // The top bit sets only the type: 0x85 is a packet of type 1 labelled PARKED_BY
                // (entry 5).
                packet.Type = label & 0x80 ? 1 : 0;
                packet.Label = (label & 0x7F) < std::size(kLabels) ? kLabels[label & 0x7F] : in.text();
                packet.Data = packet.Label == "Console_CallReason" && (label & 0x40)
                                  ? kReasons[in.byte() % std::size(kReasons)]
                                  : in.text();
                e.Packets.push_back(std::move(packet));
            }
            events.ProcessIPCallEvent(e);
            setting.window.TakePosted();
            // Checked after each event, so an abort points at the event that broke the lists, not
            // at a later one.
            checkLines();
            for (int i = 0; i < context().G_CallMatchingList->Count(); ++i)
                check(context().G_CallMatchingList->Items(i) != nullptr);
        }
        // Calls are freed while `events` still lives, because whoever frees a call must first tell
        // it through Forget. Calls in its own service queue go with it at the end of the block.
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        GP_HLClearList(WindowList::HoldQueueList);
        context().G_QueuesList.reset();
        context().G_CallMatchingList.reset();
    }
    context().G_InvokeIDs.reset();
    return 0;
}
