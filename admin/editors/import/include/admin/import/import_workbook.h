// The directory import's reading of a workbook: the worksheet "Sheet1" of an Excel 97-2003 file
// (libfreexl) or of an Office Open XML file (minizip and pugixml), told apart by their first
// bytes. The path is opened once and the libraries read the file so opened; nothing else is built
// from it. An .xls file is read in a short-lived child process, since libfreexl can crash on a
// malformed file; the child sends the sheet back as a stream that is checked like any outside
// bytes. Qt-free; see
// docs/admin.md "The directory import".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace admin {

// The captions of the header row (row 1) and the data rows below it, each cell as text (an
// empty cell empty, a number as its text). Wholly empty rows are not records; a row keeps its
// spreadsheet number so that its contact number stays the row's number less one. The readers give
// the texts in the suite's own form (platform/charset.h); a cell with a character that form cannot
// hold has its nearest letters, or '?', and is listed in its row's Substituted.
struct TImportSheet {
    struct Row {
        int SheetRow = 0;
        std::vector<std::string> Cells;  // as many as Captions
        std::vector<size_t> Substituted; // the cells whose text was substituted, in order
    };
    std::vector<std::string> Captions;
    std::vector<Row> Rows;
};

// The worksheet the import reads, which the template and the export write.
inline constexpr const char* kImportSheetName = "Sheet1";

// Columns past this are not read; a sheet of more cells than kImportMaxCells is refused.
inline constexpr size_t kImportMaxColumns = 1024, kImportMaxCells = 8u << 20;

// False when the file is not a regular file (a FIFO or a device would leave the reader waiting),
// is not a workbook, cannot be read or has no sheet of that name (compared without letter case).
bool ReadImportWorkbook(const std::string& path, const std::string& sheetName, TImportSheet& sheet);
bool ReadXlsSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet);
bool ReadXlsxSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet);

// The stream the .xls reader's child writes: the captions, then each row's number and cells;
// every count and length a 4-byte little-endian number before what it counts. Decoding refuses
// (and leaves the sheet empty) whatever a reader could not have made: a short or overlong
// stream, rows out of order or before row 2, a sheet past its limits.
std::string EncodeImportSheet(const TImportSheet& sheet);
bool DecodeImportSheet(std::string_view bytes, TImportSheet& sheet);

namespace import_testing {
// Run in the .xls reader's child before it reads, with the stream's descriptor: a test makes the
// child die or write rubbish through it. The parent's bound on the child's time, in ms.
extern void (*XlsChildHook)(int fd);
extern int XlsChildTimeoutMs;
// libfreexl's read in this process, as the child does it: for the fuzz target, which gives it
// only the writer's workbooks and would be slowed by a child per input. Its texts are libfreexl's
// UTF-8, as the child sends them; the parent converts them.
bool ReadXlsSheetHere(const std::string& path, const std::string& sheetName, TImportSheet& sheet);
} // namespace import_testing

} // namespace admin
