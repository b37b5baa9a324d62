// Finding the parameters of a statement's text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::db::detail {

struct ParsedSql {
    std::string text;               // with every ':Name' replaced by '?'
    std::vector<std::string> names; // per '?' in order: its name, or empty for a plain '?'
};

// Skips quoted texts ('...'), quoted names ("..." and [...]), comments and "::" casts.
ParsedSql parseParameters(std::string_view sql);

} // namespace platform::db::detail
