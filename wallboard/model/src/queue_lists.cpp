/*
 * Folds pushed call-delivery records into named sum-up rows and keeps the keyed lists of queues
 * and users. In both lists the main list holds plain pointers, while one of the sub-lists owns the
 * record, so clearing starts with the main list. The add methods look a record up by its
 * reference, create it in the chosen sub-list if it is new, update it in place and then report the
 * change to the sub-list that holds it. Sum-up rows gather record after record until ClearSumups
 * starts a new round. The updating methods first assert the loop thread, and their try blocks turn
 * standard exceptions into log lines.
 */
#include "wallboard/queue_lists.h"

#include <algorithm>
#include <exception>

#include "platform/log_text.h"
#include "platform/loop.h"
#include "wallboard/genproc.h"

namespace wallboard {

// The service pointers are optional: without a loop the thread check is skipped, and the two
// methods below drop their text in the same way.
void TListServices::assertLoopThread(const char* function) const {
    if (Loop)
        Loop->assertLoopThread(function);
}

void TListServices::logException(std::string_view routine, std::string_view message) const {
    if (Exceptions)
        Exceptions->LogException(routine, message);
}

// LoggingOn points to the flag, so its current value is read for each line and a changed setting
// takes effect at once.
void TListServices::trace(const std::string& text) const {
    if (Debug && LoggingOn)
        Debug->WriteDebugLog(*LoggingOn, text);
}

// --- sum-up rows -----------------------------------------------------------------------------

std::string DeliveryTraceFields(const serverlink::TQDXCallDeliveryDetails& r) {
    // Each piece brings its own leading comma, so the result can be appended straight after a
    // quoted routine name.
    auto field = [](const char* name, int32_t v) {
        return std::string(", ") + name + ":" + std::to_string(v);
    };
    // The two text fields come from the record, so they are escaped before they go between quotes
    // in the log line; the numbers need no escaping.
    std::string line = ", Object_Type:" + std::to_string(r.Object_Type) + ", Unique_Ref:\"" +
                       platform::logEscape(r.Unique_Ref) + "\"";
    line += field("Default_Ind", r.Default_Ind) + field("Service_Ind", r.Service_Ind) +
            field("Out_Of_Service_Redirection_Type", r.Out_Of_Service_Redirection_Type) +
            ", Out_Of_Service_Redirection_Dest:\"" + platform::logEscape(r.Out_Of_Service_Redirection_Dest) +
            "\"" + field("Active_Calls", r.Active_Calls) + field("Waiting_Calls", r.Waiting_Calls) +
            field("Agents_Available", r.Agents_Available) + field("Agents_Logged_In", r.Agents_Logged_In) +
            field("Answered_Calls", r.Answered_Calls) + field("Abandoned_Calls", r.Abandoned_Calls) +
            field("Redirected_Calls_A", r.Redirected_Calls_A) +
            field("Redirected_Calls_B", r.Redirected_Calls_B) +
            field("Redirected_Calls_C", r.Redirected_Calls_C) +
            field("Redirected_Calls_D", r.Redirected_Calls_D) +
            field("Redirected_Calls_In", r.Redirected_Calls_In) +
            field("Longest_Waiting_Call", r.Longest_Waiting_Call) + field("Average_Wait", r.Average_Wait) +
            field("Average_Answer_Connect", r.Average_Answer_Connect) +
            field("Average_Wrapup", r.Average_Wrapup) + field("Average_Completion", r.Average_Completion) +
            field("Average_Connect", r.Average_Connect) + field("Longest_Connect", r.Longest_Connect) +
            field("Longest_Alerting", r.Longest_Alerting) + field("Out_Waiting_Calls", r.Out_Waiting_Calls) +
            field("Out_Abandoned_Calls", r.Out_Abandoned_Calls) +
            field("Redirected_Calls_E", r.Redirected_Calls_E);
    return line;
}

TConsolidatedCallDeliveryDetails::TConsolidatedCallDeliveryDetails(std::string name,
                                                                   const TListServices& services)
    : services_(services) {
    // The copy has to come before the move on the next line, which leaves the parameter without a
    // dependable value.
    QueueRef = name;
    QueueName = std::move(name);
}

// Adds one queue's record to the row. Nothing here remembers which queue a record came from, so a
// second record for the same queue is counted on top of the first; a new round of records has to
// start with ClearSumups.
void TConsolidatedCallDeliveryDetails::AddToSumups(const serverlink::TQDXCallDeliveryDetails& r) {
    services_.assertLoopThread();
    try {
        // Asked first because the trace text is long and would otherwise be built for each record
        // even with tracing off.
        if (services_.tracing())
            services_.trace("\"TConsolidatedCallDeliveryDetails.AddToSumups\"" + DeliveryTraceFields(r));
        // The longest times are combined by maximum and not by sum: queues with 40 and 25 seconds
        // give a row with 40. ClearSumups sets the maxima back to 0, so a negative value does not
        // show after it.
        MaxLongestAlerting = std::max(MaxLongestAlerting, r.Longest_Alerting);
        MaxLongestWaiting = std::max(MaxLongestWaiting, r.Longest_Waiting_Call);
        MaxLongestConnect = std::max(MaxLongestConnect, r.Longest_Connect);
        TWallboardQueueValues& q = WallboardQueue;
        q.Waiting_Calls += r.Waiting_Calls;
        q.Active_Calls += r.Active_Calls;
        q.Agents_Logged_In += r.Agents_Logged_In;
        q.Agents_Available += r.Agents_Available;
        q.Answered_Calls += r.Answered_Calls;
        q.Abandoned_Calls += r.Abandoned_Calls;
        serverlink::TQDXCallDeliveryDetails& c = CallDeliveryDetails;
        c.Calls_Breached_SLA += r.Calls_Breached_SLA;
        // The grade-of-service figures are percentages: the row shows their mean weighted by
        // the queues' answered calls (the plain mean while no queue answered any).
        const int32_t gos[4] = {r.Abs_GoS1, r.Rtv_GoS1, r.Abs_GoS2, r.Rtv_GoS2};
        // A negative answered count weighs 0, so it can't pull the total weight down or turn the
        // mean around.
        const int64_t weight = std::max<int32_t>(r.Answered_Calls, 0);
        AnsweredWeight += weight;
        ++GoSRecords;
        // Both sums are kept for each record, because the row can't know yet whether a later queue
        // will bring a weight. The products are formed in 64 bits, where a percentage times a call
        // count has room.
        for (size_t i = 0; i < 4; ++i) {
            GoSWeighted[i] += int64_t{gos[i]} * weight;
            GoSPlain[i] += gos[i];
        }
        // The shown figures are worked out afresh from the sums after each record. With 80 percent
        // on 30 answered calls and 50 percent on 10, the row shows (2400 + 500) / 40 = 72, the
        // fraction being cut off. Had neither queue answered a call, it would show (80 + 50) / 2 =
        // 65. GoSRecords is at least 1 here, so the second division can't be by zero.
        int32_t* shown[4] = {&c.Abs_GoS1, &c.Rtv_GoS1, &c.Abs_GoS2, &c.Rtv_GoS2};
        for (size_t i = 0; i < 4; ++i)
            *shown[i] = static_cast<int32_t>(AnsweredWeight > 0 ? GoSWeighted[i] / AnsweredWeight
                                                                : GoSPlain[i] / GoSRecords);
        q.Longest_Alerting_Time = MaxLongestAlerting;
        q.Longest_Wait_Call = MaxLongestWaiting;
        q.Longest_Connect_Call = MaxLongestConnect;
        // Means over the non-zero values: the row keeps their sum and count and shows the
        // quotient, rounded down, so the mean does not drift low record by record.
        auto mean = [](int32_t& average, int32_t& count, int64_t& sum, int32_t value) {
            // A zero counts as no measurement and leaves sum, count and mean alone. Waits of 10, 0
            // and 15 give 25 / 2 = 12, not 25 / 3 = 8.
            if (value == 0)
                return;
            ++count;
            sum += value;
            average = static_cast<int32_t>(sum / count);
        };
        mean(q.Average_Wait, WaitAverageCount, WaitSum, r.Average_Wait);
        mean(q.Average_Connect, ConnectAverageCount, ConnectSum, r.Average_Connect);
    } catch (const std::exception& e) {
        services_.logException("TConsolidatedCallDeliveryDetails.AddToSumup", e.what());
    }
}

// Starts a new round. The shown values and the sums, counts and maxima behind them must be reset
// together, or the first record of the next round would be averaged with the old ones.
void TConsolidatedCallDeliveryDetails::ClearSumups() {
    services_.assertLoopThread();
    services_.trace("\"TConsolidatedCallDeliveryDetails.ClearSumups\"");
    // The whole value block is replaced below, so the reference is saved first and put back; it
    // identifies the row and is not a statistic.
    const std::string ref = WallboardQueue.QueueReference;
    WallboardQueue = TWallboardQueueValues{};
    WallboardQueue.QueueReference = ref;
    // Of this record only the fields that AddToSumups writes are reset.
    CallDeliveryDetails.Calls_Breached_SLA = 0;
    CallDeliveryDetails.Abs_GoS1 = CallDeliveryDetails.Rtv_GoS1 = 0;
    CallDeliveryDetails.Abs_GoS2 = CallDeliveryDetails.Rtv_GoS2 = 0;
    WaitAverageCount = ConnectAverageCount = 0;
    WaitSum = ConnectSum = 0;
    AnsweredWeight = 0;
    GoSRecords = 0;
    GoSWeighted = {};
    GoSPlain = {};
    MaxLongestAlerting = MaxLongestWaiting = MaxLongestConnect = 0;
}

TSumUpRows::TSumUpRows(const TListServices& services) {
    // The rows are made once, in this order, and stay for the life of the list; ClearAll empties
    // their values and does not remove them.
    for (std::string_view name : {kSumUpEntireSystem, kSumUpAllACDQueues, kSumUpAllConsoleQueues,
                                  kSumUpAllVoiceSessions, kSumUpAllWebQueues})
        Add(std::make_unique<TConsolidatedCallDeliveryDetails>(std::string(name), services));
}

// Compares names exactly, including case, and gives nullptr for an unknown one. The row still
// belongs to this list.
TConsolidatedCallDeliveryDetails* TSumUpRows::Named(std::string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (row(i).QueueRef == name)
            return &row(i);
    return nullptr;
}

void TSumUpRows::ClearAll() {
    for (int i = 0; i < Count(); ++i) {
        row(i).ClearSumups();
        // Reported after the row has been cleared, so that a listener reading it finds the zeros.
        // ClearSumups does not report by itself.
        Changed(i);
    }
}

// --- queues ----------------------------------------------------------------------------------

TQInfoList::~TQInfoList() {
    // The sub-lists are members and own the records, and they are destroyed after this body.
    // Emptying the main list first means it never holds pointers to deleted records.
    Clear();
}

// Overwrites name, type and alarm settings but leaves QueueRef alone, as the record is filed under
// it.
void TQInfoList::UpdateQObject(TDefaultQueueInfo& record, const serverlink::TQDXQueueDetails& details) {
    record.QueueName = details.QueueName;
    record.QueueType = details.FirstQueueValue;
    // The details carry the blocks in their own order.
    TAlarmSettings* alarms[11] = {
        &record.CallsWaitingAlarm,    &record.AverageWaitTimeAlarm, &record.LongestWaitTimeAlarm,
        &record.ActiveAnsCallsAlarm,  &record.NumberOfAgentsAlarm,  &record.FreeAgentsAlarm,
        &record.AverageTalkTimeAlarm, &record.LongestTalkTimeAlarm, &record.AnsweredCallsAlarm,
        &record.AbandonedCallsAlarm,  &record.LongestRingingAlarm};
    // The position in the array is the position of the block in the details: Thresholds[0] goes to
    // CallsWaitingAlarm, Thresholds[5] to FreeAgentsAlarm and Thresholds[10] to
    // LongestRingingAlarm. Reordering the array would swap alarms without any compile error.
    for (size_t i = 0; i < 11; ++i) {
        const serverlink::TQDXQueueThreshold& block = details.Thresholds[i];
        alarms[i]->Threshold = block.Threshold;
        alarms[i]->AlarmFontColour = block.FontColour;
        alarms[i]->BackgroundColour = block.BackColour;
        alarms[i]->RaiseWarning = block.Warning;
        alarms[i]->FlashOnWarning = block.Flashing;
    }
}

// Creates or updates the queue. The given sub-list matters only for a new record; a known one
// stays in the sub-list that owns it. A queue first added as ACD and later sent as Voice gets the
// new QueueType but remains in ACDQueues, and pointers to it stay valid.
void TQInfoList::add(const char* routine, TOwningKeyedList<TDefaultQueueInfo>& sub,
                     const serverlink::TQDXQueueDetails& details) {
    services_.assertLoopThread();
    try {
        TDefaultQueueInfo* record = nullptr;
        if (const int at = Find(details.QueueReference); at >= 0)
            record = ObjectAs<TDefaultQueueInfo>(at);
        if (!record) {
            auto fresh = std::make_unique<TDefaultQueueInfo>();
            fresh->QueueRef = details.QueueReference;
            fresh->QueueType = details.FirstQueueValue;
            fresh->WallboardQueue.QueueReference = details.QueueReference;
            // The plain pointer is taken before the move below empties the unique_ptr. The main
            // list gets this pointer, the sub-list gets the ownership.
            record = fresh.get();
            Add(record->QueueRef, record);
            sub.AddKeyed(record->QueueRef, std::move(fresh));
        }
        UpdateQObject(*record, details);
        // The owner may be another list than the one passed in, so all five are searched and the
        // one that has the record reports the change.
        for (auto* list : {&ConsoleQueues, &VoiceQueues, &DataQueues, &ACDQueues, &AppQueues})
            if (const int at = list->IndexOf(record); at >= 0)
                list->Changed(at);
    } catch (const std::exception& e) {
        services_.logException(routine, e.what());
    }
}

// This and the four methods after it differ only in the sub-list for a new queue and in the
// routine name written to the log on failure.
void TQInfoList::AddACDQueue(const serverlink::TQDXQueueDetails& d) {
    add("TQInfoList.AddACDQueue", ACDQueues, d);
}
void TQInfoList::AddConsoleQueue(const serverlink::TQDXQueueDetails& d) {
    add("TQInfoList.AddConsoleQueue", ConsoleQueues, d);
}
void TQInfoList::AddVoiceQueue(const serverlink::TQDXQueueDetails& d) {
    add("TQInfoList.AddVoiceQueue", VoiceQueues, d);
}
void TQInfoList::AddAppQueue(const serverlink::TQDXQueueDetails& d) {
    add("TQInfoList.AddAppQueue", AppQueues, d);
}
void TQInfoList::AddDataQueue(const serverlink::TQDXQueueDetails& d) {
    add("TQInfoList.AddDataQueue", DataQueues, d);
}

// Picks the sub-list from the type code; ACD and console queues have two codes each that lead to
// the same list.
void TQInfoList::AddQueue(const serverlink::TQDXQueueDetails& d) {
    switch (d.FirstQueueValue) {
    case queuetype::ACD:
    case queuetype::ACD2:
        AddACDQueue(d);
        break;
    case queuetype::Console:
    case queuetype::Console2:
        AddConsoleQueue(d);
        break;
    case queuetype::Voice:
        AddVoiceQueue(d);
        break;
    case queuetype::Data:
        AddDataQueue(d);
        break;
    case queuetype::Application:
        AddAppQueue(d);
        break;
    // A queue of another type is left out without a log line.
    default:
        break;
    }
}

// Looks for a real queue first and then for a sum-up row, so a queue whose reference equals a
// sum-up name hides that row. The result is borrowed: a queue record is gone after ClearAll.
TDefaultQueueInfo* TQInfoList::GetDefaultInfoFromRef(std::string_view name) const {
    services_.assertLoopThread();
    try {
        if (const int at = Find(name); at >= 0)
            return ObjectAs<TDefaultQueueInfo>(at);
        // Sum-up rows depend on the user's options, so without options none is given out.
        if (!sumUps_ || !userOptions_)
            return nullptr;
        // Each row needs the matching option, and the entire system needs all four. A user with
        // only QDX_Ind and Console_Ind gets the ACD and console rows, but nullptr for the entire
        // system. A name that matches no branch leaves the answer at false.
        const serverlink::TQDXAgentOptions& o = *userOptions_;
        bool may = false;
        if (name == kSumUpAllACDQueues)
            may = o.QDX_Ind;
        else if (name == kSumUpAllConsoleQueues)
            may = o.Console_Ind;
        else if (name == kSumUpAllVoiceSessions)
            may = o.Voice_Ind;
        else if (name == kSumUpAllWebQueues)
            may = o.Web_Ind;
        else if (name == kSumUpEntireSystem)
            may = o.QDX_Ind && o.Console_Ind && o.Voice_Ind && o.Web_Ind;
        return may ? sumUps_->Named(name) : nullptr;
    } catch (const std::exception& e) {
        services_.logException("TQInfoList.GetDefaultInfoFromRef", e.what());
        return nullptr;
    }
}

void TQInfoList::ClearAll() {
    services_.assertLoopThread();
    try {
        // The main list goes first, since clearing the sub-lists deletes the records it points to.
        Clear();
        for (auto* list : {&ConsoleQueues, &VoiceQueues, &DataQueues, &ACDQueues, &AppQueues})
            list->ClearKeyed();
    } catch (const std::exception& e) {
        services_.logException("TQInfoList.Clear", e.what());
    }
}

// --- users -----------------------------------------------------------------------------------

TAgentInfoList::~TAgentInfoList() {
    // Same order as in the queue list: the pointers go before the member lists delete the users.
    Clear();
}

void TAgentInfoList::UpdateAgent(TDefaultAgent& record, const serverlink::TQDXAgentDetails& details) {
    // The assignment below overwrites the whole details part, including the reference the user is
    // filed under, so that key is kept and put back.
    const std::string reference = record.AgentReference;
    static_cast<serverlink::TQDXAgentDetails&>(record) = details;
    record.AgentReference = reference;
    // Has to follow the assignment, so that nothing the details brought along stays in this field.
    record.Password.wipe();
}

// Copies chosen fields only. Console_Ind, Voice_Ind and Web_Ind of the stored options keep their
// values; ApplyAgentOptions reads Web_Ind from the incoming options instead.
void TAgentInfoList::UpdateAgentOptions(TDefaultAgent& record, const serverlink::TQDXAgentOptions& o) {
    serverlink::TQDXAgentOptions& a = record.AgentOptions;
    a.AgentReference = o.AgentReference;
    a.QDX_Ind = o.QDX_Ind;
    a.Wallboard_Ind = o.Wallboard_Ind;
    a.Supervisor_Ind = o.Supervisor_Ind;
    a.Hotdesking_Ind = o.Hotdesking_Ind;
    a.Hotdesking_Active_Ind = o.Hotdesking_Active_Ind;
    a.Break_Mode_Ind = o.Break_Mode_Ind;
    a.Queue_Logout_Ind = o.Queue_Logout_Ind;
    a.Wallboard_Disable_Ind = o.Wallboard_Disable_Ind;
    a.FWD_Amend_Ind = o.FWD_Amend_Ind;
    a.Clear_Held_Calls_Ind = o.Clear_Held_Calls_Ind;
}

void TAgentInfoList::add(const char* routine, TOwningKeyedList<TDefaultAgent>& sub,
                         const serverlink::TQDXAgentDetails& details) {
    services_.assertLoopThread();
    try {
        TDefaultAgent* record = FindAgent(details.AgentReference);
        if (!record) {
            auto fresh = std::make_unique<TDefaultAgent>();
            fresh->AgentReference = details.AgentReference.substr(0, 9);
            record = fresh.get();
            Add(record->AgentReference, record);
            sub.AddKeyed(record->AgentReference, std::move(fresh));
        }
        UpdateAgent(*record, details);
        // ApplyAgentOptions may have moved the user since it was added, so the list that holds it
        // now is looked up and not assumed to be the one passed in.
        if (auto* list = subListOf(record))
            list->Changed(list->IndexOf(record));
    } catch (const std::exception& e) {
        services_.logException(routine, e.what());
    }
}

void TAgentInfoList::AddAgent(const serverlink::TQDXAgentDetails& d) {
    add("TAgentInfoList.AddAgent", ACDAgents, d);
}
void TAgentInfoList::AddConsoleAgent(const serverlink::TQDXAgentDetails& d) {
    add("TAgentInfoList.AddConsoleAgent", ConsoleAgents, d);
}

TDefaultAgent* TAgentInfoList::FindAgent(std::string_view reference) const {
    const int at = Find(reference);
    return at < 0 ? nullptr : ObjectAs<TDefaultAgent>(at);
}

// Finds the owner by comparing pointers, list by list. A user sits in one sub-list at a time,
// because a move takes it out of the old one.
TOwningKeyedList<TDefaultAgent>* TAgentInfoList::subListOf(const TDefaultAgent* agent) {
    for (auto* list : {&ConsoleAgents, &WallboardAgents, &WebAgents, &ACDAgents})
        if (list->IndexOf(agent) >= 0)
            return list;
    return nullptr;
}

// Updates the options of a known user and moves it to the sub-list they call for. The user must
// have been added before: options for an unknown reference are dropped, and the caller gets
// nullptr, as it does after an exception.
TDefaultAgent* TAgentInfoList::ApplyAgentOptions(const serverlink::TQDXAgentOptions& options) {
    services_.assertLoopThread();
    try {
        TDefaultAgent* agent = FindAgent(options.AgentReference);
        if (!agent)
            return nullptr;
        UpdateAgentOptions(*agent, options);
        // Wallboard_Ind wins when both flags are set. With neither set there is no target and the
        // user stays where it is.
        TOwningKeyedList<TDefaultAgent>* to = options.Wallboard_Ind ? &WallboardAgents
                                              : options.Web_Ind     ? &WebAgents
                                                                    : nullptr;
        TOwningKeyedList<TDefaultAgent>* from = subListOf(agent);
        // Only the ownership changes hands; the object stays at its address, so the main list's
        // pointer and the one returned below remain good. A user already in the target list is not
        // taken out and added again.
        if (to && from && to != from)
            to->AddKeyed(agent->AgentReference, from->TakeKeyed(from->IndexOf(agent)));
        return agent;
    } catch (const std::exception& e) {
        services_.logException("TAgentInfoList.UpdateAgentOptions", e.what());
        return nullptr;
    }
}

void TAgentInfoList::ClearAll() {
    services_.assertLoopThread();
    try {
        Clear();
        for (auto* list : {&WallboardAgents, &WebAgents, &ACDAgents, &ConsoleAgents})
            list->ClearKeyed();
    } catch (const std::exception& e) {
        services_.logException("TAgentInfoList.Clear", e.what());
    }
}

} // namespace wallboard
