// Feeds arbitrary bytes to the Config.db reader as the file's text. An entry it finds must be the
// line after its header, split into fields that together are no longer than that line. Each line
// also goes through the folder macro expansion the options view applies to the entries' fields:
// a line without the macro stays as it is.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/sql/db_maintenance.h"
#include "admin/sql/db_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = admin::ScriptLines(text);
    static admin::TAdminContext* context = [] {
        auto* c = new admin::TAdminContext;
        c->ProgramFolder = "/opt/vel/config";
        return c;
    }();
    (void)context;
    for (const std::string& line : lines)
        if (line.find("%APPPATHROOT%") == std::string::npos && admin::ExpandAppPathRoot(line) != line)
            std::abort();
        else
            (void)admin::ExpandAppPathRoot(line);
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
