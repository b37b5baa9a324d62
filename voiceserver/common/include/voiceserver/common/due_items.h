// What the engine's runtime list and the service-event queue share: both keep their items in
// ascending due time and hand out the first one once it is due. Callers hold their list's lock.
#pragma once

#include <memory>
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

} // namespace voiceserver
