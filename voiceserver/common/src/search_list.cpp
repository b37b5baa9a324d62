/*
 * Folds a to z in keys to upper case and orders keys by byte value, so "b" finds an entry added as
 * "B".
 */
#include "voiceserver/common/search_list.h"

namespace voiceserver {

std::string UpperKey(std::string_view key) {
    std::string out(key);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

void TCustomSearchList::Delete(int index) {
    if (index >= 0 && index < Count())
        console::TCustomSearchList::Delete(index);
}

std::string TCustomSearchList::MakeKey(std::string_view key) const {
    return UpperKey(key);
}

int TCustomSearchList::CompareKeys(std::string_view a, std::string_view b) const {
    // compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace voiceserver
