// The queue editors' core (queue_editor_core.h): the frame, the queue list and the queues of both
// kinds, and the filters page. See docs/admin.md "The editors".
#include "admin/queues/queue_editor_core.h"

#include <algorithm>

#include "admin/queues/acd_editor.h"
#include "admin/queues/app_queue_editor.h"
#include "admin/queues/console_editor.h"
#include "admin/queues/web_editor.h"

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_opening.h"
#include "admin/master/sql_master.h"
#include "admin/sql/status_texts.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::containsQuote;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

constexpr int kCoreQueueRefKind = 2, kCoreSkillRefKind = 1, kCoreDeviceRefKind = 35;

} // namespace

// A question's position in PendingQuestions is the number of the pending kind it belongs to, since
// askPendingQuestions uses one index for the test and for the text. The order given by the caller
// must therefore match the editor's pending kinds.
TQueueEditorVariant QueueEditorVariant(std::string caption, std::string queueType, std::string processType,
                                       std::string overflowKind, std::vector<const char*> questions) {
    TQueueEditorVariant v;
    v.Caption = std::move(caption);
    v.QueueType = std::move(queueType);
    v.ProcessType = std::move(processType);
    v.OverflowKind = std::move(overflowKind);
    v.PendingQuestions = std::move(questions);
    return v;
}

// Puts the five shared questions first, so their kinds are fixed at 0 to 4, and appends the
// editor's own from 5 on. Inserting or reordering a shared question means changing the numbers set
// below and the kinds the editors use.
TQueueEditorVariant SkillQueueEditorVariant(std::string caption, std::string queueType,
                                            std::string processType, std::string overflowKind,
                                            std::vector<const char*> more) {
    std::vector<const char*> questions{
        "The current skill details have been changed.\n\rDo you want to abandon changes?",
        kQueueChangedQuestion,
        "The current agent skill details have been changed.\n\rDo you want to abandon changes?",
        kFilterChangedQuestion,
        "The current break hours details have been changed.\n\rDo you want to abandon changes?",
    };
    questions.insert(questions.end(), more.begin(), more.end());
    TQueueEditorVariant v =
        QueueEditorVariant(std::move(caption), std::move(queueType), std::move(processType),
                           std::move(overflowKind), std::move(questions));
    v.SkillPending = 0;
    v.QueuePending = 1;
    v.AgentSkillsPending = 2;
    v.FilterPending = 3;
    v.BreakPending = 4;
    return v;
}

// Members are built in the order the class declares them, whatever this list says, so v_ must stay
// declared ahead of agentSkills_, templates_, caption_ and filterItemRows_, which are built from
// it. The frames capture this while the object is still under construction and are meant for use
// afterwards.
template <class G, class K>
TQueueEditorCore<G, K>::TQueueEditorCore(TAdminContext& context, TQueueEditorVariant variant)
    : context_(context), v_(std::move(variant)),
      agentSkills_(v_.AgentSkills, skillPageFrame(v_.AgentSkillsPending)),
      templates_(v_.Templates, skillPageFrame(v_.SkillPending)), caption_(v_.Caption),
      filterItemRows_(v_.FilterItemHeadings) {}

template <class G, class K> TQueueEditorCore<G, K>::~TQueueEditorCore() = default;

// ---- The frame ----

template <class G, class K> bool TQueueEditorCore<G, K>::Cancel() {
    assertMainThread();
    // True lets the editor close; with nothing modified no question is asked.
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

// Goes through the pending kinds in order and returns -1 when the way is free, the index of the
// question answered No, or kTemplatesNo when the business hours templates were not confirmed. The
// answered callback hears of a No as well, before the loop stops. With kinds 1 and 3 pending and a
// No to 1, the result is 1 and 3 is not asked.
template <class G, class K>
int TQueueEditorCore<G, K>::askPendingQuestions(const std::function<bool(size_t)>& asked,
                                                const std::function<void(size_t, bool)>& answered) {
    // The first No ends the questions: a later Yes must not drop the edit kept by it.
    for (size_t i = 0; i < v_.PendingQuestions.size(); ++i) {
        if (!asked(i))
            continue;
        const bool yes = askYes(v_.PendingQuestions[i]);
        answered(i, yes);
        if (!yes)
            return static_cast<int>(i);
    }
    // Reached after the page questions have passed. businessHours_ is null until BusinessHours has
    // been called, and then there is nothing to confirm.
    if (businessHours_ && businessHours_->ConfirmTemplateChanges() != static_cast<int>(ModalAnswer::Yes))
        return kTemplatesNo;
    return -1;
}

// Turns the result of askPendingQuestions into a modal answer: -1 gives Yes, 0 or above gives No.
template <class G, class K> int TQueueEditorCore<G, K>::confirmAnswer(int asked) const {
    return static_cast<int>(asked < 0 ? ModalAnswer::Yes : ModalAnswer::No);
}

template <class G, class K>
bool TQueueEditorCore<G, K>::save(const std::function<void(int32_t& status)>& store) {
    assertMainThread();
    return SaveAfterQuestions([this] { return ConfirmAbandonChanges(); }, [this] { return modified_; },
                              store);
}

// Brings a failed opening back to the state without a graph. The business hours are set up blank
// first, because their setup holds raw pointers into graph_, master_ and registry_, which are
// released next. The result is false so that openOwnGraph can return it directly.
template <class G, class K> bool TQueueEditorCore<G, K>::refuse() {
    if (businessHours_) {
        TBusinessHoursSetup blank;
        blank.Variant = v_.BreakHours.Variant;
        businessHours_->SetUp(std::move(blank));
    }
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

// Gives a skill page its access to the editor through callbacks, so the page needs to know neither
// G nor K. They capture this and must not outlive the editor. A negative kind stands for a flag
// the variant does not have, and reads as not pending.
template <class G, class K> TSkillPageFrame TQueueEditorCore<G, K>::skillPageFrame(int kind) {
    TSkillPageFrame f;
    f.OfferedSkills = [this] { return OfferedSkills(); };
    f.Pending = [this, kind] { return kind >= 0 && pending(static_cast<size_t>(kind)); };
    f.SetPending = [this, kind](bool on) { setPending(kind, on); };
    f.SetModified = [this] { modified_ = true; };
    f.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
    f.NewRef = [this](int refKind) { return newRef(refKind); };
    f.Focus = [this](const std::string& control) { focus(control); };
    f.WriteLog = [this](const std::string& line) { writeLog(line); };
    return f;
}

// Starts a loaded graph with no pending edits and an empty change list. ChangedQueuesOnly begins
// as true; the methods here that add or delete a queue set it to false.
template <class G, class K> void TQueueEditorCore<G, K>::opened() {
    ClearPending();
    modified_ = false;
    context_.ChangedQueuesOnly = true;
    context_.ChangedQueues.clear();
}

// Loads the editor's graph through load, resets the flags and lets populate fill the pages.
// populate runs after opened, so a pending flag it sets survives. A refused opening and a
// std::exception thrown on the way both end in refuse, which drops graph_, master_ and registry_
// together.
template <class G, class K>
bool TQueueEditorCore<G, K>::openOwnGraph(
    const std::string& title, const std::function<void(TQDXSQLMaster& master, int32_t& status)>& load,
    const std::function<void()>& populate) {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpening opening;
        opening.Title = title;
        opening.NameDescription = true;
        // The graph is the editor's own; the opening's holds nothing it reads.
        opening.Load = [&load](TQDXSQLMaster& master, TQDXStaticDetails&, int32_t& status) {
            load(master, status);
        };
        std::unique_ptr<TQDXStaticDetails> unused;
        // Works on a copy, and caption_ takes the result according to the title. With an empty
        // title a leading separator is cut off: " - Live" becomes "Live", while a caption without
        // it is taken whole.
        std::string caption = caption_;
        const bool open =
            OpenEditorDatabases(*context_.Registry, opening, caption, registry_, master_, unused);
        if (!title.empty())
            caption_ = caption;
        if (!open)
            return refuse();
        // Without a title the caption names the database alone.
        if (title.empty())
            caption_ = caption.rfind(" - ", 0) == 0 ? caption.substr(3) : caption;
        opened();
        queueIsNew_ = false;
        populate();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// Draws the reference from the master database, so the editor must be open: refuse leaves master_
// null. Failure comes back as the value kUniqueFailed, which looks like an ordinary reference
// string.
template <class G, class K> std::string TQueueEditorCore<G, K>::newRef(int kind) {
    return queue_pairs::NewRef(*master_, kind);
}

template <class G, class K> void TQueueEditorCore<G, K>::writeLog(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

template <class G, class K> void TQueueEditorCore<G, K>::markChanged(const std::string& ref) {
    queue_pairs::MarkChanged(context_, ref);
}

template <class G, class K> void TQueueEditorCore<G, K>::forgetChanged(const std::string& ref) {
    queue_pairs::ForgetChanged(context_, ref);
}

template <class G, class K> void TQueueEditorCore<G, K>::focus(const std::string& control) {
    if (view_ != nullptr)
        view_->FocusControl(control);
}

// The result is false in all cases, so a validator can report, move the focus and refuse in one
// return statement. refuseQueueField differs in going through focusQueue.
template <class G, class K>
bool TQueueEditorCore<G, K>::refuseField(const std::string& text, const std::string& control) {
    inform(text);
    focus(control);
    return false;
}

template <class G, class K>
bool TQueueEditorCore<G, K>::refuseQueueField(const std::string& text, const std::string& control) {
    inform(text);
    focusQueue(control);
    return false;
}

// ---- The queue list ----

template <class G, class K>
TQDXQueueDetails* TQueueEditorCore<G, K>::Companion(const TQDXQueueDetails* queue) const {
    // Follows the link backwards: the companion is the queue whose QueueLink names this one. A
    // null queue or a blank reference stops here and does not reach the lookup. FilterCallQueue
    // goes the other way, from the queue's own QueueLink.
    if (queue == nullptr || trimmed(queue->QueueRef).empty())
        return nullptr;
    return graph_->Queues.FindByLinkRef(queue->QueueRef);
}

template <class G, class K> int TQueueEditorCore<G, K>::addQueueRow(TQDXQueueDetails& queue) {
    return queueRows_.Add({trimmed(queue.QueueName)}, &queue);
}

template <class G, class K>
void TQueueEditorCore<G, K>::renameQueueRows(std::initializer_list<TEditorRows*> lists,
                                             const TQDXQueueDetails& queue) {
    for (TEditorRows* rows : lists)
        if (const int row = rows->RowOf(&queue); row >= 0)
            rows->SetCell(row, 0, trimmed(queue.QueueName));
}

template <class G, class K>
void TQueueEditorCore<G, K>::removeQueueRows(std::initializer_list<TEditorRows*> lists,
                                             const TQDXQueueDetails& queue) {
    for (TEditorRows* rows : lists)
        if (const int row = rows->RowOf(&queue); row >= 0)
            rows->Remove(row);
}

// Expects the row to be gone already and picks the one above it: after removing row 4 of five, row
// 3 is the last of the four left. Row 0, or -1 for a queue that had no row, gives the new first
// row, and an empty list gives null.
template <class G, class K> TQDXQueueDetails* TQueueEditorCore<G, K>::queueAfterRemoved(int row) const {
    const int select = row <= 0 ? 0 : row - 1;
    return queueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(queueRows_.Object(select)) : nullptr;
}

// ---- The queues that take a chosen skill ----

template <class G, class K> TQueueFields TQueueEditorCore<G, K>::skillQueueFields(TQDXQueueDetails* queue) {
    // Builds the page's values from the queue, or the defaults of a new one when queue is null.
    // For an existing queue this is more than a read: InService and IdleTime are written into the
    // queue itself.
    TQueueFields f;
    const std::vector<TQDXSkillDetails*> skills = OfferedSkills();
    if (queue == nullptr) {
        // A default that is not positive is replaced by 10000 ms, ten seconds; a default of 5000
        // is kept.
        f.WrapupMs = graph_->DefaultDetails.Wrapup_Time > 0 ? graph_->DefaultDetails.Wrapup_Time : 10000;
        f.Skill = skills.empty() ? nullptr : skills.front();
        return f;
    }
    // The values every Update writes.
    queue->InService = "Y";
    queue->IdleTime = 0;
    f.Name = trimmed(queue->QueueName);
    f.AutoUnavailable = queue->AutoUnavailableInd;
    f.WrapupEnabled = queue->WrapupInd;
    f.WrapupMs = queue->WrapupTime;
    f.Skill = nullptr;
    // The page needs a pointer out of the offered list, so the queue's first skill is matched by
    // reference and not by address. Without a match Skill stays null, which validateSkillQueueName
    // refuses.
    if (queue->Skills.Count() > 0 && queue->Skills.Items(0)->Skill != nullptr)
        for (TQDXSkillDetails* skill : skills)
            if (trimmed(skill->SkillRef) == trimmed(queue->Skills.Items(0)->Skill->SkillRef))
                f.Skill = skill;
    // A type other than C or L leaves both choices false, and finishSkillQueue stores that state
    // as L.
    const std::string distribution = trimmed(queue->DistributionType);
    f.Circular = distribution == "C";
    f.LongestWaiting = distribution == "L";
    f.SkillLevel = trimmed(queue->PriorityRouting) == "Y";
    return f;
}

// The flag is cleared after the overflows are shown, so a change signalled while the view fills
// its controls does not remain as an edit.
template <class G, class K> void TQueueEditorCore<G, K>::queueShown(TQDXQueueDetails* queue) {
    if (view_ != nullptr)
        view_->ShowOverflows(queue);
    setPending(v_.QueuePending, false);
}

// The questions come before anything changes, so a No leaves the shown queue and its edits alone.
// queueIsNew_ is cleared ahead of ShowQueue, so that the chosen row is taken as an existing queue.
template <class G, class K> bool TQueueEditorCore<G, K>::selectSkillQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    setPending(v_.SkillPending, false);
    setPending(v_.BreakPending, false);
    queueIsNew_ = false;
    ShowQueue(rowObject<TQDXQueueDetails>(queueRows_, row));
    return true;
}

// With NewQueueWaitsForDetail, queueIsNew_ is already true while ShowQueue runs; other variants
// keep the old value during that call. The pending flag is set afterwards, because showing a queue
// through queueShown clears it.
template <class G, class K> bool TQueueEditorCore<G, K>::newSkillQueue() {
    if (pending(static_cast<size_t>(v_.QueuePending)) && !askYes(kQueueChangedQuestion))
        return false;
    if (v_.NewQueueWaitsForDetail)
        queueIsNew_ = true;
    ShowQueue(nullptr);
    queueIsNew_ = true;
    // Without a detail typed yet, "&Update" waits for one.
    setPending(v_.QueuePending, !v_.NewQueueWaitsForDetail);
    focusQueue("QueueNameEdit");
    return true;
}

// Also guards validateSkillQueueSkill, which dereferences Skill without a test and so must run
// after this method has returned true. A name made of blanks counts as empty.
template <class G, class K> bool TQueueEditorCore<G, K>::validateSkillQueueName() {
    const TQueueFields& f = Fields;
    if (f.Skill == nullptr)
        return refuseQueueField("Queue needs to be assigned a skill.", "QueueSkillSelectCombo");
    if (trimmed(f.Name).empty())
        return refuseQueueField("A name must be entered for the queue.", "QueueNameEdit");
    if (containsQuote(f.Name))
        return refuseQueueField("(') and (\") are not allowed in Queue Name", "QueueNameEdit");
    return true;
}

// Looks for another holder of the skill when the skill is new to this queue, so a queue that keeps
// its skill is not refused over an older duplicate. The search is limited to this editor's queue
// type: the same skill on a queue of another type, such as the CALLQ companion, is no obstacle.
template <class G, class K> bool TQueueEditorCore<G, K>::validateSkillQueueSkill() {
    const TQueueFields& f = Fields;
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const bool newSkill =
        existing == nullptr || existing->Skills.Count() == 0 || existing->Skills.Items(0)->Skill != f.Skill;
    if (newSkill) {
        TQDXQueueDetails* holder = graph_->Queues.FindByTypeAndSkill(f.Skill->SkillRef, v_.QueueType);
        if (holder != nullptr && holder != existing)
            return refuseQueueField(
                "Skill is already allocated to a queue.\n\rPlease select a different skill.",
                "QueueSkillSelectCombo");
    }
    if (graph_->Skills.FindByRef(f.Skill->SkillRef) == nullptr)
        return refuseQueueField("Queue needs skill.\n\rPlease enter a skill.", "QueueSkillSelectCombo");
    // The limit is in milliseconds: 999 is refused, 1000 passes, and 0 passes while wrap-up is
    // off.
    if (f.WrapupEnabled && f.WrapupMs < 1000)
        return refuseQueueField("Wrap up has been enabled for this queue but no wrap up time\n\rhas been "
                                "specified. Please enter a wrap up time of one second or more.",
                                "QWrapUpDownSecs");
    return true;
}

// Stores the plain fields; finishSkillQueue adds the overflows, skill and distribution. A priority
// is drawn when the queue has none (0), so an edited queue keeps the one it has.
template <class G, class K> void TQueueEditorCore<G, K>::stampSkillQueue(TQDXQueueDetails& queue) {
    const TQueueFields& f = Fields;
    queue.IdleTime = 0;
    if (queue.QueuePriority == 0)
        queue.QueuePriority = graph_->Queues.NextPriority();
    queue.InService = "Y";
    queue.QueueName = trimmed(f.Name);
    queue.AutoUnavailableInd = f.AutoUnavailable;
    queue.WrapupInd = f.WrapupEnabled;
    queue.WrapupTime = f.WrapupMs;
    queue.VoiceCallType = "B";
    queue.ProcessType = v_.ProcessType;
}

template <class G, class K> void TQueueEditorCore<G, K>::finishSkillQueue(TQDXQueueDetails& queue) {
    const TQueueFields& f = Fields;
    storeOverflows(queue);
    queue_pairs::SetQueueSkill(queue, f.Skill);
    queue.QueueType = v_.QueueType;
    // Circular counts when chosen alone: with both choices set, or neither, the queue is stored as
    // L.
    queue.DistributionType = f.Circular && !f.LongestWaiting ? "C" : "L";
    queue.PriorityRouting = f.SkillLevel ? "Y" : "N";
}

// Derives the companion from the main queue, for a new one as for an edited one. Name, priority,
// service state and wrap-up time are copied, so queue must be stamped before the call. Location,
// distribution and priority routing are blanked. With no skill chosen the companion keeps the
// skill it has.
template <class G, class K>
void TQueueEditorCore<G, K>::updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue) {
    callQueue.QueueName = queue_pairs::CallQueueName(queue.QueueName);
    callQueue.QueueType = "CALLQ";
    callQueue.ProcessType = v_.ProcessType;
    callQueue.QueuePriority = queue.QueuePriority;
    callQueue.QueueLocation.clear();
    callQueue.InService = queue.InService;
    callQueue.DistributionType.clear();
    callQueue.PriorityRouting.clear();
    callQueue.IdleTime = 0;
    callQueue.WrapupTime = queue.WrapupTime;
    callQueue.VoiceCallType = "B";
    if (Fields.Skill != nullptr)
        queue_pairs::SetQueueSkill(callQueue, Fields.Skill);
}

// Deletes a queue together with its companion. refuseMore lets an editor add a check of its own
// and stops the deletion by returning true. No queue is removed until the question and the checks
// have passed.
template <class G, class K>
bool TQueueEditorCore<G, K>::deleteSkillQueue(const std::function<bool(const std::string& ref)>& refuseMore) {
    assertMainThread();
    if (current_ == nullptr || queueIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Queue?"))
        return false;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails* queue = current_;
    // The references are copied and the row is looked up beforehand, since the queue must not be
    // read once DeleteQueue has run. A queue without a companion has a blank link, which the loop
    // skips.
    const std::string ref = trimmed(queue->QueueRef);
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, true, true, &graph_->Agents))
        return false;
    if (refuseMore && refuseMore(ref))
        return false;
    const int row = queueRows_.RowOf(queue);
    const std::string link = trimmed(queue->QueueLink);
    for (const std::string& gone : {ref, link}) {
        if (gone.empty())
            continue;
        // A deleted queue's reference leaves the list, or the writer would stop at it.
        forgetChanged(gone);
        queue_pairs::DeleteQueue(graph_->Queues, gone);
    }
    // current_ and the row still point at the deleted queue, so both are dealt with before the
    // next queue is shown.
    current_ = nullptr;
    if (row >= 0)
        queueRows_.Remove(row);
    ShowQueue(queueAfterRemoved(row));
    modified_ = true;
    return true;
}

// ---- The skill list ----

template <class G, class K> void TQueueEditorCore<G, K>::FillSkillsPage() {
    skillRows_.Clear();
    for (TQDXSkillDetails* skill : queue_pairs::ListedSkillsByName(graph_->Skills, v_.ProcessType))
        skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    skillIsNew_ = false;
    ShowSkill(rowObject<TQDXSkillDetails>(skillRows_, 0));
}

// Fills the fields from the skill, or blanks them for null, and clears the pending flag; NewSkill
// has to raise it again afterwards. With ShownSkillGetsPriority, showing a skill also writes
// priority 1 into it.
template <class G, class K> void TQueueEditorCore<G, K>::ShowSkill(TQDXSkillDetails* skill) {
    skill_ = skill;
    SkillFields = {};
    if (skill != nullptr) {
        SkillFields = {trimmed(skill->SkillName), trimmed(skill->Description)};
        if (v_.ShownSkillGetsPriority)
            skill->SkillPriority = 1;
    }
    setPending(v_.SkillPending, false);
}

// A No leaves the shown skill and skillIsNew_ unchanged, so a half-typed new skill can still be
// stored by UpdateSkill.
template <class G, class K> bool TQueueEditorCore<G, K>::SelectSkillRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    skillIsNew_ = false;
    ShowSkill(rowObject<TQDXSkillDetails>(skillRows_, row));
    return true;
}

template <class G, class K> bool TQueueEditorCore<G, K>::NewSkill() {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes)) {
        if (v_.NewSkillFocusesOnNo)
            focus("SkillNameEdit");
        return false;
    }
    ShowSkill(nullptr);
    skillIsNew_ = true;
    setPending(v_.SkillPending, true);
    focus("SkillNameEdit");
    return true;
}

// SkillFieldsRefusal hands back a message and the control to focus; an empty message means the
// fields pass. The skill argument is the one being edited, null for a new one.
template <class G, class K> bool TQueueEditorCore<G, K>::ValidateSkill(const TQDXSkillDetails* skill) {
    const auto [text, control] =
        queue_pairs::SkillFieldsRefusal(SkillFields.Name, SkillFields.Description, skill, graph_->Skills);
    return *text == '\0' || refuseField(text, control);
}

// Writes the page's fields into a new or an existing skill. Name and description are trimmed first
// and then cut to 30 and 50 characters, so a name of 34 loses its last 4. The log line comes last,
// so that it is made from the stored values.
template <class G, class K> void TQueueEditorCore<G, K>::storeSkill(TQDXSkillDetails& skill) {
    if (!v_.SkillRefFirst && trimmed(skill.SkillRef).empty())
        skill.SkillRef = newRef(kCoreSkillRefKind);
    skill.SkillPriority = 1;
    skill.SystemSkill = "N";
    skill.SkillName = trimmed(SkillFields.Name).substr(0, 30);
    skill.Description = trimmed(SkillFields.Description).substr(0, 50);
    skill.ProcessType = v_.ProcessType;
    if (v_.SkillLog)
        writeLog(v_.SkillLog(skill));
}

// An existing skill is rewritten in place and its row refreshed. A new one is filled while still
// outside the graph; with SkillRefFirst, a failed reference ends the update before the skill list
// has changed.
template <class G, class K> bool TQueueEditorCore<G, K>::UpdateSkill() {
    assertMainThread();
    TQDXSkillDetails* existing = skillIsNew_ ? nullptr : skill_;
    if ((!skillIsNew_ && existing == nullptr) || !ValidateSkill(existing))
        return false;
    if (existing != nullptr) {
        storeSkill(*existing);
        const int row = skillRows_.RowOf(existing);
        if (row >= 0) {
            skillRows_.SetCell(row, 0, trimmed(existing->SkillName));
            skillRows_.SetCell(row, 1, trimmed(existing->Description));
        }
        ShowSkill(existing);
        modified_ = true;
        return true;
    }
    auto made = std::make_unique<TQDXSkillDetails>();
    if (v_.SkillRefFirst) {
        made->SkillRef = newRef(kCoreSkillRefKind);
        if (made->SkillRef == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
    }
    storeSkill(*made);
    // made is empty after the move, so the row and the page use the pointer that Add returns.
    TQDXSkillDetails* skill = graph_->Skills.Add(std::move(made));
    skillRows_.Add({trimmed(skill->SkillName), trimmed(skill->Description)}, skill);
    skillIsNew_ = false;
    ShowSkill(skill);
    modified_ = true;
    return true;
}

// ---- The queues with a system skill of their own ----

template <class G, class K> bool TQueueEditorCore<G, K>::selectOwnQueueRow(int row) {
    TQDXQueueDetails* queue = rowObject<TQDXQueueDetails>(queueRows_, row);
    // Choosing the queue already shown asks nothing and keeps its edits. While a new queue is
    // being entered, even the current row counts as a change.
    if (queue == current_ && !queueIsNew_)
        return true;
    if (pending(static_cast<size_t>(v_.QueuePending)) && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(queue);
    return true;
}

// Checks the name, then the location, and stops at the first refusal. blankOK is set once the name
// has passed, so read it after a true result; it tells validOwnQueueNumber that an empty location
// is allowed. routing adds the tests against service and pre-queue devices.
template <class G, class K> bool TQueueEditorCore<G, K>::validateOwnQueue(bool routing, bool& blankOK) {
    const TRegistryData& r = *registry_;
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(ownQueueName()), location = trimmed(ownQueueLocation());
    if (name.empty())
        return refuseQueueField("A name must be entered for the queue.", "QueueNameEdit");
    TQDXQueueDetails* named = graph_->Queues.FindByName(name);
    // An existing queue whose stored name is unchanged passes even if the lookup finds another
    // queue of that name, so its other fields can still be edited.
    if (named != nullptr && named != existing &&
        (existing == nullptr || trimmed(existing->QueueName) != name))
        return refuseQueueField(
            "A queue with this name already exists.\n\rPlease enter a different queue name.",
            "QueueNameEdit");
    blankOK = !r.ValidateQueueLocation && location.empty();
    if (blankOK)
        return true;
    const std::string other = "\n\rPlease enter a different device number.";
    const TResourceGroupList& groups = graph_->ResourceGroups;
    if (location.empty())
        return refuseQueueField("A location must be entered for the queue.", "QueueLocationEdit");
    if (IsHuntGroupHeadNumber(location, *graph_))
        return refuseQueueField("Queue location cannot be hunt group header." + other, "QueueLocationEdit");
    if (r.Version != "Tarsel" && groups.IsGatewayDevice(location))
        return refuseQueueField("Queue location cannot be a member of the hunt group device list." + other,
                                "QueueLocationEdit");
    if (groups.IsTrunkDevice(location))
        return refuseQueueField("Queue location cannot be a trunk device." + other, "QueueLocationEdit");
    if (routing && groups.IsServiceDevice(location))
        return refuseQueueField("Queue location cannot be a member of the service queue device list." + other,
                                "QueueLocationEdit");
    // True for a new queue or a changed location. If 4100 is stored and 4100 is entered again, the
    // pre-queue and duplicate tests are skipped, whereas the tests above have run regardless.
    const bool moved = existing == nullptr || trimmed(existing->QueueLocation) != location;
    // A queue's own pre-queue device stays its location.
    if (routing && groups.IsPreQueueDevice(location) && moved)
        return refuseQueueField("Queue location cannot be a routing device." + other, "QueueLocationEdit");
    if (moved) {
        TQDXQueueDetails* at = graph_->Queues.FindQueueAtLocation(location);
        if (at != nullptr && at != existing)
            return refuseQueueField("A queue with this location already exists.", "QueueLocationEdit");
    }
    return true;
}

// The number format matters under the Device Numbers configuration, and not for a blank location
// that validateOwnQueue has allowed.
template <class G, class K> bool TQueueEditorCore<G, K>::validOwnQueueNumber(bool blankOK) {
    if (registry_->DeviceConfiguration == "Device Numbers" && !blankOK &&
        !validDeviceNumber(trimmed(ownQueueLocation())))
        return refuseQueueField(
            "Queue location number must not contain non numeric characters.\n\rPlease enter a valid number",
            "QueueLocationEdit");
    return true;
}

// Does nothing unless QueuePreQLocations is on. The reference is passed as a callback, so one is
// drawn when MovePreQueueDevice asks for it. A new queue comes with an empty oldLocation.
template <class G, class K>
void TQueueEditorCore<G, K>::movePreQueueDevice(const std::string& oldLocation, const std::string& location) {
    if (registry_->QueuePreQLocations)
        queue_pairs::MovePreQueueDevice(graph_->ResourceGroups, oldLocation, location,
                                        [this] { return newRef(kCoreDeviceRefKind); });
}

template <class G, class K>
void TQueueEditorCore<G, K>::stampOwnQueue(TQDXQueueDetails& queue, const std::string& type) {
    queue.QueueName = trimmed(ownQueueName()).substr(0, 30);
    queue.QueueLocation = trimmed(ownQueueLocation()).substr(0, 40);
    queue.QueueType = type;
    queue.InService = "Y";
    queue.ProcessType = "TEL";
}

// The old location is copied before updateDataObject overwrites it. The device move needs it here,
// and the caller receives it for work such as updateOwnLocationFilter.
template <class G, class K> std::string TQueueEditorCore<G, K>::rewriteOwnQueue(TQDXQueueDetails& queue) {
    const std::string oldLocation = trimmed(queue.QueueLocation);
    updateDataObject(queue);
    movePreQueueDevice(oldLocation, trimmed(queue.QueueLocation));
    return oldLocation;
}

// Rewrites the shown queue or has make build a new one; a null from make means it gave up. The
// queue's fields already hold the new values when rewritten is called, because its second argument
// is evaluated first. The reference enters the changed list before validation, so it is there even
// when a field is refused.
template <class G, class K>
bool TQueueEditorCore<G, K>::updateOwnQueue(
    const std::function<void(TQDXQueueDetails& queue, const std::string& oldLocation)>& rewritten,
    const std::function<TQDXQueueDetails*()>& make) {
    assertMainThread();
    try {
        if (!queueIsNew_ && current_ != nullptr)
            markChanged(current_->QueueRef);
        if (!ValidateQueue())
            return false;
        HourglassCursor hourglass;
        TQDXQueueDetails* shown = nullptr;
        if (!queueIsNew_) {
            if (current_ == nullptr)
                return false;
            shown = current_;
            rewritten(*shown, rewriteOwnQueue(*shown));
        } else if ((shown = make()) == nullptr) {
            return false;
        }
        modified_ = true;
        ShowQueue(shown);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The companion's name is derived from the queue's, so queue must carry its new name by now.
// Returns null when there is no companion.
template <class G, class K>
TQDXQueueDetails* TQueueEditorCore<G, K>::renameCompanion(const TQDXQueueDetails& queue) {
    TQDXQueueDetails* companion = Companion(&queue);
    if (companion != nullptr) {
        companion->QueueName = queue_pairs::CallQueueName(queue.QueueName);
        // The companion's row holds the new name too.
        markChanged(companion->QueueRef);
    }
    return companion;
}

template <class G, class K>
TQDXQueueFilterItem* TQueueEditorCore<G, K>::updateOwnLocationFilter(TQDXQueueDetails& queue,
                                                                     const std::string& oldLocation) {
    return queue_pairs::UpdateLocationFilter(*master_, queue, oldLocation, graph_->QFLReasonCodes,
                                             graph_->ResourceGroups);
}

// Builds a queue, its CALLQ companion and the system skill that both link to. The companion
// callback completes the call queue before it joins the graph. When one of the references fails,
// the result is null, nothing has been added and extraRef is unchanged.
template <class G, class K>
TQDXQueueDetails* TQueueEditorCore<G, K>::makeOwnQueue(
    const std::string& skillDescription, int extraRefKind, std::string* extraRef,
    const std::function<void(const TQDXQueueDetails&, TQDXQueueDetails&)>& companion) {
    // Every reference first: nothing is made with an empty or failed one.
    std::vector<int> kinds{kCoreQueueRefKind, kCoreQueueRefKind, kCoreSkillRefKind};
    // The order fixes the use below: refs[0] is the queue, refs[1] the companion, refs[2] the
    // skill and refs[3], when asked for, the extra one.
    if (extraRef != nullptr)
        kinds.push_back(extraRefKind);
    std::vector<std::string> refs;
    for (int kind : kinds) {
        refs.push_back(newRef(kind));
        if (refs.back() == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return nullptr;
        }
    }
    if (extraRef != nullptr)
        *extraRef = refs[3];
    context_.ChangedQueuesOnly = false;
    auto made = std::make_unique<TQDXQueueDetails>();
    made->QueueRef = refs[0];
    CreateDefaultQueueOverflows(*made, v_.OverflowKind);
    // The overflows carry the reference of the queue they belong to, so they are given the one
    // just drawn.
    for (const auto& overflow : *made->Overflows)
        overflow->QueueRef = refs[0];
    TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
    updateDataObject(queue);
    movePreQueueDevice("", trimmed(queue.QueueLocation));
    auto skill = std::make_unique<TQDXSkillDetails>();
    skill->SkillRef = refs[2];
    skill->SkillName = "System";
    skill->Description = skillDescription;
    skill->SkillPriority = 1;
    skill->SystemSkill = "Y";
    skill->ProcessType = "TEL";
    TQDXSkillDetails& system = *graph_->Skills.Add(std::move(skill));
    queue_pairs::LinkQueueSkill(queue, system, 1);
    auto call = std::make_unique<TQDXQueueDetails>();
    call->QueueRef = refs[1];
    call->QueueName = queue_pairs::CallQueueName(queue.QueueName);
    call->QueueType = "CALLQ";
    call->ProcessType = "TEL";
    call->InService = queue.InService;
    companion(queue, *call);
    // The two queues link to each other: Companion finds the call queue through this link,
    // FilterCallQueue through the one set on the main queue below.
    call->QueueLink = queue.QueueRef;
    TQDXQueueDetails& made2 = *graph_->Queues.Add(std::move(call));
    // The companion's link names the same skill row.
    queue_pairs::LinkQueueSkill(made2, system, 1);
    queue.QueueLink = made2.QueueRef;
    updateOwnLocationFilter(queue, trimmed(queue.QueueLocation));
    addQueueRow(queue);
    filterQueueRows_.Add({trimmed(queue.QueueName)}, &queue);
    return &queue;
}

// The order matters: the companion is found by the queue's reference and the system skill through
// the queue's links, so the queue itself goes last. companionGoes and beforeSkill run while the
// queue they receive still exists. On success current_ is null and no other queue has been shown;
// that is left to the caller.
template <class G, class K>
bool TQueueEditorCore<G, K>::deleteOwnQueue(bool ask, bool breakHours,
                                            const std::function<void(TQDXQueueDetails&)>& companionGoes,
                                            const std::function<void(TQDXQueueDetails&)>& beforeSkill) {
    assertMainThread();
    if (current_ == nullptr || queueIsNew_)
        return false;
    if (ask && !askYes("Are you sure you want to delete the selected Queue?"))
        return false;
    HourglassCursor hourglass;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails& queue = *current_;
    const std::string ref = trimmed(queue.QueueRef);
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, breakHours, false, nullptr))
        return false;
    const std::string location = trimmed(queue.QueueLocation);
    if (registry_->QueuePreQLocations && !location.empty())
        graph_->ResourceGroups.RemoveDevice("PREQ", location);
    if (TQDXQueueDetails* companion = Companion(&queue)) {
        companionGoes(*companion);
        // A deleted queue's reference leaves the list, or the writer would stop at it.
        forgetChanged(companion->QueueRef);
        queue_pairs::DeleteQueue(graph_->Queues, companion->QueueRef);
    }
    removeQueueRows({&queueRows_, &filterQueueRows_}, queue);
    // The listed filter items belong to the queue being deleted. With filterQueue_ null,
    // showCompanionFilters clears their rows and lists none in their place.
    if (filterQueue_ == &queue) {
        filterQueue_ = nullptr;
        showCompanionFilters();
    }
    beforeSkill(queue);
    queue_pairs::DeleteSkill(graph_->Skills, graph_->Queues, graph_->Agents, queue_pairs::SystemSkill(queue));
    forgetChanged(ref);
    current_ = nullptr;
    queue_pairs::DeleteQueue(graph_->Queues, ref);
    modified_ = true;
    return true;
}

// ---- The filters page ----

template <class G, class K>
void TQueueEditorCore<G, K>::fillFilterTypes(std::initializer_list<const char*> never, bool sorted) {
    // Reason codes named in never are left out. The sort is by trimmed description and stable, so
    // equal descriptions stay in the order of the reason list.
    filterTypeRows_.Clear();
    std::vector<TQDXReasonCodeDetails*> types;
    for (int i = 0; i < graph_->QFLReasonCodes.Count(); ++i) {
        TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.Items(i);
        const std::string code = trimmed(reason->Code);
        if (std::find(never.begin(), never.end(), code) == never.end())
            types.push_back(reason);
    }
    if (sorted)
        std::stable_sort(types.begin(), types.end(),
                         [](const TQDXReasonCodeDetails* a, const TQDXReasonCodeDetails* b) {
                             return trimmed(a->Description) < trimmed(b->Description);
                         });
    for (TQDXReasonCodeDetails* reason : types)
        filterTypeRows_.Add({trimmed(reason->Description)}, reason);
}

template <class G, class K>
void TQueueEditorCore<G, K>::listFilterItems(std::initializer_list<TQDXQueueDetails*> owners,
                                             const std::function<bool(const std::string& type)>& shown) {
    // Appends without clearing, so the caller empties the rows first. Owners are listed in the
    // order given, null ones are skipped, and an empty shown function admits every filter type.
    for (TQDXQueueDetails* owner : owners)
        if (owner != nullptr)
            for (const auto& filter : *owner->Filters)
                if (!shown || shown(trimmed(filter->FilterType)))
                    for (const auto& item : filter->Items)
                        filterItemRows_.Add(filterItemCells(*item), item.get());
}

template <class G, class K> TQDXQueueDetails* TQueueEditorCore<G, K>::FilterCallQueue() const {
    return filterQueue_ == nullptr ? nullptr : graph_->Queues.FindByRef(filterQueue_->QueueLink);
}

// Showing an item drops the chosen filter type, so that filterTypeOfShown answers from the item. A
// row outside the list becomes -1: with three items, row 3 is stored as -1.
template <class G, class K> void TQueueEditorCore<G, K>::showFilterItemRow(int row) {
    filterType_ = nullptr;
    filterItemRow_ = row >= 0 && row < filterItemRows_.Count() ? row : -1;
    showFilterItem(filterItemAt(filterItemRow_));
}

template <class G, class K> bool TQueueEditorCore<G, K>::selectFilterItemRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    showFilterItemRow(row);
    return true;
}

// Starts an item of the chosen type, and needs a filter queue as well. A type that oneQueueOnly
// names is refused when a filter of it is already in use. The new-item and pending flags are set
// after showFilterItem has blanked the page, so they are the state that remains.
template <class G, class K>
bool TQueueEditorCore<G, K>::newFilterItem(const std::function<bool(const std::string& type)>& oneQueueOnly,
                                           const std::function<bool()>& ask) {
    if (filterType_ == nullptr || filterQueue_ == nullptr)
        return false;
    if (ask && !ask())
        return false;
    const std::string type = trimmed(filterType_->Code);
    if (oneQueueOnly(type) && graph_->Queues.FilterAlreadyUsed(type)) {
        inform(kFilterUsedMessage);
        return false;
    }
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    filterItemIsNew_ = true;
    setPending(v_.FilterPending, true);
    return true;
}

// A new item has no filter yet, so its type is the one chosen in the type list; a listed item
// takes it from its filter. The result is blank when there is no such source.
template <class G, class K> std::string TQueueEditorCore<G, K>::filterTypeOfShown() const {
    if (filterItemIsNew_ || filterItemRow_ < 0)
        return filterType_ == nullptr ? std::string() : trimmed(filterType_->Code);
    const TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
    return item->Filter == nullptr ? std::string() : trimmed(item->Filter->FilterType);
}

// A new item not yet stored, an empty selection and the QUEM and NOQM types cannot be deleted.
template <class G, class K> bool TQueueEditorCore<G, K>::FilterItemDeletable() const {
    const std::string type = filterTypeOfShown();
    return !filterItemIsNew_ && filterItemRow_ >= 0 && type != "QUEM" && type != "NOQM";
}

template <class G, class K>
void TQueueEditorCore<G, K>::rewriteFilterItemRow(int row, const TQDXQueueFilterItem& item) {
    const std::vector<std::string> cells = filterItemCells(item);
    for (size_t i = 0; i < cells.size(); ++i)
        filterItemRows_.SetCell(row, static_cast<int>(i), cells[i]);
}

// The selection is reset before the rows are listed, because an old row number would name some
// other item in the new list. The companion's items come ahead of the queue's own.
template <class G, class K> void TQueueEditorCore<G, K>::showCompanionFilters() {
    filterItemRows_.Clear();
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    if (filterQueue_ != nullptr)
        listFilterItems({Companion(filterQueue_), filterQueue_});
}

// Adds to the companion's filter of the chosen type; where the companion has none, the lookup's
// null is passed on to AddFilterItem. Without a chosen type nothing is made and the result is
// null.
template <class G, class K>
TQDXQueueFilterItem* TQueueEditorCore<G, K>::addCompanionFilterItem(TQDXQueueDetails& companion) {
    if (filterType_ == nullptr)
        return nullptr;
    const std::string type = trimmed(filterType_->Code);
    return queue_pairs::AddFilterItem(companion, FindQueueFilterByType(*companion.Filters, type),
                                      *filterType_, "TEL", 5, [this](int kind) { return newRef(kind); });
}

template <class G, class K> void TQueueEditorCore<G, K>::filterItemApplied() {
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    modified_ = true;
}

template <class G, class K> bool TQueueEditorCore<G, K>::validFilterNumber(const std::string& number) {
    if (registry_->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(number))
        return refuseField(
            "Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
            "FilterNumberEdit");
    return true;
}

// A number must be unique within one filter. An existing item is compared within its own filter
// and may keep its number; a new one is compared within the companion's filter of that type. If
// there is no such filter yet, the number is free.
template <class G, class K>
bool TQueueEditorCore<G, K>::filterNumberFree(const std::string& type, const std::string& number) {
    const TQDXQueueFilterItem* item = filterItemIsNew_ ? nullptr : filterItemAt(filterItemRow_);
    TQDXQueueDetails* companion = Companion(filterQueue_);
    const TQDXQueueFilter* filter =
        item != nullptr ? item->Filter
                        : (companion == nullptr ? nullptr : FindQueueFilterByType(*companion->Filters, type));
    if (filter != nullptr) {
        const TQDXQueueFilterItem* same = FindFilterItemByData(filter->Items, number);
        if (same != nullptr && same != item)
            return refuseField(kFilterExistsMessage, "FilterNumberEdit");
    }
    return true;
}

// True means refused, the opposite sense from refuseField. The item must belong to a filter, since
// its type is read without a null test.
template <class G, class K> bool TQueueEditorCore<G, K>::refuseFixedFilter(const TQDXQueueFilterItem& item) {
    const char* refusal = queue_pairs::FixedFilterRefusal(trimmed(item.Filter->FilterType));
    if (refusal != nullptr)
        inform(refusal);
    return refusal != nullptr;
}

// The application-queue graph has no break hours and no skill templates: its editor is made of
// what is defined so far; what follows needs them.
template class TQueueEditorCore<TAQStaticDetails, AppPending>;

// ---- What the editors with break hours and skill templates add ----

template <class G, class K> TBusinessHours& TQueueEditorCore<G, K>::BusinessHours() requires requires(G& g) {
    g.BreakReasonCodes;
}
{
    // The object is made once and kept, so a reference handed out earlier still holds after
    // another graph is opened; SetUp replaces the data behind it.
    if (!businessHours_) {
        // The view builds its controls from the variant before any graph is opened.
        TBusinessHoursSetup blank;
        blank.Variant = v_.BreakHours.Variant;
        businessHours_ = std::make_unique<TBusinessHours>(std::move(blank));
    }
    // Set up again on each opened graph.
    if (graph_ && businessHours_->Setup().Queues != &graph_->Queues) {
        // The address of the graph's Queues list tells whether this graph is already set up, so
        // later calls skip this block. The variant's setup is copied, leaving v_ unchanged for the
        // next graph, and the raw pointers added here are dropped again by refuse.
        TBusinessHoursSetup setup = v_.BreakHours;
        setup.Master = master_.get();
        setup.Graph = *graph_;
        setup.Queues = &graph_->Queues;
        setup.Reasons = &graph_->BreakReasonCodes;
        setup.Templates = &graph_->BreakHoursTemplates;
        setup.Defaults = &graph_->DefaultDetails;
        setup.Registry = registry_.get();
        setup.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
        setup.SetModified = [this] { modified_ = true; };
        setup.SetBreakChanged = [this](bool on) { setPending(v_.BreakPending, on); };
        setup.WriteLog = [this](const std::string& line) { writeLog(line); };
        businessHours_->SetUp(std::move(setup));
    }
    return *businessHours_;
}

// Stores the page into the shown queue, or makes a new queue with its companion. The constraint
// withholds the method from graphs without BreakHoursTemplates. In both cases updateDataObject
// comes first, because updateCallQueue copies from the finished main queue. A refused field, a
// failed reference and a std::exception all give false.
template <class G, class K> bool TQueueEditorCore<G, K>::updateSkillQueue() requires requires(G& g) {
    g.BreakHoursTemplates;
}
{
    assertMainThread();
    try {
        if (!ValidateQueue())
            return false;
        if (!queueIsNew_ && current_ != nullptr) {
            TQDXQueueDetails& queue = *current_;
            updateDataObject(queue);
            // The queue's own QueueLink leads to the companion; a queue without one is updated
            // alone.
            if (TQDXQueueDetails* callQueue = graph_->Queues.FindByRef(queue.QueueLink)) {
                updateCallQueue(queue, *callQueue);
                // The companion's stored row is rewritten only when it is listed too.
                markChanged(callQueue->QueueRef);
            }
            renameQueueRows({&queueRows_}, queue);
            modified_ = true;
            markChanged(queue.QueueRef);
            if (v_.UpdateClearsQueueFlagFirst)
                setPending(v_.QueuePending, false);
            ShowQueue(&queue);
            return true;
        }
        if (!queueIsNew_)
            return false;
        // Both references first: a queue without one is never made (two would share it).
        const std::string ref = newRef(kCoreQueueRefKind);
        // After a first failure no second reference is drawn: the failed value is carried over and
        // the test below catches it.
        const std::string callRef = ref == kUniqueFailed ? ref : newRef(kCoreQueueRefKind);
        if (ref == kUniqueFailed || callRef == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TQDXQueueDetails>();
        made->QueueRef = ref;
        for (TQueueAlarm& alarm : made->Alarms)
            alarm = {0, 0, 255, false, false};
        CreateDefaultQueueOverflows(*made, v_.OverflowKind);
        for (const auto& overflow : *made->Overflows)
            overflow->QueueRef = ref;
        TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
        updateDataObject(queue);
        if (v_.OverflowRefsAfterStore)
            for (const auto& overflow : *queue.Overflows)
                overflow->QueueRef = ref;
        auto call = std::make_unique<TQDXQueueDetails>();
        call->QueueRef = callRef;
        if (v_.CompanionWithoutService)
            call->SLAAnswerTime = call->GOS1AnswerTime = call->GOS1PercentCalls = 0;
        TQDXQueueDetails& callQueue = *graph_->Queues.Add(std::move(call));
        updateCallQueue(queue, callQueue);
        // Both links are needed: the update path above finds the companion through
        // queue.QueueLink, and Companion finds it through callQueue.QueueLink.
        queue.QueueLink = callQueue.QueueRef;
        callQueue.QueueLink = queue.QueueRef;
        addQueueRow(queue);
        // Offered for a new queue, and when the graph has a default template; after a No the queue
        // stays without that template's breaks.
        if (const TBreakHoursTemplate* defaults = graph_->BreakHoursTemplates.ReturnDefaultTemplate())
            if (askYes("Do you want to assign Default Break Hours template to queue?")) {
                bool toldNoDestination = false;
                ApplyBHTemplateBreaksToQueue(*master_, queue, defaults, false, toldNoDestination);
            }
        queueIsNew_ = false;
        modified_ = true;
        // A queue has been added, so the save is no longer limited to the changed references.
        context_.ChangedQueuesOnly = false;
        if (v_.UpdateClearsQueueFlagFirst)
            setPending(v_.QueuePending, false);
        ShowQueue(&queue);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

template <class G, class K> bool TQueueEditorCore<G, K>::DeleteSkill() requires requires(G& g) {
    g.SkillTemplates;
}
{
    // SkillInUse returns the message to show when a template, agent or queue still uses the skill,
    // and null when it is free. The variant sets whether templates are checked first, and so which
    // message appears when several uses apply.
    assertMainThread();
    if (skill_ == nullptr || skillIsNew_)
        return false;
    if (!askYes(v_.DeleteSkillQuestion))
        return false;
    TQDXSkillDetails* skill = graph_->Skills.FindByRef(skill_->SkillRef);
    if (skill == nullptr)
        return false;
    if (const char* use = queue_pairs::SkillInUse(*skill, graph_->SkillTemplates, graph_->Agents,
                                                  graph_->Queues, v_.SkillTemplatesCheckedFirst)) {
        inform(use);
        return false;
    }
    // Looked up while the skill still exists. Afterwards the row above is shown: deleting row 2
    // selects row 1, and deleting row 0 selects the new row 0.
    const int row = skillRows_.RowOf(skill);
    queue_pairs::EraseSkill(graph_->Skills, skill);
    skill_ = nullptr;
    if (row >= 0)
        skillRows_.Remove(row);
    const int select = row <= 0 ? 0 : row - 1;
    ShowSkill(rowObject<TQDXSkillDetails>(skillRows_, select));
    modified_ = true;
    return true;
}

template <class G, class K> void TQueueEditorCore<G, K>::FillTemplateList() requires requires(G& g) {
    g.SkillTemplates;
}
{ templates_.Fill(graph_->SkillTemplates); }

// These stand after the last member definition, so that the members with break hours and skill
// templates are instantiated for the three graphs too.
template class TQueueEditorCore<TQDXStaticDetails, PendingKind>;
template class TQueueEditorCore<TWebStaticDetails, WebPending>;
template class TQueueEditorCore<TCnslStaticDetails, ConsolePending>;

} // namespace admin
