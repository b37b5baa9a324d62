// The web queue editor's frame, its General and Skills pages and its Queues page (web_editor.h).
// See docs/admin.md "The web queue editor".
#include "admin/queues/web_editor.h"

#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_opening.h"
#include "admin/master/sql_master.h"
#include "admin/queues/business_hours.h"
#include "admin/sql/status_texts.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::trimmed;

namespace {

// Starts from the settings for skill queues and changes what differs for web queues, so a setting
// not named here keeps the value SkillQueueEditorVariant gave it. The constructor hands the result
// to the shared core, which takes its texts, types and choices from it.
TQueueEditorVariant webVariant() {
    TQueueEditorVariant v = SkillQueueEditorVariant(
        "Web Plexa Configuration ", "INTRQ", "INT", "WEB",
        {"The current general details have been changed.\n\rDo you want to abandon changes?",
         "The current chat phrases details have been changed.\n\rDo you want to abandon changes?"});
    v.FilterItemHeadings = {"Data filter type", "Data", "Data Label", "Routing Tag"};
    v.BreakHours.Variant = WebBusinessHoursVariant();
    v.BreakHours.QueueTypes = {"INTRQ"};
    v.BreakHours.TemplateType = "DATA";
    v.BreakHours.BuiltInTemplate = "OHT000002";
    // WebInd is passed as a pointer to member, so shared code can read this flag from an agent's
    // options without naming it.
    v.AgentSkills = {"INT", &TQDXAgentOptions::WebInd, false, false};
    v.Templates = {"DATA", false, false, true};
    v.SkillRefFirst = true;
    v.DeleteSkillQuestion = "Are you sure you want to delete the selected Skills?";
    v.SkillTemplatesCheckedFirst = false;
    v.SkillLog = [](const TQDXSkillDetails& skill) {
        return "UpdateDataObject() : Webplexa : Skills ->  SkillUnique=" + skill.SkillRef +
               " SkillName=" + skill.SkillName + " SkillDesc=" + skill.Description + " Date/Time(" +
               LogDateTime() + ")";
    };
    v.NewQueueWaitsForDetail = true;
    v.OverflowRefsAfterStore = true;
    return v;
}

// Reads a whole number without throwing. Blank text, a sign, another character that is not a
// digit, or more than six digits give the fallback: "12" gives 12, while "-3" and "1234567" do not
// count. The limit of six digits keeps the value at 999999 or below, well within what std::stoi
// can return.
int32_t number(const std::string& text, int32_t fallback) {
    const std::string t = trimmed(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        t.size() > 6)
        return fallback;
    return std::stoi(t);
}

} // namespace

TWebConfigEditor::TWebConfigEditor(TAdminContext& context) : TQueueEditorCore(context, webVariant()) {}

// The test for Options comes before WebInd is read, so an agent without options is left out and
// not dereferenced. The login types in the list are excluded even when WebInd is set.
std::vector<TQDXAgentDetails*> TWebConfigEditor::AssignmentAgents() const {
    static constexpr std::array<const char*, 5> kNotAgents{"CNSLA", "GMOD", "SUP", "DEF", "WAL"};
    return queue_pairs::AgentsByName(graph_->Agents, [](const TQDXAgentDetails& agent) {
        const std::string type = trimmed(agent.LoginType);
        return agent.Options && agent.Options->WebInd &&
               std::find(kNotAgents.begin(), kNotAgents.end(), type) == kNotAgents.end();
    });
}
TWebConfigEditor::~TWebConfigEditor() = default;

// A failed opening and an exception end the same way, through refuse(), so the caller has only a
// bool to look at. opened() runs only once the registry data, the database master and the graph
// have been set up.
bool TWebConfigEditor::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpeningOf<TWebStaticDetails> opening;
        opening.Title = "Web Plexa Configuration ";
        opening.Load = [](TQDXSQLMaster& master, TWebStaticDetails& graph, int32_t& status) {
            master.LoadWebStaticDetails(graph, status);
        };
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return refuse();
        opened();
        phraseIsNew_ = phraseChanged_ = joinLeaveChanged_ = false;
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// The first lambda tells which kinds of edit are open, the second acts on each answer. Phrase is
// handled apart in both because its state lies in three members of this class and not behind
// pending().
int TWebConfigEditor::ConfirmAbandonChanges() {
    const auto asked = [this](size_t i) {
        return static_cast<WebPending>(i) == WebPending::Phrase
                   ? phraseChanged_ || phraseIsNew_ || joinLeaveChanged_
                   : pending(i);
    };
    return confirmAnswer(askPendingQuestions(asked, [this](size_t i, bool yes) {
        const auto kind = static_cast<WebPending>(i);
        if (!yes && kind == WebPending::Phrase)
            // The pending edit then counts as a new phrase.
            phraseChanged_ = phraseIsNew_ = joinLeaveChanged_ = true;
        if (!yes && kind == WebPending::AgentSkills)
            // The links kept are the agent's now: a later Yes no longer reverts them.
            agentSkills_.ForgetCopy();
        if (!yes)
            return;
        // Skill links are edited in place on the agent, so abandoning them means putting the old
        // ones back. This must come before setPending below, because the page's revert does
        // nothing once its flag is cleared.
        if (kind == WebPending::AgentSkills)
            RevertAgentSkills();
        if (kind == WebPending::Phrase)
            phraseChanged_ = phraseIsNew_ = joinLeaveChanged_ = false;
        else
            setPending(static_cast<int>(i), false);
    }));
}

// WebPending::General is not in the list and phraseIsNew_ is not touched, so both keep their state
// across this call.
void TWebConfigEditor::ClearPageFlags() {
    for (WebPending kind : {WebPending::Skill, WebPending::Queue, WebPending::AgentSkills,
                            WebPending::FilterItem, WebPending::QueueBreak})
        SetPending(kind, false);
    phraseChanged_ = joinLeaveChanged_ = false;
}

// The call-back settings live in the registry data and the rest in the graph, so a save has to
// write both. The outcome reaches save() through the status reference.
bool TWebConfigEditor::OK() {
    return save([this](int32_t& status) {
        registry_->WriteSettings();
        master_->SaveWebStaticDetails(*graph_, status);
    });
}

// ---- General ----

void TWebConfigEditor::ShowCallBackSettings() {
    CallBack = {};
    if (graph_->Agents.FindScheduler() != nullptr) {
        CallBack.Retries = std::to_string(registry_->DataCallReallocationAttempts);
        CallBack.BusyMins = std::to_string(registry_->DataCallBusyReallocationDelay);
        CallBack.UnansweredMins = std::to_string(registry_->DataCallNoAnswerReallocationDelay);
    }
    SetPending(WebPending::General, false);
}

void TWebConfigEditor::UpdateGeneral() {
    // A blank or unreadable field keeps the value it had; the up-downs keep the ranges.
    TRegistryData& r = *registry_;
    // The limits apply after the fallback is chosen: a typed 30 becomes 24, while a blank field
    // keeps a stored 5.
    r.DataCallReallocationAttempts =
        std::clamp(number(CallBack.Retries, r.DataCallReallocationAttempts), 0, 24);
    r.DataCallBusyReallocationDelay =
        std::clamp(number(CallBack.BusyMins, r.DataCallBusyReallocationDelay), 0, 60);
    r.DataCallNoAnswerReallocationDelay =
        std::clamp(number(CallBack.UnansweredMins, r.DataCallNoAnswerReallocationDelay), 0, 60);
    writeLog("LoginUpdateButtonClick()-> Webplexa : WebCallRetries=" + CallBack.Retries +
             " BusyRetryMins=" + CallBack.BusyMins + " WebCallUnansweredRetry=" + CallBack.UnansweredMins +
             " Date/Time(" + LogDateTime() + ")");
    modified_ = true;
    SetPending(WebPending::General, false);
}

// ---- Skills ----

std::vector<TQDXSkillDetails*> TWebConfigEditor::OfferedSkills() const {
    return queue_pairs::ListedSkillsByName(graph_->Skills, "INT");
}

// ---- Queues ----

std::vector<TQDXQueueDetails*> TWebConfigEditor::WebQueues(const TQDXQueueDetails* except) const {
    // The queue to leave out is matched by address, not by name, and nullptr leaves none out.
    return queue_pairs::QueuesByName(graph_->Queues, [except](const TQDXQueueDetails& queue) {
        return trimmed(queue.QueueType) == "INTRQ" && &queue != except;
    });
}

void TWebConfigEditor::FillQueuesPage() {
    queueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = WebQueues();
    for (TQDXQueueDetails* queue : queues)
        addQueueRow(*queue);
    // Cleared before a queue is shown, since ValidateQueue treats current_ as an existing queue
    // only while this flag is off.
    queueIsNew_ = false;
    ShowQueue(queues.empty() ? nullptr : queues.front());
}

void TWebConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    Fields = skillQueueFields(queue);
    if (queue == nullptr)
        Fields.SkillLevel = false;
    queueShown(queue);
}

// Checks the name, its uniqueness, the skill and the overflows in that order and stops at the
// first refusal. The overflow check belongs to the view and is passed over when there is none.
bool TWebConfigEditor::ValidateQueue() {
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(Fields.Name);
    if (!validateSkillQueueName())
        return false;
    // An unchanged name needs no search. After a change the search may still find the edited queue
    // itself, which is accepted. For a new queue existing is null, so a queue found under the name
    // refuses it.
    if (existing == nullptr || trimmed(existing->QueueName) != name) {
        TQDXQueueDetails* other = graph_->Queues.FindByName(name);
        if (other != nullptr && other != existing)
            return refuseField(
                "A queue with this name already exists.\n\rPlease enter a different queue name.",
                "QueueNameEdit");
    }
    if (!validateSkillQueueSkill())
        return false;
    return view_ == nullptr || view_->ValidateOverflows(name);
}

// The log line reads the queue object, so it stands after the stamping step and shows the values
// the queue holds by then.
void TWebConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    stampSkillQueue(queue);
    writeLog("UpdateDataObject(): WebPlexa -> QueueDetails : Queue_Name=" + queue.QueueName +
             " WrapUp_Time=" + std::to_string(queue.WrapupTime) + " Date/Time(" + LogDateTime() + ")");
    finishSkillQueue(queue);
}

} // namespace admin
