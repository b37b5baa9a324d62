#include "wallboard/search_list.h"

#include "platform/text.h"

namespace wallboard {

std::string TCustomSearchList::MakeKey(std::string_view key) const {
    return platform::upperCase(key);
}

int TCustomSearchList::CompareKeys(std::string_view a, std::string_view b) const {
    // std::string_view compares through char_traits<char>, which orders by unsigned byte.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace wallboard
