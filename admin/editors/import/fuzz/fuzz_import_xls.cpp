// Rows of arbitrary cells (lines split at tabs; a first byte "H" puts the template's captions
// above them) written as an .xls file by the export's writer, read back through libfreexl, and
// checked: what was written is what is read (a row of only empty cells is no record; a cell
// longer than the writer keeps is cut), then every row goes through the row checks. libfreexl
// is given only files the writer made: fed arbitrary bytes it reads past its own buffers (see
// docs/admin.md "The directory import"). The read runs in this process (the program's runs in a
// child), and the sheet goes through the child's stream and back unchanged.
#include <string_view>

#include "admin/import/dir_export.h"
#include "admin/import/xls_writer.h"
#include "fuzz_import_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = admin::fuzzing::scratchPath(".xls");
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::vector<std::string>> rows;
    if (!text.empty() && text[0] == 'H') {
        rows.emplace_back(admin::kExportHeadings, admin::kExportHeadings + admin::kExportColumnCount);
        text.remove_prefix(1);
    }
    while (!text.empty() && rows.size() < 64) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::vector<std::string> row;
        for (;;) {
            const size_t tab = line.find('\t');
            row.emplace_back(line.substr(0, tab));
            if (tab == std::string_view::npos || row.size() == 64)
                break;
            line.remove_prefix(tab + 1);
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty() || !admin::WriteXlsWorkbook(path, "Sheet1", rows, nullptr))
        return 0;
    admin::TImportSheet sheet;
    const bool ok = admin::import_testing::ReadXlsSheetHere(path, "Sheet1", sheet);
    std::remove(path.c_str());
    if (!ok)
        std::abort();
    admin::TImportSheet streamed;
    if (!admin::DecodeImportSheet(admin::EncodeImportSheet(sheet), streamed) ||
        streamed.Captions != sheet.Captions || streamed.Rows.size() != sheet.Rows.size())
        std::abort();
    for (size_t i = 0; i < sheet.Rows.size(); ++i)
        if (streamed.Rows[i].SheetRow != sheet.Rows[i].SheetRow ||
            streamed.Rows[i].Cells != sheet.Rows[i].Cells)
            std::abort();
    // Printable text comes back as it went.
    bool printable = true;
    for (const auto& row : rows)
        for (const std::string& cell : row)
            for (char c : cell)
                printable = printable && c >= ' ' && c <= '~';
    if (printable) {
        size_t r = 0;
        for (size_t i = 1; i < rows.size(); ++i) {
            std::vector<std::string> want = rows[i];
            want.resize(sheet.Captions.size());
            bool any = false;
            for (std::string& cell : want) {
                if (cell.size() > admin::kXlsMaxCellChars)
                    cell.resize(admin::kXlsMaxCellChars);
                any = any || !cell.empty();
            }
            if (!any)
                continue;
            if (r >= sheet.Rows.size() || sheet.Rows[r].Cells != want ||
                sheet.Rows[r].SheetRow != static_cast<int>(i) + 1)
                std::abort();
            ++r;
        }
        if (r != sheet.Rows.size())
            std::abort();
    }
    admin::fuzzing::checkRows(sheet);
    return 0;
}
