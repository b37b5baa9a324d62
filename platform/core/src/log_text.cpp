/*
 * Makes text fit for a quoted log field by doubling quotes and writing control bytes as hex
 * escapes; bytes from 0x80 up pass unchanged.
 */
#include "platform/log_text.h"

#include "platform/text.h"

namespace platform {

std::string logEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            out += "\"\"";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            appendHex(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace platform
