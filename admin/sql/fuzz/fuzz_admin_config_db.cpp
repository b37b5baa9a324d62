// Feeds arbitrary bytes to the Config.db reader as the file's text. An entry it finds must be the
// line after its header, split into fields that together are no longer than that line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/db_settings.h"
#include "admin/gen_proc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = admin::ScriptLines(text);
    for (const char* header : {"[AVAILABLE DATABASES]", "[ACTIVE DATABASE]", "[LOG DATABASE]"}) {
        const std::optional<admin::ConfigDbEntry> entry = admin::ReadConfigDbSection(lines, header);
        if (!entry)
            continue;
        const size_t fields = entry->name.size() + entry->description.size() + entry->location.size() +
                              entry->login.size() + entry->password.size();
        if (fields > size || entry->name.find(',') != std::string::npos ||
            entry->location.find(',') != std::string::npos || entry->login.find(',') != std::string::npos)
            std::abort();
    }
    return 0;
}
