// A constant table of code names and its look-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/names/code_names.h"

namespace console::names {

struct CodeName {
    int32_t code;
    const char* name;
};

// The name of `code` in `table`, else "Unknown(<code>)".
inline std::string lookUp(std::span<const CodeName> table, int32_t code) {
    for (const CodeName& entry : table)
        if (entry.code == code)
            return entry.name;
    return unknownCodeText(code);
}

} // namespace console::names
