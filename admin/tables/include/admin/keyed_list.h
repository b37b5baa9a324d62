// The administration program's keyed list: the programs' upper-cased keyed list (keys with a to z
// upper-cased, compared by byte value), but an equal key goes before the ones already there, and
// an entry may have a second key, found by a linear search.
//
// It carries objects without owning them: whoever removes an entry frees its object. Bad indexes
// do nothing; the finders answer -1. No lock of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/model/object.h"
#include "console/model/upper_case_search_list.h"

namespace admin {

using console::TObject;

class TCustomSearchList : public console::TUpperCaseSearchList {
public:
    // The index before which `key` belongs (before an equal key), -1 after the last entry.
    int FindInsertPosition(std::string_view key) const;
    // Inserts at FindInsertPosition; answers that position (-1 when appended).
    int AddKeyed(std::string_view key, TObject* obj);
    // As AddKeyed, also keeping the upper-cased second key; answers the entry's index, also when
    // appended. A list is filled either only by AddKeyed or only by AddKeyedPair.
    int AddKeyedPair(std::string_view key, std::string_view secondKey, TObject* obj);
    // The entry whose second key equals the upper-cased text; -1 when none.
    int FindBySecondKey(std::string_view secondKey) const;
    // Removes the entry from the keys, second keys and objects; out of range does nothing.
    void DeleteItem(int index);
    // Empties the list; no object is freed.
    void ClearAll();

private:
    std::vector<std::string> secondKeys_;
};

} // namespace admin
