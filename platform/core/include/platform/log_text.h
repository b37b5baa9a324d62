// Texts from a peer (names, numbers, references) inside the double-quoted fields of a log line.
// Thread safe.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text as it goes between the quotes of a field: a double quote is doubled and a control
// byte (below 32, and 127) becomes \x and two upper-case hex digits, so that the text cannot end
// its field or its line early. Every other byte stays as it is.
std::string logEscape(std::string_view text);

} // namespace platform
