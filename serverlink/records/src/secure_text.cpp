#include "serverlink/records/secure_text.h"

#include <cstring>

namespace serverlink {

void wipeString(std::string& s) {
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

void TSecureText::assign(std::string_view s) {
    wipe();
    if (s.size() > text_.capacity()) {
        // A fresh buffer instead of a reallocation: the old one was zeroed above.
        std::string fresh;
        fresh.reserve(s.size());
        text_.swap(fresh);
    }
    text_.assign(s.data(), s.size());
}

} // namespace serverlink
