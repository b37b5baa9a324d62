// The ACD editor's "Skills" sub-page, its "Agent  Skills" page and its "Queue Alarm Defaults"
// page (ccconfigu.h). See docs/admin.md "The editors".
#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/ccconfigu.h"
#include "admin/editor_boxes.h"
#include "admin/op_log.h"
#include "admin/sql_master.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr int kSkillRefKind = 1;

// The list shows the alarm kinds in its own order; the queue holds them in its columns' order
// (Calls_Waiting_Limit, Ring_Average_Wait, Ring_Longest_Wait, Current_Calls, Logged_In_Agents,
// Free_Agents, Average_Talk, Longest_Talk, Answered_Calls, Abandoned_Calls, Active_Long_Ring).
constexpr std::array<size_t, kQueueAlarmCount> kAlarmSlot{3, 0, 4, 5, 8, 9, 10, 1, 2, 6, 7};

} // namespace

// ---- Skills sub-page ----

std::vector<TQDXSkillDetails*> TQDXConfigEditor::skillsSortedByName() const {
    return queue_pairs::ListedSkillsByName(graph_->Skills, "TEL");
}

// Clears skillIsNew_ itself because ShowSkill leaves that flag alone. An empty list gives blank
// fields and no current skill.
void TQDXConfigEditor::FillSkillsPage() {
    skillRows_.Clear();
    for (TQDXSkillDetails* skill : skillsSortedByName())
        skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    skillIsNew_ = false;
    ShowSkill(skillRows_.Count() > 0 ? static_cast<TQDXSkillDetails*>(skillRows_.Object(0)) : nullptr);
}

// Makes the skill current and loads its fields, or blanks them for null. It clears the pending
// mark, so NewSkill sets that mark after this call.
void TQDXConfigEditor::ShowSkill(TQDXSkillDetails* skill) {
    skill_ = skill;
    SkillFields = {};
    if (skill != nullptr) {
        SkillFields = {trimmed(skill->SkillName), trimmed(skill->Description)};
        // Showing a skill already writes to the object in the graph: its priority becomes 1, the
        // same value that updateSkillObject stores.
        skill->SkillPriority = 1;
    }
    SetPending(PendingKind::Skill, false);
}

bool TQDXConfigEditor::SelectSkillRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    skillIsNew_ = false;
    ShowSkill(row >= 0 && row < skillRows_.Count() ? static_cast<TQDXSkillDetails*>(skillRows_.Object(row))
                                                   : nullptr);
    return true;
}

// A new skill is just the flag and blank fields until UpdateSkill accepts it. If the user keeps
// the earlier edit, the cursor goes back to the name field and nothing is reset.
bool TQDXConfigEditor::NewSkill() {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes)) {
        if (view_ != nullptr)
            view_->FocusControl("SkillNameEdit");
        return false;
    }
    ShowSkill(nullptr);
    skillIsNew_ = true;
    SetPending(PendingKind::Skill, true);
    if (view_ != nullptr)
        view_->FocusControl("SkillNameEdit");
    return true;
}

bool TQDXConfigEditor::ValidateSkill(const TQDXSkillDetails* skill) {
    // The result is a message and the control it concerns, and an empty message means the fields
    // are accepted. UpdateSkill passes the skill being edited, or null for a new one.
    const auto [text, control] =
        queue_pairs::SkillFieldsRefusal(SkillFields.Name, SkillFields.Description, skill, graph_->Skills);
    if (*text == '\0')
        return true;
    inform(text);
    if (view_ != nullptr)
        view_->FocusControl(control);
    return false;
}

void TQDXConfigEditor::updateSkillObject(TQDXSkillDetails& skill) {
    // A reference is made only for a skill without one. An edited skill must keep its own, because
    // template items store SkillRef and would no longer find it.
    if (trimmed(skill.SkillRef).empty())
        skill.SkillRef = newRef(kSkillRefKind);
    skill.SkillPriority = 1;
    skill.SystemSkill = "N";
    // Trimming comes before the cut, so a name of 35 characters keeps its first 30.
    skill.SkillName = trimmed(SkillFields.Name).substr(0, 30);
    skill.Description = trimmed(SkillFields.Description).substr(0, 50);
    skill.ProcessType = "TEL";
    if (context_.OpLog)
        context_.OpLog->WriteEntry("UpdateDataObject()-> Skill Details : Skill_Name=" + skill.SkillName +
                                   ", Skill_Description=" + skill.Description +
                                   ", Skill_Process_Type=TEL, Date/Time(" + LogDateTime() + ")");
}

bool TQDXConfigEditor::UpdateSkill() {
    assertMainThread();
    if (!skillIsNew_) {
        if (skill_ == nullptr || !ValidateSkill(skill_))
            return false;
        updateSkillObject(*skill_);
        // The row is found by the object's address, so it is still found after a rename. The cells
        // change in place and the list is not sorted again until FillSkillsPage runs.
        const int row = skillRows_.RowOf(skill_);
        if (row >= 0) {
            skillRows_.SetCell(row, 0, trimmed(skill_->SkillName));
            skillRows_.SetCell(row, 1, trimmed(skill_->Description));
        }
        // Showing the skill again puts the stored, possibly shortened text into the fields and
        // clears the pending mark.
        ShowSkill(skill_);
        modified_ = true;
        return true;
    }
    if (!ValidateSkill(nullptr))
        return false;
    // The object is filled before it joins the graph. Add takes over ownership and returns the
    // pointer that the row and skill_ use from then on.
    auto made = std::make_unique<TQDXSkillDetails>();
    updateSkillObject(*made);
    TQDXSkillDetails* skill = graph_->Skills.Add(std::move(made));
    skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    skillIsNew_ = false;
    ShowSkill(skill);
    modified_ = true;
    return true;
}

bool TQDXConfigEditor::DeleteSkill() {
    assertMainThread();
    if (skill_ == nullptr || skillIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Skill?"))
        return false;
    // The skill is looked up again by its reference, and if the graph no longer has it the delete
    // ends with nothing changed.
    TQDXSkillDetails* skill = graph_->Skills.FindByRef(skill_->SkillRef);
    if (skill == nullptr)
        return false;
    // A non-null text says what still uses the skill among the templates, agents and queues, and
    // the delete stops before anything is removed.
    if (const char* use =
            queue_pairs::SkillInUse(*skill, graph_->SkillTemplates, graph_->Agents, graph_->Queues, true)) {
        inform(use);
        return false;
    }
    // The row number is taken while the skill still exists. skill_ is cleared after the erase
    // because it would point to a deleted object.
    const int row = skillRows_.RowOf(skill);
    queue_pairs::EraseSkill(graph_->Skills, skill);
    skill_ = nullptr;
    if (row >= 0)
        skillRows_.Remove(row);
    // Deleting row 3 selects row 2. Deleting row 0, or a skill that had no row (-1), selects row 0
    // if any row remains.
    const int select = row <= 0 ? 0 : row - 1;
    ShowSkill(skillRows_.Count() > 0 ? static_cast<TQDXSkillDetails*>(skillRows_.Object(select)) : nullptr);
    modified_ = true;
    return true;
}

// ---- Agent Skills page and skill-set templates (skill_pages.h) ----

std::vector<TQDXAgentDetails*> TQDXConfigEditor::AssignmentAgents() const {
    return queue_pairs::AgentsByName(
        graph_->Agents, [](const TQDXAgentDetails& agent) { return trimmed(agent.LoginType) == "AGT"; });
}

// Any level other than 1 and 5 reads as "Low", which LevelNumber turns into 9. A level of 3 that
// is shown and read back therefore becomes 9.
std::string TQDXConfigEditor::LevelText(int32_t level) {
    return level == 1 ? "High" : level == 5 ? "Medium" : "Low";
}

// The match is exact after trimming: " High " gives 1, while "high", blank or unknown text gives
// 9.
int32_t TQDXConfigEditor::LevelNumber(const std::string& text) {
    const std::string t = trimmed(text);
    return t == "High" ? 1 : t == "Medium" ? 5 : 9;
}

// ---- Queue Alarm Defaults page ----

const std::array<const char*, kQueueAlarmCount>& TQDXConfigEditor::AlarmCaptions() {
    // The positions must agree with kAlarmSlot: caption 0, "Calls In Progress", goes with slot 3,
    // Current_Calls. Moving a caption means moving its slot too.
    static const std::array<const char*, kQueueAlarmCount> captions{
        "Calls In Progress", "Calls Waiting",     "Number Of Agents",     "Free Agents",
        "Answered Calls",    "Abandoned Calls",   "Longest Ringing Time", "Average Wait Time",
        "Longest Wait Time", "Average Talk Time", "Longest Talk Time"};
    return captions;
}

std::vector<TQDXQueueDetails*> TQDXConfigEditor::AlarmQueues() const {
    return queue_pairs::QueuesOfType(graph_->Queues, "ACDQ");
}

// Changes the queue without a question and drops the pending mark, so unsaved alarm edits have to
// be settled before this call.
void TQDXConfigEditor::SetAlarmQueue(TQDXQueueDetails* queue) {
    alarmQueue_ = queue;
    SetPending(PendingKind::Alarm, false);
}

// The kind is a position in the shown list, so 7, "Average Wait Time", leads to slot 1,
// Ring_Average_Wait. Without a queue or with a kind out of range the result is null. The pointer
// leads into the queue itself and must not outlive it.
const TQueueAlarm* TQDXConfigEditor::Alarm(int kind) const {
    if (alarmQueue_ == nullptr || kind < 0 || static_cast<size_t>(kind) >= kQueueAlarmCount)
        return nullptr;
    return &alarmQueue_->Alarms[kAlarmSlot[static_cast<size_t>(kind)]];
}

// The text is only checked; what gets stored is the whole alarm passed in shown. The result tells
// whether the text was accepted, even when no queue is chosen and nothing is stored.
bool TQDXConfigEditor::UpdateAlarm(int kind, const std::string& thresholdText, const TQueueAlarm& shown) {
    assertMainThread();
    const std::string text = trimmed(thresholdText);
    bool valid = true;
    if (text.empty()) {
        inform("Threshold value cannot be blank. Please enater a valid number.");
        valid = false;
    } else {
        // A leading minus is skipped so that "-5" gets the message about negative values, while
        // "12a" and "+5" count as not numeric. A lone "-" leaves an empty range, for which all_of
        // is true, so it needs its own test.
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
    if (!valid && view_ != nullptr)
        view_->FocusControl("ThresholdEdit");
    if (valid && alarmQueue_ != nullptr && kind >= 0 && static_cast<size_t>(kind) < kQueueAlarmCount) {
        alarmQueue_->Alarms[kAlarmSlot[static_cast<size_t>(kind)]] = shown;
        SetPending(PendingKind::Alarm, false);
    }
    if (alarmQueue_ != nullptr) {
        // The queue's row is rewritten at "&OK" even when the threshold was refused.
        markChanged(alarmQueue_->QueueRef);
        modified_ = true;
        if (context_.OpLog && kind >= 0 && static_cast<size_t>(kind) < kQueueAlarmCount)
            context_.OpLog->WriteEntry(std::string("AlrmUpdButtonClick() : Alarm Name=") +
                                       AlarmCaptions()[static_cast<size_t>(kind)] + " Date/Time(" +
                                       LogDateTime() + ")");
    }
    return valid;
}

} // namespace admin
