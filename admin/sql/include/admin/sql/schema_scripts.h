// The schema scripts the program carries (built from admin/sql/schema): CREATE.QDX and
// STATIC.QDX make a configuration database, LOG.QDX and STATIC2.QDX a logging database. Databases
// are made from these, never from a copy in the data root. See docs/admin.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace admin {

// The text of the named schema script; none for any other name.
std::optional<std::string_view> SchemaScriptText(std::string_view name);

// Runs every block of the named schema script, in order, on the data source with the login, as
// RunSQLScriptFile runs a file. Empty when all ran; otherwise why it stopped (the blocks before
// the failing one stay run). Main thread only.
std::string RunSchemaScript(const std::string& name, const std::string& dataSource, const std::string& login,
                            const std::string& password);

} // namespace admin
