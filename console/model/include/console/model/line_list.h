// The lists the console's windows show: owning line lists (common/lists/owning_line_list.h),
// each named by its list box, and the call lists with their index by call ID.
// See docs/lists_and_models.md. Main thread only.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "common/lists/owning_line_list.h"

namespace console {

// The lists; each value names one list of the console context.
enum class WindowList {
    CallList,        // queued calls
    CurrentCallList, // current calls
    HoldQueueList,   // held calls
    QueuesListBox,   // queues panel
    BusyLampList,
    InternalDirectoryListBox,
    ExternalNumbersList,
    ParkedDevicesList,
    SpeedDialListBox,
};
inline constexpr WindowList kWindowLists[] = {
    WindowList::CallList,
    WindowList::CurrentCallList,
    WindowList::HoldQueueList,
    WindowList::QueuesListBox,
    WindowList::BusyLampList,
    WindowList::InternalDirectoryListBox,
    WindowList::ExternalNumbersList,
    WindowList::ParkedDevicesList,
    WindowList::SpeedDialListBox,
};

// The list box's control name ("CallList", "CurrentCallList" ...).
const char* WindowListName(WindowList list);

// A list of the console context, named by the list box that shows it.
class TLineList : public TOwningLineList {
public:
    explicit TLineList(WindowList which) : which_(which) {}

    WindowList Which() const { return which_; }
    const char* Name() const { return WindowListName(which_); }

private:
    WindowList which_;
};

// A call list: TCallDisplayObject or THeldCallDisplayObject lines, found by their IPCallID
// through an index, and, in a sorted list, by their call's sort key. A line's IPCallID does not
// change while the line is in the list.
class TCallLineList : public TLineList {
public:
    // `sorted`: the lines lie in ascending byte order of their call's sort key.
    TCallLineList(WindowList which, bool sorted);
    bool Sorted() const { return sorted_; }

    // The first line of class Line with that IPCallID; -1 if none.
    template <class Line> int IndexOfCallID(int32_t ipCallID) const {
        return indexOfCallID(ipCallID, typeid(Line));
    }

protected:
    void Inserted(TObject& line) override;
    void Removing(TObject& line) override;
    int FindIndex(const TObject* line) const override;

private:
    int indexOfCallID(int32_t ipCallID, const std::type_info& type) const;
    bool sorted_;
    std::unordered_multimap<int32_t, const TObject*> byCallID_;
};

} // namespace console
