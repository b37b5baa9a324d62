// The voice layer's trace texts: quoted values and field lists. Peer data (device names, numbers)
// is escaped so that it cannot end a field or a line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/log_text.h"

namespace voiceserver::voice::text {

inline std::string Quoted(std::string_view value) {
    return '"' + platform::logEscape(value) + '"';
}

// Fields each in double quotes, joined by commas, without the first field's opening quote,
// which the owner's log writer puts.
inline std::string Fields(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view f : fields) {
        if (!line.empty())
            line += ",\"";
        line += platform::logEscape(f);
        line += '"';
    }
    return line;
}

inline std::string Hex8(uint32_t v) {
    char b[12];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// A text field of a driver record, which need not hold its terminating NUL.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return std::string(field, n);
}

} // namespace voiceserver::voice::text
