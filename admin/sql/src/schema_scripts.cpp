#include "admin/sql/schema_scripts.h"

#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "platform/db.h"

namespace admin {

std::string RunSchemaScript(const std::string& name, const std::string& dataSource, const std::string& login,
                            const std::string& password) {
    assertMainThread();
    const std::optional<std::string_view> text = SchemaScriptText(name);
    if (!text)
        return name + " is not a schema script of the program";
    try {
        platform::db::Connection connection = platform::db::Connection::openDsn(dataSource, login, password);
        ForEachScriptBlock(ScriptLines(*text),
                           [&](const std::string& statement) { connection.execute(statement); });
        return {};
    } catch (const std::exception& e) {
        return name + ": " + e.what();
    }
}

} // namespace admin
