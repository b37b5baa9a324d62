// The console queue editor's frame and its "Console Queues" page (console_editor.h).
#include "admin/queues/console_editor.h"

#include <algorithm>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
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

using editor_detail::askYes;
using editor_detail::trimmed;

namespace {

constexpr const char* kDetailsPage = "Queue Details";

// Settings that turn the shared queue editor core into the console editor. ConfirmAbandonChanges
// casts a question's index straight to ConsolePending, so the order of the questions here has to
// agree with that enum.
TQueueEditorVariant consoleVariant() {
    TQueueEditorVariant v = QueueEditorVariant(
        "Console Plexa Configuration", "CNSLQ", "TEL", "CNSL",
        {kQueueChangedQuestion,
         "The current operator queue details have been changed.\n\rDo you want to abandon changes?",
         "The current operator group details have been changed.\n\rDo you want to abandon changes?",
         kFilterChangedQuestion,
         "The current call routing group details have been changed.\n\rDo you want to abandon changes?",
         "The current break hours details have been changed.\n\rDo you want to abandon changes?"});
    // The core takes its pending slots as plain ints, so the enum values are converted once here.
    v.QueuePending = static_cast<int>(ConsolePending::Queue);
    v.FilterPending = static_cast<int>(ConsolePending::FilterItem);
    v.BreakPending = static_cast<int>(ConsolePending::QueueBreak);
    v.FilterItemHeadings = {"Call filter type", "Number",         "Routing Tag",
                            "Priority",         "Resource Group", "Salutaion"};
    v.BreakHours.Variant = ConsoleBusinessHoursVariant();
    // The same two queue types that isConsoleQueue accepts; a type added to one belongs in the
    // other as well.
    v.BreakHours.QueueTypes = {"CNSLQ", "CONDQ"};
    v.BreakHours.TemplateType = "CALL";
    return v;
}

// The description of a queue's system skill, by the queue's name as stored.
std::string systemSkillDescription(const std::string& queueName) {
    // The suffix takes 13 characters, so a 30-character name gives 43 and fits. A 40-character
    // name would give 53 and lose its last three letters, ending in "System Sk".
    return (editor_detail::trimmed(queueName) + " System Skill").substr(0, 50);
}

// CNSLQ is the plain console queue and CONDQ the one with forced delivery. The type is trimmed
// first, so a padded value still matches.
bool isConsoleQueue(const TQDXQueueDetails& queue) {
    const std::string type = trimmed(queue.QueueType);
    return type == "CNSLQ" || type == "CONDQ";
}

} // namespace

TConsoleConfigEditor::TConsoleConfigEditor(TAdminContext& context)
    : TQueueEditorCore(context, consoleVariant()) {}
TConsoleConfigEditor::~TConsoleConfigEditor() = default;

// The first callback builds a new graph and loads it, the second fills the lists from it.
// Replacing graph_ frees the former graph, so list rows and queue pointers taken from that one are
// unusable until PopulateLists has run.
bool TConsoleConfigEditor::FormInitialise() {
    return openOwnGraph(
        "Console Plexa Configuration",
        [this](TQDXSQLMaster& master, int32_t& status) {
            graph_ = std::make_unique<TCnslStaticDetails>(&master);
            master.LoadCnslStaticDetails(*graph_, status);
        },
        [this] { PopulateLists(); });
}

// Rebuilds the lists from the loaded graph. The rows carry raw pointers to objects the graph owns,
// so they must not outlive it.
void TConsoleConfigEditor::PopulateLists() {
    queueRows_.Clear();
    for (TQDXQueueDetails* queue : queue_pairs::QueuesByName(graph_->Queues, isConsoleQueue))
        addQueueRow(*queue);
    ShowQueue(nullptr);
    FillResourceGroupCombo("CNSLQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    fillFilterTypes({"AGTM", "QUEM", "NOQM", "NODM", "RTAG", "LABEL", "AGTL"}, true);
    filterQueueRows_.Clear();
    // Copies names and queue pointers in the same order, so row i means the same queue in both
    // lists at this point. The text is a copy too, which is why UpdateQueue renames both lists.
    for (int i = 0; i < queueRows_.Count(); ++i)
        filterQueueRows_.Add({queueRows_.CellText(i, 0)}, queueRows_.Object(i));
    filterQueue_ = nullptr;
    showCompanionFilters();
    // RouteGroups is left out because its rows depend on the routing queue, chosen below.
    for (Page page : {OperatorQueues, OperatorGroups, OperatorPageGroups})
        fillOwners(page);
    const std::vector<TQDXQueueDetails*> routing = RoutingQueues();
    // Cleared first so that SelectRoutingQueue does not start from a queue of an earlier graph.
    routingQueue_ = nullptr;
    SelectRoutingQueue(routing.empty() ? nullptr : routing.front());
    // Comes last, so that no flag raised while the lists were being filled survives as a user's
    // change.
    ClearPending();
}

// Asks about each pending kind in turn. A yes drops the flag and shows the stored data again; a no
// records its kind in pageOfNo_.
int TConsoleConfigEditor::ConfirmAbandonChanges() {
    const int no = askPendingQuestions([this](size_t i) { return pending(i); },
                                       [this](size_t i, bool yes) {
                                           const auto kind = static_cast<ConsolePending>(i);
                                           if (!yes) {
                                               pageOfNo_ = kind;
                                               return;
                                           }
                                           setPending(static_cast<int>(i), false);
                                           // Queue and QueueBreak have no branch below: for them a
                                           // yes only clears the flag.
                                           if (kind == ConsolePending::OperatorQueues)
                                               showOwner(OperatorQueues);
                                           // One pending kind covers both group pages, so both are
                                           // shown afresh.
                                           if (kind == ConsolePending::OperatorGroups)
                                               for (Page page : {OperatorGroups, OperatorPageGroups})
                                                   showOwner(page);
                                           if (kind == ConsolePending::RouteGroups)
                                               showOwner(RouteGroups);
                                           if (kind == ConsolePending::FilterItem)
                                               showFilterItem(nullptr);
                                       });
    // A no to the templates question does not come through the callback with an index of its own,
    // so its page is set here.
    if (no == kTemplatesNo)
        pageOfNo_ = ConsolePending::QueueBreak;
    return confirmAnswer(no);
}

bool TConsoleConfigEditor::OK() {
    return save([this](int32_t& status) { master_->SaveCnslStaticDetails(*graph_, status); });
}

// ---- Console Queues page ----

void TConsoleConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    // Null is allowed and leaves the fields at their defaults, with no current queue.
    current_ = queue;
    TConsoleQueueFields f;
    if (queue != nullptr) {
        f.Name = trimmed(queue->QueueName);
        f.Location = trimmed(queue->QueueLocation);
        // The distribution choice is shown only for forced delivery. A CNSLQ queue stored with "L"
        // shows neither option set, while a CONDQ queue with "C" shows Circular.
        const bool forced = trimmed(queue->QueueType) == "CONDQ";
        f.ForcedDelivery = forced;
        f.LongestWaiting = forced && trimmed(queue->DistributionType) == "L";
        f.Circular = forced && trimmed(queue->DistributionType) == "C";
    }
    Fields = f;
    queueShown(queue);
    queueIsNew_ = false;
}

// Returns false, with the page untouched, when the user keeps the unapplied changes.
bool TConsoleConfigEditor::NewQueue() {
    if (Pending(ConsolePending::Queue) && !askYes(kQueueChangedQuestion))
        return false;
    // ShowQueue resets queueIsNew_, so the flag can only be set after this call.
    ShowQueue(nullptr);
    queueIsNew_ = true;
    // A new queue counts as pending at once, even before anything is typed.
    SetPending(ConsolePending::Queue, true);
    focusQueue("QueueNameEdit");
    return true;
}

void TConsoleConfigEditor::focusQueue(const std::string& control) {
    if (queueView_ != nullptr)
        queueView_->FocusQueueControl(kDetailsPage, control);
}

// The checks stop at the first failure. validateOwnQueue runs first because it fills blankOK,
// which the closing number check needs; the overflow check is skipped when there is no view.
bool TConsoleConfigEditor::ValidateQueue() {
    bool blankOK = false;
    if (!validateOwnQueue(true, blankOK))
        return false;
    if (view_ != nullptr && !view_->ValidateOverflows(trimmed(Fields.Name)))
        return false;
    return validOwnQueueNumber(blankOK);
}

void TConsoleConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    stampOwnQueue(queue, Fields.ForcedDelivery ? "CONDQ" : "CNSLQ");
    // "C" needs forced delivery with Circular alone. Longest waiting wins if both are set, and
    // every other combination, including a plain CNSLQ queue, stores "L".
    queue.DistributionType = Fields.ForcedDelivery && Fields.Circular && !Fields.LongestWaiting ? "C" : "L";
    queue.VoiceCallType = "B";
    storeOverflows(queue);
    writeLog("UpdateQueueButtonClick()-> Console Queue Details : Queue_Unique_Ref=" + queue.QueueRef +
             " QueueName=" + queue.QueueName + " QueueLocation=" + queue.QueueLocation +
             " QueueType=" + queue.QueueType + " Date/Time(" + LogDateTime() + ")");
}

// Hands updateOwnQueue two callbacks: one brings dependent data and lists into line with a
// rewritten queue, the other creates a new queue and returns null on failure.
bool TConsoleConfigEditor::UpdateQueue() {
    const auto rewritten = [this](TQDXQueueDetails& queue, const std::string& oldLocation) {
        renameCompanion(queue);
        updateOwnLocationFilter(queue, oldLocation);
        if (TQDXSkillDetails* skill = queue_pairs::SystemSkill(queue))
            skill->Description = systemSkillDescription(queue.QueueName);
        // The operator lists take the new name, their unapplied entries kept.
        renameQueueRows(
            {&queueRows_, &filterQueueRows_, &pages_[OperatorQueues].Available, &pages_[OperatorQueues].Used},
            queue);
        // The routing tags shown take the location item's new tag.
        TAssignmentPage& routing = pages_[RouteGroups];
        // Cell text is a copy of the tag, so each row is read again from its item. The cast relies
        // on every owner row of this page holding a filter item.
        for (int row = 0; row < routing.Owners.Count(); ++row)
            routing.Owners.SetCell(
                row, 0, trimmed(static_cast<TQDXQueueFilterItem*>(routing.Owners.Object(row))->RouteTag));
    };
    return updateOwnQueue(rewritten, [this]() -> TQDXQueueDetails* {
        // The name is cut to 30 characters before the description is built from it. The companion
        // gets the same voice call type that updateDataObject gives the queue.
        TQDXQueueDetails* queue = makeOwnQueue(
            systemSkillDescription(trimmed(Fields.Name).substr(0, 30)), -1, nullptr,
            [](const TQDXQueueDetails&, TQDXQueueDetails& companion) { companion.VoiceCallType = "B"; });
        if (queue == nullptr)
            return nullptr;
        // The question appears only if a default template exists; a no still leaves the queue
        // created.
        if (const TBreakHoursTemplate* defaults = graph_->BreakHoursTemplates.ReturnDefaultTemplate())
            if (askYes("Do you want to assign Default Break Hours template to queue?")) {
                bool told = false;
                ApplyBHTemplateBreaksToQueue(*master_, *queue, defaults, false, told);
            }
        // Without a selected owner there is no list to extend. A queue just created is assigned to
        // nobody, so it goes to Available and not to Used.
        if (pages_[OperatorQueues].Owner >= 0)
            pages_[OperatorQueues].Available.Add({trimmed(queue->QueueName)}, queue);
        // The routing page's combo had no queue: it shows the first now.
        if (routingQueue_ == nullptr)
            SelectRoutingQueue(queue);
        return queue;
    });
}

void TConsoleConfigEditor::removeRouteAllocations(const TQDXQueueFilterItem& item) {
    TGroupAllocationsList& allocations = graph_->DirectoryGroups.RouteAllocations;
    // Runs backwards because Delete shifts later entries down. With matches at 2 and 3, a forward
    // loop would delete 2, step to 3 and miss the one that moved into 2.
    for (int i = allocations.Count() - 1; i >= 0; --i)
        if (allocations.Items(i)->TargetRef == item.ItemRef)
            allocations.Delete(i);
}

// Reads the queue's filters and items, so it has to run while they still exist.
void TConsoleConfigEditor::removeRouteAllocations(const TQDXQueueDetails& queue) {
    for (const auto& filter : *queue.Filters)
        for (const auto& item : filter->Items)
            removeRouteAllocations(*item);
}

bool TConsoleConfigEditor::DeleteQueue() {
    // Kept because current_ may change during the deletion. Afterwards the pointer is only
    // compared, never dereferenced.
    TQDXQueueDetails* queue = current_;
    const auto beforeSkill = [this](TQDXQueueDetails& gone) {
        // The break hours page must let go of the queue before it is freed.
        if (businessHours_ && businessHours_->Queue() == &gone)
            businessHours_->LoadQueueBreaks(nullptr);
        removeRouteAllocations(gone);
    };
    if (!deleteOwnQueue(
            true, true, [this](TQDXQueueDetails& companion) { removeRouteAllocations(companion); },
            beforeSkill))
        return false;
    if (routingQueue_ == queue) {
        // Its routing rows name freed items: they are built again, unapplied edits dropped.
        SetPending(ConsolePending::RouteGroups, false);
        // Collected after the deletion, so the removed queue cannot be chosen again.
        const std::vector<TQDXQueueDetails*> routing = RoutingQueues();
        routingQueue_ = nullptr;
        SelectRoutingQueue(routing.empty() ? nullptr : routing.front());
    }
    // Rebuilds the operator queue page, whose rows could still point to the deleted queue.
    fillOwners(OperatorQueues);
    ShowQueue(rowObject<TQDXQueueDetails>(queueRows_, 0));
    return true;
}

} // namespace admin
