// The ACD editor's "Call Filters" page (acd_editor.h): the filters of each ACD queue's call queue
// and its queue-location filter, one list. See docs/admin.md "The editors".
#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// For these types validateFilterItem accepts a blank number, and it refuses a new item when any
// queue already has one of the same type and number.
bool oneQueueOnly(const std::string& type) {
    return type == "DIVIN" || type == "DIVRT" || type == "DIVEX";
}

} // namespace

// Builds the cells in column order: the type's description, the number, the route tag and the
// resource group. The item must already hold its new values, so callers store the fields before
// asking for the cells.
std::vector<std::string> TQDXConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    const TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.FindByCode(type);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    // A location filter without a known group shows the default group; any other type shows
    // "None".
    if (group == nullptr && type == "QUEM")
        group = graph_->ResourceGroups.DefaultGroup;
    return {reason == nullptr ? std::string() : trimmed(reason->Description), trimmed(item.FilterData),
            trimmed(item.RouteTag), group == nullptr ? std::string("None") : trimmed(group->Description)};
}

// The resource group choices are filled first because showFilterItem looks for the default group
// among them.
void TQDXConfigEditor::FillFiltersPage() {
    FillResourceGroupCombo("ACDQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    filterQueueRows_.Clear();
    std::vector<TQDXQueueDetails*> queues = AlarmQueues();
    for (TQDXQueueDetails* queue : queues)
        filterQueueRows_.Add({trimmed(queue->QueueName)}, queue);
    fillFilterTypes({"QUEM", "NOQM", "NODM", "AGTM", "AGTL", "VIPM", "AAM", "EXT", "INT", "RTAG", "LABEL"},
                    true);
    filterQueue_ = queues.empty() ? nullptr : queues.front();
    // This selects the first filter item if there is one; the lines below take that selection back
    // in favour of the first type.
    showQueueFilters();
    // The first type is chosen, which leaves no item selected.
    filterType_ = rowObject<const TQDXReasonCodeDetails>(filterTypeRows_, 0);
    filterItemRow_ = -1;
    showFilterItem(nullptr);
}

// Lists the filters of the current queue again and selects the first row. The item state is reset
// before the check for a queue, so that without one the page shows empty fields instead of the
// last item.
void TQDXConfigEditor::showQueueFilters() {
    filterItemRows_.Clear();
    filterItemIsNew_ = false;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    if (filterQueue_ == nullptr)
        return;
    // Both queues of the pair are listed, because the location filter is kept on the ACD queue
    // itself and the other filters on its call queue.
    listFilterItems({FilterCallQueue(), filterQueue_});
    if (filterItemRows_.Count() > 0) {
        filterItemRow_ = 0;
        showFilterItem(static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(0)));
    }
}

void TQDXConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    // The default group is preselected only when it is among the choices offered; otherwise the
    // group stays null.
    TResourceGroup* fallback = nullptr;
    for (const TResourceGroupChoice& c : ResourceGroupChoices)
        if (c.Group != nullptr && c.Group == graph_->ResourceGroups.DefaultGroup)
            fallback = c.Group;
    FilterFields = {};
    // Without an item the fields are blank apart from the default group, which is the starting
    // point for a new filter.
    if (item == nullptr) {
        FilterFields.Group = fallback;
    } else {
        // The item's own group is used here, not the fallback, so showing an item never swaps its
        // group for the preselected one.
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), group};
    }
    filterItemIsNew_ = false;
    SetPending(PendingKind::FilterItem, false);
}

// Asks about pending changes before it touches anything, so false means that the user stayed and
// the page is as it was.
bool TQDXConfigEditor::SelectFilterQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterQueue_ = rowObject<TQDXQueueDetails>(filterQueueRows_, row);
    // A selected type and a selected item exclude each other, so the type is dropped before the
    // new queue's first item is selected.
    filterType_ = nullptr;
    showQueueFilters();
    return true;
}

bool TQDXConfigEditor::SelectFilterTypeRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterType_ = rowObject<const TQDXReasonCodeDetails>(filterTypeRows_, row);
    // Choosing a type gives up the selected item, the counterpart of the queue change above.
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    return true;
}

bool TQDXConfigEditor::SelectFilterItemRow(int row) {
    return selectFilterItemRow(row);
}

bool TQDXConfigEditor::NewFilterItem() {
    return newFilterItem(oneQueueOnly);
}

// The item is null for a new one, and the filter is null when the call queue has none of this type
// yet. The checks read FilterFields and change nothing, so a refusal leaves the graph as it was.
bool TQDXConfigEditor::validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                                          const TQDXQueueFilter* filter) {
    const std::string number = trimmed(FilterFields.Number), tag = trimmed(FilterFields.RouteTag);
    const TQDXQueueList& queues = graph_->Queues;
    if (type == "QUEM" && FilterFields.Group == nullptr)
        return refuseField("Queue DDI match filters must have a resource group assigned to them.",
                           "ResourceGroupComboBox");
    if (type != "NOQM") {
        if (oneQueueOnly(type) && item == nullptr && queues.FindDataFilterItem(type, number) != nullptr) {
            inform(kFilterUsedMessage);
            return false;
        }
        if ((type == "DIVE" || type == "DIVM") && queues.FindDataFilterItem(type, number) != nullptr &&
            queues.FindCallFilterItemByRouteTag(type, tag) != nullptr)
            return refuseField(kFilterExistsMessage, "FilterNumberEdit");
    }
    if (!oneQueueOnly(type) && number.empty())
        return refuseField("Filter number must not be blank.\n\rPlease set a value for filter number.",
                           "FilterNumberEdit");
    // A blank number gets this far only for the types that allow one, and it has no digits to
    // check.
    if (!number.empty() && registry_->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(number))
        return refuseField(
            "Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
            "FilterNumberEdit");
    if (filter == nullptr)
        return true;
    // An unchanged number is not looked up, since the search would find the item itself and refuse
    // an edit of its route tag or group.
    const bool changed = item == nullptr || trimmed(item->FilterData) != number;
    // This queue's own filter is searched before all queues, so the user learns whether the number
    // is taken here or in another queue.
    if (changed && FindFilterItemByData(filter->Items, number) != nullptr)
        return refuseField(kFilterExistsMessage, "FilterNumberEdit");
    if (changed && queues.FindDataFilterItem(type, number) != nullptr)
        return refuseField(
            "This filter has already been assigned to another queue.\n\rPlease use a different filter "
            "number.",
            "FilterNumberEdit");
    return true;
}

// Adds a new item or rewrites the selected one, in both cases only after validateFilterItem has
// passed. The change goes into the graph and sets modified_; nothing is written to the database
// here.
bool TQDXConfigEditor::UpdateFilterItem() {
    assertMainThread();
    TQDXQueueDetails* callQueue = FilterCallQueue();
    if (callQueue == nullptr)
        return false;
    if (filterItemIsNew_) {
        if (filterType_ == nullptr)
            return false;
        const std::string type = trimmed(filterType_->Code);
        // An existing filter of the type is reused, so a second number of that type becomes
        // another item in it; null means that the filter is still to be made.
        TQDXQueueFilter* filter = FindQueueFilterByType(*callQueue->Filters, type);
        // The filter is made only for an item that passed: a refused one leaves no empty filter.
        if (!validateFilterItem(type, nullptr, filter))
            return false;
        bool filterMade = false;
        TQDXQueueFilterItem* item = queue_pairs::AddFilterItem(
            *callQueue, filter, *filterType_, "TEL", 5, [this](int kind) { return newRef(kind); },
            &filterMade);
        if (item == nullptr)
            return false;
        // Read back from the item, because the pointer was null if the filter has only just been
        // made.
        filter = item->Filter;
        if (filterMade)
            writeLog("UpDateFilterButtonClick() : CurrentQueue=" + callQueue->QueueRef +
                     " CurrentFilter=" + filter->FilterRef + " FilterDesc=" + filter->FilterDesc +
                     " FilterType=" + filter->FilterType + " Date/Time(" + LogDateTime() + ")");
        // The fields are stored before the row is added, as its cells are read from the item.
        storeFilterFields(*item, FilterFields);
        filterItemRow_ = filterItemRows_.Add(filterItemCells(*item), item);
        // The added row is now the selected one, so a second update changes this item instead of
        // adding another.
        filterItemIsNew_ = false;
    } else {
        if (filterItemRow_ < 0)
            return false;
        TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
        // The type comes from the item's own filter and not from the type list, so an update never
        // changes the type of an existing item.
        if (!validateFilterItem(trimmed(item->Filter->FilterType), item, item->Filter))
            return false;
        storeFilterFields(*item, FilterFields);
        rewriteFilterItemRow(filterItemRow_, *item);
    }
    filterType_ = nullptr;
    SetPending(PendingKind::FilterItem, false);
    modified_ = true;
    return true;
}

bool TQDXConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* callQueue = FilterCallQueue();
    if (callQueue == nullptr || filterItemRow_ < 0)
        return false;
    TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
    // Comes before the question, so the user is not asked to confirm a deletion that would then be
    // refused.
    if (refuseFixedFilter(*item))
        return false;
    if (!askYes("Are you sure you want to delete the selected Call Filter?"))
        return false;
    const int row = filterItemRow_;
    // The row goes before the item, so the list never holds a pointer to a deleted object.
    filterItemRows_.Remove(row);
    queue_pairs::DeleteFilterItem(*callQueue->Filters, item);
    // Selects the row above the deleted one: deleting row 3 selects row 2. Deleting row 0 selects
    // the row that moved up into its place, and an emptied list gives -1.
    filterItemRow_ = filterItemRows_.Count() == 0 ? -1 : std::max(0, row - 1);
    showFilterItem(filterItemAt(filterItemRow_));
    modified_ = true;
    return true;
}

} // namespace admin
