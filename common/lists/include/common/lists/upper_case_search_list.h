// The programs' keyed list: the keyed-list base with keys stored upper-cased (the letters a to z
// only, every other byte unchanged) and compared by unsigned byte value, a prefix sorting first.
// So searches ignore the case of a to z, accented letters keep their own order, and "Q10" sorts
// before "Q9". Equal keys go after the ones already there.
//
// Bad indexes do nothing here instead of raising: Delete of an index out of range leaves the list
// as it was, and the searches answer -1. The list never owns its objects. No lock of its own.
#pragma once

#include <string>
#include <string_view>

#include "common/lists/search_list.h"

namespace console {

// The key as stored: a to z upper-cased, every other byte unchanged.
std::string UpperKey(std::string_view key);

class TUpperCaseSearchList : public TCustomSearchList {
public:
    // The index of an entry whose key equals `key` ignoring the case of a to z; -1 if none.
    int Find(std::string_view key) const { return IndexOf(key); }
    // Removes the entry (the object is untouched); an index out of range does nothing.
    void Delete(int index);

protected:
    const TKeyRules* OwnKeyRules() const override;
};

} // namespace console
