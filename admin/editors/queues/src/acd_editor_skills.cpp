// The ACD editor's "Agent  Skills" page and its "Queue Alarm Defaults"
// page (acd_editor.h); its "Skills" sub-page is the queue editors' (queue_editor_core.h). See
// docs/admin.md "The editors".
#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// The list shows the alarm kinds in its own order; the queue holds them in its columns' order
// (Calls_Waiting_Limit, Ring_Average_Wait, Ring_Longest_Wait, Current_Calls, Logged_In_Agents,
// Free_Agents, Average_Talk, Longest_Talk, Answered_Calls, Abandoned_Calls, Active_Long_Ring).
constexpr std::array<size_t, kQueueAlarmCount> kAlarmSlot{3, 0, 4, 5, 8, 9, 10, 1, 2, 6, 7};

} // namespace

// ---- Agent Skills page and skill-set templates (skill_pages.h) ----

std::vector<TQDXAgentDetails*> TQDXConfigEditor::AssignmentAgents() const {
    return queue_pairs::AgentsByName(
        graph_->Agents, [](const TQDXAgentDetails& agent) { return trimmed(agent.LoginType) == "AGT"; });
}

std::string TQDXConfigEditor::LevelText(int32_t level) {
    return level == 1 ? "High" : level == 5 ? "Medium" : "Low";
}

int32_t TQDXConfigEditor::LevelNumber(const std::string& text) {
    const std::string t = trimmed(text);
    return t == "High" ? 1 : t == "Medium" ? 5 : 9;
}

// ---- Queue Alarm Defaults page ----

const std::array<const char*, kQueueAlarmCount>& TQDXConfigEditor::AlarmCaptions() {
    static const std::array<const char*, kQueueAlarmCount> captions{
        "Calls In Progress", "Calls Waiting",     "Number Of Agents",     "Free Agents",
        "Answered Calls",    "Abandoned Calls",   "Longest Ringing Time", "Average Wait Time",
        "Longest Wait Time", "Average Talk Time", "Longest Talk Time"};
    return captions;
}

std::vector<TQDXQueueDetails*> TQDXConfigEditor::AlarmQueues() const {
    return queue_pairs::QueuesOfType(graph_->Queues, "ACDQ");
}

void TQDXConfigEditor::SetAlarmQueue(TQDXQueueDetails* queue) {
    alarmQueue_ = queue;
    SetPending(PendingKind::Alarm, false);
}

const TQueueAlarm* TQDXConfigEditor::Alarm(int kind) const {
    if (alarmQueue_ == nullptr || kind < 0 || static_cast<size_t>(kind) >= kQueueAlarmCount)
        return nullptr;
    return &alarmQueue_->Alarms[kAlarmSlot[static_cast<size_t>(kind)]];
}

bool TQDXConfigEditor::UpdateAlarm(int kind, const std::string& thresholdText, const TQueueAlarm& shown) {
    assertMainThread();
    const std::string text = trimmed(thresholdText);
    bool valid = true;
    if (text.empty()) {
        inform("Threshold value cannot be blank. Please enater a valid number.");
        valid = false;
    } else {
        const bool digits = std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || text == "-") {
            inform("Threshold value must be a numeric value. Please enter a valid number.");
            valid = false;
        } else if (text[0] == '-') {
            inform("Threshold value cannot be a negitive value. Please enater a valid number.");
            valid = false;
        }
    }
    if (!valid)
        focus("ThresholdEdit");
    if (valid && alarmQueue_ != nullptr && kind >= 0 && static_cast<size_t>(kind) < kQueueAlarmCount) {
        alarmQueue_->Alarms[kAlarmSlot[static_cast<size_t>(kind)]] = shown;
        SetPending(PendingKind::Alarm, false);
    }
    if (alarmQueue_ != nullptr) {
        // The queue's row is rewritten at "&OK" even when the threshold was refused.
        markChanged(alarmQueue_->QueueRef);
        modified_ = true;
        if (kind >= 0 && static_cast<size_t>(kind) < kQueueAlarmCount)
            writeLog(std::string("AlrmUpdButtonClick() : Alarm Name=") +
                     AlarmCaptions()[static_cast<size_t>(kind)] + " Date/Time(" + LogDateTime() + ")");
    }
    return valid;
}

} // namespace admin
