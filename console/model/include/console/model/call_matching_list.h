// The console's live calls: every call that waits neither in a distributed queue nor in the
// service queue, found by its server call ID or its CT call ID, so that a server event and a
// CT event about the same call meet. The list owns its calls; they keep the order they were
// added in. Each operation holds the list's lock; the call-event processing also walks the
// items directly under the call-event lock. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/model/call_objects.h"
#include "platform/thread.h"

namespace console {

class TCallMatchingList {
public:
    TCallMatchingList() = default;
    ~TCallMatchingList();
    TCallMatchingList(const TCallMatchingList&) = delete;
    TCallMatchingList& operator=(const TCallMatchingList&) = delete;

    // Takes the call.
    void Add(TCallObject* call);
    // The first call whose IPCallID (serverSide) or CTCallID equals `callID`, or none.
    TCallObject* FindCallID(int32_t callID, bool serverSide);
    // Removes and frees the first such call; its line, if any, is left without a call.
    void DeleteCallID(int32_t callID, bool serverSide);
    // Frees every call, from the last.
    void Clear();

    int Count() const { return static_cast<int>(calls_.size()); }
    TCallObject* Items(int index) const;

private:
    int indexOf(int32_t callID, bool serverSide) const;

    platform::CriticalSection lock_;
    std::vector<TCallObject*> calls_;
};

} // namespace console
