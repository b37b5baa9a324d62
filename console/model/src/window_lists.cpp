#include "console/model/line_list.h"

#include <typeinfo>

#include "console/model/call_objects.h"

namespace console {

const char* WindowListName(WindowList list) {
    switch (list) {
    case WindowList::CallList:
        return "CallList";
    case WindowList::CurrentCallList:
        return "CurrentCallList";
    case WindowList::HoldQueueList:
        return "HoldQueueList";
    case WindowList::QueuesListBox:
        return "QueuesListBox";
    case WindowList::BusyLampList:
        return "BusyLampList";
    case WindowList::InternalDirectoryListBox:
        return "InternalDirectoryListBox";
    case WindowList::ExternalNumbersList:
        return "ExternalNumbersList";
    case WindowList::ParkedDevicesList:
        return "ParkedDevicesList";
    case WindowList::SpeedDialListBox:
        return "SpeedDialListBox";
    }
    return "";
}

namespace {

const int32_t* lineCallID(const TObject& line) {
    if (const auto* queued = AsLine<TCallDisplayObject>(&line))
        return &queued->IPCallID;
    if (const auto* held = AsLine<THeldCallDisplayObject>(&line))
        return &held->IPCallID;
    return nullptr;
}

// A line whose call was freed sorts first.
TCallSortOrder sortOrderOf(const TObject& line) {
    const TBaseCallDisplayObject* callLine = AsCallLine(const_cast<TObject*>(&line));
    return callLine && callLine->Call ? callLine->Call->GetSortOrder() : TCallSortOrder{};
}

} // namespace

TCallLineList::TCallLineList(WindowList which, bool sorted) : TLineList(which), sorted_(sorted) {}

void TCallLineList::Inserted(TObject& line) {
    if (const int32_t* id = lineCallID(line))
        byCallID_.emplace(*id, &line);
}

void TCallLineList::Removing(TObject& line) {
    const int32_t* id = lineCallID(line);
    if (id == nullptr)
        return;
    auto [first, last] = byCallID_.equal_range(*id);
    for (auto it = first; it != last; ++it)
        if (it->second == &line) {
            byCallID_.erase(it);
            return;
        }
}

int TCallLineList::FindIndex(const TObject* line) const {
    if (!sorted_)
        return TLineList::FindIndex(line);
    const TCallSortOrder order = sortOrderOf(*line);
    const int low = PartitionPoint([order](const TObject& at) { return sortOrderOf(at) < order; });
    return SortedIndexFrom(
        order, low, Count(), [this](int i) { return sortOrderOf(*Line(i)); },
        [this, line](int i) { return IsAt(i, line); });
}

int TCallLineList::indexOfCallID(int32_t ipCallID, const std::type_info& type) const {
    auto [first, last] = byCallID_.equal_range(ipCallID);
    int found = -1;
    for (auto it = first; it != last; ++it) {
        const TObject& line = *it->second;
        if (typeid(line) != type)
            continue;
        const int index = FindIndex(it->second);
        if (index >= 0 && (found < 0 || index < found))
            found = index;
    }
    return found;
}

} // namespace console
