// The web queue editor's "Data Filters" page (web_editor.h): the "RTAG" and "LABEL" items of the
// web queues' call queues. See docs/admin.md "The web queue editor".
#include <algorithm>
#include <array>

#include "admin/base/admin_context.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/web_editor.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::trimmed;

namespace {

// Used as the test for which items get a row. Items of other types stay in the call queue without
// being listed.
bool shownType(const std::string& type) {
    return type == "RTAG" || type == "LABEL";
}

constexpr const char* kOtherQueueLabel = "This filter has already been assigned to another queue.\n\rPlease "
                                         "use a different data label or data content.";
constexpr const char* kOtherQueueData =
    "This filter has already been assigned to another queue.\n\rPlease use a different value for data.";
constexpr const char* kRtagExists =
    "Interact filter already exists.\n\rPlease enter a different Interact filter.";

} // namespace

// A selected item decides the type before the selected type row does, so the type row counts only
// while filterItemRow_ is negative. An item without a filter, or no selection at all, gives an
// empty string.
std::string TWebConfigEditor::FilterItemType() const {
    if (filterItemRow_ >= 0) {
        const TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
        return item->Filter == nullptr ? std::string() : trimmed(item->Filter->FilterType);
    }
    return filterType_ == nullptr ? std::string() : trimmed(filterType_->Code);
}

// The cells follow the headings set in webVariant: type, data, label, routing tag. A LABEL item
// keeps its label in FilterData and its data in DataContent, while other types keep their data in
// FilterData and have no label. A LABEL item with FilterData "City" and DataContent "Rome" thus
// shows "Rome" and then "City".
std::vector<std::string> TWebConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    const TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.FindByCode(type);
    const std::string caption = reason == nullptr ? std::string() : trimmed(reason->Description);
    if (type == "LABEL")
        return {caption, trimmed(item.DataContent), trimmed(item.FilterData), trimmed(item.RouteTag)};
    return {caption, trimmed(item.FilterData), "", trimmed(item.RouteTag)};
}

void TWebConfigEditor::FillFiltersPage() {
    filterQueueRows_.Clear();
    for (TQDXQueueDetails* queue : WebQueues())
        filterQueueRows_.Add({trimmed(queue->QueueName)}, queue);
    fillFilterTypes({"AGTM", "QUEM", "NOQM", "NODM", "VIPM", "AAM", "DIVRT", "EXT", "INT", "AGTL", "DDIE",
                     "DDIM", "CLIE", "CLIM", "DIVIN", "DIVEX", "DIVE", "DIVM", "VCEL"},
                    false);
    filterQueue_ = rowObject<TQDXQueueDetails>(filterQueueRows_, 0);
    filterType_ = nullptr;
    filterItemRow_ = -1;
    filterItemIsNew_ = false;
    showQueueFilters();
    // A queue with items opens on its first item. One without items opens on the first filter
    // type, so that a new item has a type to be made from.
    if (filterItemRows_.Count() == 0) {
        if (filterTypeRows_.Count() > 0)
            SelectFilterTypeRow(0);
    } else {
        showFilterItemRow(0);
    }
}

void TWebConfigEditor::showQueueFilters() {
    filterItemRows_.Clear();
    showFilterItem(nullptr);
    listFilterItems({FilterCallQueue()}, shownType);
}

// Fills the fields by the same rule as filterItemCells, so for a LABEL item FilterData becomes the
// label and DataContent the data. Both flags are cleared at the end, so showing an item does not
// count as editing it; nullptr leaves the fields blank.
void TWebConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    FilterFields = {};
    if (item != nullptr) {
        const TQDXQueueFilter* filter = graph_->Queues.FindFilterByItemRef(item->ItemRef);
        if (filter != nullptr && trimmed(filter->FilterType) == "LABEL")
            FilterFields = {trimmed(item->RouteTag), trimmed(item->FilterData), trimmed(item->DataContent)};
        else
            FilterFields = {trimmed(item->RouteTag), "", trimmed(item->FilterData)};
    }
    SetPending(WebPending::FilterItem, false);
    filterItemIsNew_ = false;
}

// The question comes before the members change, so a No keeps the queue, type and item that were
// selected.
bool TWebConfigEditor::SelectFilterQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterQueue_ = rowObject<TQDXQueueDetails>(filterQueueRows_, row);
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showQueueFilters();
    return true;
}

// A type and an item are not selected together: if filterItemRow_ kept its row, FilterItemType
// would go on answering with that item's type.
void TWebConfigEditor::SelectFilterTypeRow(int row) {
    filterItemRow_ = -1;
    filterType_ = rowObject<const TQDXReasonCodeDetails>(filterTypeRows_, row);
    SetPending(WebPending::FilterItem, false);
    filterItemIsNew_ = false;
}

bool TWebConfigEditor::SelectFilterItemRow(int row) {
    return selectFilterItemRow(row);
}

// Until UpdateFilterItem runs, the new item is no more than blank fields and a flag. Its type
// comes from filterType_, which has to be set by then.
void TWebConfigEditor::NewFilterItem() {
    filterItemIsNew_ = true;
    FilterFields = {};
    focus("DataEdit");
    SetPending(WebPending::FilterItem, true);
}

// Checks from near to far: required fields first, then the items of this filter, then those of all
// queues. item is null for a new item. filter is null when the call queue has no filter of this
// type yet, and the middle step is then skipped.
bool TWebConfigEditor::validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                                          const TQDXQueueFilter* filter) {
    const std::string label = trimmed(FilterFields.DataLabel), data = trimmed(FilterFields.Data);
    if (type == "RTAG" && data.empty())
        return refuseField("Interact data field must not be blank.\n\rPlease set a value for interact data.",
                           "DataEdit");
    if (type == "LABEL") {
        if (label.empty())
            return refuseField(
                "Filter data label must not be blank.\n\rPlease set a value for filter data label.",
                "DataLabelEdit");
        if (data.empty())
            return refuseField(
                "Filter data content must not be blank.\n\rPlease set a value for filter data content.",
                "DataEdit");
    }
    const std::string itemRef = item == nullptr ? std::string() : trimmed(item->ItemRef);
    if (filter != nullptr) {
        std::string message;
        // A new RTAG item is left to the search by data below. For an edited LABEL item the check
        // runs only when the label differs: with "City" stored and "City" in the field it is
        // skipped, with "Town" it runs.
        if ((item == nullptr && type != "RTAG") || (item != nullptr && trimmed(item->FilterData) != label))
            if (CheckDuplicateFilterItem(filter->Items, label, data, itemRef, filter->FilterType, message) !=
                nullptr)
                return refuseField(message, "DataLabelEdit");
        if (type == "RTAG") {
            // The search may return the item being edited, which must not be refused as a
            // duplicate of itself.
            const TQDXQueueFilterItem* other = FindFilterItemByData(filter->Items, data);
            if (other != nullptr && other != item)
                return refuseField(kRtagExists, "DataEdit");
        }
    }
    std::string message;
    if (item == nullptr) {
        // refuseField gives false, so the || means: pass when no duplicate is found, otherwise
        // tell the user and fail.
        if (type != "RTAG")
            return graph_->Queues.CheckDuplicateCallFilterItem("LABEL", label, data, "", message) ==
                       nullptr ||
                   refuseField(kOtherQueueLabel, "DataEdit");
        return graph_->Queues.FindDataFilterItem("RTAG", data) == nullptr ||
               refuseField(kOtherQueueData, "DataEdit");
    }
    // A LABEL item whose label and data are both unchanged cannot clash anew, so an edit of the
    // routing tag alone ends here.
    if (trimmed(item->FilterData) == label && trimmed(item->DataContent) == data)
        return true;
    if (type == "LABEL" &&
        graph_->Queues.CheckDuplicateCallFilterItem("LABEL", label, data, itemRef, message) != nullptr)
        return refuseField(kOtherQueueLabel, "DataLabelEdit");
    if (type == "RTAG") {
        const TQDXQueueFilterItem* other = graph_->Queues.FindDataFilterItem("RTAG", data);
        if (other != nullptr && other != item)
            return refuseField(kOtherQueueData, "DataEdit");
    }
    return true;
}

// Writes the fields back to the members showFilterItem read them from, so the two must change
// together. The routing tag is cut to 30 characters and FilterData to 40, so a label of 45
// characters keeps its first 40; DataContent is stored at full length.
void TWebConfigEditor::storeFilterItem(TQDXQueueFilterItem& item, const std::string& type) {
    item.RouteTag = trimmed(FilterFields.RouteTag).substr(0, 30);
    if (type == "LABEL") {
        item.DataContent = FilterFields.Data;
        item.FilterData = FilterFields.DataLabel.substr(0, 40);
    } else {
        item.FilterData = FilterFields.Data.substr(0, 40);
    }
}

// Adds an item when one was begun and a type is selected, and otherwise updates the item of the
// selected row. Each way validates before it stores, so a refusal leaves the existing items as
// they were.
bool TWebConfigEditor::UpdateFilterItem() {
    assertMainThread();
    TQDXQueueDetails* callQueue = FilterCallQueue();
    if (callQueue == nullptr)
        return false;
    bool applied = false;
    if (filterItemIsNew_ && filterType_ != nullptr) {
        writeLog("UpDateFilterButtonClick() : Webplexa : CurrentQueue=" + callQueue->QueueRef +
                 " Date/Time(" + LogDateTime() + ")");
        const std::string type = trimmed(filterType_->Code);
        TQDXQueueFilter* filter = FindQueueFilterByType(*callQueue->Filters, type);
        // The filter is made only for an item that passed, so a refusal leaves no empty filter.
        if (!validateFilterItem(type, nullptr, filter))
            return false;
        TQDXQueueFilterItem* item =
            queue_pairs::AddFilterItem(*callQueue, filter, *filterType_, "INT", std::string::npos,
                                       [this](int kind) { return newRef(kind); });
        // Without an item there is nothing to fill, so this stops before a row is added or the
        // editor is marked modified.
        if (item == nullptr)
            return false;
        storeFilterItem(*item, type);
        // The item is filled before its cells are read. The row number Add returns becomes the
        // selection, which showFilterItemRow needs at the end.
        filterItemRow_ = filterItemRows_.Add(filterItemCells(*item), item);
        filterItemIsNew_ = false;
        // A number the routing tables do not have yet is entered there; an entry the number has
        // keeps its tag (docs/admin.md "The web queue editor").
        queue_pairs::UpdateNumberTables(graph_->DDINumbers, graph_->CLINumbers, *item, type, "", false,
                                        [this](int kind) { return newRef(kind); });
        applied = true;
    } else if (filterItemRow_ >= 0) {
        TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
        // Looked up by the item's own reference and not by the selected type, because an edit
        // keeps the item under the filter it already has.
        const TQDXQueueFilter* filter = FindQueueFilterByRef(*callQueue->Filters, item->FilterRef);
        const std::string type = filter == nullptr ? std::string() : trimmed(filter->FilterType);
        if (!validateFilterItem(type, item, filter))
            return false;
        storeFilterItem(*item, type);
        rewriteFilterItemRow(filterItemRow_, *item);
        applied = true;
    }
    if (!applied)
        return false;
    modified_ = true;
    showFilterItemRow(filterItemRow_);
    return true;
}

// The pointer and the row number are read first, since removing the row takes away the only place
// this method gets them from. The row goes before the item, so no row is left pointing at a
// deleted item.
bool TWebConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* callQueue = FilterCallQueue();
    if (callQueue == nullptr || filterItemRow_ < 0)
        return false;
    TQDXQueueFilterItem* item = filterItemAt(filterItemRow_);
    const int row = filterItemRow_;
    filterItemRows_.Remove(row);
    queue_pairs::DeleteFilterItem(*callQueue->Filters, item);
    modified_ = true;
    // Deleting row 2 shows row 1. Deleting row 0 gives max(0, -1) = 0, the item that has moved up.
    // When no row is left, -1 stands for no selection.
    showFilterItemRow(filterItemRows_.Count() == 0 ? -1 : std::max(0, row - 1));
    return true;
}

} // namespace admin
