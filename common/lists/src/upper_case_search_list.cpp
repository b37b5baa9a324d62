#include "common/lists/upper_case_search_list.h"

#include "platform/text.h"

namespace console {

std::string UpperKey(std::string_view key) {
    return platform::upperCase(key);
}

void TUpperCaseSearchList::Delete(int index) {
    if (index >= 0 && index < Count())
        TCustomSearchList::Delete(index);
}

std::string TUpperCaseSearchList::MakeKey(std::string_view key) const {
    return UpperKey(key);
}

int TUpperCaseSearchList::CompareKeys(std::string_view a, std::string_view b) const {
    // std::string_view compares through char_traits<char>, which orders by unsigned byte.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace console
