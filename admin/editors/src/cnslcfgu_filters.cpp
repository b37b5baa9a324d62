// The console queue editor's "Console Call Filters" page (cnslcfgu.h): the filters of each console
// queue's companion and the queue's own location filter, one list.
#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/cnslcfgu.h"
#include "admin/editor_boxes.h"
#include "admin/op_log.h"
#include "admin/registry_data.h"
#include "admin/sql_master.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// Lets one console queue's call filters be viewed, added, changed and deleted in memory. Choosing
// a queue rebuilds the item list; choosing a type or an item row then decides what FilterFields
// holds, and edits stay there until UpdateFilterItem validates and writes them. filterType_,
// filterItemRow_ and filterItemIsNew_ together tell which item the form stands for. The list rows
// keep plain pointers to the items inside the filters, so a row has to go before its item does.
// Add, change and delete set modified_ and refresh the routing page.
constexpr const char* kConsoleFilterExists =
    "Filter already exists.\n\rPlease enter a different filter number.";

// The types one queue of the whole configuration may use; their items have no number.
bool consoleOneQueueOnly(const std::string& type) {
    // The match is exact, so callers pass a code that is already trimmed.
    return type == "DIVRT" || type == "EXT" || type == "DIVIN" || type == "DIVEX" || type == "INT";
}

// The rows whose number is not edited, by their caption.
bool numberFixedCaption(const std::string& caption) {
    // These are compared, case included, with column 0 of the list, which is the filter's trimmed
    // FilterDesc. A description worded differently no longer matches, and its number becomes
    // editable.
    static constexpr std::array<const char*, 6> kCaptions{
        "No Call Divert Match Filter", "Divert internal call filter", "DIVRT",
        "New External Call Filter",    "New Internal Call Filter",    "Divert external call filter"};
    return std::find(kCaptions.begin(), kCaptions.end(), caption) != kCaptions.end();
}

} // namespace

// The order of the cells is the column order: UpdateFilterItem writes them back by index and
// FilterNumberEditable reads the caption from column 0. The "*" of a CLIM item exists only in the
// cell: FilterData "0123" is listed as "0123*" but stays "0123" in the item.
std::vector<std::string> TConsoleConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    const std::string description = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterDesc);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    return {description,
            trimmed(item.FilterData) + (type == "CLIM" ? "*" : ""),
            trimmed(item.RouteTag),
            std::to_string(item.Priority),
            group == nullptr ? std::string("None") : trimmed(group->Description),
            trimmed(item.Salutation)};
}

// Starts on the first queue, or on an empty list when there is none, so filterQueueRows_ has to be
// filled beforehand. No question is asked here; an edit still pending is dropped.
void TConsoleConfigEditor::EnterFiltersPage() {
    filterQueue_ =
        filterQueueRows_.Count() > 0 ? static_cast<TQDXQueueDetails*>(filterQueueRows_.Object(0)) : nullptr;
    showQueueFilters();
}

// The old rows and both selections are cleared before the null check, so having no queue leaves an
// empty page rather than the previous queue's items.
void TConsoleConfigEditor::showQueueFilters() {
    filterItemRows_.Clear();
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    if (filterQueue_ == nullptr)
        return;
    // The companion's items come first, then the queue's own; a queue without a companion lists
    // just its own.
    for (TQDXQueueDetails* owner : {Companion(filterQueue_), filterQueue_})
        if (owner != nullptr)
            for (const auto& filter : *owner->Filters)
                for (const auto& item : filter->Items)
                    filterItemRows_.Add(filterItemCells(*item), item.get());
}

// Loads the form from an item, or empties it for null. It also ends the new-item state and clears
// the pending mark, so callers that must not lose edits call askFilterPending first.
void TConsoleConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    FilterFields = {};
    if (item != nullptr) {
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        // The values are matched by position, so their order has to follow the fields of
        // FilterFields.
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), trimmed(item->Salutation),
                        item->Priority, group};
    }
    filterItemIsNew_ = false;
    SetPending(ConsolePending::FilterItem, false);
}

// True means the caller may go on and discard the edits; the question appears only while something
// is pending.
bool TConsoleConfigEditor::askFilterPending() {
    return !Pending(ConsolePending::FilterItem) || askYes(kConsoleFilterChangedQuestion);
}

bool TConsoleConfigEditor::SelectFilterQueueRow(int row) {
    auto* queue = row >= 0 && row < filterQueueRows_.Count()
                      ? static_cast<TQDXQueueDetails*>(filterQueueRows_.Object(row))
                      : nullptr;
    // Choosing the same queue again keeps the selected item and its unapplied edits, with no
    // question.
    if (queue == filterQueue_)
        return true;
    if (!askFilterPending())
        return false;
    filterQueue_ = queue;
    showQueueFilters();
    return true;
}

// A type and an item row are never selected together: choosing one here or in SelectFilterItemRow
// clears the other. False leaves the earlier selection as it was.
bool TConsoleConfigEditor::SelectFilterTypeRow(int row) {
    auto* type = row >= 0 && row < filterTypeRows_.Count()
                     ? static_cast<const TQDXReasonCodeDetails*>(filterTypeRows_.Object(row))
                     : nullptr;
    // The null test matters when an item row is selected, since filterType_ is then null too: row
    // -1 must still go on and clear that item instead of counting as unchanged.
    if (type == filterType_ && type != nullptr)
        return true;
    if (!askFilterPending())
        return false;
    filterType_ = type;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    return true;
}

// There is no shortcut for the row already selected: choosing it again asks about pending edits
// and then reloads the stored values.
bool TConsoleConfigEditor::SelectFilterItemRow(int row) {
    if (!askFilterPending())
        return false;
    filterItemRow_ = row >= 0 && row < filterItemRows_.Count() ? row : -1;
    filterType_ = nullptr;
    showFilterItem(filterItemRow_ < 0
                       ? nullptr
                       : static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_)));
    return true;
}

// Gives the chosen type's code while no existing item is shown, otherwise the type of the item's
// own filter. The result is empty when neither is known.
std::string TConsoleConfigEditor::filterTypeOfShown() const {
    if (filterItemIsNew_ || filterItemRow_ < 0)
        return filterType_ == nullptr ? std::string() : trimmed(filterType_->Code);
    const auto* item = static_cast<const TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    return item->Filter == nullptr ? std::string() : trimmed(item->Filter->FilterType);
}

// The rules differ by state: a new item is judged by its type alone, an existing one by its type
// and its caption.
bool TConsoleConfigEditor::FilterNumberEditable() const {
    const std::string type = filterTypeOfShown();
    if (filterItemIsNew_)
        return !consoleOneQueueOnly(type);
    if (filterItemRow_ < 0)
        return false;
    return type != "QUEM" && type != "NOQM" &&
           !numberFixedCaption(filterItemRows_.CellText(filterItemRow_, 0));
}

bool TConsoleConfigEditor::FilterItemDeletable() const {
    const std::string type = filterTypeOfShown();
    return !filterItemIsNew_ && filterItemRow_ >= 0 && type != "QUEM" && type != "NOQM";
}

// Only prepares the form; the item itself is created in UpdateFilterItem. filterType_ stays set
// because that later step needs it.
bool TConsoleConfigEditor::NewFilterItem() {
    if (filterType_ == nullptr || filterQueue_ == nullptr)
        return false;
    if (!askFilterPending())
        return false;
    const std::string type = trimmed(filterType_->Code);
    // The search covers the queues of the whole configuration, not just the current one.
    if (consoleOneQueueOnly(type) && graph_->Queues.FilterAlreadyUsed(type)) {
        inform("You cannot use this filter as it is already being used.");
        return false;
    }
    filterItemRow_ = -1;
    // This has to come before the two lines below, because it resets both the new-item flag and
    // the pending mark.
    showFilterItem(nullptr);
    filterItemIsNew_ = true;
    SetPending(ConsolePending::FilterItem, true);
    return true;
}

// Tests FilterFields without changing any item. The first rule that fails shows its message, moves
// the focus and ends the check.
bool TConsoleConfigEditor::ValidateFilterItem() {
    const std::string type = filterTypeOfShown();
    const std::string number = trimmed(FilterFields.Number), tag = trimmed(FilterFields.RouteTag);
    const auto refuse = [this](const char* text, const char* control) {
        inform(text);
        // Without a view the message still appears and just the focus change is skipped.
        if (view_ != nullptr && control != nullptr)
            view_->FocusControl(control);
        return false;
    };
    const TQDXQueueList& queues = graph_->Queues;
    if (type == "QUEM" && FilterFields.Group == nullptr)
        return refuse("Queue DDI match filters must have a resource group assigned to them.",
                      "ResourceGroupComboBox");
    if (!consoleOneQueueOnly(type) && type != "NOQM" && number.empty())
        return refuse("Filter number must not be blank.\n\rPlease set a value for filter number.",
                      "FilterNumberEdit");
    if ((type == "DIVE" || type == "DIVM") && queues.FindDataFilterItem(type, number) != nullptr &&
        queues.FindCallFilterItemByRouteTag(type, tag) != nullptr)
        return refuse(kConsoleFilterExists, "FilterNumberEdit");
    if (registry_->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(number))
        return refuse("Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
                      "FilterNumberEdit");
    if (FilterFields.Priority == 0)
        return refuse("You must specify a filter priority.", "PriorityDeviceEdit");
    const TQDXQueueFilterItem* item =
        filterItemIsNew_ || filterItemRow_ < 0
            ? nullptr
            : static_cast<const TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    TQDXQueueDetails* companion = Companion(filterQueue_);
    // An existing item is compared within its own filter, a new one within the companion's filter
    // of that type. If the companion has no such filter yet, there is nothing to compare.
    const TQDXQueueFilter* filter =
        item != nullptr ? item->Filter
                        : (companion == nullptr ? nullptr : FindQueueFilterByType(*companion->Filters, type));
    if (filter != nullptr) {
        const TQDXQueueFilterItem* same = FindFilterItemByData(filter->Items, number);
        // An item may find itself: changing only the tag of item 200 finds 200 again, and that is
        // no duplicate.
        if (same != nullptr && same != item)
            return refuse(kConsoleFilterExists, "FilterNumberEdit");
    }
    // The search over all queues runs only for a new item or a changed number, as an unchanged
    // number would find the item itself. Going from 200 to 201 searches for 201; a blank number is
    // not searched.
    const bool changed = item == nullptr || trimmed(item->FilterData) != number;
    if (changed && !number.empty() && queues.FindDataFilterItem(type, number) != nullptr)
        return refuse(
            "This filter has already been assigned to another queue.\n\rPlease use a different filter "
            "number.",
            FilterNumberEditable() ? "FilterNumberEdit" : "FilterTagEdit");
    return true;
}

// Validation comes before any write, so a refusal leaves the item, the list and the form as they
// were.
bool TConsoleConfigEditor::UpdateFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    if (companion == nullptr || !ValidateFilterItem())
        return false;
    // Shared by new and existing items. The number is cut to 40 characters and the tag to 30,
    // after trimming. The group is kept as its reference, and an empty one is listed as "None".
    const auto store = [this](TQDXQueueFilterItem& item) {
        item.FilterData = trimmed(FilterFields.Number).substr(0, 40);
        item.RouteTag = trimmed(FilterFields.RouteTag).substr(0, 30);
        item.Salutation = trimmed(FilterFields.Salutation);
        item.Priority = FilterFields.Priority;
        item.ResourceGroupRef =
            FilterFields.Group == nullptr ? std::string() : FilterFields.Group->ResourceGroupRef;
    };
    if (filterItemIsNew_) {
        if (filterType_ == nullptr)
            return false;
        const std::string type = trimmed(filterType_->Code);
        // The filter passed in is null when the companion has none of this type yet.
        TQDXQueueFilterItem* item =
            queue_pairs::AddFilterItem(*companion, FindQueueFilterByType(*companion->Filters, type),
                                       *filterType_, "TEL", 5, [this](int kind) { return newRef(kind); });
        if (item == nullptr)
            return false;
        // The values go in before the row is built, so the list shows what was stored, cuts
        // included.
        store(*item);
        const TQDXQueueFilter* filter = item->Filter;
        filterItemRows_.Add(filterItemCells(*item), item);
        writeLog("UpdateFilterButtonClick() : CurrentQueue=" + companion->QueueRef +
                 " CurrentFilter=" + filter->FilterRef + " FilterType=" + filter->FilterType + " Date/Time(" +
                 LogDateTime() + ")");
    } else {
        if (filterItemRow_ < 0)
            return false;
        auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
        store(*item);
        const std::vector<std::string> cells = filterItemCells(*item);
        for (size_t i = 0; i < cells.size(); ++i)
            filterItemRows_.SetCell(filterItemRow_, static_cast<int>(i), cells[i]);
    }
    // Cleared only now, because both branches above still read the selection. After an update
    // nothing is selected and the form is empty.
    filterType_ = nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    // The routing page lists the new tags at once.
    SelectRoutingQueue(routingQueue_);
    modified_ = true;
    return true;
}

bool TConsoleConfigEditor::DeleteFilterItem() {
    assertMainThread();
    TQDXQueueDetails* companion = Companion(filterQueue_);
    // A new item that has not been applied has row -1, so there is nothing to delete.
    if (companion == nullptr || filterItemRow_ < 0)
        return false;
    if (!askYes("Are you sure you want to delete the selected Call Filter?"))
        return false;
    auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    const std::string type = trimmed(item->Filter->FilterType);
    // A null result means the type may be deleted; otherwise the text says why not.
    if (const char* refusal = queue_pairs::FixedFilterRefusal(type)) {
        inform(refusal);
        return false;
    }
    // The order matters: the row and the route allocations that refer to the item go first, then
    // the item, so neither is left pointing to freed memory.
    filterItemRows_.Remove(filterItemRow_);
    removeRouteAllocations(*item);
    queue_pairs::DeleteFilterItem(*companion->Filters, item);
    filterType_ = nullptr;
    // The first remaining row is selected next: deleting one of three rows shows row 0, deleting
    // the last one gives -1 and an empty form.
    filterItemRow_ = filterItemRows_.Count() > 0 ? 0 : -1;
    showFilterItem(filterItemRow_ < 0 ? nullptr
                                      : static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(0)));
    // The routing page may list the freed item: it is built again, its unapplied edits dropped.
    SetPending(ConsolePending::RouteGroups, false);
    SelectRoutingQueue(routingQueue_);
    modified_ = true;
    return true;
}

} // namespace admin
