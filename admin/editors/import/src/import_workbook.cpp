// The two workbook readers of the directory import. Both fill the same sheet: captions from row
// 1, then the rows with any non-empty cell, cut to the captions' width. libfreexl runs in a child.
#include "admin/import/import_workbook.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <pugixml.hpp>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/charset.h"
#include "platform/log_file.h"
#include "platform/text.h"

namespace admin {

namespace {

// A member of the package is read only up to this size.
constexpr size_t kMaxPartBytes = 64u << 20;
// Spreadsheet rows in an Office Open XML sheet.
constexpr long kMaxSheetRows = 1'048'576;
// The .xls child's stream is read up to this size.
constexpr size_t kMaxStreamBytes = 256u << 20;

class SheetBuilder {
public:
    explicit SheetBuilder(TImportSheet& sheet) : sheet_(sheet) {}

    // Row 1 sets the captions; every later row goes in when it holds a value. False when the
    // sheet grows past its limit.
    bool addRow(int sheetRow, std::vector<std::string> cells) {
        if (sheetRow == 1) {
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
        cells.resize(sheet_.Captions.size());
        bool any = false;
        for (const std::string& c : cells)
            any = any || !c.empty();
        if (!any)
            return true;
        cells_ += cells.size();
        if (cells_ > kImportMaxCells)
            return false;
        sheet_.Rows.push_back({sheetRow, std::move(cells), {}});
        return true;
    }

private:
    TImportSheet& sheet_;
    size_t cells_ = 0;
};

std::string numberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// The workbook is opened once, without waiting (a FIFO or a device would hold the reader for
// ever), and kept only when the opened file is a regular one; everything after reads that file
// through the descriptor, so a name swapped in the meantime is never read.
int openWorkbook(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The libraries take a name: this one names the open file itself, not whatever the path holds now.
std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

bool startsWith(int fd, const char* magic, size_t n) {
    char head[8] = {};
    return ::pread(fd, head, n, 0) == static_cast<ssize_t>(n) && std::memcmp(head, magic, n) == 0;
}

// ---- Office Open XML ----

bool readPart(unzFile zip, const std::string& name, std::string& out) {
    out.clear();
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
        if (out.size() + static_cast<size_t>(n) > kMaxPartBytes) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}

// The text of a shared or inline string: its <t>, or the <t> of each run.
std::string stringItemText(const pugi::xml_node& item) {
    if (pugi::xml_node t = item.child("t"))
        return t.text().get();
    std::string text;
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
        c = c * 26 + (*p & 0x1f);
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
    if (p != digits && *p == '\0')
        row = r;
}

// The member a relationship's target names, relative to "xl/" unless it starts with "/".
std::string partName(std::string target) {
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    while (target.rfind("./", 0) == 0)
        target = target.substr(2);
    return "xl/" + target;
}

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
    if (readPart(zip, "xl/sharedStrings.xml", text)) {
        pugi::xml_document strings;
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
        if (number <= lastRow || number > kMaxSheetRows)
            return false;
        lastRow = number;
        std::vector<std::string> cells;
        long nextColumn = 0;
        for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
            long column = nextColumn, rowOfCell = -1;
            if (pugi::xml_attribute r = c.attribute("r")) {
                parseReference(r.value(), column, rowOfCell);
                if (column < 0)
                    return false;
            }
            nextColumn = column + 1;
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

// The libraries' UTF-8 texts in the suite's own form, noting the cells that were substituted.
void toSuiteText(TImportSheet& sheet) {
    for (std::string& caption : sheet.Captions)
        caption = platform::fromUtf8(caption).text;
    for (TImportSheet::Row& row : sheet.Rows)
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            platform::InboundText in = platform::fromUtf8(row.Cells[c]);
            row.Cells[c] = std::move(in.text);
            if (in.substituted)
                row.Substituted.push_back(c);
        }
}

} // namespace

namespace {

bool readXlsxSheet(int fd, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    unzFile zip = unzOpen64(descriptorPath(fd).c_str());
    if (zip == nullptr)
        return false;
    bool ok = false;
    try {
        ok = readXlsxSheetFrom(zip, sheetName, sheet);
    } catch (const std::exception&) {
        ok = false;
    }
    unzClose(zip);
    if (ok)
        toSuiteText(sheet);
    else
        sheet = {};
    return ok;
}

} // namespace

bool ReadXlsxSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    const int fd = openWorkbook(path);
    if (fd < 0)
        return false;
    const bool ok = readXlsxSheet(fd, sheetName, sheet);
    ::close(fd);
    return ok;
}

namespace import_testing {

bool ReadXlsSheetHere(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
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

} // namespace import_testing

namespace {

void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

class StreamReader {
public:
    explicit StreamReader(std::string_view bytes) : bytes_(bytes) {}
    bool number(uint32_t& value) {
        if (bytes_.size() < 4)
            return false;
        value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[static_cast<size_t>(i)]);
        bytes_.remove_prefix(4);
        return true;
    }
    bool text(std::string& value) {
        uint32_t n = 0;
        if (!number(n) || n > bytes_.size())
            return false;
        value.assign(bytes_.substr(0, n));
        bytes_.remove_prefix(n);
        return true;
    }
    size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// The child's stream up to its end; false when it is too long or the time runs out.
bool readStream(int fd, std::chrono::steady_clock::time_point deadline, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (bytes.size() + static_cast<size_t>(n) > kMaxStreamBytes)
            return false;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// Waits for the child until the deadline, then kills it; true when it exited with 0.
bool reapChild(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        // The stream has ended, so the child is on its way out.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

namespace import_testing {
void (*XlsChildHook)(int fd) = nullptr;
int XlsChildTimeoutMs = 120'000;
} // namespace import_testing

std::string EncodeImportSheet(const TImportSheet& sheet) {
    std::string out;
    put32(out, static_cast<uint32_t>(sheet.Captions.size()));
    for (const std::string& c : sheet.Captions) {
        put32(out, static_cast<uint32_t>(c.size()));
        out += c;
    }
    put32(out, static_cast<uint32_t>(sheet.Rows.size()));
    for (const TImportSheet::Row& row : sheet.Rows) {
        put32(out, static_cast<uint32_t>(row.SheetRow));
        for (const std::string& c : row.Cells) {
            put32(out, static_cast<uint32_t>(c.size()));
            out += c;
        }
    }
    return out;
}

bool DecodeImportSheet(std::string_view bytes, TImportSheet& sheet) {
    sheet = {};
    StreamReader in(bytes);
    uint32_t columns = 0, rows = 0;
    bool ok = in.number(columns) && columns <= kImportMaxColumns;
    for (uint32_t c = 0; ok && c < columns; ++c)
        ok = in.text(sheet.Captions.emplace_back());
    // Every row takes at least its number and its cells' lengths.
    ok = ok && in.number(rows) && rows <= in.left() / (4 * (size_t{columns} + 1));
    uint32_t last = 1;
    for (uint32_t r = 0; ok && r < rows; ++r) {
        uint32_t number = 0;
        ok = in.number(number) && number > last && number <= kMaxSheetRows &&
             (size_t{r} + 1) * columns <= kImportMaxCells;
        last = number;
        TImportSheet::Row& row = sheet.Rows.emplace_back();
        row.SheetRow = static_cast<int>(number);
        row.Cells.resize(columns);
        bool any = false;
        for (uint32_t c = 0; ok && c < columns; ++c) {
            ok = in.text(row.Cells[c]);
            any = any || !row.Cells[c].empty();
        }
        ok = ok && any;
    }
    ok = ok && in.left() == 0;
    if (!ok)
        sheet = {};
    return ok;
}

namespace {

// The child does the read and nothing else: no lock, no Qt, no file of the parent's but the
// workbook, the pipe and the standard streams, and _exit so that no handler of the parent's runs.
// A crash, a signal, a non-zero exit, a stream too long or too slow, or one that does not decode
// is "not a workbook".
bool readXlsSheet(int workbook, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Only the standard streams (a sanitizer's report goes to stderr), the workbook and the
        // pipe stay open; the child goes with this process.
        const unsigned low = static_cast<unsigned>(std::min(workbook, fds[1]));
        const unsigned high = static_cast<unsigned>(std::max(workbook, fds[1]));
        ::close_range(3, low - 1, 0);
        ::close_range(low + 1, high - 1, 0);
        ::close_range(high + 1, ~0u, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A crash leaves no core: the child is a copy of the program's memory, logins and all.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::prctl(PR_SET_DUMPABLE, 0);
        if (::getppid() != parent)
            ::_exit(1);
        if (import_testing::XlsChildHook != nullptr)
            import_testing::XlsChildHook(fds[1]);
        TImportSheet read;
        const bool ok = import_testing::ReadXlsSheetHere(descriptorPath(workbook), sheetName, read) &&
                        platform::writeWhole(fds[1], EncodeImportSheet(read));
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(import_testing::XlsChildTimeoutMs);
    std::string bytes;
    const bool whole = readStream(fds[0], deadline, bytes);
    ::close(fds[0]);
    const bool exited = reapChild(pid, whole ? deadline : std::chrono::steady_clock::now());
    if (!(whole && exited && DecodeImportSheet(bytes, sheet)))
        return false;
    toSuiteText(sheet);
    return true;
}

} // namespace

bool ReadXlsSheet(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    const int fd = openWorkbook(path);
    if (fd < 0)
        return false;
    const bool ok = readXlsSheet(fd, sheetName, sheet);
    ::close(fd);
    return ok;
}

bool ReadImportWorkbook(const std::string& path, const std::string& sheetName, TImportSheet& sheet) {
    sheet = {};
    const int fd = openWorkbook(path);
    if (fd < 0)
        return false;
    bool ok = false;
    if (startsWith(fd, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        ok = readXlsSheet(fd, sheetName, sheet);
    else if (startsWith(fd, "PK\x03\x04", 4))
        ok = readXlsxSheet(fd, sheetName, sheet);
    ::close(fd);
    return ok;
}

} // namespace admin
