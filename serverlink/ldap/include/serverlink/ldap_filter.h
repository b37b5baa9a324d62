// Building search filters from values that came from users or servers.
#pragma once

#include <string>

namespace serverlink {

// Escapes a value for use inside a filter item (RFC 4515): "*", "(", ")", "\" and NUL become
// "\2a", "\28", "\29", "\5c" and "\00", so the value cannot change the filter's structure.
std::string EscapeLDAPFilterValue(const std::string& value);

} // namespace serverlink
