// The paging objects of the directory: page groups, the locations (directory regions) they
// belong to, and the predefined page messages with their items. The console context owns them
// in its lists; a group and its location refer to each other, and each clears the other's link
// when it goes first. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/display_order_list.h"
#include "console/model/owning_search_list.h"

namespace console {

class TPageLocation;

class TPageGroup : public TObject {
public:
    ~TPageGroup() override;
    std::string GroupRef, Name;
    int32_t GroupNumber = 0;
    std::string Description;
    TPageLocation* Location() const { return location_; }
    // Joins the location's groups (none: no location) and leaves the one it had.
    void SetLocation(TPageLocation* location);

private:
    friend class TPageLocation;
    TPageLocation* location_ = nullptr;
};

// A paging location: a directory region and the page groups in it.
class TPageLocation : public TObject {
public:
    ~TPageLocation() override;
    std::string RegionRef, RegionName;
    TCustomSearchList Items; // the page groups by reference (not owned)
};

class TPageMessage;

class TPageMessageItem : public TObject {
public:
    std::string ItemRef;
    int32_t DisplaySequence = -1;
    int32_t Priority = -1;
    std::string DisplayName, DefaultContent;
    bool FreeText = false;
    TPageMessage* Message = nullptr; // the message that owns the item
};

// A predefined page message: its items in display order (owned).
class TPageMessage : public TObject {
public:
    TPageMessage() = default;
    // Each item loses its link to the message before it is freed.
    ~TPageMessage() override;
    TPageMessage(const TPageMessage&) = delete;
    TPageMessage& operator=(const TPageMessage&) = delete;
    std::string MessageRef, Description;
    int32_t Timeout = -1;
    std::string Category;
    bool AutoOpen = false;
    std::string Type;
    TDisplayOrderList<TPageMessageItem> Items;
    std::string DisplayName;
    int32_t DisplaySequence = -1;
};

using TPageGroupList = TOwningSearchList<TPageGroup>;     // by group reference
using TRegionList = TOwningSearchList<TPageLocation>;     // by region reference
using TPageMessageList = TDisplayOrderList<TPageMessage>; // by reference, in display order

// The name of the console's page group with that reference; none for an unknown group.
std::optional<std::string> PageGroupName(const std::string& groupRef);

} // namespace console
