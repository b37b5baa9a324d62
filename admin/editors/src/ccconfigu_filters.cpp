// The ACD editor's "Call Filters" page (ccconfigu.h): the filters of each ACD queue's call queue
// and its queue-location filter, one list. See docs/admin.md "The editors".
#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/ccconfigu.h"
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

// Codes that FillFiltersPage leaves out of the type list, so NewFilterItem cannot start an item of
// these types. Items that already have such a type still appear, since showQueueFilters does not
// consult this list.
constexpr std::array<const char*, 11> kNeverOffered{"QUEM", "NOQM", "NODM", "AGTM", "AGTL", "VIPM",
                                                    "AAM",  "EXT",  "INT",  "RTAG", "LABEL"};
constexpr const char* kAlreadyUsed = "You cannot use this filter as it is already being used.";
constexpr const char* kFilterExists = "Filter already exists.\n\rPlease enter a different filter number.";

// Types that are refused for a new item once the graph already uses them. They are also the types
// that may be saved with a blank filter number.
bool oneQueueOnly(const std::string& type) {
    return type == "DIVIN" || type == "DIVRT" || type == "DIVEX";
}

} // namespace

// The chosen queue names its call queue through QueueLink, and UpdateFilterItem stores new items
// under that call queue. The result is null when no queue is chosen or the link finds nothing, so
// callers test it first.
TQDXQueueDetails* TQDXConfigEditor::FilterCallQueue() const {
    return filterQueue_ == nullptr ? nullptr : graph_->Queues.FindByRef(filterQueue_->QueueLink);
}

// Builds the cells of an item's row in column order: type description, number, route tag, resource
// group. UpdateFilterItem writes cells back by position, so the order here must match the columns.
std::vector<std::string> TQDXConfigEditor::filterItemCells(const TQDXQueueFilterItem& item) const {
    const std::string type = item.Filter == nullptr ? std::string() : trimmed(item.Filter->FilterType);
    const TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.FindByCode(type);
    TResourceGroup* group = graph_->ResourceGroups.ByKey(trimmed(item.ResourceGroupRef));
    // A QUEM item whose reference finds no group shows the default group, while an item of another
    // type without a group shows "None".
    if (group == nullptr && type == "QUEM")
        group = graph_->ResourceGroups.DefaultGroup;
    return {reason == nullptr ? std::string() : trimmed(reason->Description), trimmed(item.FilterData),
            trimmed(item.RouteTag), group == nullptr ? std::string("None") : trimmed(group->Description)};
}

// Rebuilds the page from the graph. The group choices come first because showFilterItem looks for
// the default group among them; the queue and type lists follow, and last the first queue and the
// first type become the selection.
void TQDXConfigEditor::FillFiltersPage() {
    FillResourceGroupCombo("ACDQ", registry_.get(), ResourceGroupChoices, graph_->ResourceGroups);
    filterQueueRows_.Clear();
    std::vector<TQDXQueueDetails*> queues = AlarmQueues();
    for (TQDXQueueDetails* queue : queues)
        filterQueueRows_.Add({trimmed(queue->QueueName)}, queue);
    filterTypeRows_.Clear();
    std::vector<TQDXReasonCodeDetails*> types;
    for (int i = 0; i < graph_->QFLReasonCodes.Count(); ++i) {
        TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.Items(i);
        const std::string code = trimmed(reason->Code);
        if (std::find(kNeverOffered.begin(), kNeverOffered.end(), code) == kNeverOffered.end())
            types.push_back(reason);
    }
    // The sort is stable, so types with equal descriptions keep the order of the reason code list.
    std::stable_sort(types.begin(), types.end(),
                     [](const TQDXReasonCodeDetails* a, const TQDXReasonCodeDetails* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    for (TQDXReasonCodeDetails* reason : types)
        filterTypeRows_.Add({trimmed(reason->Description)}, reason);
    filterQueue_ = queues.empty() ? nullptr : queues.front();
    showQueueFilters();
    // The first type is chosen, which leaves no item selected.
    filterType_ = types.empty() ? nullptr : types.front();
    // showQueueFilters may just have selected row 0 and loaded its fields, so both are undone
    // here.
    filterItemRow_ = -1;
    showFilterItem(nullptr);
}

// Rebuilds the item list of filterQueue_ and selects its first row, if there is one. The rows hold
// plain pointers to items owned by the filters, so a row must not outlive its item.
void TQDXConfigEditor::showQueueFilters() {
    filterItemRows_.Clear();
    filterItemIsNew_ = false;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    if (filterQueue_ == nullptr)
        return;
    // The call queue's items are listed first, then those held by the chosen queue itself. A
    // missing call queue is skipped and the chosen queue's own items are still shown.
    for (TQDXQueueDetails* owner : {FilterCallQueue(), filterQueue_})
        if (owner != nullptr)
            for (const auto& filter : *owner->Filters)
                for (const auto& item : filter->Items)
                    filterItemRows_.Add(filterItemCells(*item), item.get());
    if (filterItemRows_.Count() > 0) {
        filterItemRow_ = 0;
        showFilterItem(static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(0)));
    }
}

// Loads the edit fields from an item, or blanks them for null. It also clears the new-item flag
// and the pending mark, so NewFilterItem has to set both after this call, not before.
void TQDXConfigEditor::showFilterItem(TQDXQueueFilterItem* item) {
    TResourceGroup* fallback = nullptr;
    // A blank item starts with the default group only if that group is among the page's choices.
    // Otherwise the group stays null, which validateFilterItem refuses for QUEM.
    for (const TResourceGroupChoice& c : ResourceGroupChoices)
        if (c.Group != nullptr && c.Group == graph_->ResourceGroups.DefaultGroup)
            fallback = c.Group;
    FilterFields = {};
    if (item == nullptr) {
        FilterFields.Group = fallback;
    } else {
        TResourceGroup* group = queue_pairs::FilterItemGroup(*item, graph_->ResourceGroups);
        FilterFields = {trimmed(item->FilterData), trimmed(item->RouteTag), group};
    }
    filterItemIsNew_ = false;
    SetPending(PendingKind::FilterItem, false);
}

// Any answer but Yes returns false before the selection changes. A row outside the list, such as
// -1, means no queue. The type is dropped as well, so NewFilterItem returns false until a type is
// chosen again.
bool TQDXConfigEditor::SelectFilterQueueRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterQueue_ = row >= 0 && row < filterQueueRows_.Count()
                       ? static_cast<TQDXQueueDetails*>(filterQueueRows_.Object(row))
                       : nullptr;
    filterType_ = nullptr;
    showQueueFilters();
    return true;
}

// Choosing a type unselects the item, just as SelectFilterItemRow unselects the type: a type
// serves to make an item, a row to edit one.
bool TQDXConfigEditor::SelectFilterTypeRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    filterType_ = row >= 0 && row < filterTypeRows_.Count()
                      ? static_cast<const TQDXReasonCodeDetails*>(filterTypeRows_.Object(row))
                      : nullptr;
    filterItemRow_ = -1;
    showFilterItem(nullptr);
    return true;
}

bool TQDXConfigEditor::SelectFilterItemRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    // The value -1 stands for no item. DeleteFilterItem refuses it, and so does UpdateFilterItem
    // unless a new item is being made.
    filterItemRow_ = row >= 0 && row < filterItemRows_.Count() ? row : -1;
    filterType_ = nullptr;
    showFilterItem(filterItemRow_ < 0
                       ? nullptr
                       : static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_)));
    return true;
}

// Prepares blank fields and marks them pending; no item enters the graph until UpdateFilterItem
// accepts them. Both a queue and a type must be chosen.
bool TQDXConfigEditor::NewFilterItem() {
    if (filterType_ == nullptr || filterQueue_ == nullptr)
        return false;
    const std::string type = trimmed(filterType_->Code);
    // The type is tested here so the user is told before filling in the fields. validateFilterItem
    // tests again with the number entered.
    if (oneQueueOnly(type) && graph_->Queues.FilterAlreadyUsed(type)) {
        inform(kAlreadyUsed);
        return false;
    }
    showFilterItem(nullptr);
    filterItemIsNew_ = true;
    filterItemRow_ = -1;
    SetPending(PendingKind::FilterItem, true);
    return true;
}

// Checks FilterFields against the graph and stores nothing. A null item means a new one, and a
// null filter means the call queue has no filter of this type yet. The first failed test shows its
// message and ends the check, so the order of the tests decides which message appears.
bool TQDXConfigEditor::validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                                          const TQDXQueueFilter* filter) {
    const std::string number = trimmed(FilterFields.Number), tag = trimmed(FilterFields.RouteTag);
    const auto refuse = [this](const char* text, const char* control) {
        inform(text);
        if (view_ != nullptr && control != nullptr)
            view_->FocusControl(control);
        return false;
    };
    const TQDXQueueList& queues = graph_->Queues;
    if (type == "QUEM" && FilterFields.Group == nullptr)
        return refuse("Queue DDI match filters must have a resource group assigned to them.",
                      "ResourceGroupComboBox");
    if (type != "NOQM") {
        if (oneQueueOnly(type) && item == nullptr && queues.FindDataFilterItem(type, number) != nullptr)
            return refuse(kAlreadyUsed, nullptr);
        if ((type == "DIVE" || type == "DIVM") && queues.FindDataFilterItem(type, number) != nullptr &&
            queues.FindCallFilterItemByRouteTag(type, tag) != nullptr)
            return refuse(kFilterExists, "FilterNumberEdit");
    }
    // A blank number passes for DIVIN, DIVRT and DIVEX, which is why the device number test that
    // follows looks at the text only when there is some.
    if (!oneQueueOnly(type) && number.empty())
        return refuse("Filter number must not be blank.\n\rPlease set a value for filter number.",
                      "FilterNumberEdit");
    if (!number.empty() && registry_->DeviceConfiguration == "Device Numbers" && !validDeviceNumber(number))
        return refuse("Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
                      "FilterNumberEdit");
    if (filter == nullptr)
        return true;
    // An edited item that keeps its number skips the duplicate searches, which would otherwise
    // find the item itself. Stored "2001 " and typed "2001" are equal after trimming, so that
    // counts as unchanged.
    const bool changed = item == nullptr || trimmed(item->FilterData) != number;
    if (changed && FindFilterItemByData(filter->Items, number) != nullptr)
        return refuse(kFilterExists, "FilterNumberEdit");
    // The search in the same filter has already run, so a number repeated there gets the "already
    // exists" message and not this one.
    if (changed && queues.FindDataFilterItem(type, number) != nullptr)
        return refuse(
            "This filter has already been assigned to another queue.\n\rPlease use a different filter "
            "number.",
            "FilterNumberEdit");
    return true;
}

bool TQDXConfigEditor::UpdateFilterItem() {
    assertMainThread();
    TQDXQueueDetails* callQueue = FilterCallQueue();
    if (callQueue == nullptr)
        return false;
    // Text is trimmed first and then cut, so a number of 45 characters is stored as its first 40.
    // No group is stored as an empty reference.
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
        // This is null when the call queue has no filter of the type. AddFilterItem can then make
        // one, which it reports through filterMade.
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
        // The pointer is taken from the item because the local one is still null when the filter
        // has just been made.
        filter = item->Filter;
        if (filterMade && context_.OpLog)
            context_.OpLog->WriteEntry(
                "UpDateFilterButtonClick() : CurrentQueue=" + callQueue->QueueRef +
                " CurrentFilter=" + filter->FilterRef + " FilterDesc=" + filter->FilterDesc +
                " FilterType=" + filter->FilterType + " Date/Time(" + LogDateTime() + ")");
        // The fields are stored before the row is built, since filterItemCells reads the item and
        // not FilterFields. The new row becomes the selected one, so a further update edits this
        // item instead of adding another.
        store(*item);
        filterItemRow_ = filterItemRows_.Add(filterItemCells(*item), item);
        filterItemIsNew_ = false;
    } else {
        if (filterItemRow_ < 0)
            return false;
        auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
        if (!validateFilterItem(trimmed(item->Filter->FilterType), item, item->Filter))
            return false;
        store(*item);
        // The cells are replaced in place, so the row keeps its position and its item pointer.
        const std::vector<std::string> cells = filterItemCells(*item);
        for (size_t i = 0; i < cells.size(); ++i)
            filterItemRows_.SetCell(filterItemRow_, static_cast<int>(i), cells[i]);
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
    auto* item = static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_));
    const std::string type = trimmed(item->Filter->FilterType);
    // A text returned here means that items of this type may not be deleted. It is tested before
    // the question, so the user is not asked to confirm a delete that would be refused.
    if (const char* refusal = queue_pairs::FixedFilterRefusal(type)) {
        inform(refusal);
        return false;
    }
    if (!askYes("Are you sure you want to delete the selected Call Filter?"))
        return false;
    const int row = filterItemRow_;
    // The row is removed before the item, so the list does not hold a pointer to a deleted item.
    filterItemRows_.Remove(row);
    queue_pairs::DeleteFilterItem(*callQueue->Filters, item);
    // The row above the deleted one is selected: deleting row 3 selects row 2, and deleting row 0
    // selects the new row 0. An emptied list gives -1 and blank fields.
    filterItemRow_ = filterItemRows_.Count() == 0 ? -1 : std::max(0, row - 1);
    showFilterItem(filterItemRow_ < 0
                       ? nullptr
                       : static_cast<TQDXQueueFilterItem*>(filterItemRows_.Object(filterItemRow_)));
    modified_ = true;
    return true;
}

} // namespace admin
