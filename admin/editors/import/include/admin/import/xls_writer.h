// A small Excel 97-2003 (.xls) writer of our own: one worksheet whose every cell is a text cell
// (shared strings), in a BIFF8 "Workbook" stream inside a compound file. Text cells only, so a
// value beginning with "=", "+", "-" or "@" is never taken as a formula. See docs/admin.md
// "The gateway editor".
#pragma once

#include <string>
#include <vector>

namespace admin {

// Limits of the format: 65536 rows and 256 columns. A cell is kept to 4100 characters, so that
// its string fits one record of the shared string table (readers differ on split strings).
inline constexpr size_t kXlsMaxRows = 65536, kXlsMaxColumns = 256, kXlsMaxCellChars = 4100;

// Writes the rows (the suite's texts, written as UTF-16; row 0 first) as the sheet `sheetName`. False with
// `error` set when the rows do not fit the format or the file cannot be written; a longer cell is cut.
bool WriteXlsWorkbook(const std::string& path, const std::string& sheetName,
                      const std::vector<std::vector<std::string>>& rows, std::string* error);

} // namespace admin
