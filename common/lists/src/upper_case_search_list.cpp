/*
 * Has a search list keep its keys upper-cased and compare them by unsigned byte, through a pair of
 * functions handed to the base class, and makes a delete outside the list do nothing.
 */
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

namespace {
void appendUpperKey(std::string_view key, std::string& to) {
    to += UpperKey(key);
}

int compareBytes(std::string_view a, std::string_view b) {
    // std::string_view compares through char_traits<char>, which orders by unsigned byte.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

const TCustomSearchList::TKeyRules* TUpperCaseSearchList::OwnKeyRules() const {
    // Static, so the pointer returned stays valid after the call.
    static constexpr TKeyRules rules{&appendUpperKey, &compareBytes};
    return &rules;
}

} // namespace console
