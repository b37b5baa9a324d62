// The wallboard's keyed list: the suite's keyed-list base with keys stored upper-cased (the
// letters a to z only, every other byte unchanged) and compared by unsigned byte value, a prefix
// sorting first. So "Q10" sorts before "Q9". Equal keys keep the order they were added in.
// The list never owns its objects: Delete and Clear leave them to their owner.
// No lock of its own; main thread only.
#pragma once

#include <string>
#include <string_view>

#include "console/model/search_list.h"

namespace wallboard {

using console::TObject;

class TCustomSearchList : public console::TCustomSearchList {
public:
    // The index of an entry whose key equals `key` with a to z upper-cased; -1 if none.
    int Find(std::string_view key) const { return IndexOf(key); }

protected:
    std::string MakeKey(std::string_view key) const override;
    int CompareKeys(std::string_view a, std::string_view b) const override;
};

} // namespace wallboard
