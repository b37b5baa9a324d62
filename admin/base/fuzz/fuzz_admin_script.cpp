// Feeds arbitrary bytes to the schema script reader as a script file's text. Every statement it
// hands out must be the lines of one block joined, and the walk must end within the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/base/gen_proc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = admin::ScriptLines(text);
    size_t total = 0;
    for (const std::string& line : lines)
        total += line.size();
    if (total > size)
        std::abort();

    size_t index = 0;
    std::string statement;
    for (size_t turn = 0; turn < lines.size(); ++turn) {
        const size_t before = index;
        admin::ReadScriptBlock(lines, index, statement);
        if (index >= lines.size() || (statement.empty() && index < before) ||
            (!statement.empty() && (index <= before || lines[index] != "[END]")))
            std::abort();
        if (statement.size() > total)
            std::abort();
    }

    size_t run = 0;
    admin::ForEachScriptBlock(lines, [&](const std::string& s) {
        if (s.empty() || s.size() > total)
            std::abort();
        ++run;
    });
    if (run > lines.size() / 2)
        std::abort();
    return 0;
}
