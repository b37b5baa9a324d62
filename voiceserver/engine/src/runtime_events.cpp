#include "voiceserver/engine/runtime_events.h"

#include <algorithm>

#include "voiceserver/common/due_items.h"

namespace voiceserver {

const char* RuntimeEventName(TRuntimeEventKind kind) {
    using K = TRuntimeEventKind;
    switch (kind) {
    case K::rtetCall:
        return "rtetCall";
    case K::rtetPlayScript:
        return "rtetPlayScript";
    case K::rtetPlayList:
        return "rtetPlayList";
    case K::rtetMonitorDigits:
        return "rtetMonitorDigits";
    case K::rtetDigit:
        return "rtetDigit";
    case K::rtetStartRecord:
        return "rtetStartRecord";
    case K::rtetTimeOut:
        return "rtetTimeOut";
    case K::rtetPlayScriptFailure:
        return "rtetPlayScriptFailure";
    case K::rtetTrimRecordedFile:
        return "rtetTrimRecordedFile";
    case K::rtetPlayMsgFailure:
        return "rtetPlayMsgFailure";
    case K::rtetEnumerateServer:
        return "rtetEnumerateServer";
    case K::rtetStartCTVoice:
        return "rtetStartCTVoice";
    case K::rtetSnapShotDevice:
        return "rtetSnapShotDevice";
    case K::rtetMonitorSilence:
        return "rtetMonitorSilence";
    default:
        return "";
    }
}

TRuntimeTimerEventItem::TRuntimeTimerEventItem(TRuntimeEventKind kind, void* data)
    : DueTime(platform::nowDateTime()), Kind(kind), Data(data), CreationTime(DueTime) {}

int TRuntimeTimerEventList::FindInsertPosition(platform::TDateTime t) const {
    platform::Locker guard(lock_);
    const int count = static_cast<int>(items_.size());
    if (count == 0)
        return -1;
    int lo = 0, hi = count - 1, mid = 0;
    while (hi >= lo) {
        mid = (lo + hi) / 2;
        const platform::TDateTime d = items_[static_cast<size_t>(mid)]->DueTime;
        if (t > d)
            lo = mid + 1;
        else if (t < d)
            hi = mid - 1;
        else
            break;
    }
    const platform::TDateTime d = items_[static_cast<size_t>(mid)]->DueTime;
    if (t != d) {
        if (t < d)
            return mid;
        return mid == count - 1 ? -1 : mid + 1;
    }
    for (int i = mid + 1; i < count; ++i)
        if (items_[static_cast<size_t>(i)]->DueTime > t)
            return i;
    return -1;
}

void TRuntimeTimerEventList::AddEvent(std::unique_ptr<TRuntimeTimerEventItem> item) {
    if (!item)
        return;
    platform::Locker guard(lock_);
    const int at = FindInsertPosition(item->DueTime);
    if (at < 0)
        items_.push_back(std::move(item));
    else
        items_.insert(items_.begin() + at, std::move(item));
}

std::unique_ptr<TRuntimeTimerEventItem> TRuntimeTimerEventList::GetNextDueEvent(platform::TDateTime now) {
    platform::Locker guard(lock_);
    return TakeFirstDue(items_, now);
}

std::optional<platform::TDateTime> TRuntimeTimerEventList::NextDueTime() const {
    platform::Locker guard(lock_);
    return FirstDueTime(items_);
}

bool TRuntimeTimerEventList::RemoveEvent(const TRuntimeTimerEventItem* item) {
    platform::Locker guard(lock_);
    auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

int TRuntimeTimerEventList::RemoveEventsFor(const std::vector<const void*>& data) {
    platform::Locker guard(lock_);
    const auto gone = std::remove_if(items_.begin(), items_.end(), [&data](const auto& p) {
        return std::find(data.begin(), data.end(), p->Data) != data.end();
    });
    const auto n = static_cast<int>(items_.end() - gone);
    items_.erase(gone, items_.end());
    return n;
}

void TRuntimeTimerEventList::ClearEvents() {
    platform::Locker guard(lock_);
    items_.clear();
}

bool TRuntimeTimerEventList::Empty() const {
    platform::Locker guard(lock_);
    return items_.empty();
}

int TRuntimeTimerEventList::Count() const {
    platform::Locker guard(lock_);
    return static_cast<int>(items_.size());
}

} // namespace voiceserver
