// The console queue editor's frame and its "Console Queues" page (cnslcfgu.h).
#include "admin/cnslcfgu.h"

#include <algorithm>

#include "admin/admin_context.h"
#include "admin/admin_messages.h"
#include "admin/business_hours.h"
#include "admin/editor_boxes.h"
#include "admin/editor_frame.h"
#include "admin/editor_opening.h"
#include "admin/forward_destinations.h"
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
using editor_detail::validDeviceNumber;

namespace {

constexpr const char* kDetailsPage = "Queue Details";
constexpr const char* kOverflowPage = "Queue Overflow";

// The questions of the pending kinds, in the order they are asked.
constexpr std::array<const char*, 6> kConsoleQuestions{
    kQueueChangedQuestion,
    "The current operator queue details have been changed.\n\rDo you want to abandon changes?",
    "The current operator group details have been changed.\n\rDo you want to abandon changes?",
    kConsoleFilterChangedQuestion,
    "The current call routing group details have been changed.\n\rDo you want to abandon changes?",
    "The current break hours details have been changed.\n\rDo you want to abandon changes?",
};

// The two types differ by forced delivery, which applyFields stores as CONDQ. The CALLQ companions
// made by UpdateQueue fail this test and so stay out of the queue list.
bool isConsoleQueue(const TQDXQueueDetails& queue) {
    const std::string type = trimmed(queue.QueueType);
    return type == "CNSLQ" || type == "CONDQ";
}

} // namespace

TConsoleConfigEditor::TConsoleConfigEditor(TAdminContext& context) : context_(context) {}
TConsoleConfigEditor::~TConsoleConfigEditor() = default;

// Makes the break hours part on first use and connects it to the open graph. Later calls return
// the same object, so callers may keep using it across a reopening.
TBusinessHours& TConsoleConfigEditor::BusinessHours() {
    if (!businessHours_) {
        // The view builds its controls from the variant before any graph is opened.
        TBusinessHoursSetup blank;
        blank.Variant = ConsoleBusinessHoursVariant();
        businessHours_ = std::make_unique<TBusinessHours>(std::move(blank));
    }
    // The queue list's address tells whether the part already works on this graph. If it does, the
    // setup is left alone.
    if (graph_ && businessHours_->Setup().Queues != &graph_->Queues) {
        TBusinessHoursSetup setup;
        setup.Variant = ConsoleBusinessHoursVariant();
        setup.Master = master_.get();
        setup.Graph = *graph_;
        setup.Queues = &graph_->Queues;
        setup.Reasons = &graph_->BreakReasonCodes;
        setup.Templates = &graph_->BreakHoursTemplates;
        setup.Defaults = &graph_->DefaultDetails;
        setup.Registry = registry_.get();
        setup.QueueTypes = {"CNSLQ", "CONDQ"};
        setup.TemplateType = "CALL";
        // The part reports back through these functions, which capture this editor, so it can ask
        // the editor's questions and set its modified and pending marks.
        setup.ConfirmAbandonChanges = [this] { return ConfirmAbandonChanges(); };
        setup.SetModified = [this] { modified_ = true; };
        setup.SetBreakChanged = [this](bool on) { SetPending(ConsolePending::QueueBreak, on); };
        setup.WriteLog = [this](const std::string& line) { writeLog(line); };
        businessHours_->SetUp(std::move(setup));
    }
    return *businessHours_;
}

// Without an operation log the line is dropped, so callers need not test for one.
void TConsoleConfigEditor::writeLog(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

// Closes everything after a failed opening and returns false, so FormInitialise can return its
// result directly. The break hours part gets a blank setup first, because its setup holds pointers
// to the graph, the master and the registry data released next.
bool TConsoleConfigEditor::refuse() {
    if (businessHours_) {
        TBusinessHoursSetup blank;
        blank.Variant = ConsoleBusinessHoursVariant();
        businessHours_->SetUp(std::move(blank));
    }
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

// Uses master_ without a test, so the databases must be open. Callers compare the result with
// kUniqueFailed before using it.
std::string TConsoleConfigEditor::newRef(int kind) {
    return queue_pairs::NewRef(*master_, kind);
}

// Opens the databases, loads the console graph and fills the pages. A failed opening or a standard
// exception on the way goes through refuse, so false means that no graph, master or registry data
// is left open.
bool TConsoleConfigEditor::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpening opening;
        opening.Title = "Console Plexa Configuration";
        opening.NameDescription = true;
        // The console graph is the editor's own; the opening's holds nothing it reads.
        opening.Load = [this](TQDXSQLMaster& master, TQDXStaticDetails&, int32_t& status) {
            graph_ = std::make_unique<TCnslStaticDetails>(&master);
            master.LoadCnslStaticDetails(*graph_, status);
        };
        // The shared opening hands back a graph of its own through this pointer, and the editor
        // works with graph_ instead.
        std::unique_ptr<TQDXStaticDetails> unused;
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, unused))
            return refuse();
        // The state of an earlier opening is reset before the lists are filled. The changed-queue
        // list starts empty, and the flag beside it stays on until a queue is made or deleted.
        ClearPending();
        modified_ = false;
        queueIsNew_ = false;
        context_.ChangedQueuesOnly = true;
        context_.ChangedQueues.clear();
        PopulateLists();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// Fills every page from the graph just loaded. The queue list comes first because the filter
// page's queue list is copied from its rows.
void TConsoleConfigEditor::PopulateLists() {
    queueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = queue_pairs::QueuesByName(graph_->Queues, isConsoleQueue);
    for (TQDXQueueDetails* queue : queues)
        addQueueRow(*queue);
    ShowQueue(nullptr);
    FillResourceGroupCombo("CNSLQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    filterTypeRows_.Clear();
    std::vector<TQDXReasonCodeDetails*> types;
    static constexpr std::array<const char*, 7> kNeverOffered{"AGTM", "QUEM",  "NOQM", "NODM",
                                                              "RTAG", "LABEL", "AGTL"};
    // Types in the list above are not offered for new console filters.
    for (int i = 0; i < graph_->QFLReasonCodes.Count(); ++i) {
        TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.Items(i);
        if (std::find(kNeverOffered.begin(), kNeverOffered.end(), trimmed(reason->Code)) ==
            kNeverOffered.end())
            types.push_back(reason);
    }
    std::stable_sort(types.begin(), types.end(),
                     [](const TQDXReasonCodeDetails* a, const TQDXReasonCodeDetails* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    for (TQDXReasonCodeDetails* reason : types)
        filterTypeRows_.Add({trimmed(reason->Description)}, reason);
    filterQueueRows_.Clear();
    // Both lists hold the same queue pointers, which is why UpdateQueue and DeleteQueue have to
    // change the two together.
    for (int i = 0; i < queueRows_.Count(); ++i)
        filterQueueRows_.Add({queueRows_.CellText(i, 0)}, queueRows_.Object(i));
    filterQueue_ = nullptr;
    showQueueFilters();
    for (Page page : {OperatorQueues, OperatorGroups, OperatorPageGroups})
        fillOwners(page);
    const std::vector<TQDXQueueDetails*> routing = RoutingQueues();
    // routingQueue_ is cleared first, since after a reopening it could still name a queue of the
    // earlier graph.
    routingQueue_ = nullptr;
    SelectRoutingQueue(routing.empty() ? nullptr : routing.front());
    ClearPending();
}

// Asks about each pending edit in turn and drops those given up. The index serves three purposes:
// the place in pending_, the ConsolePending value and the question, so the three orders must stay
// the same.
int TConsoleConfigEditor::ConfirmAbandonChanges() {
    // The first No ends the questions: a later Yes must not drop the edit kept by it.
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (!pending_[i])
            continue;
        if (!askYes(kConsoleQuestions[i])) {
            // The kind that got the No is kept in pageOfNo_, so the page with the unsaved edit can
            // be identified afterwards.
            pageOfNo_ = static_cast<ConsolePending>(i);
            return static_cast<int>(ModalAnswer::No);
        }
        pending_[i] = false;
        // The mark is cleared before the page is shown again from the stored data, so the
        // abandoned entries disappear from it.
        const auto kind = static_cast<ConsolePending>(i);
        if (kind == ConsolePending::OperatorQueues)
            showOwner(OperatorQueues);
        // One pending kind covers both the operator groups and the page groups, so both pages are
        // shown again.
        if (kind == ConsolePending::OperatorGroups)
            for (Page page : {OperatorGroups, OperatorPageGroups})
                showOwner(page);
        if (kind == ConsolePending::RouteGroups)
            showOwner(RouteGroups);
        if (kind == ConsolePending::FilterItem)
            showFilterItem(nullptr);
    }
    // Template changes of the break hours part are tracked there and not in pending_, so they are
    // asked about last. A No is recorded under the break kind.
    if (businessHours_ && businessHours_->ConfirmTemplateChanges() != static_cast<int>(ModalAnswer::Yes)) {
        pageOfNo_ = ConsolePending::QueueBreak;
        return static_cast<int>(ModalAnswer::No);
    }
    return static_cast<int>(ModalAnswer::Yes);
}

bool TConsoleConfigEditor::OK() {
    assertMainThread();
    // The steps are passed as functions, so modified_ is read when the routine asks for it and not
    // when this call is made.
    return SaveAfterQuestions([this] { return ConfirmAbandonChanges(); }, [this] { return modified_; },
                              [this](int32_t& status) { master_->SaveCnslStaticDetails(*graph_, status); });
}

// True means that the editor may close. With nothing modified there is no question.
bool TConsoleConfigEditor::Cancel() {
    assertMainThread();
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

// ---- Console Queues page ----

void TConsoleConfigEditor::addQueueRow(TQDXQueueDetails& queue) {
    queueRows_.Add({trimmed(queue.QueueName)}, &queue);
}

// The companion is found by its QueueLink, which holds this queue's reference. A null queue or one
// with a blank reference has no companion, and the search is not made.
TQDXQueueDetails* TConsoleConfigEditor::Companion(const TQDXQueueDetails* queue) const {
    if (queue == nullptr || trimmed(queue->QueueRef).empty())
        return nullptr;
    return graph_->Queues.FindByLinkRef(queue->QueueRef);
}

// Makes the queue current and loads its fields, or blanks them for null. It ends the new-queue
// state and clears the pending mark, so NewQueue sets both after calling it.
void TConsoleConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    TConsoleQueueFields f;
    if (queue != nullptr) {
        f.Name = trimmed(queue->QueueName);
        f.Location = trimmed(queue->QueueLocation);
        const bool forced = trimmed(queue->QueueType) == "CONDQ";
        f.ForcedDelivery = forced;
        // The distribution choice is shown only for forced delivery. A CNSLQ queue has "L" stored
        // by applyFields, yet shows neither option as set.
        f.LongestWaiting = forced && trimmed(queue->DistributionType) == "L";
        f.Circular = forced && trimmed(queue->DistributionType) == "C";
    }
    Fields = f;
    if (view_ != nullptr)
        view_->ShowOverflows(queue);
    queueIsNew_ = false;
    SetPending(ConsolePending::Queue, false);
}

bool TConsoleConfigEditor::SelectQueueRow(int row) {
    TQDXQueueDetails* queue = row >= 0 && row < queueRows_.Count()
                                  ? static_cast<TQDXQueueDetails*>(queueRows_.Object(row))
                                  : nullptr;
    // Selecting the queue already shown does nothing and keeps its unsaved entries. While a new
    // queue is being entered current_ is null, so the flag is needed to tell that case from no
    // selection.
    if (queue == current_ && !queueIsNew_)
        return true;
    if (Pending(ConsolePending::Queue) && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(queue);
    return true;
}

// Only the fields are prepared here; UpdateQueue makes the queue. The flag and the mark follow
// ShowQueue, which clears them.
bool TConsoleConfigEditor::NewQueue() {
    if (Pending(ConsolePending::Queue) && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(nullptr);
    queueIsNew_ = true;
    SetPending(ConsolePending::Queue, true);
    focus(kDetailsPage, "QueueNameEdit");
    return true;
}

void TConsoleConfigEditor::focus(const std::string& subPage, const std::string& control) {
    if (view_ != nullptr)
        view_->FocusQueueControl(subPage, control);
}

// Returns false in every case, so ValidateQueue can show the message, move the cursor and leave in
// one statement.
bool TConsoleConfigEditor::refuseField(const std::string& text, const std::string& subPage,
                                       const std::string& control) {
    inform(text);
    focus(subPage, control);
    return false;
}

// Checks the name, then the location, then the overflows and last the digits of the location. It
// changes no queue, and the first failure ends it with its own message.
bool TConsoleConfigEditor::ValidateQueue() {
    const TRegistryData& r = *registry_;
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(Fields.Name), location = trimmed(Fields.Location);
    const auto page = kDetailsPage;
    if (name.empty())
        return refuseField("A name must be entered for the queue.", page, "QueueNameEdit");
    TQDXQueueDetails* named = graph_->Queues.FindByName(name);
    // A queue that keeps its stored name passes even if the search finds another queue of that
    // name. A new queue has no stored name, so any match is refused.
    if (named != nullptr && named != existing &&
        (existing == nullptr || trimmed(existing->QueueName) != name))
        return refuseField("A queue with this name already exists.\n\rPlease enter a different queue name.",
                           page, "QueueNameEdit");
    // A blank location is accepted only when the registry does not ask for validation. It then
    // skips the device tests and the digit test.
    const bool blankOK = !r.ValidateQueueLocation && location.empty();
    if (!blankOK) {
        if (location.empty())
            return refuseField("A location must be entered for the queue.", page, "QueueLocationEdit");
        const std::string other = "\n\rPlease enter a different device number.";
        const TResourceGroupList& groups = graph_->ResourceGroups;
        if (IsHuntGroupHeadNumber(location, *graph_))
            return refuseField("Queue location cannot be hunt group header." + other, page,
                               "QueueLocationEdit");
        if (r.Version != "Tarsel" && groups.IsGatewayDevice(location))
            return refuseField("Queue location cannot be a member of the hunt group device list." + other,
                               page, "QueueLocationEdit");
        if (groups.IsTrunkDevice(location))
            return refuseField("Queue location cannot be a trunk device." + other, page, "QueueLocationEdit");
        if (groups.IsServiceDevice(location))
            return refuseField("Queue location cannot be a member of the service queue device list." + other,
                               page, "QueueLocationEdit");
        // A new queue counts as moved. A queue saved with "3001" still as its location does not,
        // and skips the search for another queue there.
        const bool moved = existing == nullptr || trimmed(existing->QueueLocation) != location;
        // A queue's own pre-queue device stays its location.
        if (groups.IsPreQueueDevice(location) && moved)
            return refuseField("Queue location cannot be a routing device." + other, page,
                               "QueueLocationEdit");
        if (moved) {
            TQDXQueueDetails* at = graph_->Queues.FindQueueAtLocation(location);
            if (at != nullptr && at != existing)
                return refuseField("A queue with this location already exists.", page, "QueueLocationEdit");
        }
    }
    // The overflows are held by the view, so without a view they are not checked.
    if (view_ != nullptr && !view_->ValidateOverflows(name))
        return false;
    if (r.DeviceConfiguration == "Device Numbers" && !blankOK && !validDeviceNumber(location))
        return refuseField(
            "Queue location number must not contain non numeric characters.\n\rPlease enter a valid number",
            page, "QueueLocationEdit");
    return true;
}

// Copies the checked fields into the queue, for new and existing queues alike. The reference must
// be set already, because the log line names it.
void TConsoleConfigEditor::applyFields(TQDXQueueDetails& queue) {
    queue.QueueName = trimmed(Fields.Name).substr(0, 30);
    queue.QueueLocation = trimmed(Fields.Location).substr(0, 40);
    queue.QueueType = Fields.ForcedDelivery ? "CONDQ" : "CNSLQ";
    // "C" needs forced delivery with Circular on and LongestWaiting off. Every other mix gives
    // "L", so with both options set the queue is stored as "L".
    queue.DistributionType = Fields.ForcedDelivery && Fields.Circular && !Fields.LongestWaiting ? "C" : "L";
    queue.InService = "Y";
    queue.ProcessType = "TEL";
    queue.VoiceCallType = "B";
    if (view_ != nullptr)
        view_->StoreOverflows(queue);
    writeLog("UpdateQueueButtonClick()-> Console Queue Details : Queue_Unique_Ref=" + queue.QueueRef +
             " QueueName=" + queue.QueueName + " QueueLocation=" + queue.QueueLocation +
             " QueueType=" + queue.QueueType + " Date/Time(" + LogDateTime() + ")");
}

// Does nothing unless the registry places queue locations among the pre-queue devices. The
// function passed along supplies a reference when one is needed.
void TConsoleConfigEditor::movePreQueueDevice(const std::string& oldLocation, const std::string& location) {
    if (registry_->QueuePreQLocations)
        queue_pairs::MovePreQueueDevice(graph_->ResourceGroups, oldLocation, location,
                                        [this] { return newRef(kDeviceRefKind); });
}

bool TConsoleConfigEditor::UpdateQueue() {
    assertMainThread();
    try {
        if (!queueIsNew_ && current_ != nullptr)
            queue_pairs::MarkChanged(context_, current_->QueueRef);
        if (!ValidateQueue())
            return false;
        HourglassCursor hourglass;
        if (!queueIsNew_) {
            if (current_ == nullptr)
                return false;
            TQDXQueueDetails& queue = *current_;
            // The old location is copied before applyFields overwrites it, because the pre-queue
            // device and the location filter are both found by it.
            const std::string oldLocation = trimmed(queue.QueueLocation);
            applyFields(queue);
            movePreQueueDevice(oldLocation, trimmed(queue.QueueLocation));
            if (TQDXQueueDetails* companion = Companion(&queue)) {
                // The companion's name is derived from the queue's, so a rename has to reach it as
                // well.
                companion->QueueName = queue_pairs::CallQueueName(queue.QueueName);
                // The companion's row holds the new name too.
                queue_pairs::MarkChanged(context_, companion->QueueRef);
            }
            queue_pairs::UpdateLocationFilter(*master_, queue, oldLocation, graph_->QFLReasonCodes,
                                              graph_->ResourceGroups);
            // The system skill's description is built from the queue name in the same way as for a
            // new queue, so a rename updates it: "Sales" gives "Sales System Skill".
            if (TQDXSkillDetails* skill = queue_pairs::SystemSkill(queue))
                skill->Description = (trimmed(queue.QueueName) + " System Skill").substr(0, 50);
            const std::string name = trimmed(queue.QueueName);
            // The operator lists take the new name, their unapplied entries kept.
            for (TEditorRows* rows : {&queueRows_, &filterQueueRows_, &pages_[OperatorQueues].Available,
                                      &pages_[OperatorQueues].Used})
                if (const int row = rows->RowOf(&queue); row >= 0)
                    rows->SetCell(row, 0, name);
            // The routing tags shown take the location item's new tag.
            TAssignmentPage& routing = pages_[RouteGroups];
            for (int row = 0; row < routing.Owners.Count(); ++row)
                routing.Owners.SetCell(
                    row, 0, trimmed(static_cast<TQDXQueueFilterItem*>(routing.Owners.Object(row))->RouteTag));
            modified_ = true;
            ShowQueue(&queue);
            return true;
        }
        // Every reference first: nothing is made with an empty or failed one.
        std::array<std::string, 3> refs;
        // The first two references are for the queue and its companion, the third for the system
        // skill. If one fails the graph is still unchanged.
        for (size_t i = 0; i < refs.size(); ++i) {
            refs[i] = newRef(i == 2 ? kSkillRefKind : kQueueRefKind);
            if (refs[i] == kUniqueFailed) {
                inform(kNoReferenceMessage);
                return false;
            }
        }
        context_.ChangedQueuesOnly = false;
        auto made = std::make_unique<TQDXQueueDetails>();
        made->QueueRef = refs[0];
        CreateDefaultQueueOverflows(*made, "CNSL");
        // The default overflows are made without this queue's reference being passed in, so each
        // one gets it here.
        for (const auto& overflow : *made->Overflows)
            overflow->QueueRef = refs[0];
        TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
        applyFields(queue);
        // A new queue has no earlier location, so the old one is passed as empty.
        movePreQueueDevice("", trimmed(queue.QueueLocation));
        auto skill = std::make_unique<TQDXSkillDetails>();
        skill->SkillRef = refs[2];
        skill->SkillName = "System";
        skill->Description = (trimmed(queue.QueueName) + " System Skill").substr(0, 50);
        skill->SkillPriority = 1;
        skill->SystemSkill = "Y";
        skill->ProcessType = "TEL";
        TQDXSkillDetails& system = *graph_->Skills.Add(std::move(skill));
        queue_pairs::LinkQueueSkill(queue, system, 1);
        // Every console queue made here gets a CALLQ companion, linked in both directions.
        // Companion finds it by its QueueLink, and DeleteQueue removes the two together.
        auto call = std::make_unique<TQDXQueueDetails>();
        call->QueueRef = refs[1];
        call->QueueName = queue_pairs::CallQueueName(queue.QueueName);
        call->QueueType = "CALLQ";
        call->ProcessType = "TEL";
        call->InService = queue.InService;
        call->VoiceCallType = "B";
        call->QueueLink = queue.QueueRef;
        TQDXQueueDetails& companion = *graph_->Queues.Add(std::move(call));
        // The companion's link names the same skill row.
        queue_pairs::LinkQueueSkill(companion, system, 1);
        queue.QueueLink = companion.QueueRef;
        // This runs once the companion exists and both links are set.
        queue_pairs::UpdateLocationFilter(*master_, queue, trimmed(queue.QueueLocation),
                                          graph_->QFLReasonCodes, graph_->ResourceGroups);
        addQueueRow(queue);
        filterQueueRows_.Add({trimmed(queue.QueueName)}, &queue);
        // The question appears only if a default template exists, and No leaves the new queue
        // without the template's breaks.
        if (const TBreakHoursTemplate* defaults = graph_->BreakHoursTemplates.ReturnDefaultTemplate())
            if (askYes("Do you want to assign Default Break Hours template to queue?")) {
                bool told = false;
                ApplyBHTemplateBreaksToQueue(*master_, queue, defaults, false, told);
            }
        // The list of available queues is in use only while an owner is chosen on that page, so
        // the new queue is added just then.
        if (pages_[OperatorQueues].Owner >= 0)
            pages_[OperatorQueues].Available.Add({trimmed(queue.QueueName)}, &queue);
        // The routing page's combo had no queue: it shows the first now.
        if (routingQueue_ == nullptr)
            SelectRoutingQueue(&queue);
        modified_ = true;
        ShowQueue(&queue);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Removes the routing allocations that target one filter item. It needs the item's reference, so
// it must run before the item is freed.
void TConsoleConfigEditor::removeRouteAllocations(const TQDXQueueFilterItem& item) {
    TGroupAllocationsList& allocations = graph_->DirectoryGroups.RouteAllocations;
    // The loop runs from the end because a delete moves the later entries down; counting upwards
    // would skip the one after each deleted entry.
    for (int i = allocations.Count() - 1; i >= 0; --i)
        if (allocations.Items(i)->TargetRef == item.ItemRef)
            allocations.Delete(i);
}

void TConsoleConfigEditor::removeRouteAllocations(const TQDXQueueDetails& queue) {
    for (const auto& filter : *queue.Filters)
        for (const auto& item : filter->Items)
            removeRouteAllocations(*item);
}

// Removes the queue with its companion, system skill, routing allocations and rows. The order
// matters: whatever is found through the queue, or points to it, is dealt with before the queue
// itself is freed.
bool TConsoleConfigEditor::DeleteQueue() {
    assertMainThread();
    if (current_ == nullptr || queueIsNew_)
        return false;
    if (!askYes("Are you sure you want to delete the selected Queue?"))
        return false;
    HourglassCursor hourglass;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails* queue = current_;
    // The reference is copied because it is still needed to forget and delete the queue.
    const std::string ref = trimmed(queue->QueueRef);
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, true, false, nullptr))
        return false;
    const std::string location = trimmed(queue->QueueLocation);
    if (registry_->QueuePreQLocations && !location.empty())
        graph_->ResourceGroups.RemoveDevice("PREQ", location);
    if (TQDXQueueDetails* companion = Companion(queue)) {
        // The allocations of the companion's items are removed while those items can still be
        // listed.
        removeRouteAllocations(*companion);
        // A deleted queue's reference leaves the list, or the writer would stop at it.
        queue_pairs::ForgetChanged(context_, companion->QueueRef);
        queue_pairs::DeleteQueue(graph_->Queues, companion->QueueRef);
    }
    for (TEditorRows* rows : {&queueRows_, &filterQueueRows_})
        if (const int row = rows->RowOf(queue); row >= 0)
            rows->Remove(row);
    // The filter page is emptied if it shows this queue, since its rows point to items that go
    // with the queue.
    if (filterQueue_ == queue) {
        filterQueue_ = nullptr;
        showQueueFilters();
    }
    // The break hours part holds its own pointer to the queue, so it is told to let go before the
    // delete.
    if (businessHours_ && businessHours_->Queue() == queue)
        businessHours_->LoadQueueBreaks(nullptr);
    // The system skill is found through the queue, so it has to go while the queue still exists.
    queue_pairs::DeleteSkill(graph_->Skills, graph_->Queues, graph_->Agents,
                             queue_pairs::SystemSkill(*queue));
    removeRouteAllocations(*queue);
    queue_pairs::ForgetChanged(context_, ref);
    // current_ is cleared first, so it does not point to a deleted queue while the remaining pages
    // are rebuilt.
    current_ = nullptr;
    queue_pairs::DeleteQueue(graph_->Queues, ref);
    if (routingQueue_ == queue) {
        // Its routing rows name freed items: they are built again, unapplied edits dropped.
        SetPending(ConsolePending::RouteGroups, false);
        const std::vector<TQDXQueueDetails*> routing = RoutingQueues();
        routingQueue_ = nullptr;
        SelectRoutingQueue(routing.empty() ? nullptr : routing.front());
    }
    // The operator page is built again from the graph, which no longer has the queue.
    fillOwners(OperatorQueues);
    modified_ = true;
    // The first remaining queue is shown, or blank fields when the list is empty. ShowQueue also
    // clears the pending mark that belonged to the deleted queue.
    ShowQueue(queueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(queueRows_.Object(0)) : nullptr);
    return true;
}

} // namespace admin
