// The directory export of the gateway editor: one row of 54 values per internal contact, under
// a heading row, written as an Excel 97-2003 workbook (xls_writer.h). The values go to their
// cells as they are, never joined into one text and split again. See docs/admin.md "The
// gateway editor". Main thread only.
#pragma once

#include <string>
#include <vector>

namespace admin {

class TQDXStaticDetails;
class TQDXContactItemsList;

inline constexpr size_t kExportColumnCount = 54;
extern const char* const kExportHeadings[kExportColumnCount];

// The values of the list in order, separated by ","; a value holding a space is written as a
// space and the value in double quotes.
std::string JoinItemValues(const std::vector<std::string>& values);

// The heading row, then one row per internal contact in the contact list's order.
std::vector<std::vector<std::string>> ExportContactRows(const TQDXStaticDetails& graph);

// Writes the rows to the file (".xls" appended unless the name ends in ".xls" in any case) and
// tells the outcome: "Contacts exported successfully." or the failure as a warning. True when
// written; `written` gets the file name used.
bool ExportContactsToExcel(const TQDXStaticDetails& graph, const std::string& fileName,
                           std::string* written = nullptr);

} // namespace admin
