// What the engine's runtime list and the service-event queue share: both keep their items in
// ascending due time and hand out the first one once it is due. Callers hold their list's lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace voiceserver {

template <class Item>
std::unique_ptr<Item> TakeFirstDue(std::vector<std::unique_ptr<Item>>& items, platform::TDateTime now) {
    if (items.empty() || items.front()->DueTime > now)
        return nullptr;
    std::unique_ptr<Item> item = std::move(items.front());
    items.erase(items.begin());
    return item;
}

template <class Item>
std::optional<platform::TDateTime> FirstDueTime(const std::vector<std::unique_ptr<Item>>& items) {
    if (items.empty())
        return std::nullopt;
    return items.front()->DueTime;
}

// The clock tick at which a loop that works off such a list wakes next: when the first item falls
// due (now for one overdue), or `idleMs` from now with nothing queued. The loop also wakes for
// what arrives meanwhile, so the idle wait may be long.
inline uint64_t DueDeadlineTick(std::optional<platform::TDateTime> due, uint64_t idleMs) {
    const uint64_t now = platform::tickCount();
    if (!due)
        return now + idleMs;
    const double ms = (*due - platform::nowDateTime()) * 86'400'000.0;
    if (ms <= 0)
        return now;
    // Rounded up: woken a little early, the item would not be due yet and the loop would spin.
    return now + std::min<uint64_t>(idleMs, static_cast<uint64_t>(ms) + 1);
}

} // namespace voiceserver
