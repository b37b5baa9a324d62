// The application queue editor's controller (aqcfgu.h).
#include "admin/aqcfgu.h"

#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/admin_messages.h"
#include "admin/editor_boxes.h"
#include "admin/editor_frame.h"
#include "admin/editor_opening.h"
#include "admin/forward_destinations.h"
#include "admin/op_log.h"
#include "admin/overflow_editing.h"
#include "admin/registry_data.h"
#include "admin/sql_master.h"
#include "admin/status_texts.h"
#include "platform/registry.h"
#include "queue_pairs.h"
#include "serverlink/scramble.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

constexpr const char* kAppFilterChangedQuestion =
    "The current filter item details have been changed.\n\rDo you want to abandon changes?";
constexpr const char* kAppFilterExists = "Filter already exists.\n\rPlease enter a different filter number.";

// For these types NewFilterItem refuses an item once the type is in use anywhere in the graph, and
// ValidateFilterItem lets the number stay blank.
bool appOneQueueOnly(const std::string& type) {
    return type == "DIVIN" || type == "DIVRT" || type == "DIVEX";
}

} // namespace

// Nothing is opened here: graph_, master_ and registry_ are filled by FormInitialise, and the
// other methods dereference them without a check, so it must succeed first.
TAQConfigEditor::TAQConfigEditor(TAdminContext& context) : context_(context) {}
TAQConfigEditor::~TAQConfigEditor() = default;

// The operation log is optional; without one the line is dropped.
void TAQConfigEditor::writeLog(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

// Drops whatever a failed opening had already built, so the editor never keeps a graph without its
// database. It returns false so that FormInitialise can leave with a single statement.
bool TAQConfigEditor::refuse() {
    graph_.reset();
    master_.reset();
    registry_.reset();
    return false;
}

// Needs an open master_. The result can be kUniqueFailed, which UpdateQueue tests for before it
// builds anything.
std::string TAQConfigEditor::newRef(int kind) {
    return queue_pairs::NewRef(*master_, kind);
}

bool TAQConfigEditor::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpening opening;
        opening.Title = "";
        opening.NameDescription = true;
        // The rows are loaded into this editor's own TAQStaticDetails and not into the graph the
        // opener hands over, whose parameter is left unnamed. That is why the pointer passed for
        // it below is called unused.
        opening.Load = [this](TQDXSQLMaster& master, TQDXStaticDetails&, int32_t& status) {
            graph_ = std::make_unique<TAQStaticDetails>();
            master.LoadAQStaticDetails(*graph_, status);
        };
        std::unique_ptr<TQDXStaticDetails> unused;
        // A caption that starts with " - " loses those three characters below, so " - Main"
        // becomes "Main"; any other caption is kept whole.
        std::string caption;
        if (!OpenEditorDatabases(*context_.Registry, opening, caption, registry_, master_, unused))
            return refuse();
        // The caption names the database alone.
        caption_ = caption.rfind(" - ", 0) == 0 ? caption.substr(3) : caption;
        modified_ = queueIsNew_ = queueChanged_ = filterChanged_ = false;
        // The session starts on the assumption that only existing queues will be edited. Creating
        // or deleting a queue turns this off again in UpdateQueue and DeleteQueue.
        context_.ChangedQueuesOnly = true;
        context_.ChangedQueues.clear();
        // Must follow the opening, since the lists are read from graph_ and the resource group
        // choices from registry_.
        PopulateLists();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// Rebuilds the pick lists of both pages from the graph. The rows hold plain pointers to objects
// owned by graph_, so code that deletes such an object has to take its row away as well.
void TAQConfigEditor::PopulateLists() {
    queueRows_.Clear();
    filterQueueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = queue_pairs::QueuesOfType(graph_->Queues, "APPQ");
    for (TQDXQueueDetails* queue : queues) {
        queueRows_.Add({trimmed(queue->QueueName)}, queue);
        filterQueueRows_.Add({trimmed(queue->QueueName)}, queue);
    }
    FillResourceGroupCombo("APPQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    filterTypeRows_.Clear();
    // Filter types with these codes still exist in the graph and may show up on a queue's items,
    // but the user cannot pick them for a new item.
    static constexpr std::array<const char*, 11> kNeverOffered{"AGTM", "QUEM", "NOQM", "NODM",  "VIPM", "AAM",
                                                               "EXT",  "INT",  "RTAG", "LABEL", "AGTL"};
    std::vector<TQDXReasonCodeDetails*> types;
    for (int i = 0; i < graph_->QFLReasonCodes.Count(); ++i) {
        TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.Items(i);
        if (std::find(kNeverOffered.begin(), kNeverOffered.end(), trimmed(reason->Code)) ==
            kNeverOffered.end())
            types.push_back(reason);
    }
    // Sorted by the trimmed text the user sees, not by code. The stable sort leaves types with
    // equal descriptions in the order they had in the graph.
    std::stable_sort(types.begin(), types.end(),
                     [](const TQDXReasonCodeDetails* a, const TQDXReasonCodeDetails* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    for (TQDXReasonCodeDetails* reason : types)
        filterTypeRows_.Add({trimmed(reason->Description)}, reason);
    // Both pages start with nothing selected, which also clears pointers left over from an earlier
    // fill.
    ShowQueue(nullptr);
    filterQueue_ = nullptr;
    showQueueFilters();
}

// Puts at most one question per call, looking at the queue page first. Yes clears only the flag;
// the typed text stays in the fields until the caller shows something else. No leaves the flag
// set, so the question will come again.
int TAQConfigEditor::ConfirmAbandonChanges() {
    if (queueChanged_) {
        if (!askYes(kQueueChangedQuestion))
            return static_cast<int>(ModalAnswer::No);
        queueChanged_ = false;
    } else if (filterChanged_) {
        if (!askYes(kAppFilterChangedQuestion))
            return static_cast<int>(ModalAnswer::No);
        filterChanged_ = false;
    }
    return static_cast<int>(ModalAnswer::Yes);
}

bool TAQConfigEditor::OK() {
    assertMainThread();
    // The modified test is passed as a lambda so that modified_ is read when the helper asks for
    // it, not when OK is entered.
    return SaveAfterQuestions([this] { return ConfirmAbandonChanges(); }, [this] { return modified_; },
                              [this](int32_t& status) { master_->SaveAQStaticDetails(*graph_, status); });
}

bool TAQConfigEditor::Cancel() {
    assertMainThread();
    // The question is skipped when nothing has been applied to the graph. Text typed but not yet
    // applied does not count, because modified_ is set only by the update and delete methods.
    return !modified_ || askYes(kAbandonConfigurationQuestion);
}

// ---- Application Queues page ----

TQDXQueueDetails* TAQConfigEditor::Companion(const TQDXQueueDetails* queue) const {
    // A blank reference is turned away so that the link search never runs with an empty key.
    // Callers may pass null, as UpdateFilterItem does when no filter queue is selected.
    if (queue == nullptr || trimmed(queue->QueueRef).empty())
        return nullptr;
    return graph_->Queues.FindByLinkRef(queue->QueueRef);
}

// The agent is not stored on the queue; it is found through the system skill that UpdateQueue
// links to the queue, its companion and the agent. Skills are compared by address, and the first
// agent holding that skill is returned. Null means the queue has no system skill or no agent has
// it.
TQDXAgentDetails* TAQConfigEditor::ApplicationAgent(const TQDXQueueDetails& queue) const {
    const TQDXSkillDetails* skill = queue_pairs::SystemSkill(queue);
    if (skill == nullptr)
        return nullptr;
    for (const auto& agent : graph_->Agents)
        for (const auto& link : agent->Skills)
            if (link->Skill == skill)
                return agent.get();
    return nullptr;
}

std::string TAQConfigEditor::AgentPassword(const std::string& queueName) const {
    // The queue's own name is the default password; a non-empty stored setting replaces it.
    std::string password = trimmed(queueName);
    try {
        platform::Registry& registry = *context_.Registry;
        // The registry object belongs to the context and is shared, so its current path is
        // remembered here and reopened after the read.
        const std::string before = registry.currentPath();
        if (registry.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false))
            if (auto stored = registry.readString(kAgentPasswordSetting); stored && !stored->empty())
                password = serverlink::UnscrambleText(*stored);
        registry.openKey(before, false);
    } catch (const std::exception&) {
        // An unreadable setting keeps the default.
    }
    // The limit of 20 characters applies to the plain text, before scrambling. A 24-character
    // queue name therefore gives a password made from its first 20 characters.
    return serverlink::ScrambleText(password.substr(0, 20));
}

// Moves the page to another queue, or blanks it for null, and throws away whatever was typed.
// Callers ask about unsaved changes first.
void TAQConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    Fields = {};
    if (queue != nullptr)
        Fields = {trimmed(queue->QueueName), trimmed(queue->QueueLocation)};
    if (view_ != nullptr)
        view_->ShowOverflows(queue);
    // Cleared last, so a change mark set while the view was being refilled does not survive.
    queueIsNew_ = false;
    queueChanged_ = false;
}

bool TAQConfigEditor::SelectQueueRow(int row) {
    // A row outside the list counts as no selection, and the page is then blanked.
    auto* queue = row >= 0 && row < queueRows_.Count()
                      ? static_cast<TQDXQueueDetails*>(queueRows_.Object(row))
                      : nullptr;
    // Choosing the row already shown neither asks nor reloads, so typed text is kept. The
    // queueIsNew_ test matters because current_ is null during a new entry and would otherwise
    // equal an empty selection.
    if (queue == current_ && !queueIsNew_)
        return true;
    if (queueChanged_ && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(queue);
    return true;
}

bool TAQConfigEditor::NewQueue() {
    if (queueChanged_ && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(nullptr);
    // Has to come after ShowQueue, which resets this flag.
    queueIsNew_ = true;
    if (view_ != nullptr)
        view_->FocusControl("QueueNameEdit");
    return true;
}

// Shows the message, moves the focus to the field at fault and returns false, so a validation step
// can return its result directly.
bool TAQConfigEditor::refuseField(const std::string& text, const std::string& control) {
    inform(text);
    if (view_ != nullptr)
        view_->FocusControl(control);
    return false;
}

// Checks the typed fields without storing anything and stops at the first failure, so the user
// sees one message at a time.
bool TAQConfigEditor::ValidateQueue() {
    const TRegistryData& r = *registry_;
    // Null for a new queue, which makes the checks below treat any queue already holding the name
    // or location as a clash.
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(Fields.Name), location = trimmed(Fields.Location);
    if (name.empty())
        return refuseField("A name must be entered for the queue.", "QueueNameEdit");
    // A queue may keep the name it has even if another queue in the graph already shares it; only
    // a changed name is checked against the others. With two queues called "Sales", either can be
    // updated without renaming, but a third cannot be renamed to "Sales".
    TQDXQueueDetails* named = graph_->Queues.FindByName(name);
    if (named != nullptr && named != existing &&
        (existing == nullptr || trimmed(existing->QueueName) != name))
        return refuseField("A queue with this name already exists.\n\rPlease enter a different queue name.",
                           "QueueNameEdit");
    // An empty location passes only when the registry setting does not ask for validation. All the
    // device checks, the numeric one included, are then skipped.
    const bool blankOK = !r.ValidateQueueLocation && location.empty();
    if (!blankOK) {
        const std::string other = "\n\rPlease enter a different device number.";
        if (location.empty())
            return refuseField("A location must be entered for the queue.", "QueueLocationEdit");
        if (IsHuntGroupHeadNumber(location, *graph_))
            return refuseField("Queue location cannot be hunt group header." + other, "QueueLocationEdit");
        // This check does not apply when the configured version is "Tarsel"; the trunk check below
        // applies to all versions.
        if (r.Version != "Tarsel" && graph_->ResourceGroups.IsGatewayDevice(location))
            return refuseField("Queue location cannot be a member of the hunt group device list." + other,
                               "QueueLocationEdit");
        if (graph_->ResourceGroups.IsTrunkDevice(location))
            return refuseField("Queue location cannot be a trunk device." + other, "QueueLocationEdit");
        // As with names, an unchanged location is not tested against the other queues.
        if (existing == nullptr || trimmed(existing->QueueLocation) != location) {
            TQDXQueueDetails* at = graph_->Queues.FindQueueAtLocation(location);
            if (at != nullptr && at != existing)
                return refuseField("A queue with this location already exists.", "QueueLocationEdit");
        }
    }
    if (r.DeviceConfiguration == "Device Numbers" && !blankOK && !validDeviceNumber(location))
        return refuseField(
            "Queue location number must not contain non numeric characters.\n\rPlease enter a valid number",
            "QueueLocationEdit");
    // Overflows are held by the view, so it checks them, and only once the name and location are
    // acceptable. Without a view there is nothing to check.
    return view_ == nullptr || view_->ValidateOverflows(name);
}

// Writes the page into the queue, for new and existing ones alike, so the fixed values below
// overwrite whatever the queue held. QueueRef must already be set, because the log line includes
// it.
void TAQConfigEditor::applyFields(TQDXQueueDetails& queue) {
    // Names are cut to 30 characters and locations to 40. Code that needs the final text reads it
    // back from the queue and not from Fields.
    queue.QueueName = trimmed(Fields.Name).substr(0, 30);
    queue.QueueLocation = trimmed(Fields.Location).substr(0, 40);
    queue.QueueType = "APPQ";
    queue.ProcessType = "TEL";
    queue.InService = "Y";
    queue.DistributionType = "L";
    queue.PriorityRouting = "N";
    if (view_ != nullptr)
        view_->StoreOverflows(queue);
    writeLog("UpdateQueueButtonClick()-> Application Queue Details : Queue_Unique_Ref=" + queue.QueueRef +
             " QueueName=" + queue.QueueName + " QueueLocation=" + queue.QueueLocation + " Date/Time(" +
             LogDateTime() + ")");
}

// Does nothing unless the registry setting for pre-queue locations is on. An empty old location is
// passed for a new queue, which has no device to move.
void TAQConfigEditor::movePreQueueDevice(const std::string& oldLocation, const std::string& location) {
    if (registry_->QueuePreQLocations)
        queue_pairs::MovePreQueueDevice(graph_->ResourceGroups, oldLocation, location,
                                        [this] { return newRef(kDeviceRefKind); });
}

// Call this after applyFields, since the helper compares or works from the queue's stored location
// and the old one is passed separately. The number tables are touched only when the helper returns
// an item.
void TAQConfigEditor::updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation) {
    if (const TQDXQueueFilterItem* item = queue_pairs::UpdateLocationFilter(
            *master_, queue, oldLocation, graph_->QFLReasonCodes, graph_->ResourceGroups))
        UpdateNumberTables(*item, "QUEM", oldLocation);
}

bool TAQConfigEditor::UpdateQueue() {
    assertMainThread();
    try {
        if (!queueIsNew_ && current_ != nullptr)
            queue_pairs::MarkChanged(context_, current_->QueueRef);
        if (!ValidateQueue())
            return false;
        HourglassCursor hourglass;
        TQDXQueueDetails* shown = nullptr;
        if (!queueIsNew_) {
            // Neither a new queue nor a selected one: there is nothing to update.
            if (current_ == nullptr)
                return false;
            TQDXQueueDetails& queue = *current_;
            // Taken before applyFields overwrites it; the pre-queue device and the location filter
            // both need the old number.
            const std::string oldLocation = trimmed(queue.QueueLocation);
            applyFields(queue);
            movePreQueueDevice(oldLocation, trimmed(queue.QueueLocation));
            // The agent's names follow the queue's, and the password is worked out again because
            // it may be based on the queue name. The stored, already shortened name is used.
            if (TQDXAgentDetails* agent = ApplicationAgent(queue)) {
                agent->LoginName = queue.QueueName;
                agent->FullName = queue.QueueName;
                agent->Password = AgentPassword(queue.QueueName);
            }
            // The call queue's name is derived from the application queue's, so a rename has to
            // reach both, along with the two routing settings.
            if (TQDXQueueDetails* companion = Companion(&queue)) {
                companion->QueueName = queue_pairs::CallQueueName(queue.QueueName);
                companion->DistributionType = queue.DistributionType;
                companion->PriorityRouting = queue.PriorityRouting;
                // The companion's row holds the new name too.
                queue_pairs::MarkChanged(context_, companion->QueueRef);
            }
            updateLocationFilter(queue, oldLocation);
            // The queue is listed on both pages. Rows are changed in place, so the order of the
            // lists stays as it was.
            for (TEditorRows* rows : {&queueRows_, &filterQueueRows_})
                if (const int row = rows->RowOf(&queue); row >= 0)
                    rows->SetCell(row, 0, trimmed(queue.QueueName));
            shown = &queue;
        } else {
            // Every reference first: nothing is made with an empty or failed one.
            std::array<std::string, 4> refs;
            // The positions matter: refs[0] is the application queue, refs[1] its call queue,
            // refs[2] the system skill and refs[3] the agent.
            constexpr std::array<int, 4> kinds{kQueueRefKind, kQueueRefKind, kSkillRefKind, kAgentRefKind};
            for (size_t i = 0; i < refs.size(); ++i) {
                refs[i] = newRef(kinds[i]);
                // One failure ends the whole creation while the graph is still untouched, so no
                // queue is left without its companion, skill or agent.
                if (refs[i] == kUniqueFailed) {
                    inform(kNoReferenceMessage);
                    return false;
                }
            }
            context_.ChangedQueuesOnly = false;
            auto made = std::make_unique<TQDXQueueDetails>();
            made->QueueRef = refs[0];
            // The default overflows are made first and then stamped with the new queue's
            // reference, which ties them to it.
            CreateDefaultQueueOverflows(*made, "DEV");
            for (const auto& overflow : *made->Overflows)
                overflow->QueueRef = refs[0];
            // The graph takes ownership here. The reference stays usable when the call queue is
            // added to the same list later, because the list is handed heap objects by pointer;
            // the rows rely on the same address.
            TQDXQueueDetails& queue = *graph_->Queues.Add(std::move(made));
            applyFields(queue);
            movePreQueueDevice("", trimmed(queue.QueueLocation));
            auto skill = std::make_unique<TQDXSkillDetails>();
            skill->SkillRef = refs[2];
            skill->SkillName = "System";
            skill->Description = "System skill";
            skill->SkillPriority = 1;
            skill->SystemSkill = "Y";
            skill->ProcessType = "TEL";
            // This one skill joins the three objects: it is linked below to the queue, the call
            // queue and the agent. ApplicationAgent and DeleteQueue find their way through it.
            TQDXSkillDetails& system = *graph_->Skills.Add(std::move(skill));
            queue_pairs::LinkQueueSkill(queue, system, 1);
            auto call = std::make_unique<TQDXQueueDetails>();
            call->QueueRef = refs[1];
            call->QueueName = queue_pairs::CallQueueName(queue.QueueName);
            call->QueueType = "CALLQ";
            call->ProcessType = "TEL";
            call->InService = queue.InService;
            call->DistributionType = queue.DistributionType;
            call->PriorityRouting = queue.PriorityRouting;
            // The pair is linked in both directions: the call queue holds the application queue's
            // reference here, and the application queue receives the call queue's below.
            call->QueueLink = queue.QueueRef;
            TQDXQueueDetails& companion = *graph_->Queues.Add(std::move(call));
            queue_pairs::LinkQueueSkill(companion, system, 1);
            queue.QueueLink = companion.QueueRef;
            // A new queue has no earlier number, so its present location is passed as the old one
            // too.
            updateLocationFilter(queue, trimmed(queue.QueueLocation));
            auto agent = std::make_unique<TQDXAgentDetails>();
            agent->AgentRef = refs[3];
            agent->LoginType = "APP";
            agent->LoginName = queue.QueueName;
            agent->FullName = queue.QueueName;
            agent->Password = AgentPassword(queue.QueueName);
            // The options record carries its own copy of the agent reference and must match
            // AgentRef.
            agent->Options->AgentRef = refs[3];
            TQDXAgentDetails& app = *graph_->Agents.Add(std::move(agent));
            queue_pairs::LinkAgentSkill(app, system, 1);
            // Added at the end of both lists, with the queue's address as the row object.
            queueRows_.Add({trimmed(queue.QueueName)}, &queue);
            filterQueueRows_.Add({trimmed(queue.QueueName)}, &queue);
            shown = &queue;
        }
        modified_ = true;
        // Also clears queueIsNew_, so a second update changes this queue instead of creating
        // another.
        ShowQueue(shown);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TAQConfigEditor::DeleteQueue() {
    assertMainThread();
    // A new entry that has not been applied has nothing in the graph to delete.
    if (current_ == nullptr || queueIsNew_)
        return false;
    HourglassCursor hourglass;
    context_.ChangedQueuesOnly = false;
    TQDXQueueDetails* queue = current_;
    // A copy, as the reference is still needed for the last steps while the queue is being taken
    // apart.
    const std::string ref = trimmed(queue->QueueRef);
    // The default details may still refer to this queue. A refusal leaves here before anything is
    // removed from the graph.
    if (queue_pairs::RefuseQueueDelete(graph_->DefaultDetails, ref, false, false, nullptr))
        return false;
    const std::string location = trimmed(queue->QueueLocation);
    if (registry_->QueuePreQLocations && !location.empty())
        graph_->ResourceGroups.RemoveDevice("PREQ", location);
    // The companion goes while the queue is still there to look it up. Its change mark is dropped
    // first, because its reference is read from the object about to be deleted.
    if (TQDXQueueDetails* companion = Companion(queue)) {
        queue_pairs::ForgetChanged(context_, companion->QueueRef);
        queue_pairs::DeleteQueue(graph_->Queues, companion->QueueRef);
    }
    // The rows point at the queue itself, so they are removed before it is destroyed.
    for (TEditorRows* rows : {&queueRows_, &filterQueueRows_})
        if (const int row = rows->RowOf(queue); row >= 0)
            rows->Remove(row);
    // The item rows shown on the filter page point into the filters of this queue and its
    // companion; the page is emptied so that none of them is used again.
    if (filterQueue_ == queue) {
        filterQueue_ = nullptr;
        showQueueFilters();
    }
    // The application agent goes with its skill.
    if (TQDXAgentDetails* agent = ApplicationAgent(*queue)) {
        // The links to the skill are cut before the agent is deleted, and the skill itself is
        // deleted only afterwards, since ApplicationAgent needs it to find the agent.
        queue_pairs::ClearAgentSkills(*agent);
        // Delete works by index, so the agent's position is looked up. The loop stops straight
        // after, as the later positions have shifted.
        for (int i = 0; i < graph_->Agents.Count(); ++i)
            if (graph_->Agents.Items(i) == agent) {
                graph_->Agents.Delete(i);
                break;
            }
    }
    // The skill is reached through the queue, so this must come before the queue is deleted.
    queue_pairs::DeleteSkill(graph_->Skills, graph_->Queues, graph_->Agents,
                             queue_pairs::SystemSkill(*queue));
    queue_pairs::ForgetChanged(context_, ref);
    // Cleared before the object goes, so current_ never points at a deleted queue.
    current_ = nullptr;
    queue_pairs::DeleteQueue(graph_->Queues, ref);
    modified_ = true;
    // The first remaining queue is shown, or a blank page when the list is empty.
    ShowQueue(queueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(queueRows_.Object(0)) : nullptr);
    return true;
}

// ---- Application Call Filters page ----

std::vector<std::string> TAQConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    // The cells are, in order, description, number, route tag and resource group. A CLIM number
    // gets a star for display only: "0123" is shown as "0123*" while FilterData stays "0123". An
    // item whose group is not found shows "None".
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    return {item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterDesc),
            trimmed(item.FilterData) + (type == "CLIM" ? "*" : ""), trimmed(item.RouteTag),
            group == nullptr ? std::string("None") : trimmed(group->Description)};
}

// Clears the type, the item and the fields before looking at the queue, so with no queue selected
// the page is simply left empty.
void TAQConfigEditor::showQueueFilters() {
    filterItemRows_.Clear();
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    if (filterQueue_ == nullptr)
        return;
    // The companion's items come first, then the queue's own. Items added by UpdateFilterItem
    // always go to the companion.
    for (TQDXQueueDetails* owner : {Companion(filterQueue_), filterQueue_})
        if (owner != nullptr)
            for (const auto& filter : *owner->Filters)
                for (const auto& item : filter->Items)
                    filterItemRows_.Add(filterItemCells(*item), item.get());
}

void TAQConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    FilterFields = {};
    if (item != nullptr) {
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), group};
    }
    // Reset on each showing, so NewFilterItem has to set its flag after this call.
    filterItemIsNew_ = false;
    filterChanged_ = false;
}

void TAQConfigEditor::SelectFilterQueueRow(int row) {
    filterQueue_ = row >= 0 && row < filterQueueRows_.Count()
                       ? static_cast<TQDXQueueDetails*>(filterQueueRows_.Object(row))
                       : nullptr;
    showQueueFilters();
}

void TAQConfigEditor::SelectFilterTypeRow(int row) {
    filterType_ = row >= 0 && row < filterTypeRows_.Count()
                      ? static_cast<const TQDXReasonCodeDetails*>(filterTypeRows_.Object(row))
                      : nullptr;
    // A chosen type and a chosen item exclude each other: picking a type here drops the item, and
    // SelectFilterItemRow drops the type.
    filterItemRow_ = -1;
    showFilterItem(nullptr);
}

bool TAQConfigEditor::SelectFilterItemRow(int row) {
    // This asks about the queue page's unsaved changes too, as both pages share the same
    // confirmation. False means the selection has not moved.
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterItemRow_ = row >= 0 && row < filterItemRows_.Count() ? row : -1;
    filterType_ = nullptr;
    showFilterItem(filterItemRow_ < 0
                       ? nullptr
                       : static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_)));
    return true;
}

// An item being entered, or no selected item, takes its type from the type list; an existing item
// takes it from the filter it belongs to. Empty means neither gives a type.
std::string TAQConfigEditor::filterTypeOfShown() const {
    if (filterItemIsNew_ || filterItemRow_ < 0)
        return filterType_ == nullptr ? std::string() : trimmed(filterType_->Code);
    const auto* item = static_cast<const TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    return item->Filter == nullptr ? std::string() : trimmed(item->Filter->FilterType);
}

// QUEM and NOQM items are never offered for deletion, and neither is an item still being entered.
bool TAQConfigEditor::FilterItemDeletable() const {
    const std::string type = filterTypeOfShown();
    return !filterItemIsNew_ && filterItemRow_ >= 0 && type != "QUEM" && type != "NOQM";
}

bool TAQConfigEditor::NewFilterItem() {
    if (filterType_ == nullptr || filterQueue_ == nullptr)
        return false;
    const std::string type = trimmed(filterType_->Code);
    // The search covers all queues in the graph, not just the selected one, and stops the user
    // before any number is typed.
    if (appOneQueueOnly(type) && graph_->Queues.FilterAlreadyUsed(type)) {
        inform("You cannot use this filter as it is already being used.");
        return false;
    }
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    // Set after showFilterItem, which clears it. filterType_ is left alone because
    // UpdateFilterItem builds the item from it.
    filterItemIsNew_ = true;
    return true;
}

bool TAQConfigEditor::ValidateFilterItem() {
    const std::string type = filterTypeOfShown();
    const std::string number = trimmed(FilterFields.Number);
    if (type == "QUEM" && FilterFields.Group == nullptr)
        return refuseField("Queue DDI match filters must have a resource group assigned to them.",
                           "ResourceGroupComboBox");
    if (!appOneQueueOnly(type) && number.empty())
        return refuseField("Filter number must not be blank.\n\rPlease set a value for filter number.",
                           "FilterNumberEdit");
    if ((type == "DIVE" || type == "DIVM") && graph_->Queues.FindDataFilterItem(type, number) != nullptr)
        return refuseField(kAppFilterExists, "FilterNumberEdit");
    if (registry_->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(number))
        return refuseField(
            "Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
            "FilterNumberEdit");
    // Null while a new item is entered, so any item found with the same number counts as a clash.
    const TQDXQueueFilterItem* item =
        filterItemIsNew_ || filterItemRow_ < 0
            ? nullptr
            : static_cast<const TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    TQDXQueueDetails* companion = Companion(filterQueue_);
    // Duplicates are looked for within one filter: the item's own, or for a new item the
    // companion's filter of the same type. If the companion has none yet, this is the first of its
    // type and cannot clash.
    const TQDXQueueFilter* filter =
        item != nullptr ? item->Filter
                        : (companion == nullptr ? nullptr : FindQueueFilterByType(*companion->Filters, type));
    if (filter != nullptr) {
        const TQDXQueueFilterItem* same = FindFilterItemByData(filter->Items, number);
        // An item may keep its own number. With items 100 and 200 in a filter, changing 200 to 100
        // is refused, while saving 200 again as 200 passes.
        if (same != nullptr && same != item)
            return refuseField(kAppFilterExists, "FilterNumberEdit");
    }
    return true;
}

bool TAQConfigEditor::UpdateFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    // Tested before validation, so ValidateFilterItem runs only with a selected queue that has a
    // companion to hold the item.
    if (companion == nullptr || !ValidateFilterItem())
        return false;
    // Shared by both branches so that new and edited items are cut to the same lengths. No chosen
    // group is stored as an empty reference.
    const auto store = [this](TQDXQueueFilterItem& item) {
        item.FilterData = trimmed(FilterFields.Number).substr(0, 40);
        item.RouteTag = trimmed(FilterFields.RouteTag).substr(0, 30);
        item.ResourceGroupRef =
            FilterFields.Group == nullptr ? std::string() : FilterFields.Group->ResourceGroupRef;
    };
    if (filterItemIsNew_) {
        if (filterType_ == nullptr)
            return false;
        const std::string type = trimmed(filterType_->Code);
        // The helper receives the companion's existing filter of this type, or null if there is
        // none, and draws its references through newRef. A null result ends the update with no row
        // added.
        TQDXQueueFilterItem* item =
            queue_pairs::AddFilterItem(*companion, FindQueueFilterByType(*companion->Filters, type),
                                       *filterType_, "TEL", 5, [this](int kind) { return newRef(kind); });
        if (item == nullptr)
            return false;
        store(*item);
        // The cells are built after store, as they are read from the item and not from the fields.
        filterItemRows_.Add(filterItemCells(*item), item);
        UpdateNumberTables(*item, type, "");
    } else {
        if (filterItemRow_ < 0)
            return false;
        auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
        store(*item);
        // Rebuilt from the stored item, so the row shows the shortened text and not what was
        // typed.
        const std::vector<std::string> cells = filterItemCells(*item);
        for (size_t i = 0; i < cells.size(); ++i)
            filterItemRows_.SetCell(filterItemRow_, static_cast<int>(i), cells[i]);
    }
    // The page returns to no selection, so another update needs a fresh choice first.
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    modified_ = true;
    return true;
}

bool TAQConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || filterItemRow_ < 0)
        return false;
    auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    const std::string type = trimmed(item->Filter->FilterType);
    // A non-null result is the text explaining why this type must stay; null means the item may
    // go.
    if (const char* refusal = queue_pairs::FixedFilterRefusal(type)) {
        inform(refusal);
        return false;
    }
    // The row goes before the item it points at is deleted; the item pointer was taken from the
    // row beforehand.
    filterItemRows_.Remove(filterItemRow_);
    queue_pairs::DeleteFilterItem(*companion->Filters, item);
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    modified_ = true;
    return true;
}

// Passes the graph's DDI and CLI lists to the shared helper, with newRef for any references it
// needs. The previous number is empty for a newly added item and the old location when a queue has
// moved.
void TAQConfigEditor::UpdateNumberTables(const TQDXQueueFilterItem& item, const std::string& filterType,
                                         const std::string& previousNumber) {
    queue_pairs::UpdateNumberTables(graph_->DDINumbers, graph_->CLINumbers, item, filterType, previousNumber,
                                    true, [this](int kind) { return newRef(kind); });
}

} // namespace admin
