/*
 * Runs an editor for ACD queues held in an in-memory configuration graph. FormInitialise opens the
 * databases and loads the graph, which the page methods use without a null check, so it must
 * succeed first. ShowQueue copies one queue into Fields, the user edits there, and UpdateQueue
 * validates Fields and copies them back; only OK asks the master to store the graph. A new queue
 * is made with a "CALLQ" companion, the two naming each other in QueueLink, and later updates and
 * deletions follow that link. Pending flags mark edits not yet applied, while modified_ marks a
 * graph that differs from what was loaded.
 */
#include "admin/ccconfigu.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "admin/admin_context.h"
#include "admin/admin_messages.h"
#include "admin/business_hours.h"
#include "admin/db_settings.h"
#include "admin/device_edit.h"
#include "admin/editor_boxes.h"
#include "admin/editor_frame.h"
#include "admin/editor_opening.h"
#include "admin/op_log.h"
#include "admin/overflow_editing.h"
#include "admin/queue_editor_routines.h"
#include "admin/registry_data.h"
#include "admin/sql_master.h"
#include "admin/status_texts.h"
#include "platform/text.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// These names go to the view together with a control name, so that a refused field can be focused
// on the sub-page that holds it.
constexpr const char* kQueueDetailsPage = "Queue Details";
constexpr const char* kCompletionPage = "Queue Completion Groups";

bool hasQuote(std::string_view text) {
    return text.find('\'') != std::string_view::npos || text.find('"') != std::string_view::npos;
}

// The questions of the pending kinds, in the order they are asked.
constexpr std::array<const char*, 6> kPendingQuestions{
    "The current skill details have been changed.\n\rDo you want to abandon changes?",
    kQueueChangedQuestion,
    "The current agent skill details have been changed.\n\rDo you want to abandon changes?",
    "The current filter item details have been changed.\n\rDo you want to abandon changes?",
    "The current break hours details have been changed.\n\rDo you want to abandon changes?",
    "The current alarm details have been changed.\n\rDo you want to abandon changes?",
};

// The result is cut to 30 characters. The suffix takes 11, so a queue name of up to 19 characters
// keeps it whole, while one of 25 characters ends in just " Call".
std::string callQueueName(const std::string& name) {
    return (name + " Call Queue").substr(0, 30);
}

} // namespace

// Walks a copy of the observer list, because an observer may call RemoveObserver from
// ListDestroyed and that would invalidate the iterators of the original.
TEditorRows::~TEditorRows() {
    for (console::TLineObserver* o : std::vector<console::TLineObserver*>(observers_))
        o->ListDestroyed();
}

// A bad row throws from at(), and a negative one does too because the cast makes it huge. A column
// outside the row is not an error and reads as an empty string.
std::string TEditorRows::CellText(int row, int column) const {
    const std::vector<std::string>& cells = rows_.at(static_cast<size_t>(row)).cells;
    return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                                     : std::string();
}

// Compares pointer identity, not text, so a row is still found after its name has changed. Returns
// -1 when the object is not listed.
int TEditorRows::RowOf(const void* object) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].object == object)
            return static_cast<int>(i);
    return -1;
}

// The object is kept as a bare pointer that the list never frees; it must stay alive for as long
// as the row is used.
int TEditorRows::Add(std::vector<std::string> cells, void* object) {
    const int row = Count();
    // Observers hear of the insertion before and after it happens. The index is taken before the
    // append, so with three rows present both calls frame the new row 3.
    notify([&](console::TLineObserver* o) { o->BeginInsertLines(row, row); });
    rows_.push_back({std::move(cells), object});
    notify([](console::TLineObserver* o) { o->EndInsertLines(); });
    return row;
}

void TEditorRows::SetCell(int row, int column, const std::string& text) {
    std::vector<std::string>& cells = rows_.at(static_cast<size_t>(row)).cells;
    // A short row grows as needed: setting column 2 on a row of one cell gives three cells, with
    // column 1 left empty.
    if (static_cast<size_t>(column) >= cells.size())
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
    notify([&](console::TLineObserver* o) { o->LineChanged(row); });
}

// The row must be a listed one. Unlike SetCell there is no range check, and erasing outside the
// vector is undefined, so callers test for RowOf's -1 first.
void TEditorRows::Remove(int row) {
    notify([&](console::TLineObserver* o) { o->BeginRemoveLines(row, row); });
    rows_.erase(rows_.begin() + row);
    notify([](console::TLineObserver* o) { o->EndRemoveLines(); });
}

void TEditorRows::Clear() {
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    rows_.clear();
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// Orders by the first cell as plain case-sensitive text, so "Zed" comes before "abc". A row
// without cells counts as empty text and sorts to the front.
void TEditorRows::SortByFirstColumn() {
    const auto before = [](const Row& a, const Row& b) {
        return (a.cells.empty() ? std::string() : a.cells[0]) <
               (b.cells.empty() ? std::string() : b.cells[0]);
    };
    // An ordered list returns before any reset is announced, which spares the observers a needless
    // rebuild.
    if (std::is_sorted(rows_.begin(), rows_.end(), before))
        return;
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    std::stable_sort(rows_.begin(), rows_.end(), before);
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// A positive direction sorts upwards, a negative one downwards, and zero leaves the order alone.
// Cells are compared as text, so "10" comes before "9".
void TEditorRows::SortByColumn(int column, int direction) {
    if (direction == 0 || column < 0 || column >= ColumnCount())
        return;
    const auto key = [column](const Row& r) {
        std::string text =
            static_cast<size_t>(column) < r.cells.size() ? r.cells[static_cast<size_t>(column)] : "";
        // Case is folded on a copy of the cell. The step through unsigned char is needed because
        // toupper is undefined for negative values, which a plain char above 127 can have.
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    // The downward order swaps the operands instead of negating the result. A negated test would
    // be true for equal keys, and the sort needs a strict ordering.
    const auto before = [&](const Row& a, const Row& b) {
        return direction > 0 ? key(a) < key(b) : key(b) < key(a);
    };
    if (std::is_sorted(rows_.begin(), rows_.end(), before))
        return;
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    // Rows with equal keys keep their present order, so sorting by one column and then another
    // leaves the first order within each group.
    std::stable_sort(rows_.begin(), rows_.end(), before);
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// Drops each entry for this observer, even if it was registered twice; an unknown observer changes
// nothing.
void TEditorRows::RemoveObserver(console::TLineObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Both skill pages receive callbacks that capture this editor's address, so the editor must stay
// where it was built for as long as they live. They differ in the pending flag they raise.
TQDXConfigEditor::TQDXConfigEditor(TAdminContext& context)
    : context_(context),
      agentSkills_({"TEL", &TQDXAgentOptions::QDXInd, true, true}, skillPageFrame(PendingKind::AgentSkills)),
      templates_({"CALL", true, true, false}, skillPageFrame(PendingKind::Skill)) {}

// Builds the callbacks through which a skill page reaches the editor without knowing it. The
// pending kind is captured by value, while the view and the log are looked up at each call, so a
// view attached later is still used.
TSkillPageFrame TQDXConfigEditor::skillPageFrame(PendingKind pending) {
    TSkillPageFrame f;
    f.OfferedSkills = [this] { return OfferedSkills(); };
    f.Pending = [this, pending] { return Pending(pending); };
    f.SetPending = [this, pending](bool on) { SetPending(pending, on); };
    f.SetModified = [this] { modified_ = true; };
    f.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
    f.NewRef = [this](int kind) { return newRef(kind); };
    f.Focus = [this](const std::string& control) {
        if (view_ != nullptr)
            view_->FocusControl(control);
    };
    f.WriteLog = [this](const std::string& line) {
        if (context_.OpLog)
            context_.OpLog->WriteEntry(line);
    };
    return f;
}
TQDXConfigEditor::~TQDXConfigEditor() = default;

// Creates the business hours part on first use and sets it up again when the graph's queue list is
// at another address than the one it holds. Without an open graph it is returned as it stands.
TBusinessHours& TQDXConfigEditor::BusinessHours() {
    if (!businessHours_)
        businessHours_ = std::make_unique<TBusinessHours>(TBusinessHoursSetup{});
    // Set up again on each opened graph.
    if (graph_ && businessHours_->Setup().Queues != &graph_->Queues) {
        TBusinessHoursSetup setup;
        // The setup borrows raw pointers to objects this editor owns. They must be withdrawn
        // before those objects go, which refuse does.
        setup.Master = master_.get();
        if (graph_) {
            setup.Graph = *graph_;
            setup.Queues = &graph_->Queues;
            setup.Reasons = &graph_->BreakReasonCodes;
            setup.Templates = &graph_->BreakHoursTemplates;
            setup.Defaults = &graph_->DefaultDetails;
        }
        if (registry_)
            setup.Registry = registry_.get();
        // These callbacks share the editor's own flags, so a break edit takes part in the same
        // abandon questions and the same save decision as a queue edit.
        setup.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
        setup.SetModified = [this] { modified_ = true; };
        setup.SetBreakChanged = [this](bool on) { SetPending(PendingKind::QueueBreak, on); };
        setup.WriteLog = [this](const std::string& line) {
            if (context_.OpLog)
                context_.OpLog->WriteEntry(line);
        };
        businessHours_->SetUp(std::move(setup));
    }
    return *businessHours_;
}

// Puts the editor back to having nothing open. It always returns false, so that a failed opening
// can end with a single return statement.
bool TQDXConfigEditor::refuse() {
    // The empty setup comes first, because the current one points into the graph, the master and
    // the registry data released just below.
    if (businessHours_)
        businessHours_->SetUp({});
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

bool TQDXConfigEditor::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpening opening;
        opening.Title = "Call Plexa Configuration ";
        opening.NameDescription = true;
        opening.ConnectionTexts = false;
        // The opening routine calls this to fill the graph and learns of the result through
        // status, so the choice of what to load stays with this editor.
        opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
            master.LoadStaticDetails(graph, status);
        };
        // A failure part way may leave some of the three members filled; refuse drops them so that
        // they are present together or not at all.
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return refuse();

        // The session state is cleared only once the opening has succeeded. ChangedQueuesOnly
        // starts true with an empty list: updates of existing queues add to the list, while
        // creating or deleting a queue turns the flag off.
        ClearPending();
        modified_ = false;
        context_.ChangedQueuesOnly = true;
        context_.ChangedQueues.clear();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// Asks about each pending kind in turn and answers Yes only if no question was refused. The
// PendingKind value is the index into both the flags and the question texts, so the enum and the
// two arrays must keep the same order.
int TQDXConfigEditor::ConfirmAbandonChanges() {
    // The first No ends the questions: a later Yes must not drop the edit kept by it.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (!pending_[i])
            continue;
        if (!askYes(kPendingQuestions[i]))
            return static_cast<int>(ModalAnswer::No);
        // Agent skill edits are undone as soon as the user says Yes. For the other kinds the loop
        // just goes on, and the caller clears the flags it is done with.
        if (static_cast<PendingKind>(i) == PendingKind::AgentSkills)
            RevertAgentSkills();
    }
    // Template edits have no flag in the array, so the business hours part asks for itself. If it
    // was never created there is nothing to ask.
    if (businessHours_ && businessHours_->ConfirmTemplateChanges() != static_cast<int>(ModalAnswer::Yes))
        return static_cast<int>(ModalAnswer::No);
    return static_cast<int>(ModalAnswer::Yes);
}

// Hands over the questions, the modified test and the save as callbacks. What is saved is the
// graph, so values still sitting in Fields are not part of it until UpdateQueue has run.
bool TQDXConfigEditor::OK() {
    assertMainThread();
    return SaveAfterQuestions([this] { return ConfirmAbandonChanges(); }, [this] { return modified_; },
                              [this](int32_t& status) { master_->SaveStaticDetails(*graph_, status); });
}

// Changes applied to the graph set modified_ and bring up the question; with none applied the
// editor closes without asking.
bool TQDXConfigEditor::Cancel() {
    assertMainThread();
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

// ---- Queues page ----

std::vector<TQDXSkillDetails*> TQDXConfigEditor::OfferedSkills() const {
    return queue_pairs::ListedSkills(graph_->Skills, "TEL");
}

// Groups without codes are not offered. A queue that refers to such a group therefore shows no
// group in that slot, and an update stores the slot as empty.
std::vector<TQDXCompletionCodeGroup*> TQDXConfigEditor::OfferedCompletionGroups() const {
    std::vector<TQDXCompletionCodeGroup*> out;
    for (int i = 0; i < graph_->CompletionGroups.Count(); ++i)
        if (graph_->CompletionGroups.Items(i)->Codes.Count() > 0)
            out.push_back(graph_->CompletionGroups.Items(i));
    return out;
}

// The row carries the queue's address, which lets SelectQueueRow get back to the queue and RowOf
// find the row again.
int TQDXConfigEditor::addQueueRow(TQDXQueueDetails& queue) {
    return queueRows_.Add({trimmed(queue.QueueName)}, &queue);
}

// Lists "ACDQ" queues only, so the "CALLQ" companions stay out of the user's sight. The first
// queue is shown, or the blank form if there is none.
void TQDXConfigEditor::FillQueuesPage() {
    queueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = queue_pairs::QueuesOfType(graph_->Queues, "ACDQ");
    for (TQDXQueueDetails* queue : queues)
        addQueueRow(*queue);
    queueIsNew_ = false;
    ShowQueue(queues.empty() ? nullptr : queues.front());
}

// Makes the queue current and refills Fields from it, overwriting whatever was typed there;
// callers ask about pending edits beforehand. Null gives the starting values for a new queue.
void TQDXConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    TQueueFields f;
    const std::vector<TQDXSkillDetails*> skills = OfferedSkills();
    if (queue == nullptr) {
        // A default that is zero or negative falls back to 10000 ms, so a blank form already
        // passes the one second minimum in ValidateQueue. A default of 15000 is taken as it is and
        // also fills the completion time out.
        const int32_t wrapup =
            graph_->DefaultDetails.Wrapup_Time > 0 ? graph_->DefaultDetails.Wrapup_Time : 10000;
        f.WrapupMs = f.CompletionTimeoutMs = wrapup;
        f.Skill = skills.empty() ? nullptr : skills.front();
    } else {
        // Showing a queue also sets these two values in the graph, without marking it modified;
        // updateDataObject sets the same ones.
        queue->InService = "Y";
        queue->IdleTime = 0;
        f.Name = trimmed(queue->QueueName);
        f.Location = trimmed(queue->QueueLocation);
        f.AutoUnavailable = queue->AutoUnavailableInd;
        f.WrapupEnabled = queue->WrapupInd;
        f.WrapupMs = queue->WrapupTime;
        f.AgreedAnswerTime = queue->SLAAnswerTime;
        f.GoSLevel1 = queue->GOS1AnswerTime;
        f.GoSLevel1Calls = queue->GOS1PercentCalls;
        f.GoSLevel2 = queue->GOS2AnswerTime;
        f.GoSLevel2Calls = queue->GOS2PercentCalls;
        f.Skill = nullptr;
        // The skill is matched by trimmed reference among those offered. If the queue has none, or
        // one that is not offered, the field stays null and ValidateQueue asks for a skill.
        if (queue->Skills.Count() > 0 && queue->Skills.Items(0)->Skill != nullptr)
            for (TQDXSkillDetails* skill : skills)
                if (trimmed(skill->SkillRef) == trimmed(queue->Skills.Items(0)->Skill->SkillRef))
                    f.Skill = skill;
        // Any stored value other than "C" or "L" leaves both choices off, and the next update then
        // stores "L".
        const std::string distribution = trimmed(queue->DistributionType);
        f.Circular = distribution == "C";
        f.LongestWaiting = distribution == "L";
        f.SkillLevel = trimmed(queue->PriorityRouting) == "Y";
        f.UseCompletionGroups = queue->CompletionInd;
        f.CompletionTimeoutMs = queue->CompletionTimeout;
        f.SelectionRequired = {queue->CompletionRequired1, queue->CompletionRequired2,
                               queue->CompletionRequired3};
        const std::array<std::string, 3> refs{queue->CompletionGroup1, queue->CompletionGroup2,
                                              queue->CompletionGroup3};
        const std::vector<TQDXCompletionCodeGroup*> groups = OfferedCompletionGroups();
        // Blank references are skipped, as otherwise an unused slot would match a group whose own
        // reference is blank.
        for (size_t i = 0; i < 3; ++i)
            for (TQDXCompletionCodeGroup* group : groups)
                if (!trimmed(refs[i]).empty() && trimmed(group->GroupRef) == trimmed(refs[i]))
                    f.CompletionGroups[i] = group;
    }
    Fields = f;
    if (view_ != nullptr)
        view_->ShowOverflows(queue);
    // Cleared last, so that changes reported while the view is being refilled do not leave the
    // queue marked as edited.
    SetPending(PendingKind::Queue, false);
}

// False means the user kept an edit, and the caller should leave the selection where it was. A row
// outside the list shows the blank form.
bool TQDXConfigEditor::SelectQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    // ShowQueue clears the queue flag only, so the flags of the two sub-edits that belong to the
    // old selection are cleared here.
    SetPending(PendingKind::Skill, false);
    SetPending(PendingKind::QueueBreak, false);
    queueIsNew_ = false;
    ShowQueue(row >= 0 && row < queueRows_.Count() ? static_cast<TQDXQueueDetails*>(queueRows_.Object(row))
                                                   : nullptr);
    return true;
}

// Prepares a blank form and adds nothing to the graph; the queue comes into being in UpdateQueue.
bool TQDXConfigEditor::NewQueue() {
    if (Pending(PendingKind::Queue) && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(nullptr);
    queueIsNew_ = true;
    // Must follow ShowQueue, which clears this flag. With it set, leaving the unfinished queue
    // brings up the question even if nothing was typed.
    SetPending(PendingKind::Queue, true);
    focus(kQueueDetailsPage, "QueueNameEdit");
    return true;
}

void TQDXConfigEditor::focus(const std::string& subPage, const std::string& control) {
    if (view_ != nullptr)
        view_->FocusQueueControl(subPage, control);
}

// Always returns false, so a failed check can report, move the focus and leave in one statement.
bool TQDXConfigEditor::refuseField(const std::string& text, const std::string& subPage,
                                   const std::string& control) {
    inform(text);
    focus(subPage, control);
    return false;
}

// Runs the checks in order and stops at the first failure, so the user sees one message at a time.
// It reads Fields and the graph without changing them, and must pass before updateDataObject is
// used.
bool TQDXConfigEditor::ValidateQueue() {
    const TRegistryData& r = *registry_;
    const TQueueFields& f = Fields;
    // Null for a new queue. The later tests against existing then refuse any match found, while a
    // queue being edited may match itself.
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(f.Name), location = trimmed(f.Location);
    // A blank location passes only when the registry does not demand one. A location that is
    // filled in goes through the checks either way.
    const bool optional = !r.ValidateQueueLocation && location.empty();
    const auto page = kQueueDetailsPage;
    if (f.Skill == nullptr)
        return refuseField("Queue needs to be assigned a skill.", page, "QueueSkillSelectCombo");
    if (name.empty())
        return refuseField("A name must be entered for the queue.", page, "QueueNameEdit");
    if (hasQuote(f.Name))
        return refuseField("(') and (\") are not allowed in Queue Name", page, "QueueNameEdit");
    if (!optional && location.empty())
        return refuseField("A location must be entered for the queue.", page, "QueueLocationEdit");
    if (!optional && r.DeviceConfiguration == "Device Numbers" && !validDeviceNumber(location))
        return refuseField("Queue location number must not contain non numeric characters.\n\rPlease enter a "
                           "valid number",
                           page, "QueueLocationEdit");
    // A name is looked up only when it is new or differs from the stored one after trimming.
    const bool renamed = existing == nullptr || trimmed(existing->QueueName) != name;
    if (renamed) {
        TQDXQueueDetails* other = graph_->Queues.FindByName(name);
        if (other != nullptr && other != existing)
            return refuseField(
                "A queue with this name already exists.\n\rPlease enter a different queue name.", page,
                "QueueNameEdit");
    }
    // An unchanged location must skip these checks. With QueuePreQLocations on, updateDataObject
    // registers the queue's own location as a "PREQ" device, and testing it again would refuse
    // each later update of that queue.
    const bool moved = existing == nullptr || trimmed(existing->QueueLocation) != location;
    if (!optional && moved) {
        const TResourceGroupList& groups = graph_->ResourceGroups;
        const std::string other = "\n\rPlease enter a different device number.";
        if (r.Version != "Tarsel" && IsGatewayDevice(location, *graph_))
            return refuseField("Queue location cannot be a member of the hunt group device list." + other,
                               page, "QueueLocationEdit");
        if (groups.IsTrunkDevice(location))
            return refuseField("Queue location cannot be a trunk device." + other, page, "QueueLocationEdit");
        // With this setting, moving an existing queue is also refused for service and park
        // devices. A new queue is tested here for pre-queue devices alone and meets the service
        // test further down.
        if (r.QueuePreQLocations &&
            (groups.IsPreQueueDevice(location) ||
             (existing != nullptr && (groups.IsServiceDevice(location) || groups.IsParkDevice(location)))))
            return refuseField("Queue location is an existing routing device and cannot be used.\n\rPlease "
                               "enter a different queue location.",
                               page, "QueueLocationEdit");
        if (groups.IsPreQueueDevice(location))
            return refuseField("Queue location cannot be a routing device." + other, page,
                               "QueueLocationEdit");
        if (existing == nullptr && groups.IsServiceDevice(location))
            return refuseField("Queue location cannot be a member of the service queue device list." + other,
                               page, "QueueLocationEdit");
        TQDXQueueDetails* there = graph_->Queues.FindByLocation(location);
        if (there != nullptr && there != existing)
            return refuseField("A queue with this location already exists.", page, "QueueLocationEdit");
    }
    // A skill may belong to one "ACDQ" queue. The search names that type because the "CALLQ"
    // companion carries the same skill and would otherwise count as a second holder.
    const bool newSkill =
        existing == nullptr || existing->Skills.Count() == 0 || existing->Skills.Items(0)->Skill != f.Skill;
    if (newSkill) {
        TQDXQueueDetails* holder = graph_->Queues.FindByTypeAndSkill(f.Skill->SkillRef, "ACDQ");
        if (holder != nullptr && holder != existing)
            return refuseField("Skill is already allocated to a queue.\n\rPlease select a different skill.",
                               page, "QueueSkillSelectCombo");
    }
    if (graph_->Skills.FindByRef(f.Skill->SkillRef) == nullptr)
        return refuseField("Queue needs skill.\n\rPlease enter a skill.", page, "QueueSkillSelectCombo");
    // The minimum applies only while wrap up is enabled, so 0 is accepted when it is off and 999
    // is refused when it is on.
    if (f.WrapupEnabled && f.WrapupMs < 1000)
        return refuseField(
            "Wrap up has been enabled for this queue but no wrap up time\n\rhas been specified. "
            "Please enter a wrap up time of one second or more.",
            page, "QWrapUpDownSecs");
    if (f.UseCompletionGroups) {
        const auto& g = f.CompletionGroups;
        if (f.CompletionTimeoutMs <= 999)
            return refuseField("You must specify a completion time out period.", kCompletionPage,
                               "CompTimeoutSecsMaskEdit");
        if (g[0] == nullptr && g[1] == nullptr && g[2] == nullptr)
            return refuseField("You must specify at least one completion group.", kCompletionPage,
                               "CompGroup1ComboBox");
        // The control name is built from the slot, counted from one: i = 1 gives
        // "CompGroup2ComboBox".
        for (size_t i = 0; i < 3; ++i)
            if (f.SelectionRequired[i] && g[i] == nullptr)
                return refuseField(
                    "You have specified that a completion group code is required.\nPlease enter a "
                    "completion group.",
                    kCompletionPage, "CompGroup" + std::to_string(i + 1) + "ComboBox");
        const char* twice = "You cannot assign a completion group more than once.";
        // The null tests matter because two empty slots compare equal. Groups A, none, A are
        // refused at the first box, and none, B, B at the second.
        if (g[0] != nullptr && (g[0] == g[1] || g[0] == g[2]))
            return refuseField(twice, kCompletionPage, "CompGroup1ComboBox");
        if (g[1] != nullptr && (g[1] == g[0] || g[1] == g[2]))
            return refuseField(twice, kCompletionPage, "CompGroup2ComboBox");
        if (g[2] != nullptr && (g[2] == g[0] || g[2] == g[1]))
            return refuseField(twice, kCompletionPage, "CompGroup3ComboBox");
    }
    // Overflow settings live in the view, which checks them last and needs the name as it will be
    // stored. Without a view there is nothing more to check.
    return view_ == nullptr || view_->ValidateOverflows(name);
}

// Folds the three ways of failing, which are the failed flag, an empty reference and an exception,
// into the single value kUniqueFailed. Callers must compare with it before using the result as a
// key.
std::string TQDXConfigEditor::newRef(int kind) {
    bool failed = true;
    std::string ref;
    try {
        master_->GetUniqueNumber(kind, failed, ref);
    } catch (const std::exception&) {
        failed = true;
    }
    return failed || ref.empty() ? std::string(kUniqueFailed) : ref;
}

void TQDXConfigEditor::markChanged(const std::string& ref) {
    queue_pairs::MarkChanged(context_, ref);
}

void TQDXConfigEditor::forgetChanged(const std::string& ref) {
    queue_pairs::ForgetChanged(context_, ref);
}

void TQDXConfigEditor::setSkill(TQDXQueueDetails& queue) {
    queue_pairs::SetQueueSkill(queue, Fields.Skill);
}

// Copies Fields into a queue that is already in the graph and has its reference, for new and
// existing queues alike. The location change is then carried over to the "PREQ" device and the
// "QUEM" filter.
void TQDXConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    const TQueueFields& f = Fields;
    queue.IdleTime = 0;
    // Zero counts as not yet assigned, so a new queue gets the next priority and an existing one
    // keeps its place.
    if (queue.QueuePriority == 0)
        queue.QueuePriority = graph_->Queues.NextPriority();
    queue.InService = "Y";
    queue.QueueName = trimmed(f.Name);
    // Kept before it is overwritten, since both the device and the filter item are found by the
    // old location.
    const std::string oldLocation = trimmed(queue.QueueLocation);
    queue.QueueLocation = trimmed(f.Location);
    queue.ProcessType = "TEL";
    queue.SLAAnswerTime = f.AgreedAnswerTime;
    queue.GOS1AnswerTime = f.GoSLevel1;
    queue.GOS1PercentCalls = f.GoSLevel1Calls;
    queue.GOS2AnswerTime = f.GoSLevel2;
    queue.GOS2PercentCalls = f.GoSLevel2Calls;
    if (context_.OpLog)
        context_.OpLog->WriteEntry("UpdateDataObject()-> Queue Details : Queue_Unique_Ref=" + queue.QueueRef +
                                   " InService=" + queue.InService + " QueueName=" + queue.QueueName +
                                   " QueueLocation=" + queue.QueueLocation +
                                   " SLA AgreedAnswerTime=" + std::to_string(queue.SLAAnswerTime) +
                                   " GoSLevel1=" + std::to_string(queue.GOS1AnswerTime) +
                                   " GOS Level1 %age=" + std::to_string(queue.GOS1PercentCalls) +
                                   " GOS Level2=" + std::to_string(queue.GOS2AnswerTime) +
                                   " GOS Level2 %age=" + std::to_string(queue.GOS2PercentCalls) +
                                   " Date/Time(" + LogDateTime() + ")");
    // The overflows are the part of the form that Fields does not hold, so they are taken from the
    // view; without one the queue keeps those it has.
    if (view_ != nullptr)
        view_->StoreOverflows(queue);
    queue.AutoUnavailableInd = f.AutoUnavailable;
    queue.WrapupInd = f.WrapupEnabled;
    queue.WrapupTime = f.WrapupMs;
    queue.VoiceCallType = "B";
    setSkill(queue);
    queue.QueueType = "ACDQ";
    // "C" needs circular to be the sole choice; both set, or neither, gives "L".
    queue.DistributionType = f.Circular && !f.LongestWaiting ? "C" : "L";
    queue.PriorityRouting = f.SkillLevel ? "Y" : "N";
    // All completion values are reset first, so switching the groups off leaves no old time out,
    // flag or reference behind.
    queue.CompletionTimeout = 0;
    queue.CompletionLevel = 0;
    queue.CompletionRequired1 = queue.CompletionRequired2 = queue.CompletionRequired3 = false;
    queue.CompletionGroup1.clear();
    queue.CompletionGroup2.clear();
    queue.CompletionGroup3.clear();
    queue.CompletionInd = f.UseCompletionGroups;
    if (f.UseCompletionGroups) {
        queue.CompletionTimeout = f.CompletionTimeoutMs;
        queue.CompletionLevel = 5;
        queue.CompletionRequired1 = f.SelectionRequired[0];
        queue.CompletionRequired2 = f.SelectionRequired[1];
        queue.CompletionRequired3 = f.SelectionRequired[2];
        auto ref = [](const TQDXCompletionCodeGroup* g) {
            return g == nullptr ? std::string() : g->GroupRef;
        };
        queue.CompletionGroup1 = ref(f.CompletionGroups[0]);
        queue.CompletionGroup2 = ref(f.CompletionGroups[1]);
        queue.CompletionGroup3 = ref(f.CompletionGroups[2]);
    }
    // Keeps one "PREQ" device in step with the location. Going from 2001 to 2005 renumbers the
    // device; if there was no old location, or the renumbering reports false, a device is added to
    // the default group.
    if (registry_->QueuePreQLocations && oldLocation != queue.QueueLocation) {
        const bool renumbered = !oldLocation.empty() && graph_->ResourceGroups.ChangeDeviceNumber(
                                                            "PREQ", oldLocation, queue.QueueLocation);
        TResourceGroup* group = graph_->ResourceGroups.DefaultGroup;
        if (!renumbered && !queue.QueueLocation.empty() && group != nullptr) {
            const std::string ref = newRef(kDeviceRefKind);
            // Without a reference the device is left out and the user is told, but the update goes
            // on and the queue keeps its new location.
            if (ref == kUniqueFailed) {
                inform(kNoReferenceMessage);
            } else {
                auto device = std::make_unique<TQDXDeviceDetails>();
                device->DeviceName = queue.QueueLocation;
                device->DeviceType = "PREQ";
                device->DeviceRef = ref;
                device->ResourceGroupRef = group->ResourceGroupRef;
                group->Devices.PreQueueDevices.Add(std::move(device));
                if (context_.OpLog)
                    context_.OpLog->WriteEntry(
                        "UpdateDataObject()-> Queue Details : PreQLocation.Resource_Group_Unique=" +
                        group->ResourceGroupRef + " Date/Time(" + LogDateTime() + ")");
            }
        }
    }
    // Comes last because the filter item is built from the queue's new name and location.
    updateLocationFilter(queue, oldLocation);
}

// Mirrors the main queue into its companion. It reads the priority, service state and wrap up time
// from the queue itself, so updateDataObject must have run on it first; the links between the two
// are set by UpdateQueue.
void TQDXConfigEditor::updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue) {
    callQueue.QueueName = callQueueName(queue.QueueName);
    callQueue.QueueType = "CALLQ";
    callQueue.ProcessType = "TEL";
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

// Keeps the queue's "QUEM" filter and its item pointing at the current location, creating them
// where absent and removing the filter when the location is blank.
void TQDXConfigEditor::updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation) {
    const std::string location = trimmed(queue.QueueLocation);
    if (location.empty()) {
        DeleteQueueFilterByType(*queue.Filters, "QUEM");
        return;
    }
    // A filter or item whose reference cannot be had is not made: two would share the key.
    TQDXQueueFilter* filter = FindQueueFilterByType(*queue.Filters, "QUEM");
    if (filter == nullptr) {
        const std::string ref = newRef(kFilterRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto made = std::make_unique<TQDXQueueFilter>();
        made->FilterRef = ref;
        made->OwnerRef = queue.QueueRef;
        filter = queue.Filters->Add(std::move(made));
    }
    // The item still holds the old location at this point. After a move from 2001 to 2005,
    // searching for 2005 would miss it and add a second item beside the outdated one.
    TQDXQueueFilterItem* item = FindFilterItemByData(filter->Items, oldLocation);
    if (item == nullptr) {
        const std::string ref = newRef(kFilterItemRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto made = std::make_unique<TQDXQueueFilterItem>(filter);
        made->ItemRef = ref;
        if (graph_->ResourceGroups.DefaultGroup != nullptr)
            made->ResourceGroupRef = graph_->ResourceGroups.DefaultGroup->ResourceGroupRef;
        item = filter->Items.Add(std::move(made));
    }
    // Written for found and newly made entries alike, so an existing filter also picks up a
    // changed description, location or queue name.
    filter->FilterType = "QUEM";
    filter->ProcessType = "TEL";
    const TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.FindByCode("QUEM");
    filter->FilterDesc = reason == nullptr ? std::string() : reason->Description;
    item->FilterRef = filter->FilterRef;
    item->FilterData = location;
    // Cut to 30 characters. The suffix takes 18, so names of up to 12 keep it whole: "Sales" gives
    // "Sales Routing for Queue".
    item->RouteTag = (trimmed(queue.QueueName) + " Routing for Queue").substr(0, 30);
}

// Applies the form to the graph, either to the current queue or, after NewQueue, to a freshly made
// pair. False means a check failed, a reference could not be had, or an exception was caught.
bool TQDXConfigEditor::UpdateQueue() {
    assertMainThread();
    try {
        if (!ValidateQueue())
            return false;
        if (!queueIsNew_ && current_ != nullptr) {
            TQDXQueueDetails& queue = *current_;
            updateDataObject(queue);
            if (TQDXQueueDetails* callQueue = graph_->Queues.FindByRef(queue.QueueLink)) {
                updateCallQueue(queue, *callQueue);
                // The companion's stored row is rewritten only when it is listed too.
                markChanged(callQueue->QueueRef);
            }
            const int row = queueRows_.RowOf(&queue);
            if (row >= 0)
                queueRows_.SetCell(row, 0, trimmed(queue.QueueName));
            modified_ = true;
            markChanged(queue.QueueRef);
            SetPending(PendingKind::Queue, false);
            // Reads the stored values back into Fields, so the form shows the name and location
            // trimmed.
            ShowQueue(&queue);
            return true;
        }
        if (!queueIsNew_)
            return false;
        // Both references first: a queue without one is never made (two would share it).
        const std::string ref = newRef(kQueueRefKind);
        // The second reference is not requested when the first has failed, so the failure is
        // reported once.
        const std::string callRef = ref == kUniqueFailed ? ref : newRef(kQueueRefKind);
        if (ref == kUniqueFailed || callRef == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TQDXQueueDetails>();
        made->QueueRef = ref;
        for (TQueueAlarm& alarm : made->Alarms)
            alarm = {0, 0, 255, false, false};
        CreateDefaultQueueOverflows(*made, "ACD");
        // The default overflows are stamped with the new queue's reference, which ties them to it.
        for (const auto& overflow : *made->Overflows)
            overflow->QueueRef = ref;
        // The graph takes ownership here, and made is empty afterwards; later steps work through
        // the returned reference.
        TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
        updateDataObject(queue);
        auto call = std::make_unique<TQDXQueueDetails>();
        call->QueueRef = callRef;
        call->SLAAnswerTime = call->GOS1AnswerTime = call->GOS1PercentCalls = 0;
        TQDXQueueDetails& callQueue = *graph_->Queues.Add(std::move(call));
        updateCallQueue(queue, callQueue);
        // Each queue names the other. The update path finds the companion through this link, and
        // DeleteQueue uses it to remove both.
        queue.QueueLink = callQueue.QueueRef;
        callQueue.QueueLink = queue.QueueRef;
        addQueueRow(queue);
        // The question comes up only if a default template exists; a No leaves the new queue
        // without the template's breaks.
        if (const TBreakHoursTemplate* defaults = graph_->BreakHoursTemplates.ReturnDefaultTemplate())
            if (askYes("Do you want to assign Default Break Hours template to queue?")) {
                bool toldNoDestination = false;
                ApplyBHTemplateBreaksToQueue(*master_, queue, defaults, false, toldNoDestination);
            }
        // From here on the queue counts as an existing one. ShowQueue makes it current, so a
        // second update edits it instead of creating another pair.
        queueIsNew_ = false;
        modified_ = true;
        // New queues are not entered in the changed list; turning this flag off stands in for
        // that.
        context_.ChangedQueuesOnly = false;
        SetPending(PendingKind::Queue, false);
        ShowQueue(&queue);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TQDXConfigEditor::DeleteQueue() {
    assertMainThread();
    if (current_ == nullptr || queueIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Queue?"))
        return false;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails* queue = current_;
    // The reference, and the location and link below, are copied because the queue object is gone
    // after the loop.
    const std::string ref = trimmed(queue->QueueRef);
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, true, true, &graph_->Agents))
        return false;
    if (graph_->DirectoryDetails.Branches.FindBranchByQueueRef(ref) != nullptr) {
        inform("Queue Exists in a Branch.");
        return false;
    }
    // The row has to be found while the queue is still current, since the list knows it by address
    // alone.
    const int row = queueRows_.RowOf(queue);
    const std::string location = trimmed(queue->QueueLocation);
    const std::string link = trimmed(queue->QueueLink);
    // Removes the queue and then its companion; a blank link means there is no companion to
    // remove.
    for (const std::string& gone : {ref, link}) {
        if (gone.empty())
            continue;
        // A deleted queue's reference leaves the list, or the writer would stop at it.
        forgetChanged(gone);
        queue_pairs::DeleteQueue(graph_->Queues, gone);
    }
    // Cleared at once so that it does not go on pointing at the deleted queue.
    current_ = nullptr;
    if (row >= 0)
        queueRows_.Remove(row);
    // Selects the row above the deleted one: after deleting row 3 it is row 2. Row 0, or a queue
    // that was not listed, leads to row 0, and an emptied list shows the blank form.
    const int select = row <= 0 ? 0 : row - 1;
    ShowQueue(queueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(queueRows_.Object(select)) : nullptr);
    modified_ = true;
    // The counterpart of the device that updateDataObject adds; left behind, it would make
    // ValidateQueue refuse this location for another queue.
    if (registry_->QueuePreQLocations && !location.empty())
        graph_->ResourceGroups.RemoveDevice("PREQ", location);
    return true;
}

} // namespace admin
