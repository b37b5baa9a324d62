// The directory import's reading of a workbook: the worksheet "Sheet1" of an Excel 97-2003 file
// (libfreexl) or of an Office Open XML file (minizip and pugixml), told apart by their first
// bytes. The path is handed to the libraries as it is; nothing is built from it. Qt-free; see
// docs/admin.md "The directory import".
#pragma once

#include <string>
#include <vector>

namespace admin {

// The captions of the header row (row 1) and the data rows below it, each cell as text (an
// empty cell empty, a number as its text). Wholly empty rows are not records; a row keeps its
// spreadsheet number so that its contact number stays the row's number less one.
struct TImportSheet {
    struct Row {
        int SheetRow = 0;
        std::vector<std::string> Cells; // as many as Captions
    };
    std::vector<std::string> Captions;
    std::vector<Row> Rows;
};

// Columns past this are not read; a sheet of more cells than kImportMaxCells is refused.
inline constexpr size_t kImportMaxColumns = 1024, kImportMaxCells = 8u << 20;

// False when the file is not a workbook, cannot be read or has no sheet of that name (compared
// without letter case).
bool ReadImportWorkbook(const std::string& path, const std::string& sheetName, TImportSheet& sheet);
bool ReadXlsSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet);
bool ReadXlsxSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet);

} // namespace admin
