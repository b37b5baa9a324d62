// The application queue editor's controller (app_queue_editor.h).
#include "admin/queues/app_queue_editor.h"

#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_opening.h"
#include "admin/master/sql_master.h"
#include "admin/sql/status_texts.h"
#include "platform/registry.h"
#include "queue_pairs.h"
#include "serverlink/scramble.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::trimmed;

namespace {

// ValidateFilterItem lets these types through with a blank number, and NewFilterItem hands the
// same test to the shared newFilterItem, so a type added here changes both.
bool appOneQueueOnly(const std::string& type) {
    return type == "DIVIN" || type == "DIVRT" || type == "DIVEX";
}

TQueueEditorVariant appVariant() {
    // ConfirmAbandonChanges picks a question by the numeric value of AppPending, so the order of
    // the two questions here has to match that enum.
    TQueueEditorVariant v = QueueEditorVariant("Application Queue Configuration", "APPQ", "TEL", "DEV",
                                               {kQueueChangedQuestion, kFilterChangedQuestion});
    // A new filter item is no edit until one is typed.
    v.FilterPending = -1;
    return v;
}

} // namespace

TAQConfigEditor::TAQConfigEditor(TAdminContext& context) : TQueueEditorCore(context, appVariant()) {}
TAQConfigEditor::~TAQConfigEditor() = default;

bool TAQConfigEditor::FormInitialise() {
    return openOwnGraph(
        "",
        [this](TQDXSQLMaster& master, int32_t& status) {
            // Replacing the graph destroys the previous one, and the rows, the shown queue and the
            // filter queue are bare pointers into it. PopulateLists must therefore follow each
            // load, to clear the rows and reset those pointers.
            graph_ = std::make_unique<TAQStaticDetails>();
            master.LoadAQStaticDetails(*graph_, status);
        },
        [this] { PopulateLists(); });
}

void TAQConfigEditor::PopulateLists() {
    queueRows_.Clear();
    filterQueueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = queue_pairs::QueuesOfType(graph_->Queues, "APPQ");
    for (TQDXQueueDetails* queue : queues) {
        // Both pages list the same queue objects in separate row sets, which is why UpdateQueue
        // has to rename the rows in both.
        queueRows_.Add({trimmed(queue->QueueName)}, queue);
        filterQueueRows_.Add({trimmed(queue->QueueName)}, queue);
    }
    FillResourceGroupCombo("APPQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    fillFilterTypes({"AGTM", "QUEM", "NOQM", "NODM", "VIPM", "AAM", "EXT", "INT", "RTAG", "LABEL", "AGTL"},
                    true);
    ShowQueue(nullptr);
    // The companion's filters are shown for whatever filterQueue_ holds, so it is set before the
    // call, here as in SelectFilterQueueRow.
    filterQueue_ = nullptr;
    showCompanionFilters();
}

// Yes means the caller may go on, either because nothing was pending or because the user agreed to
// drop the edit. No means the edit stays as it is.
int TAQConfigEditor::ConfirmAbandonChanges() {
    // The queue's edit is asked about, else the filter's: never both.
    if (!QueueChanged() && !FilterChanged())
        return static_cast<int>(ModalAnswer::Yes);
    const AppPending kind = QueueChanged() ? AppPending::Queue : AppPending::FilterItem;
    if (!askYes(v_.PendingQuestions[static_cast<size_t>(kind)]))
        return static_cast<int>(ModalAnswer::No);
    // Only the flag of the edit that was asked about is cleared.
    SetPending(kind, false);
    return static_cast<int>(ModalAnswer::Yes);
}

bool TAQConfigEditor::OK() {
    // The whole graph goes to the SQL master in one call, and the outcome comes back through
    // status.
    return save([this](int32_t& status) { master_->SaveAQStaticDetails(*graph_, status); });
}

// ---- Application Queues page ----

TQDXAgentDetails* TAQConfigEditor::ApplicationAgent(const TQDXQueueDetails& queue) const {
    // A queue holds no direct link to its agent; the agent is found through the system skill they
    // share. Skills are compared by address, so queue and agent must belong to the same graph. The
    // first agent linked to the skill wins, and null means that there is no system skill or that
    // no agent has it.
    const TQDXSkillDetails* skill = queue_pairs::SystemSkill(queue);
    if (skill == nullptr)
        return nullptr;
    for (const auto& agent : graph_->Agents)
        for (const auto& link : agent->Skills)
            if (link->Skill == skill)
                return agent.get();
    return nullptr;
}

// The trimmed queue name is the default, and a non-empty registry setting replaces it. The result
// is scrambled, so callers store it as it is.
std::string TAQConfigEditor::AgentPassword(const std::string& queueName) const {
    std::string password = trimmed(queueName);
    try {
        platform::Registry& registry = *context_.Registry;
        // The registry object belongs to the context and is used by others too, so the key that
        // was open is noted here and reopened after the read.
        const std::string before = registry.currentPath();
        if (registry.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false))
            if (auto stored = registry.readString(kAgentPasswordSetting); stored && !stored->empty())
                password = serverlink::UnscrambleText(*stored);
        registry.openKey(before, false);
    } catch (const std::exception&) {
        // An unreadable setting keeps the default.
    }
    // The cut to 20 characters is made on the plain text, before scrambling: a 26-character queue
    // name gives its first 20. A shorter or empty text passes whole, since substr from 0 is valid
    // for any length.
    return serverlink::ScrambleText(password.substr(0, 20));
}

// Null is allowed and leaves the fields blank; PopulateLists and NewQueue rely on that.
void TAQConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    Fields = {};
    if (queue != nullptr)
        Fields = {trimmed(queue->QueueName), trimmed(queue->QueueLocation)};
    queueShown(queue);
    queueIsNew_ = false;
}

bool TAQConfigEditor::NewQueue() {
    if (QueueChanged() && !askYes(kQueueChangedQuestion))
        return false;
    ShowQueue(nullptr);
    // This has to come after ShowQueue, which resets the flag to false.
    queueIsNew_ = true;
    focus("QueueNameEdit");
    return true;
}

bool TAQConfigEditor::ValidateQueue() {
    bool blankOK = false;
    // The order matters: blankOK goes through the first check and is then used by the number
    // check. Each check runs only if the one before it passed, and the overflow check is skipped
    // when no view is attached.
    return validateOwnQueue(false, blankOK) && validOwnQueueNumber(blankOK) &&
           (view_ == nullptr || view_->ValidateOverflows(trimmed(Fields.Name)));
}

void TAQConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    stampOwnQueue(queue, "APPQ");
    // Application queues have no choice of distribution or priority routing, so both are set to
    // the same values at every update. UpdateQueue copies them on to the companion queue.
    queue.DistributionType = "L";
    queue.PriorityRouting = "N";
    storeOverflows(queue);
    writeLog("UpdateQueueButtonClick()-> Application Queue Details : Queue_Unique_Ref=" + queue.QueueRef +
             " QueueName=" + queue.QueueName + " QueueLocation=" + queue.QueueLocation + " Date/Time(" +
             LogDateTime() + ")");
}

TQDXQueueFilterItem* TAQConfigEditor::updateOwnLocationFilter(TQDXQueueDetails& queue,
                                                              const std::string& oldLocation) {
    TQDXQueueFilterItem* item = TQueueEditorCore::updateOwnLocationFilter(queue, oldLocation);
    // The number tables are keyed to the old location as well, so they are brought into line only
    // when the base class returns an item whose number was handled.
    if (item != nullptr)
        UpdateNumberTables(*item, "QUEM", oldLocation);
    return item;
}

bool TAQConfigEditor::UpdateQueue() {
    // This callback brings everything derived from an existing queue into line with its new
    // values: the agent, the companion, the location filter and the rows on both pages.
    const auto rewritten = [this](TQDXQueueDetails& queue, const std::string& oldLocation) {
        if (TQDXAgentDetails* agent = ApplicationAgent(queue)) {
            agent->LoginName = queue.QueueName;
            agent->FullName = queue.QueueName;
            // The password may be derived from the queue name, so a rename has to work it out
            // again.
            agent->Password = AgentPassword(queue.QueueName);
        }
        if (TQDXQueueDetails* companion = renameCompanion(queue)) {
            companion->DistributionType = queue.DistributionType;
            companion->PriorityRouting = queue.PriorityRouting;
        }
        updateOwnLocationFilter(queue, oldLocation);
        renameQueueRows({&queueRows_, &filterQueueRows_}, queue);
    };
    return updateOwnQueue(rewritten, [this]() -> TQDXQueueDetails* {
        std::string agentRef;
        // makeOwnQueue also supplies the reference that the new agent and its options share below.
        // Null means that no queue was made, and then no agent is added either.
        TQDXQueueDetails* queue = makeOwnQueue("System skill", kAgentRefKind, &agentRef,
                                               [](const TQDXQueueDetails& made, TQDXQueueDetails& companion) {
                                                   companion.DistributionType = made.DistributionType;
                                                   companion.PriorityRouting = made.PriorityRouting;
                                               });
        if (queue == nullptr)
            return nullptr;
        // The application logs in as an agent of the queue's system skill.
        auto agent = std::make_unique<TQDXAgentDetails>();
        agent->AgentRef = agentRef;
        agent->LoginType = "APP";
        agent->LoginName = queue->QueueName;
        agent->FullName = queue->QueueName;
        agent->Password = AgentPassword(queue->QueueName);
        agent->Options->AgentRef = agentRef;
        // The graph takes ownership of the agent here, so the code goes on with a reference to the
        // stored object.
        TQDXAgentDetails& app = *graph_->Agents.Add(std::move(agent));
        // ApplicationAgent follows this link. Without it, a later rename or delete of the queue
        // would not find the agent.
        queue_pairs::LinkAgentSkill(app, *queue_pairs::SystemSkill(*queue), 1);
        return queue;
    });
}

bool TAQConfigEditor::DeleteQueue() {
    // The application agent goes with its skill.
    if (!deleteOwnQueue(
            false, false, [](TQDXQueueDetails&) {},
            [this](TQDXQueueDetails& queue) {
                // The agent can be found only while the queue still has its system skill, so the
                // lookup is done inside this callback.
                if (TQDXAgentDetails* agent = ApplicationAgent(queue)) {
                    queue_pairs::ClearAgentSkills(*agent);
                    for (int i = 0; i < graph_->Agents.Count(); ++i)
                        if (graph_->Agents.Items(i) == agent) {
                            // Deletion is by index, and the loop stops at once because the list
                            // has changed and the agent pointer is no longer valid.
                            graph_->Agents.Delete(i);
                            break;
                        }
                }
            }))
        return false;
    ShowQueue(rowObject<TQDXQueueDetails>(queueRows_, 0));
    return true;
}

// ---- Application Call Filters page ----

std::vector<std::string> TAQConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    // The asterisk is added for display only: a CLIM item with the data 0207 shows as 0207*, while
    // the item keeps 0207. An item without a known resource group shows None.
    return {item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterDesc),
            trimmed(item.FilterData) + (type == "CLIM" ? "*" : ""), trimmed(item.RouteTag),
            group == nullptr ? std::string("None") : trimmed(group->Description)};
}

void TAQConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    FilterFields = {};
    if (item != nullptr) {
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), group};
    }
    filterItemIsNew_ = false;
    // Filling the fields from an item is not an edit, so the pending flag is cleared last.
    SetPending(AppPending::FilterItem, false);
}

void TAQConfigEditor::SelectFilterQueueRow(int row) {
    filterQueue_ = rowObject<TQDXQueueDetails>(filterQueueRows_, row);
    showCompanionFilters();
}

void TAQConfigEditor::SelectFilterTypeRow(int row) {
    filterType_ = rowObject<const TQDXReasonCodeDetails>(filterTypeRows_, row);
    // A row of -1 means that no item is selected; UpdateFilterItem and DeleteFilterItem then
    // return false unless a new item is being entered.
    filterItemRow_ = -1;
    showFilterItem(nullptr);
}

bool TAQConfigEditor::SelectFilterItemRow(int row) {
    return selectFilterItemRow(row);
}

bool TAQConfigEditor::NewFilterItem() {
    return newFilterItem(appOneQueueOnly);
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
        return refuseField(kFilterExistsMessage, "FilterNumberEdit");
    return validFilterNumber(number) && filterNumberFree(type, number);
}

bool TAQConfigEditor::UpdateFilterItem() {
    assertMainThread();
    // Filter items hang on the queue's companion, not on the queue itself, so without a companion
    // there is nothing to update.
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || !ValidateFilterItem())
        return false;
    if (filterItemIsNew_) {
        TQDXQueueFilterItem* item = addCompanionFilterItem(*companion);
        if (item == nullptr)
            return false;
        // The fields are stored first because the row cells and the number tables are both built
        // from the item.
        storeFilterFields(*item, FilterFields);
        filterItemRows_.Add(filterItemCells(*item), item);
        // The previous number is empty because a new item replaces none.
        UpdateNumberTables(*item, trimmed(filterType_->Code), "");
    } else {
        if (filterItemRow_ < 0)
            return false;
        TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
        storeFilterFields(*item, FilterFields);
        rewriteFilterItemRow(filterItemRow_, *item);
    }
    filterItemApplied();
    return true;
}

bool TAQConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || filterItemRow_ < 0)
        return false;
    TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
    if (refuseFixedFilter(*item))
        return false;
    // The row holds a bare pointer to the item, so it is removed before the item is deleted.
    filterItemRows_.Remove(filterItemRow_);
    queue_pairs::DeleteFilterItem(*companion->Filters, item);
    filterItemApplied();
    return true;
}

void TAQConfigEditor::UpdateNumberTables(const TQDXQueueFilterItem& item, const std::string& filterType,
                                         const std::string& previousNumber) {
    // The shared helper gets newRef as a callback, so that any references it needs come from this
    // editor.
    queue_pairs::UpdateNumberTables(graph_->DDINumbers, graph_->CLINumbers, item, filterType, previousNumber,
                                    true, [this](int kind) { return newRef(kind); });
}

} // namespace admin
