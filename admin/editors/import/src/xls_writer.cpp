/*
 * Builds an Excel 97-2003 workbook with one sheet of text in memory, then hands the finished bytes
 * over for writing in one call. WriteXlsWorkbook checks the row and column limits, workbookStream
 * turns the rows into a stream of BIFF8 records, and compoundFile wraps that stream in an OLE
 * compound file. Each distinct text is stored once and cells refer to it by index. The workbook
 * part names the byte offset of the sheet, so the parts are built in separate buffers and joined
 * only when their sizes are known.
 */
#include "admin/import/xls_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/charset.h"
#include "platform/paths.h"

namespace admin {

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first; bits above the sixteenth are dropped, so 0x12345 is stored as 45 23.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void record(Bytes& out, uint16_t type, const Bytes& body) {
    put16(out, type);
    put16(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// The shared string table: SST and as many CONTINUE records as it needs; each string starts in
// the record that holds it whole (a cell's text is cut to fit one record).
class SstWriter {
public:
    static constexpr size_t kMaxBody = 8224;
    explicit SstWriter(Bytes& out) : out_(out) {}
    void write(const std::vector<std::u16string>& strings, uint32_t total) {
        put32(body_, total);
        put32(body_, static_cast<uint32_t>(strings.size()));
        type_ = 0x00FC;
        for (const std::u16string& s : strings) {
            // A string takes 3 bytes for length and flag and 2 per UTF-16 unit: with 8000 bytes in
            // the body, 110 units (223 bytes) still fit and 111 (225) start a new record. The
            // unsigned subtraction relies on body_ staying within kMaxBody, which holds while a
            // string alone fits one record.
            if (kMaxBody - body_.size() < 3 + 2 * s.size())
                flush();
            put16(body_, static_cast<uint32_t>(s.size()));
            body_.push_back(1); // UTF-16 characters
            for (char16_t c : s)
                put16(body_, c);
        }
        // With no strings at all this still writes an SST, holding two zero counts.
        flush();
    }

private:
    void flush() {
        record(out_, type_, body_);
        body_.clear();
        type_ = 0x003C;
    }
    Bytes& out_;
    Bytes body_;
    uint16_t type_ = 0x00FC;
};

Bytes bof(uint16_t kind) {
    Bytes b;
    put16(b, 0x0600);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

constexpr uint32_t kNoString = 0xFFFFFFFF;

Bytes workbookStream(const std::string& sheetName, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::u16string> strings;
    std::unordered_map<std::u16string, uint32_t> index;
    std::vector<std::vector<uint32_t>> cells(rows.size());
    uint32_t total = 0;
    size_t columns = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        columns = std::max(columns, rows[r].size());
        for (const std::string& value : rows[r]) {
            // An empty value is an empty cell: readers refuse an empty shared string.
            if (value.empty()) {
                cells[r].push_back(kNoString);
                continue;
            }
            std::u16string s = platform::toUtf16(value); // the suite's text, every byte a character
            // Cut before the lookup, so long texts that agree up to the limit share one entry.
            if (s.size() > kXlsMaxCellChars)
                s.resize(kXlsMaxCellChars); // one unit a character: no pair is cut
            // Offers the index the text would get if it is new; a known text keeps its first one,
            // so a, b, a give 0, 1, 0. The map holds its own copy, as s is moved from below.
            auto [it, added] = index.emplace(s, static_cast<uint32_t>(strings.size()));
            if (added)
                strings.push_back(std::move(s));
            cells[r].push_back(it->second);
            ++total;
        }
    }

    Bytes globals;
    record(globals, 0x0809, bof(0x0005));
    Bytes codepage;
    put16(codepage, 1200);
    record(globals, 0x0042, codepage);
    Bytes font;
    put16(font, 200); // 10 points
    put16(font, 0);
    put16(font, 0x7FFF);
    put16(font, 400);
    put16(font, 0);
    font.push_back(0);
    font.push_back(0);
    font.push_back(0);
    font.push_back(0);
    const std::u16string fontName = u"Arial";
    font.push_back(static_cast<uint8_t>(fontName.size()));
    font.push_back(1);
    for (char16_t c : fontName)
        put16(font, c);
    for (int i = 0; i < 4; ++i) // the format wants four fonts before its first user font
        record(globals, 0x0031, font);
    // Cell style records: the format's fifteen style records and one cell record, all "General".
    for (int i = 0; i < 16; ++i) {
        Bytes xf;
        put16(xf, 0);
        put16(xf, 0);
        // The sixteenth record, index 15, is the one cell record, and the sheet's cells refer to
        // it by that number.
        put16(xf, i < 15 ? 0xFFF5 : 0x0001);
        put16(xf, 0x20);
        put16(xf, 0);
        put32(xf, 0);
        put32(xf, 0);
        put16(xf, 0x20C0);
        record(globals, 0x00E0, xf);
    }
    // Small workbooks are padded to the compound file's 4096-byte stream cutoff, so the stream
    // never lives in the mini stream (which this writer does not make).
    const std::u16string name = platform::toUtf16(sheetName).substr(0, 31);
    Bytes sst;
    SstWriter(sst).write(strings, total);

    Bytes sheet;
    record(sheet, 0x0809, bof(0x0010));
    // First row and one past the last, then the same for columns: 3 rows of at most 5 cells give
    // 0, 3, 0, 5.
    Bytes dims;
    put32(dims, 0);
    put32(dims, static_cast<uint32_t>(rows.size()));
    put16(dims, 0);
    put16(dims, static_cast<uint32_t>(columns));
    put16(dims, 0);
    record(sheet, 0x0200, dims);
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c) {
            if (cells[r][c] == kNoString)
                continue;
            Bytes cell;
            put16(cell, static_cast<uint32_t>(r));
            put16(cell, static_cast<uint32_t>(c));
            put16(cell, 15);
            put32(cell, cells[r][c]);
            record(sheet, 0x00FD, cell);
        }
    record(sheet, 0x000A, {});

    // Has to match the BOUNDSHEET record built below: 4 bytes of header, 8 of fixed fields and the
    // name, so "Sheet1" gives 4 + 8 + 12 = 24.
    const size_t boundSize = 4 + 8 + name.size() * 2;
    const size_t eofSize = 4;
    size_t before = globals.size() + boundSize + sst.size() + eofSize;
    if (before + sheet.size() < 4096) {
        // A record no reader acts on ("WRITEACCESS"-like user name padding).
        const size_t pad = 4096 - (before + sheet.size());
        Bytes padding(pad > 4 ? pad - 4 : 0, 0x20);
        record(globals, 0x005C, padding);
        // The padding has moved the sheet, so its offset is taken again.
        before = globals.size() + boundSize + sst.size() + eofSize;
    }
    Bytes bound;
    put32(bound, static_cast<uint32_t>(before));
    bound.push_back(0);
    bound.push_back(0);
    bound.push_back(static_cast<uint8_t>(name.size()));
    bound.push_back(1);
    for (char16_t c : name)
        put16(bound, c);
    record(globals, 0x0085, bound);
    // Joined in the order the offset was counted in; another order would make it point away from
    // the sheet's BOF.
    globals.insert(globals.end(), sst.begin(), sst.end());
    record(globals, 0x000A, {});
    globals.insert(globals.end(), sheet.begin(), sheet.end());
    return globals;
}

constexpr uint32_t kFreeSect = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                   kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;

// Appends one 128-byte directory entry, so four fill a sector. A name may have at most 31 units,
// which leaves room for its closing zero in the 64 bytes.
void dirEntry(Bytes& dir, const std::u16string& name, uint8_t type, uint32_t child, uint32_t start,
              uint32_t size) {
    const size_t at = dir.size();
    for (char16_t c : name)
        put16(dir, c);
    dir.resize(at + 64, 0);
    // In bytes and with the closing zero: "Workbook" gives (8 + 1) * 2 = 18.
    put16(dir, name.empty() ? 0 : static_cast<uint32_t>((name.size() + 1) * 2));
    dir.push_back(type);
    dir.push_back(1); // black
    put32(dir, kNoStream);
    put32(dir, kNoStream);
    put32(dir, child);
    dir.resize(at + 116, 0); // class id, state bits, times
    put32(dir, start);
    put32(dir, size);
    put32(dir, 0);
}

// The stream in a version 3 compound file: the stream's sectors, the directory sector, the
// allocation table's sectors, and the sectors that list those beyond the header's 109.
Bytes compoundFile(const Bytes& stream) {
    constexpr size_t kSector = 512, kPerSector = kSector / 4;
    const size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    size_t fatSectors = 1, difatSectors = 0;
    // The table also covers its own sectors, so the counts are raised until they settle. 1954
    // stream sectors make 1956 with the directory and one table sector, which needs 16; with 16
    // the sum is 1971, still 16.
    for (;;) {
        const size_t sectors = streamSectors + 1 + fatSectors + difatSectors;
        const size_t needFat = (sectors + kPerSector - 1) / kPerSector;
        // A list sector holds 127 entries and a link, so 110 to 236 table sectors need one and 237
        // need two.
        const size_t needDifat = needFat > 109 ? (needFat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    // Sector numbers leave out the header: sector n starts at byte (n + 1) * 512.
    const uint32_t dirSector = static_cast<uint32_t>(streamSectors);
    const uint32_t firstFat = dirSector + 1;
    const uint32_t firstDifat = firstFat + static_cast<uint32_t>(fatSectors);

    std::vector<uint32_t> fat(fatSectors * kPerSector, kFreeSect);
    // The stream lies in one run, each entry naming the next sector: three sectors give 1, 2, end.
    for (size_t i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 == streamSectors ? kEndOfChain : static_cast<uint32_t>(i + 1);
    fat[dirSector] = kEndOfChain;
    for (size_t i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = kFatSect;
    for (size_t i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifSect;

    Bytes out;
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.insert(out.end(), signature, signature + 8);
    out.resize(24, 0);
    put16(out, 0x003E);
    put16(out, 0x0003);
    put16(out, 0xFFFE);
    put16(out, 9);
    put16(out, 6);
    out.resize(44, 0);
    put32(out, static_cast<uint32_t>(fatSectors));
    put32(out, dirSector);
    put32(out, 0);
    put32(out, 4096);
    put32(out, kEndOfChain);
    put32(out, 0);
    put32(out, difatSectors > 0 ? firstDifat : kEndOfChain);
    put32(out, static_cast<uint32_t>(difatSectors));
    // The fields before this end at byte 76, and 109 entries of 4 bytes bring the header to
    // exactly 512.
    for (size_t i = 0; i < 109; ++i)
        put32(out, i < fatSectors ? firstFat + static_cast<uint32_t>(i) : kFreeSect);

    out.insert(out.end(), stream.begin(), stream.end());
    // Zeros fill the last stream sector, so that the directory starts on a sector boundary.
    out.resize(kSector * (1 + streamSectors), 0);
    Bytes dir;
    dirEntry(dir, u"Root Entry", 5, 1, kEndOfChain, 0);
    dirEntry(dir, u"Workbook", 2, kNoStream, 0, static_cast<uint32_t>(stream.size()));
    // Unused entries complete the directory's sector.
    for (int i = 0; i < 2; ++i)
        dirEntry(dir, u"", 0, kNoStream, 0, 0);
    out.insert(out.end(), dir.begin(), dir.end());
    for (uint32_t v : fat)
        put32(out, v);
    for (size_t d = 0; d < difatSectors; ++d) {
        for (size_t k = 0; k < kPerSector - 1; ++k) {
            const size_t fatIndex = 109 + d * (kPerSector - 1) + k;
            put32(out, fatIndex < fatSectors ? firstFat + static_cast<uint32_t>(fatIndex) : kFreeSect);
        }
        put32(out, d + 1 < difatSectors ? firstDifat + static_cast<uint32_t>(d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace

bool WriteXlsWorkbook(const std::string& path, const std::string& sheetName,
                      const std::vector<std::vector<std::string>>& rows, std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error != nullptr)
            *error = text;
        return false;
    };
    // Checked before anything is built or written, because row and column numbers have 16 bits in
    // the records; a refused sheet leaves the file at path as it was.
    if (rows.size() > kXlsMaxRows)
        return fail("Too many rows for an Excel 97-2003 workbook.");
    for (const auto& row : rows)
        if (row.size() > kXlsMaxColumns)
            return fail("Too many columns for an Excel 97-2003 workbook.");
    const Bytes file = compoundFile(workbookStream(sheetName, rows));
    if (!platform::replaceFile(path,
                               std::string_view(reinterpret_cast<const char*>(file.data()), file.size())))
        return fail("Could not write " + path + ".");
    return true;
}

} // namespace admin
