// The two workbook readers of the directory import. Both fill the same sheet: captions from row
// 1, then the rows with any non-empty cell, cut to the captions' width.
#include "admin/import_workbook.h"

#include <freexl.h>
#include <pugixml.hpp>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/text.h"

namespace admin {

namespace {

// A member of the package is read only up to this size.
constexpr size_t kMaxPartBytes = 64u << 20;
// Spreadsheet rows in an Office Open XML sheet.
constexpr long kMaxSheetRows = 1'048'576;

// Works on the caller's sheet by reference and expects its rows in ascending order with row 1
// first, because the captions fix the width of what follows. If row 1 never comes, the captions
// stay empty, later rows are cut to no cells at all, and the sheet ends up without rows.
class SheetBuilder {
public:
    explicit SheetBuilder(TImportSheet& sheet) : sheet_(sheet) {}

    // Row 1 sets the captions; every later row goes in when it holds a value. False when the
    // sheet grows past its limit.
    bool addRow(int sheetRow, std::vector<std::string> cells) {
        if (sheetRow == 1) {
            // Blank captions are dropped from the right end alone; one in the middle stays, so
            // columns keep their positions. "Name", "", "Ext", " " leaves three captions.
            while (!cells.empty() && platform::trim(cells.back()).empty())
                cells.pop_back();
            if (cells.size() > kImportMaxColumns)
                cells.resize(kImportMaxColumns);
            sheet_.Captions.clear();
            for (const std::string& c : cells)
                sheet_.Captions.emplace_back(platform::trim(c));
            return true;
        }
        if (sheetRow < 2)
            return true;
        // Cuts or pads the row, so a stored row has exactly as many cells as there are captions:
        // under three captions, a row of two cells gets an empty third.
        cells.resize(sheet_.Captions.size());
        bool any = false;
        for (const std::string& c : cells)
            any = any || !c.empty();
        if (!any)
            return true;
        // Padding counts too: ten stored rows under five captions add 50, while blank rows skipped
        // above add nothing. The check comes before the push, so the row that would pass the limit
        // is not stored.
        cells_ += cells.size();
        if (cells_ > kImportMaxCells)
            return false;
        sheet_.Rows.push_back({sheetRow, std::move(cells)});
        return true;
    }

private:
    TImportSheet& sheet_;
    size_t cells_ = 0;
};

std::string numberText(double value) {
    char buffer[64];
    // Fifteen significant digits hide binary rounding and print whole numbers without a fraction:
    // 1234.0 gives "1234" and 0.1 + 0.2 gives "0.3". From 1e15 upwards the text turns to exponent
    // form.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// The count n may be at most 8, the size of the local buffer. A file that cannot be opened or is
// shorter than n bytes gives a short read and so answers false.
bool startsWith(const std::string& path, const char* magic, size_t n) {
    std::ifstream f(path, std::ios::binary);
    char head[8] = {};
    if (!f.read(head, static_cast<std::streamsize>(n)))
        return false;
    return std::memcmp(head, magic, n) == 0;
}

// ---- Office Open XML ----

bool readPart(unzFile zip, const std::string& name, std::string& out) {
    // The caller reuses one string for several parts, so the old content goes first. After a
    // failure the string may hold the bytes read so far; its content counts only when the answer
    // is true.
    out.clear();
    // The 2 asks minizip to compare member names without regard to case.
    if (unzLocateFile(zip, name.c_str(), 2) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The limit is tested on the unpacked bytes as they arrive, before they are appended, so
        // it does not depend on the size the archive declares for the member.
        if (out.size() + static_cast<size_t>(n) > kMaxPartBytes) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    // Closing is also where minizip reports a checksum mismatch of a fully read member, so a
    // damaged part fails here although its reads all succeeded.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}

// The text of a shared or inline string: its <t>, or the <t> of each run.
std::string stringItemText(const pugi::xml_node& item) {
    if (pugi::xml_node t = item.child("t"))
        return t.text().get();
    std::string text;
    // Runs are joined with nothing between them: "Ann" and " Lee" give "Ann Lee". Other children
    // of the item, such as phonetic text, are not read.
    for (pugi::xml_node r = item.child("r"); r; r = r.next_sibling("r"))
        text += r.child("t").text().get();
    return text;
}

// The column (0 = A) and row of a reference such as "AB12"; -1 for what is missing.
void parseReference(const char* ref, long& column, long& row) {
    column = -1;
    row = -1;
    long c = 0;
    const char* p = ref;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // The low five bits give 1 to 26 for letters of either case, making this a base-26 number
        // without a zero: "AB" is 1 * 26 + 2 = 28, stored below as column 27.
        c = c * 26 + (*p & 0x1f);
        // Stops long before the number could overflow; the column then stays -1, as it does when
        // there are no letters.
        if (c > 20000)
            return;
        ++p;
    }
    if (p != ref)
        column = c - 1;
    long r = 0;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > kMaxSheetRows)
            return;
        ++p;
    }
    // The digits must run to the end of the text: "A1" gives row 1, but "A1B" gives column 0 and
    // row -1.
    if (p != digits && *p == '\0')
        row = r;
}

// The member a relationship's target names, relative to "xl/" unless it starts with "/".
std::string partName(std::string target) {
    // Archive members carry no leading slash, so "/xl/worksheets/sheet1.xml" just loses it, while
    // "./worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    while (target.rfind("./", 0) == 0)
        target = target.substr(2);
    return "xl/" + target;
}

// Goes from the sheet's name to its relationship id in the workbook, from the id to a target in
// the relationships part, and from there to the sheet's own part. On false the sheet may be partly
// filled; the caller empties it and closes the archive.
bool readXlsxSheetFrom(unzFile zip, const std::string& sheetName, TImportSheet& sheet) {
    std::string text;
    pugi::xml_document workbook, rels;
    if (!readPart(zip, "xl/workbook.xml", text) || !workbook.load_buffer(text.data(), text.size()))
        return false;
    std::string relId;
    for (pugi::xml_node s = workbook.child("workbook").child("sheets").child("sheet"); s;
         s = s.next_sibling("sheet"))
        if (platform::equalsIgnoreCase(s.attribute("name").value(), sheetName)) {
            relId = s.attribute("r:id").value();
            break;
        }
    if (relId.empty() || !readPart(zip, "xl/_rels/workbook.xml.rels", text) ||
        !rels.load_buffer(text.data(), text.size()))
        return false;
    std::string target;
    for (pugi::xml_node r = rels.child("Relationships").child("Relationship"); r;
         r = r.next_sibling("Relationship"))
        if (relId == r.attribute("Id").value())
            target = r.attribute("Target").value();
    if (target.empty())
        return false;

    std::vector<std::string> shared;
    // A workbook without this part is accepted, since its cells may hold numbers or inline strings
    // alone. A cell that does refer to a shared string then fails the index check further down.
    if (readPart(zip, "xl/sharedStrings.xml", text)) {
        pugi::xml_document strings;
        // Without parse_ws_pcdata pugixml drops text made of spaces alone, and a run holding just
        // the blank between two words would vanish.
        if (strings.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata))
            for (pugi::xml_node si = strings.child("sst").child("si"); si; si = si.next_sibling("si"))
                shared.push_back(stringItemText(si));
    }

    pugi::xml_document doc;
    if (!readPart(zip, partName(target), text) ||
        !doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return false;
    text.clear();
    SheetBuilder builder(sheet);
    long lastRow = 0;
    const size_t width = kImportMaxColumns;
    for (pugi::xml_node row = doc.child("worksheet").child("sheetData").child("row"); row;
         row = row.next_sibling("row")) {
        long number = row.attribute("r").as_llong(lastRow + 1);
        // Numbers must rise strictly, so a repeated or backward row fails the whole read; gaps are
        // allowed. The upper bound also keeps the later cast to int in range.
        if (number <= lastRow || number > kMaxSheetRows)
            return false;
        lastRow = number;
        std::vector<std::string> cells;
        long nextColumn = 0;
        for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
            long column = nextColumn, rowOfCell = -1;
            // A cell without a reference takes the column right after the previous cell, which is
            // why nextColumn is moved on before a cell can be skipped.
            if (pugi::xml_attribute r = c.attribute("r")) {
                parseReference(r.value(), column, rowOfCell);
                if (column < 0)
                    return false;
            }
            nextColumn = column + 1;
            // Cells to the right of the captions are passed over before their value is looked up,
            // so a bad string index out there does not fail the import. Row 1 is exempt because it
            // is what sets the captions.
            if (static_cast<size_t>(column) >= width ||
                (number > 1 && static_cast<size_t>(column) >= sheet.Captions.size()))
                continue;
            const std::string type = c.attribute("t").value();
            std::string value;
            if (type == "s") {
                const long long index = c.child("v").text().as_llong(-1);
                if (index < 0 || static_cast<size_t>(index) >= shared.size())
                    return false;
                value = shared[static_cast<size_t>(index)];
            } else if (type == "inlineStr") {
                value = stringItemText(c.child("is"));
            } else {
                // The stored text is taken as it stands and the cell's style is not consulted, so
                // a date kept as a number arrives as its serial number.
                value = c.child("v").text().get();
            }
            if (cells.size() <= static_cast<size_t>(column))
                cells.resize(static_cast<size_t>(column) + 1);
            cells[static_cast<size_t>(column)] = std::move(value);
        }
        if (!builder.addRow(static_cast<int>(number), std::move(cells)))
            return false;
    }
    return true;
}

} // namespace

bool ReadXlsxSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr)
        return false;
    bool ok = false;
    try {
        ok = readXlsxSheetFrom(zip, sheetName, sheet);
    } catch (const std::exception&) {
        ok = false;
    }
    // Reached after a normal return and after a caught exception alike, so the archive is closed
    // once on either path.
    unzClose(zip);
    if (!ok)
        sheet = {};
    return ok;
}

bool ReadXlsSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        // A failed open may still have set the handle, which then has to be released here.
        if (handle != nullptr)
            freexl_close(handle);
        return false;
    }
    bool ok = false;
    try {
        unsigned int count = 0;
        int index = -1;
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK)
            for (unsigned int i = 0; i < count && index < 0; ++i) {
                const char* name = nullptr;
                if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK &&
                    name != nullptr && platform::equalsIgnoreCase(name, sheetName))
                    index = static_cast<int>(i);
            }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (index >= 0 &&
            freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) == FREEXL_OK &&
            freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK) {
            ok = true;
            SheetBuilder builder(sheet);
            const unsigned short width =
                static_cast<unsigned short>(std::min<size_t>(columns, kImportMaxColumns));
            for (unsigned int r = 0; r < rows && ok; ++r) {
                // The captions are still empty while the first row is read, so that row uses the
                // full width; later rows fetch as many cells as there are captions. With 12
                // columns and 5 captions, 5 cells are read per row.
                const size_t used = r == 0 ? width : std::min<size_t>(width, sheet.Captions.size());
                std::vector<std::string> cells(used);
                for (size_t c = 0; c < used && ok; ++c) {
                    FreeXL_CellValue value;
                    if (freexl_get_cell_value(handle, r, static_cast<unsigned short>(c), &value) !=
                        FREEXL_OK) {
                        ok = false;
                        break;
                    }
                    switch (value.type) {
                    case FREEXL_CELL_INT:
                        cells[c] = std::to_string(value.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cells[c] = numberText(value.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    // FreeXL hands dates and times over as text, so they share the string branch;
                    // types not named here leave the cell empty.
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (value.value.text_value != nullptr)
                            cells[c] = value.value.text_value;
                        break;
                    default:
                        break;
                    }
                }
                // FreeXL counts rows from 0 and addRow from 1. The ok in front keeps a row with an
                // unreadable cell out of the sheet.
                ok = ok && builder.addRow(static_cast<int>(r) + 1, std::move(cells));
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    freexl_close(handle);
    if (!ok)
        sheet = {};
    return ok;
}

// The file's leading bytes choose the reader, whatever its extension says. A file that matches
// neither signature gives an emptied sheet and false.
bool ReadImportWorkbook(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    if (startsWith(path, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return ReadXlsSheet(path, sheetName, sheet);
    if (startsWith(path, "PK\x03\x04", 4))
        return ReadXlsxSheet(path, sheetName, sheet);
    sheet = {};
    return false;
}

} // namespace admin
