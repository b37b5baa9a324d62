// The console queue editor's "Console Call Filters" page (console_editor.h): the filters of each console
// queue's companion and the queue's own location filter, one list.
#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/console_editor.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::trimmed;

namespace {

// The types one queue of the whole configuration may use; their items have no number.
bool consoleOneQueueOnly(const std::string& type) {
    // Two rules of the number field hang on this test: FilterNumberEditable locks the number of a
    // new item of these types, and ValidateFilterItem lets them pass with a blank one. A type
    // added here changes both.
    return type == "DIVRT" || type == "EXT" || type == "DIVIN" || type == "DIVEX" || type == "INT";
}

// The rows whose number is not edited, by their caption.
bool numberFixedCaption(const std::string& caption) {
    static constexpr std::array<const char*, 6> kCaptions{
        "No Call Divert Match Filter", "Divert internal call filter", "DIVRT",
        "New External Call Filter",    "New Internal Call Filter",    "Divert external call filter"};
    // Each entry is compared with a std::string, so the text decides and not the pointer. The
    // whole caption has to match, case included.
    return std::find(kCaptions.begin(), kCaptions.end(), caption) != kCaptions.end();
}

} // namespace

std::vector<std::string> TConsoleConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    // An item without a filter gets an empty type and description, so it still yields a full row
    // and no star in the second cell.
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    const std::string description = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterDesc);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    // The order is that of the list's columns, and the first cell is the caption that
    // FilterNumberEditable reads back. The star belongs to the display alone: CLIM data "020 "
    // shows as "020*", while the item keeps its data without it.
    return {description,
            trimmed(item.FilterData) + (type == "CLIM" ? "*" : ""),
            trimmed(item.RouteTag),
            std::to_string(item.Priority),
            group == nullptr ? std::string("None") : trimmed(group->Description),
            trimmed(item.Salutation)};
}

void TConsoleConfigEditor::EnterFiltersPage() {
    // Entering starts again at the first queue row. Nothing is asked here, because the form's page
    // control asks about pending edits before it lets the page change.
    filterQueue_ = rowObject<TQDXQueueDetails>(filterQueueRows_, 0);
    showCompanionFilters();
}

void TConsoleConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    // The fields are cleared first, so a null item leaves them blank. Loading also ends the
    // new-item state and the pending mark, which drops whatever was typed; callers such as
    // SelectFilterTypeRow ask before they come here.
    FilterFields = {};
    if (item != nullptr) {
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), trimmed(item->Salutation),
                        item->Priority, group};
    }
    filterItemIsNew_ = false;
    SetPending(ConsolePending::FilterItem, false);
}

bool TConsoleConfigEditor::askFilterPending() {
    // The question appears only while an item edit is pending. False means the user keeps the
    // edit, and the caller must then leave its selection as it was.
    return !Pending(ConsolePending::FilterItem) || askYes(kConsoleFilterChangedQuestion);
}

bool TConsoleConfigEditor::SelectFilterQueueRow(int row) {
    TQDXQueueDetails* queue = rowObject<TQDXQueueDetails>(filterQueueRows_, row);
    // Choosing the queue already shown asks nothing and keeps a pending edit.
    if (queue == filterQueue_)
        return true;
    if (!askFilterPending())
        return false;
    filterQueue_ = queue;
    showCompanionFilters();
    return true;
}

bool TConsoleConfigEditor::SelectFilterTypeRow(int row) {
    const auto* type = rowObject<const TQDXReasonCodeDetails>(filterTypeRows_, row);
    // A null type does not take this short way, so a row without a type still clears the item
    // fields below, even when no type was chosen before.
    if (type == filterType_ && type != nullptr)
        return true;
    if (!askFilterPending())
        return false;
    filterType_ = type;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    return true;
}

bool TConsoleConfigEditor::SelectFilterItemRow(int row) {
    if (!askFilterPending())
        return false;
    showFilterItemRow(row);
    return true;
}

bool TConsoleConfigEditor::FilterNumberEditable() const {
    const std::string type = filterTypeOfShown();
    // A new item is judged by its type alone; a stored one by its type and its caption. So a new
    // QUEM item takes a number, but once stored its number is locked.
    if (filterItemIsNew_)
        return !consoleOneQueueOnly(type);
    if (filterItemRow_ < 0)
        return false;
    return type != "QUEM" && type != "NOQM" &&
           !numberFixedCaption(filterItemRows_.CellText(filterItemRow_, 0));
}

bool TConsoleConfigEditor::NewFilterItem() {
    return newFilterItem(consoleOneQueueOnly, [this] { return askFilterPending(); });
}

bool TConsoleConfigEditor::ValidateFilterItem() {
    const std::string type = filterTypeOfShown();
    const std::string number = trimmed(FilterFields.Number), tag = trimmed(FilterFields.RouteTag);
    const TQDXQueueList& queues = graph_->Queues;
    // The checks run in order and end at the first refusal, so one message is shown at a time,
    // together with the name of the control it concerns.
    if (type == "QUEM" && FilterFields.Group == nullptr)
        return refuseField("Queue DDI match filters must have a resource group assigned to them.",
                           "ResourceGroupComboBox");
    if (!consoleOneQueueOnly(type) && type != "NOQM" && number.empty())
        return refuseField("Filter number must not be blank.\n\rPlease set a value for filter number.",
                           "FilterNumberEdit");
    if ((type == "DIVE" || type == "DIVM") && queues.FindDataFilterItem(type, number) != nullptr &&
        queues.FindCallFilterItemByRouteTag(type, tag) != nullptr)
        return refuseField(kFilterExistsMessage, "FilterNumberEdit");
    if (!validFilterNumber(number))
        return false;
    if (FilterFields.Priority == 0)
        return refuseField("You must specify a filter priority.", "PriorityDeviceEdit");
    if (!filterNumberFree(type, number))
        return false;
    const TQDXQueueFilterItem* item = filterItemIsNew_ ? nullptr : filterItemAt(filterItemRow_);
    // A stored item that keeps its number skips the lookup below, which would otherwise find the
    // item itself and refuse it. Stored "123 " against typed "123" counts as unchanged, since both
    // sides are trimmed.
    const bool changed = item == nullptr || trimmed(item->FilterData) != number;
    if (changed && !number.empty() && queues.FindDataFilterItem(type, number) != nullptr)
        return refuseField(
            "This filter has already been assigned to another queue.\n\rPlease use a different filter "
            "number.",
            FilterNumberEditable() ? "FilterNumberEdit" : "FilterTagEdit");
    return true;
}

bool TConsoleConfigEditor::UpdateFilterItem() {
    assertMainThread();
    // The item is stored with the companion, not with the chosen queue itself. Without a companion
    // the call fails before any validation message.
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || !ValidateFilterItem())
        return false;
    // Both branches write the fields through this one step, so a new and an edited item are stored
    // alike. A further field has to be added here and in showFilterItem.
    const auto store = [this](TQDXQueueFilterItem& item) {
        storeFilterFields(item, FilterFields);
        item.Salutation = trimmed(FilterFields.Salutation);
        item.Priority = FilterFields.Priority;
    };
    if (filterItemIsNew_) {
        TQDXQueueFilterItem* item = addCompanionFilterItem(*companion);
        if (item == nullptr)
            return false;
        // The fields go in before the row is added, because filterItemCells builds the cells from
        // the stored item.
        store(*item);
        const TQDXQueueFilter* filter = item->Filter;
        filterItemRows_.Add(filterItemCells(*item), item);
        writeLog("UpdateFilterButtonClick() : CurrentQueue=" + companion->QueueRef +
                 " CurrentFilter=" + filter->FilterRef + " FilterType=" + filter->FilterType + " Date/Time(" +
                 LogDateTime() + ")");
    } else {
        if (filterItemRow_ < 0)
            return false;
        TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
        store(*item);
        rewriteFilterItemRow(filterItemRow_, *item);
    }
    filterItemApplied();
    // The routing page lists the new tags at once.
    SelectRoutingQueue(routingQueue_);
    return true;
}

bool TConsoleConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || filterItemRow_ < 0)
        return false;
    if (!askYes("Are you sure you want to delete the selected Call Filter?"))
        return false;
    TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
    if (refuseFixedFilter(*item))
        return false;
    filterItemRows_.Remove(filterItemRow_);
    // The allocations are removed while the item still exists, since they are looked up through
    // it; the delete comes after that.
    removeRouteAllocations(*item);
    queue_pairs::DeleteFilterItem(*companion->Filters, item);
    // With no type chosen, the form disables its New button until a type row is picked again. The
    // item shown next is the first one left, or none when the list is empty: after deleting the
    // third of three, row 0 is chosen.
    filterType_ = nullptr;
    filterItemRow_ = filterItemRows_.Count() > 0 ? 0 : -1;
    showFilterItem(filterItemAt(filterItemRow_));
    // The routing page may list the freed item: it is built again, its unapplied edits dropped.
    SetPending(ConsolePending::RouteGroups, false);
    SelectRoutingQueue(routingQueue_);
    modified_ = true;
    return true;
}

} // namespace admin
