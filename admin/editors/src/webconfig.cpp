// The web queue editor's frame, its General and Skills pages and its Queues page (webconfig.h).
// See docs/admin.md "The web queue editor".
#include "admin/webconfig.h"

#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/admin_messages.h"
#include "admin/business_hours.h"
#include "admin/editor_boxes.h"
#include "admin/editor_frame.h"
#include "admin/editor_opening.h"
#include "admin/op_log.h"
#include "admin/overflow_editing.h"
#include "admin/queue_editor_routines.h"
#include "admin/registry_data.h"
#include "admin/sql_master.h"
#include "admin/status_texts.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// The questions of the pending kinds, in the order they are asked.
constexpr std::array<const char*, 7> kWebQuestions{
    "The current skill details have been changed.\n\rDo you want to abandon changes?",
    kQueueChangedQuestion,
    "The current agent skill details have been changed.\n\rDo you want to abandon changes?",
    "The current filter item details have been changed.\n\rDo you want to abandon changes?",
    "The current break hours details have been changed.\n\rDo you want to abandon changes?",
    "The current general details have been changed.\n\rDo you want to abandon changes?",
    "The current chat phrases details have been changed.\n\rDo you want to abandon changes?",
};

bool webNameQuoted(std::string_view text) {
    return text.find('\'') != std::string_view::npos || text.find('"') != std::string_view::npos;
}

std::string webCallQueueName(const std::string& name) {
    // The cut falls on the joined text: a name of 25 characters keeps just " Call" of the suffix.
    return (name + " Call Queue").substr(0, 30);
}

// Accepts one to six digits once trimmed: "007" gives 7, while "", "-5", "2.5" and "1234567" give
// the fallback. The length limit keeps std::stoi from overflowing.
int32_t number(const std::string& text, int32_t fallback) {
    const std::string t = trimmed(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        t.size() > 6)
        return fallback;
    return std::stoi(t);
}

} // namespace

// Both skill pages receive functions that capture this editor, so it has to stay at the same
// address for as long as they live.
TWebConfigEditor::TWebConfigEditor(TAdminContext& context)
    : context_(context), templates_({"DATA", false, false, true}, skillPageFrame(WebPending::Skill)),
      agentSkills_({"INT", &TQDXAgentOptions::WebInd, false, false},
                   skillPageFrame(WebPending::AgentSkills)) {}

// Ties a skill page to one pending kind while sharing the editor's modified flag, questions,
// references and log. The functions read the editor's members when they are called, so the frame
// can be built before a graph is open.
TSkillPageFrame TWebConfigEditor::skillPageFrame(WebPending pending) {
    TSkillPageFrame f;
    f.OfferedSkills = [this] { return OfferedSkills(); };
    f.Pending = [this, pending] { return Pending(pending); };
    f.SetPending = [this, pending](bool on) { SetPending(pending, on); };
    f.SetModified = [this] { modified_ = true; };
    f.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
    f.NewRef = [this](int kind) { return newRef(kind); };
    f.Focus = [this](const std::string& control) { focus(control); };
    f.WriteLog = [this](const std::string& line) { writeLog(line); };
    return f;
}

std::vector<TQDXAgentDetails*> TWebConfigEditor::AssignmentAgents() const {
    static constexpr std::array<const char*, 5> kNotAgents{"CNSLA", "GMOD", "SUP", "DEF", "WAL"};
    return queue_pairs::AgentsByName(graph_->Agents, [](const TQDXAgentDetails& agent) {
        const std::string type = trimmed(agent.LoginType);
        // An agent without an Options object is left out rather than read through a null pointer.
        return agent.Options && agent.Options->WebInd &&
               std::find(kNotAgents.begin(), kNotAgents.end(), type) == kNotAgents.end();
    });
}
TWebConfigEditor::~TWebConfigEditor() = default;

void TWebConfigEditor::writeLog(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

TBusinessHours& TWebConfigEditor::BusinessHours() {
    if (!businessHours_) {
        // The view builds its controls from the variant before any graph is opened.
        TBusinessHoursSetup blank;
        blank.Variant = WebBusinessHoursVariant();
        businessHours_ = std::make_unique<TBusinessHours>(std::move(blank));
    }
    // The address of the queue list tells which graph the object was last set up for. A call that
    // finds the same list returns the object untouched, so its page state survives repeated calls.
    if (graph_ && businessHours_->Setup().Queues != &graph_->Queues) {
        TBusinessHoursSetup setup;
        setup.Variant = WebBusinessHoursVariant();
        setup.Master = master_.get();
        setup.Graph = *graph_;
        setup.Queues = &graph_->Queues;
        setup.Reasons = &graph_->BreakReasonCodes;
        setup.Templates = &graph_->BreakHoursTemplates;
        setup.Defaults = &graph_->DefaultDetails;
        setup.Registry = registry_.get();
        setup.QueueTypes = {"INTRQ"};
        setup.TemplateType = "DATA";
        setup.BuiltInTemplate = "OHT000002";
        // Through these functions the hours page takes part in the editor's own questions and
        // flags: a break edit sets the QueueBreak mark that ConfirmAbandonChanges asks about, and
        // a finished change counts for OK and Cancel.
        setup.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
        setup.SetModified = [this] { modified_ = true; };
        setup.SetBreakChanged = [this](bool on) { SetPending(WebPending::QueueBreak, on); };
        setup.WriteLog = [this](const std::string& line) { writeLog(line); };
        businessHours_->SetUp(std::move(setup));
    }
    return *businessHours_;
}

bool TWebConfigEditor::refuse() {
    // The hours object holds plain pointers into the graph, the master and the registry. It is
    // given a blank setup before these are freed, or it would keep pointing at freed memory.
    if (businessHours_) {
        TBusinessHoursSetup blank;
        blank.Variant = WebBusinessHoursVariant();
        businessHours_->SetUp(std::move(blank));
    }
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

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
        // The editor may be opened again after earlier use, so marks left from before are wiped
        // once the new data is in place.
        pending_.fill(false);
        phraseIsNew_ = phraseChanged_ = joinLeaveChanged_ = false;
        modified_ = false;
        // The session starts with an empty list of changed queues. Updating an existing queue adds
        // its reference to the list, whereas adding a queue clears this flag.
        context_.ChangedQueuesOnly = true;
        context_.ChangedQueues.clear();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// Asks one question for each kind with unsaved edits, in the order of WebPending, which must match
// kWebQuestions. The first No ends the round, and kinds already answered with Yes stay abandoned:
// Yes for the skill and No for the queue leaves the queue pending alone.
int TWebConfigEditor::ConfirmAbandonChanges() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        const auto kind = static_cast<WebPending>(i);
        // The chat phrases question covers three separate flags, so its entry in pending_ is not
        // looked at here.
        const bool asked =
            kind == WebPending::Phrase ? phraseChanged_ || phraseIsNew_ || joinLeaveChanged_ : pending_[i];
        if (!asked)
            continue;
        if (!askYes(kWebQuestions[i])) {
            if (kind == WebPending::Phrase)
                // The pending edit then counts as a new phrase.
                phraseChanged_ = phraseIsNew_ = joinLeaveChanged_ = true;
            if (kind == WebPending::AgentSkills)
                // The links kept are the agent's now: a later Yes no longer reverts them.
                agentSkills_.ForgetCopy();
            return static_cast<int>(ModalAnswer::No);
        }
        // Agent skill links are changed on the agent while they are being edited, so abandoning
        // them means putting the kept copy back. For the other kinds this loop just clears the
        // marks.
        if (kind == WebPending::AgentSkills)
            RevertAgentSkills();
        if (kind == WebPending::Phrase)
            phraseChanged_ = phraseIsNew_ = joinLeaveChanged_ = false;
        else
            pending_[i] = false;
    }
    // Hours templates keep their own record of changes and are asked about last, and just when the
    // hours object has been made.
    if (businessHours_ && businessHours_->ConfirmTemplateChanges() != static_cast<int>(ModalAnswer::Yes))
        return static_cast<int>(ModalAnswer::No);
    return static_cast<int>(ModalAnswer::Yes);
}

void TWebConfigEditor::ClearPageFlags() {
    // The marks are dropped without a question and without undoing any edit. The General mark and
    // phraseIsNew_ keep their values.
    for (WebPending kind : {WebPending::Skill, WebPending::Queue, WebPending::AgentSkills,
                            WebPending::FilterItem, WebPending::QueueBreak})
        SetPending(kind, false);
    phraseChanged_ = joinLeaveChanged_ = false;
}

bool TWebConfigEditor::OK() {
    assertMainThread();
    // The modified flag is passed as a function, so it is read when the helper asks for it and not
    // when the call is made. In the save step the registry settings are written before the graph.
    return SaveAfterQuestions([this] { return ConfirmAbandonChanges(); }, [this] { return modified_; },
                              [this](int32_t& status) {
                                  registry_->WriteSettings();
                                  master_->SaveWebStaticDetails(*graph_, status);
                              });
}

bool TWebConfigEditor::Cancel() {
    assertMainThread();
    // Nothing is undone here: updated details live in graph_, and they are written to the database
    // by the save step in OK.
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

std::string TWebConfigEditor::newRef(int kind) {
    // Starts as failed, so an allocator that leaves the flag alone counts as a failure. A thrown
    // error, a set flag and an empty reference all become kUniqueFailed, which gives callers one
    // value to compare with.
    bool failed = true;
    std::string ref;
    try {
        master_->GetUniqueNumber(kind, failed, ref);
    } catch (const std::exception&) {
        failed = true;
    }
    return failed || ref.empty() ? std::string(kUniqueFailed) : ref;
}

void TWebConfigEditor::focus(const std::string& control) {
    if (view_ != nullptr)
        view_->FocusControl(control);
}

// Answers false throughout, so a check can show its message, move the focus and leave in one
// return statement.
bool TWebConfigEditor::refuseField(const std::string& text, const std::string& control) {
    inform(text);
    focus(control);
    return false;
}

// ---- General ----

void TWebConfigEditor::ShowCallBackSettings() {
    CallBack = {};
    // Without a scheduler agent the three fields stay blank, and UpdateGeneral reads a blank field
    // as "keep the registry's value".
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
    // "30" retries are stored as 24, while "abc" falls back to the value already held. The clamp
    // is applied to that fallback as well, so a held value outside the range is pulled into it.
    r.DataCallReallocationAttempts =
        std::clamp(number(CallBack.Retries, r.DataCallReallocationAttempts), 0, 24);
    r.DataCallBusyReallocationDelay =
        std::clamp(number(CallBack.BusyMins, r.DataCallBusyReallocationDelay), 0, 60);
    r.DataCallNoAnswerReallocationDelay =
        std::clamp(number(CallBack.UnansweredMins, r.DataCallNoAnswerReallocationDelay), 0, 60);
    // The log line shows the fields as typed, which can differ from the clamped values just
    // stored.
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

void TWebConfigEditor::FillSkillsPage() {
    skillRows_.Clear();
    // The rows keep plain pointers to skills owned by the graph, so a row has to go when its skill
    // is freed, as DeleteSkill does.
    for (TQDXSkillDetails* skill : OfferedSkills())
        skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    skillIsNew_ = false;
    ShowSkill(skillRows_.Count() > 0 ? static_cast<TQDXSkillDetails*>(skillRows_.Object(0)) : nullptr);
}

void TWebConfigEditor::ShowSkill(TQDXSkillDetails* skill) {
    skill_ = skill;
    SkillFields = {};
    if (skill != nullptr)
        SkillFields = {trimmed(skill->SkillName), trimmed(skill->Description)};
    // Filling the fields is no edit, so the mark is cleared here. A caller that wants the skill to
    // count as pending must set it after this call.
    SetPending(WebPending::Skill, false);
}

bool TWebConfigEditor::SelectSkillRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    skillIsNew_ = false;
    // A row outside the list, such as -1 for no selection, shows blank fields instead of reading
    // past the rows.
    ShowSkill(row >= 0 && row < skillRows_.Count() ? static_cast<TQDXSkillDetails*>(skillRows_.Object(row))
                                                   : nullptr);
    return true;
}

bool TWebConfigEditor::NewSkill() {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    ShowSkill(nullptr);
    skillIsNew_ = true;
    // Set after ShowSkill, which would clear it again. A new skill is pending from the start, so
    // moving away asks even when nothing was typed, unlike NewQueue.
    SetPending(WebPending::Skill, true);
    focus("SkillNameEdit");
    return true;
}

void TWebConfigEditor::updateSkillObject(TQDXSkillDetails& skill) {
    skill.SkillPriority = 1;
    skill.SystemSkill = "N";
    // Trimmed before the cut, so leading blanks do not use up any of the 30 characters.
    skill.SkillName = trimmed(SkillFields.Name).substr(0, 30);
    skill.Description = trimmed(SkillFields.Description).substr(0, 50);
    skill.ProcessType = "INT";
    writeLog("UpdateDataObject() : Webplexa : Skills ->  SkillUnique=" + skill.SkillRef + " SkillName=" +
             skill.SkillName + " SkillDesc=" + skill.Description + " Date/Time(" + LogDateTime() + ")");
}

bool TWebConfigEditor::UpdateSkill() {
    assertMainThread();
    TQDXSkillDetails* existing = skillIsNew_ ? nullptr : skill_;
    if (!skillIsNew_ && existing == nullptr)
        return false;
    // An empty text means the fields passed. Passing the edited skill, or null for a new one,
    // tells the check which entry of the list is the skill itself.
    if (const auto [text, control] = queue_pairs::SkillFieldsRefusal(
            SkillFields.Name, SkillFields.Description, existing, graph_->Skills);
        *text != '\0')
        return refuseField(text, control);
    if (existing != nullptr) {
        updateSkillObject(*existing);
        const int row = skillRows_.RowOf(existing);
        if (row >= 0) {
            skillRows_.SetCell(row, 0, trimmed(existing->SkillName));
            skillRows_.SetCell(row, 1, trimmed(existing->Description));
        }
        ShowSkill(existing);
        modified_ = true;
        return true;
    }
    const std::string ref = newRef(kSkillRefKind);
    // The reference is obtained before anything is built, so a failed allocator leaves the graph
    // and the rows as they were and the typed fields in place.
    if (ref == kUniqueFailed) {
        inform(kNoReferenceMessage);
        return false;
    }
    auto made = std::make_unique<TQDXSkillDetails>();
    made->SkillRef = ref;
    updateSkillObject(*made);
    // The list takes ownership here; the returned plain pointer is what the row and skill_ keep.
    TQDXSkillDetails* skill = graph_->Skills.Add(std::move(made));
    skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    // From here on the skill is an existing one, so a second Update edits it instead of adding
    // another.
    skillIsNew_ = false;
    ShowSkill(skill);
    modified_ = true;
    return true;
}

bool TWebConfigEditor::DeleteSkill() {
    assertMainThread();
    if (skill_ == nullptr || skillIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Skills?"))
        return false;
    TQDXSkillDetails* skill = graph_->Skills.FindByRef(skill_->SkillRef);
    if (skill == nullptr)
        return false;
    // The final false has the use by templates checked after the other uses, which decides the
    // message when a skill is in use in several ways.
    if (const char* use =
            queue_pairs::SkillInUse(*skill, graph_->SkillTemplates, graph_->Agents, graph_->Queues, false)) {
        inform(use);
        return false;
    }
    // The row is looked up by the skill's pointer, so this comes before the skill is freed; skill_
    // is then cleared because it would point at freed memory.
    const int row = skillRows_.RowOf(skill);
    queue_pairs::EraseSkill(graph_->Skills, skill);
    skill_ = nullptr;
    if (row >= 0)
        skillRows_.Remove(row);
    // Selects the row above the deleted one: deleting row 3 selects row 2, and deleting row 0
    // selects the new row 0. A skill that had no row also leads to row 0.
    const int select = row <= 0 ? 0 : row - 1;
    ShowSkill(skillRows_.Count() > 0 ? static_cast<TQDXSkillDetails*>(skillRows_.Object(select)) : nullptr);
    modified_ = true;
    return true;
}

// ---- Queues ----

std::vector<TQDXQueueDetails*> TWebConfigEditor::WebQueues(const TQDXQueueDetails* except) const {
    return queue_pairs::QueuesByName(graph_->Queues, [except](const TQDXQueueDetails& queue) {
        // The companion call queues have the type "CALLQ" and so stay out of the list. With a null
        // `except`, no queue is held back.
        return trimmed(queue.QueueType) == "INTRQ" && &queue != except;
    });
}

int TWebConfigEditor::addQueueRow(TQDXQueueDetails& queue) {
    return queueRows_.Add({trimmed(queue.QueueName)}, &queue);
}

void TWebConfigEditor::FillQueuesPage() {
    queueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = WebQueues();
    for (TQDXQueueDetails* queue : queues)
        addQueueRow(*queue);
    queueIsNew_ = false;
    ShowQueue(queues.empty() ? nullptr : queues.front());
}

void TWebConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    TQueueFields f;
    const std::vector<TQDXSkillDetails*> skills = OfferedSkills();
    if (queue == nullptr) {
        // A default that is zero or negative gives way to 10000 ms, ten seconds, so a new queue
        // starts with a wrap-up time ValidateQueue accepts.
        f.WrapupMs = graph_->DefaultDetails.Wrapup_Time > 0 ? graph_->DefaultDetails.Wrapup_Time : 10000;
        f.Skill = skills.empty() ? nullptr : skills.front();
        f.SkillLevel = false;
    } else {
        // The values every Update writes.
        queue->InService = "Y";
        queue->IdleTime = 0;
        f.Name = trimmed(queue->QueueName);
        f.AutoUnavailable = queue->AutoUnavailableInd;
        f.WrapupEnabled = queue->WrapupInd;
        f.WrapupMs = queue->WrapupTime;
        f.Skill = nullptr;
        // The queue's first link is its skill, and it is matched by trimmed reference among the
        // offered skills. If it is not one of them, Fields.Skill stays null and ValidateQueue
        // refuses an update until a skill is chosen.
        if (queue->Skills.Count() > 0 && queue->Skills.Items(0)->Skill != nullptr)
            for (TQDXSkillDetails* skill : skills)
                if (trimmed(skill->SkillRef) == trimmed(queue->Skills.Items(0)->Skill->SkillRef))
                    f.Skill = skill;
        const std::string distribution = trimmed(queue->DistributionType);
        f.Circular = distribution == "C";
        f.LongestWaiting = distribution == "L";
        f.SkillLevel = trimmed(queue->PriorityRouting) == "Y";
    }
    Fields = f;
    if (view_ != nullptr)
        view_->ShowOverflows(queue);
    // Cleared after the fields and the overflow rows are filled, so showing a queue leaves no
    // pending edit behind.
    SetPending(WebPending::Queue, false);
}

bool TWebConfigEditor::SelectQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    queueIsNew_ = false;
    ShowQueue(row >= 0 && row < queueRows_.Count() ? static_cast<TQDXQueueDetails*>(queueRows_.Object(row))
                                                   : nullptr);
    return true;
}

bool TWebConfigEditor::NewQueue() {
    // Asks about the queue's own edits alone, whereas SelectQueueRow goes through all the pending
    // kinds.
    if (Pending(WebPending::Queue) && !askYes(kQueueChangedQuestion))
        return false;
    // Set before ShowQueue, since the shared overflow code reads QueueIsNew() while it fills the
    // rows.
    queueIsNew_ = true;
    ShowQueue(nullptr);
    // Nothing typed yet: "&Update" waits for a detail.
    SetPending(WebPending::Queue, false);
    focus("QueueNameEdit");
    return true;
}

// Checks the typed fields without changing the queue and stops at the first refusal, so the order
// of the checks decides which message appears. UpdateQueue relies on it before it writes anything.
bool TWebConfigEditor::ValidateQueue() {
    const TQueueFields& f = Fields;
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(f.Name);
    if (f.Skill == nullptr)
        return refuseField("Queue needs to be assigned a skill.", "QueueSkillSelectCombo");
    if (name.empty())
        return refuseField("A name must be entered for the queue.", "QueueNameEdit");
    if (webNameQuoted(f.Name))
        return refuseField("(') and (\") are not allowed in Queue Name", "QueueNameEdit");
    // The lookup is skipped while the name is unchanged, so a queue is not refused over its own
    // name.
    if (existing == nullptr || trimmed(existing->QueueName) != name) {
        TQDXQueueDetails* other = graph_->Queues.FindByName(name);
        if (other != nullptr && other != existing)
            return refuseField(
                "A queue with this name already exists.\n\rPlease enter a different queue name.",
                "QueueNameEdit");
    }
    const bool newSkill =
        existing == nullptr || existing->Skills.Count() == 0 || existing->Skills.Items(0)->Skill != f.Skill;
    // A skill may serve one "INTRQ" queue. The search runs when the skill differs from the queue's
    // first link, and finding the edited queue itself is no refusal.
    if (newSkill) {
        TQDXQueueDetails* holder = graph_->Queues.FindByTypeAndSkill(f.Skill->SkillRef, "INTRQ");
        if (holder != nullptr && holder != existing)
            return refuseField("Skill is already allocated to a queue.\n\rPlease select a different skill.",
                               "QueueSkillSelectCombo");
    }
    if (graph_->Skills.FindByRef(f.Skill->SkillRef) == nullptr)
        return refuseField("Queue needs skill.\n\rPlease enter a skill.", "QueueSkillSelectCombo");
    // The time is in milliseconds, so 999 is refused and 1000 passes; with wrap-up switched off
    // the value is not checked.
    if (f.WrapupEnabled && f.WrapupMs < 1000)
        return refuseField(
            "Wrap up has been enabled for this queue but no wrap up time\n\rhas been specified. "
            "Please enter a wrap up time of one second or more.",
            "QWrapUpDownSecs");
    return view_ == nullptr || view_->ValidateOverflows(name);
}

void TWebConfigEditor::markChanged(const std::string& ref) {
    queue_pairs::MarkChanged(context_, ref);
}

void TWebConfigEditor::forgetChanged(const std::string& ref) {
    queue_pairs::ForgetChanged(context_, ref);
}

void TWebConfigEditor::setSkill(TQDXQueueDetails& queue) {
    queue_pairs::SetQueueSkill(queue, Fields.Skill);
}

void TWebConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    const TQueueFields& f = Fields;
    queue.IdleTime = 0;
    // Zero stands for no priority yet, so a new queue gets the next one and an existing queue
    // keeps its place.
    if (queue.QueuePriority == 0)
        queue.QueuePriority = graph_->Queues.NextPriority();
    queue.InService = "Y";
    queue.QueueName = trimmed(f.Name);
    queue.AutoUnavailableInd = f.AutoUnavailable;
    queue.WrapupInd = f.WrapupEnabled;
    queue.WrapupTime = f.WrapupMs;
    queue.VoiceCallType = "B";
    queue.ProcessType = "INT";
    writeLog("UpdateDataObject(): WebPlexa -> QueueDetails : Queue_Name=" + queue.QueueName +
             " WrapUp_Time=" + std::to_string(queue.WrapupTime) + " Date/Time(" + LogDateTime() + ")");
    if (view_ != nullptr)
        view_->StoreOverflows(queue);
    setSkill(queue);
    queue.QueueType = "INTRQ";
    // "L" is the fallback: circular alone gives "C", while both options or neither give "L".
    queue.DistributionType = f.Circular && !f.LongestWaiting ? "C" : "L";
    queue.PriorityRouting = f.SkillLevel ? "Y" : "N";
}

// Must follow updateDataObject on the main queue, whose finished name, priority, service flag and
// wrap-up time are copied from there. "Sales" gets the companion "Sales Call Queue". Location,
// distribution and priority routing are blanked on the companion.
void TWebConfigEditor::updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue) {
    callQueue.QueueName = webCallQueueName(queue.QueueName);
    callQueue.QueueType = "CALLQ";
    callQueue.ProcessType = "INT";
    callQueue.QueuePriority = queue.QueuePriority;
    callQueue.QueueLocation.clear();
    callQueue.InService = queue.InService;
    callQueue.DistributionType.clear();
    callQueue.PriorityRouting.clear();
    callQueue.IdleTime = 0;
    callQueue.WrapupTime = queue.WrapupTime;
    callQueue.VoiceCallType = "B";
    if (Fields.Skill != nullptr)
        setSkill(callQueue);
}

bool TWebConfigEditor::UpdateQueue() {
    assertMainThread();
    try {
        if (!ValidateQueue())
            return false;
        if (!queueIsNew_ && current_ != nullptr) {
            TQDXQueueDetails& queue = *current_;
            updateDataObject(queue);
            // A queue without a companion is still updated; there is then just one reference to
            // mark.
            if (TQDXQueueDetails* callQueue = graph_->Queues.FindByRef(queue.QueueLink)) {
                updateCallQueue(queue, *callQueue);
                markChanged(callQueue->QueueRef);
            }
            const int row = queueRows_.RowOf(&queue);
            if (row >= 0)
                queueRows_.SetCell(row, 0, trimmed(queue.QueueName));
            modified_ = true;
            markChanged(queue.QueueRef);
            // Reads the stored values back, so the fields show the trimmed name and the pending
            // mark is cleared.
            ShowQueue(&queue);
            return true;
        }
        if (!queueIsNew_)
            return false;
        const std::string ref = newRef(kQueueRefKind);
        // Both references are obtained before either queue is made, so a failure leaves no half of
        // a pair in the graph. When the first one fails, the second is not asked for.
        const std::string callRef = ref == kUniqueFailed ? ref : newRef(kQueueRefKind);
        if (ref == kUniqueFailed || callRef == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TQDXQueueDetails>();
        made->QueueRef = ref;
        for (TQueueAlarm& alarm : made->Alarms)
            alarm = {0, 0, 255, false, false};
        CreateDefaultQueueOverflows(*made, "WEB");
        for (const auto& overflow : *made->Overflows)
            overflow->QueueRef = ref;
        TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
        updateDataObject(queue);
        // updateDataObject has let the view store its overflow rows into the queue, so the
        // reference is set again on whatever rows the queue now holds.
        for (const auto& overflow : *queue.Overflows)
            overflow->QueueRef = ref;
        auto call = std::make_unique<TQDXQueueDetails>();
        call->QueueRef = callRef;
        TQDXQueueDetails& callQueue = *graph_->Queues.Add(std::move(call));
        updateCallQueue(queue, callQueue);
        // The two queues point at each other by reference: UpdateQueue finds the companion through
        // this link, and DeleteQueue uses it to remove both.
        queue.QueueLink = callQueue.QueueRef;
        callQueue.QueueLink = queue.QueueRef;
        addQueueRow(queue);
        if (const TBreakHoursTemplate* defaults = graph_->BreakHoursTemplates.ReturnDefaultTemplate())
            if (askYes("Do you want to assign Default Break Hours template to queue?")) {
                bool toldNoDestination = false;
                ApplyBHTemplateBreaksToQueue(*master_, queue, defaults, false, toldNoDestination);
            }
        queueIsNew_ = false;
        modified_ = true;
        // The new pair is not put on the list of changed queues; the flag is cleared instead,
        // because the change now goes beyond the queues listed there.
        context_.ChangedQueuesOnly = false;
        ShowQueue(&queue);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TWebConfigEditor::DeleteQueue() {
    assertMainThread();
    if (current_ == nullptr || queueIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Queue?"))
        return false;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails* queue = current_;
    // The references are copied as text, since the loop below frees the queue they come from and
    // still needs the link for the companion.
    const std::string ref = trimmed(queue->QueueRef);
    // Asked before anything is removed, so a refusal leaves the queue, its companion and the rows
    // in place.
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, true, true, &graph_->Agents))
        return false;
    const int row = queueRows_.RowOf(queue);
    const std::string link = trimmed(queue->QueueLink);
    for (const std::string& gone : {ref, link}) {
        if (gone.empty())
            continue;
        // The reference leaves the changed list along with its queue, so the list does not name a
        // queue that is gone.
        forgetChanged(gone);
        queue_pairs::DeleteQueue(graph_->Queues, gone);
    }
    // The pointer is stale once the loop has freed the queue, so it is cleared before the row goes
    // and another queue is shown.
    current_ = nullptr;
    if (row >= 0)
        queueRows_.Remove(row);
    const int select = row <= 0 ? 0 : row - 1;
    ShowQueue(queueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(queueRows_.Object(select)) : nullptr);
    modified_ = true;
    return true;
}

} // namespace admin
