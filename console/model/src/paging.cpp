/*
 * Keeps page groups and locations linked in both directions, so that whichever is destroyed first
 * clears the other's link, and finds group names by reference.
 */
#include "console/model/paging.h"

#include "console/model/console_context.h"

namespace console {

TPageGroup::~TPageGroup() {
    SetLocation(nullptr);
}

void TPageGroup::SetLocation(TPageLocation* location) {
    if (location == location_)
        return;
    // The old location drops its entry while location_ still names it.
    if (location_)
        if (const int i = location_->Items.IndexOfObject(this); i >= 0)
            location_->Items.Delete(i);
    location_ = location;
    if (location_ && location_->Items.IndexOfObject(this) < 0)
        location_->Items.Add(GroupRef, this);
}

TPageLocation::~TPageLocation() {
    // Clears location_ directly, since SetLocation would delete from Items during this loop.
    for (int i = 0; i < Items.Count(); ++i)
        if (auto* group = dynamic_cast<TPageGroup*>(Items.GetObject(i)); group && group->location_ == this)
            group->location_ = nullptr;
}

TPageMessage::~TPageMessage() {
    Items.OrderIndex.Clear();
    while (Items.Count() > 0) {
        std::unique_ptr<TPageMessageItem> item = Items.TakeItem(Items.Count() - 1);
        // The item loses its link to this message before the unique_ptr deletes it.
        item->Message = nullptr;
    }
}

std::optional<std::string> PageGroupName(const std::string& groupRef) {
    const TConsoleContext* context = currentConsoleContext();
    const TPageGroup* group =
        context && context->G_PageGroupList ? context->G_PageGroupList->Find(groupRef) : nullptr;
    return group ? std::optional<std::string>(group->Name) : std::nullopt;
}

} // namespace console
