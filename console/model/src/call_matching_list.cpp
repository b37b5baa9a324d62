#include "console/model/call_matching_list.h"

#include <stdexcept>
#include <string>

#include "console/model/console_context.h"

namespace console {

TCallMatchingList::~TCallMatchingList() {
    Clear();
}

void TCallMatchingList::Add(TCallObject* call) {
    platform::Locker lock(lock_);
    calls_.push_back(call);
}

int TCallMatchingList::indexOf(int32_t callID, bool serverSide) const {
    for (size_t i = 0; i < calls_.size(); ++i)
        if ((serverSide ? calls_[i]->IPCallID : calls_[i]->CTCallID) == callID)
            return static_cast<int>(i);
    return -1;
}

TCallObject* TCallMatchingList::FindCallID(int32_t callID, bool serverSide) {
    platform::Locker lock(lock_);
    const int index = indexOf(callID, serverSide);
    return index < 0 ? nullptr : calls_[static_cast<size_t>(index)];
}

void TCallMatchingList::DeleteCallID(int32_t callID, bool serverSide) {
    platform::Locker lock(lock_);
    const int index = indexOf(callID, serverSide);
    if (index < 0)
        return;
    TCallObject* call = calls_[static_cast<size_t>(index)];
    calls_.erase(calls_.begin() + index);
    delete call; // clears its line's pointer to it
}

void TCallMatchingList::Clear() {
    platform::Locker lock(lock_);
    while (!calls_.empty()) {
        TCallObject* call = calls_.back();
        calls_.pop_back();
        delete call;
    }
}

TCallObject* TCallMatchingList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return calls_[static_cast<size_t>(index)];
}

} // namespace console
