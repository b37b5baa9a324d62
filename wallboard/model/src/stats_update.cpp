// The statistics update: pushed call-delivery and call-handling records into the panels of the
// open windows, and the sum-up rows into the sum-up windows.
#include <exception>
#include <string>
#include <vector>

#include "platform/log_text.h"
#include "wallboard/genproc.h"
#include "wallboard/settings.h"
#include "wallboard/window_models.h"

namespace wallboard {

namespace {

// The call-handling record's values, in their order in the record.
enum THandlingValue : size_t {
    // The enumerators count up from 0 to 21 and serve as indexes into the record's Values. The
    // name table in handlingTrace repeats the same order, so an insertion has to be made in both
    // places.
    QDX_Queue_Inbound_Time,
    QDX_Queue_Inbound_Calls,
    Non_QDX_Inbound_Time,
    Non_QDX_Inbound_Calls,
    Non_QDX_Outbound_Time,
    Non_QDX_Outbound_Calls,
    QDX_Agent_Inbound_Time,
    QDX_Agent_Inbound_Calls,
    Transferred_In_Calls,
    Transferred_Out_Calls,
    Offer_Call_Time,
    Agent_Not_Ready_Time,
    No_Activity_Time,
    Work_Not_Ready_Time,
    Work_Ready_Time,
    Longest_Connect_Time,
    Total_Connect_Time,
    Average_Connect_Time,
    Current_Alerting_Time,
    Current_Device_Status,
    Current_QDX_Status,
    Current_QDX_Status_Time
};

TPanelValue count(int32_t n) {
    return TPanelValue::Count(n);
}
TPanelValue seconds(int32_t n) {
    return TPanelValue::Seconds(n);
}

// The sixteen values of a queue window in slot order, their texts made once for all windows.
struct TQueueValues {
    TPanelValue Slot[kQueuePanels];
};

// The position in this list is the panel's slot, for example 1 for the longest alerting time and
// 11 for the SLA breaches. The overload for sum-up rows below must keep the same order, since
// setQueuePanels fills windows from either.
TQueueValues valuesOf(const serverlink::TQDXCallDeliveryDetails& r) {
    return {{count(r.Waiting_Calls), seconds(r.Longest_Alerting), count(r.Active_Calls),
             count(r.Agents_Logged_In), count(r.Agents_Available), count(r.Answered_Calls),
             count(r.Abandoned_Calls), seconds(r.Longest_Waiting_Call), seconds(r.Average_Wait),
             seconds(r.Average_Connect), seconds(r.Longest_Connect), count(r.Calls_Breached_SLA),
             count(r.Abs_GoS1), count(r.Rtv_GoS1), count(r.Abs_GoS2), count(r.Rtv_GoS2)}};
}

// A sum-up row keeps its figures in two places: AddToSumups puts the SLA breaches and the
// grade-of-service values into CallDeliveryDetails and the rest into WallboardQueue.
TQueueValues valuesOf(const TConsolidatedCallDeliveryDetails& row) {
    const TWallboardQueueValues& v = row.WallboardQueue;
    const serverlink::TQDXCallDeliveryDetails& d = row.CallDeliveryDetails;
    return {{count(v.Waiting_Calls), seconds(v.Longest_Alerting_Time), count(v.Active_Calls),
             count(v.Agents_Logged_In), count(v.Agents_Available), count(v.Answered_Calls),
             count(v.Abandoned_Calls), seconds(v.Longest_Wait_Call), seconds(v.Average_Wait),
             seconds(v.Average_Connect), seconds(v.Longest_Connect_Call), count(d.Calls_Breached_SLA),
             count(d.Abs_GoS1), count(d.Rtv_GoS1), count(d.Abs_GoS2), count(d.Rtv_GoS2)}};
}

// Slots 0 to 5, 11 to 15, then 6 to 10, each followed by its alarm step.
void setQueuePanels(TWindowProperties& model, const TQueueValues& t) {
    // Names each slot once and thereby fixes the order in which the alarm steps run: slot 15 is
    // handled before slot 6, so sorting the table would change the order of the alarms.
    static constexpr int order[kQueuePanels] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 6, 7, 8, 9, 10};
    // Slots beyond the window's panels are skipped and the walk goes on, because smaller numbers
    // follow larger ones. A window with 11 panels gets 0 to 5, passes over 11 to 15 and then gets
    // 6 to 10.
    for (int slot : order)
        if (slot < model.Panels())
            model.SetPanelValue(slot, t.Slot[slot]);
}

std::string handlingTrace(const serverlink::TQDXCallHandlingDetails& r) {
    static constexpr const char* names[] = {
        "QDX_Queue_Inbound_Time", "QDX_Queue_Inbound_Calls", "Non_QDX_Inbound_Time",
        "Non_QDX_Inbound_Calls",  "Non_QDX_Outbound_Time",   "Non_QDX_Outbound_Calls",
        "QDX_Agent_Inbound_Time", "QDX_Agent_Inbound_Calls", "Transferred_In_Calls",
        "Transferred_Out_Calls",  "Offer_Call_Time",         "Agent_Not_Ready_Time",
        "No_Activity_Time",       "Work_Not_Ready_Time",     "Work_Ready_Time",
        "Longest_Connect_Time",   "Total_Connect_Time",      "Average_Connect_Time",
        "Current_Alerting_Time",  "Current_Device_Status",   "Current_QDX_Status",
        "Current_QDX_Status_Time"};
    std::string line = ", Object_Type:" + std::to_string(r.Value1) + ", Unique_Ref:\"" +
                       platform::logEscape(r.Reference) +
                       "\", In_Session:" + ReturnBoolAsYesNo(r.Flag1 != 0) +
                       ", Session_Time:" + std::to_string(r.Value2) + ", Extension:\"" +
                       platform::logEscape(r.Text) + "\", Network_Active:" + ReturnBoolAsYesNo(r.Flag2 != 0) +
                       ", Remote_Active:" + ReturnBoolAsYesNo(r.Flag3 != 0);
    // The loop is bounded by the record's values and not by the name table, so the table needs a
    // name for each of them.
    for (size_t i = 0; i < r.Values.size(); ++i)
        line += std::string(", ") + names[i] + ":" + std::to_string(r.Values[i]);
    line += ", Current_Call_ID:\"" + platform::logEscape(r.CallKey) + "\", ANR_Unique_Ref:\"" +
            platform::logEscape(r.Reference2) + "\"";
    return line;
}

} // namespace

// Shows one queue's record in the windows open for that queue. Without a template there are no
// windows to fill, and the call returns before the thread check.
void TApplicationSettings::UpdateQStats(const serverlink::TQDXCallDeliveryDetails& r) {
    if (!Template)
        return;
    services_.assertLoopThread();
    try {
        if (services_.tracing())
            services_.trace("\"TApplicationSettings.UpdateQStats\"" + DeliveryTraceFields(r));
        // Comes after the trace, so a record without a reference still appears in the log although
        // it matches no window.
        if (r.Unique_Ref.empty())
            return;
        const auto& windows = Template->WindowsOf(TWindowProperties::TKind::Queue, r.Unique_Ref);
        if (windows.empty())
            return;
        // Made only once a window is known to want them, and then shared by all windows of the
        // queue.
        const TQueueValues values = valuesOf(r);
        // An alarm step only queues events (windows go by their destroy events, on the alarm
        // engine's pass), so the list stays as it is during the walk.
        // The models first, all at once, then their items, so the misses overlap.
        for (const TWindowProperties* w : windows)
            w->PrefetchModel();
        for (const TWindowProperties* w : windows)
            w->PrefetchPanels();
        for (TWindowProperties* w : windows)
            setQueuePanels(*w, values);
    } catch (const std::exception& e) {
        services_.logException("TApplicationSettings.UpdateQStats", e.what());
    }
}

// Shows the sum-up rows as they stand, without computing anything. It should therefore run after
// the round's records have gone through AddToSumups, or the windows show partial totals.
void TApplicationSettings::UpdateQSumupsStats(const TSumUpRows& rows) {
    if (!Template)
        return;
    services_.assertLoopThread();
    try {
        services_.trace("\"TApplicationSettings.UpdateQSumupsStats\"");
        for (int i = 0; i < rows.Count(); ++i) {
            // The unchecked cast relies on TSumUpRows, whose constructor fills the list with rows
            // of this type.
            const auto& row = *static_cast<const TConsolidatedCallDeliveryDetails*>(rows.Line(i));
            // A row's QueueRef is its sum-up name, so this finds the windows opened under that
            // name. The vector is a list of its own for this walk.
            const std::vector<TWindowProperties*> taken =
                Template->WindowsOf(TWindowProperties::TKind::Queue, row.QueueRef);
            if (taken.empty())
                continue;
            const TQueueValues values = valuesOf(row);
            for (TWindowProperties* w : taken)
                setQueuePanels(*w, values);
        }
    } catch (const std::exception& e) {
        services_.logException("TApplicationSettings.UpdateQSumupsStats", e.what());
    }
}

void TApplicationSettings::UpdateAgentStats(const serverlink::TQDXCallHandlingDetails& r) {
    if (!Template)
        return;
    services_.assertLoopThread();
    try {
        // As with the queue record, the trace text is built only when it will be written.
        if (services_.tracing())
            services_.trace("\"TApplicationSettings.UpdateAgentStats\"" + handlingTrace(r));
        const auto& v = r.Values;
        // Total talk time is the sum of the four inbound and outbound times, not the record's own
        // Total_Connect_Time: 60, 30, 10 and 20 seconds give 120. Adding as unsigned makes an
        // overflow wrap around, where a signed overflow would be undefined.
        const int32_t total = static_cast<int32_t>(static_cast<uint32_t>(v[QDX_Queue_Inbound_Time]) +
                                                   static_cast<uint32_t>(v[Non_QDX_Inbound_Time]) +
                                                   static_cast<uint32_t>(v[QDX_Agent_Inbound_Time]) +
                                                   static_cast<uint32_t>(v[Non_QDX_Outbound_Time]));
        // The position here is the panel's slot, which differs from the order in the record: slot
        // 0 shows the outbound calls, the record's value 5, and slot 13 the total from above.
        // Values such as Work_Ready_Time and the device status have no panel and appear only in
        // the trace.
        const TPanelValue values[kAgentPanels] = {
            count(v[Non_QDX_Outbound_Calls]),   count(v[Transferred_Out_Calls]),
            seconds(v[Current_Alerting_Time]),  seconds(v[Average_Connect_Time]),
            seconds(v[Longest_Connect_Time]),   count(v[Transferred_In_Calls]),
            count(v[Non_QDX_Inbound_Calls]),    seconds(v[Non_QDX_Outbound_Time]),
            count(v[QDX_Agent_Inbound_Calls]),  seconds(v[Non_QDX_Inbound_Time]),
            count(v[QDX_Queue_Inbound_Calls]),  seconds(v[QDX_Queue_Inbound_Time]),
            seconds(v[QDX_Agent_Inbound_Time]), seconds(total),
            seconds(v[Work_Not_Ready_Time]),    seconds(v[No_Activity_Time]),
            seconds(v[Offer_Call_Time]),        seconds(v[Agent_Not_Ready_Time])};
        const std::vector<TWindowProperties*> taken =
            Template->WindowsOf(TWindowProperties::TKind::Agent, r.Reference);
        // The slots are filled in rising order, so the loop can stop at the first one the window
        // lacks; a window with fewer panels just shows the leading values.
        for (TWindowProperties* w : taken)
            for (int slot = 0; slot < kAgentPanels && slot < w->Panels(); ++slot)
                w->SetPanelValue(slot, values[slot]);
    } catch (const std::exception& e) {
        services_.logException("TApplicationSettings.UpdateAgentStats", e.what());
    }
}

} // namespace wallboard
