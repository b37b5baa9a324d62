/*
 * Holds the service's pending events in one vector kept in order of due time, guarded by a
 * recursive lock that each method of the list takes. Add finds an item's place by binary search
 * and then calls the wake callback; TakeDue hands over ownership of an item that is due. The order
 * rests on DueTime, so a caller sets it before the add, as ServiceStart does for its delayed
 * start.
 */
#include "voiceserver/service/service_events.h"

#include "voiceserver/common/due_items.h"
#include "voiceserver/servers/mgmt_server.h"

namespace voiceserver {

TServiceEventItem::TServiceEventItem(TServiceEventKind kind, int32_t subType, int32_t invokeId)
    : DueTime(platform::nowDateTime()), Kind(kind), SubType(subType), InvokeID(invokeId) {}

// Runs however the item goes: taken and finished with, refused as a duplicate, or erased by
// DeleteKind or Clear, in which two cases the list's lock is held.
TServiceEventItem::~TServiceEventItem() {
    if (HoldsQueuedRecord && Source)
        Source->ReturnQueuedRecord();
}

void TServiceEventList::Add(std::unique_ptr<TServiceEventItem> item) {
    if (!item)
        return;
    // Copied under the lock and called once this method's guard is gone. AddUnlessQueued still
    // holds its own guard during the call.
    std::function<void()> wake;
    {
        platform::Locker guard(lock_);
        const platform::TDateTime t = item->DueTime;
        int lo = 0, hi = static_cast<int>(items_.size()) - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const platform::TDateTime d = items_[static_cast<size_t>(mid)]->DueTime;
            if (d == t) {
                // A match ends the search, so the new item goes before it: adding 20 to 10, 20,
                // 20, 30 hits index 1 and lands ahead of both. Equal times therefore do not keep
                // their order of arrival.
                lo = mid;
                break;
            }
            if (d < t)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        items_.insert(items_.begin() + lo, std::move(item));
        wake = wake_;
    }
    if (wake)
        wake();
}

void TServiceEventList::AddUnlessQueued(std::unique_ptr<TServiceEventItem> item) {
    if (!item)
        return;
    // Under the lock for the check and the add: the recursive lock lets Add take it again.
    platform::Locker guard(lock_);
    for (const auto& queued : items_)
        if (queued->Kind == item->Kind)
            return;
    Add(std::move(item));
}

std::optional<platform::TDateTime> TServiceEventList::NextDueTime() const {
    platform::Locker guard(lock_);
    return FirstDueTime(items_);
}

void TServiceEventList::SetWake(std::function<void()> wake) {
    platform::Locker guard(lock_);
    wake_ = std::move(wake);
}

std::unique_ptr<TServiceEventItem> TServiceEventList::TakeDue(platform::TDateTime now) {
    platform::Locker guard(lock_);
    return TakeFirstDue(items_, now);
}

void TServiceEventList::DeleteKind(TServiceEventKind kind) {
    platform::Locker guard(lock_);
    // Backwards, so an erase does not shift the items still to be looked at.
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i]->Kind == kind)
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TServiceEventList::Clear() {
    platform::Locker guard(lock_);
    items_.clear();
}

bool TServiceEventList::Empty() const {
    platform::Locker guard(lock_);
    return items_.empty();
}

int TServiceEventList::Count() const {
    platform::Locker guard(lock_);
    return static_cast<int>(items_.size());
}

std::vector<TServiceEventKind> TServiceEventList::Kinds() const {
    platform::Locker guard(lock_);
    std::vector<TServiceEventKind> kinds;
    for (const auto& item : items_)
        kinds.push_back(item->Kind);
    return kinds;
}

std::vector<int32_t> TServiceEventList::SubTypes() const {
    platform::Locker guard(lock_);
    std::vector<int32_t> subTypes;
    for (const auto& item : items_)
        subTypes.push_back(item->SubType);
    return subTypes;
}

} // namespace voiceserver
