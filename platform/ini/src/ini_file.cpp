/*
 * Turns profile text into a flat list of lines, looks values up in it and edits it in place.
 * parse() sorts each line into header, key or other and keeps its raw text beside the trimmed name
 * and value; text() joins the raw texts again, so a line nobody wrote to comes back as it was
 * read, apart from its line end. Lookups go through findSection() and findKey(), which scan the
 * list on every call, so no index has to be updated after an insert or erase. load() and save()
 * report failures through error_, which both clear at the start.
 */
#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

namespace {

// Means "not found" as a line index and "to the end" as a substr() count.
constexpr size_t npos = static_cast<size_t>(-1);

// Names of different length never match, which also spares the two folded copies in most scans.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && foldNameCase(std::string(a)) == foldNameCase(std::string(b));
}

// A line break inside a written name or value would make the file read back differently.
std::string_view oneLine(std::string_view s) {
    return s.substr(0, s.find_first_of("\r\n"));
}

// Reads errno, so it has to be called before close() or anything else that may change it.
std::string systemError(const std::string& what, const std::filesystem::path& file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

} // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    size_t pos = 0;
    while (pos < text.size()) {
        // Stops at either character; a CR LF pair is joined again at the end of the loop.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        Line line;
        line.raw = std::string(text.substr(pos, end - pos));
        std::string_view t = trimBlanks(line.raw);
        if (!t.empty() && t[0] == '[') {
            // The name ends at the first "]", or at the end of the line when there is none. For
            // "[AB]" close is 3, so two characters are taken from index 1. Text after the bracket
            // survives only in raw.
            size_t close = t.find(']');
            line.kind = Kind::Section;
            line.name =
                std::string(trimBlanks(t.substr(1, close == std::string_view::npos ? npos : close - 1)));
        } else if (!t.empty() && t[0] != ';') {
            size_t eq = t.find('=');
            // A line without "=" or with nothing before it, such as "=x", stays Other: no lookup
            // finds it, but it is written back.
            if (eq != std::string_view::npos && !trimBlanks(t.substr(0, eq)).empty()) {
                line.kind = Kind::Key;
                line.name = std::string(trimBlanks(t.substr(0, eq)));
                line.value = std::string(trimBlanks(t.substr(eq + 1)));
            }
        }
        ini.lines_.push_back(std::move(line));
        // Steps over the LF of a CR LF pair, which would otherwise read as an extra empty line.
        // Text that ends in a line break gives no empty last line, because pos then equals the
        // size.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    return ini;
}

bool IniFile::load(const std::filesystem::path& file) {
    lines_.clear();
    error_.clear();
    // Only a regular file, without waiting (a FIFO would hold the reader), and no link that another
    // account may change: these files lie in a data root another account may own.
    int fd = openFileForReading(file);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error_ = "cannot open " + file.string() + ": " + openFaultText(errno);
        return false;
    }
    // The size is checked on the open descriptor, so it belongs to the very file that is read
    // below.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error_ = systemError("cannot read", file);
        ::close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        error_ = "profile file too large (" + std::to_string(st.st_size) + " bytes): " + file.string();
        ::close(fd);
        return false;
    }
    // Collected apart from lines_, so a read that fails halfway leaves the profile empty and not
    // half filled.
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data came; it is simply repeated.
            if (errno == EINTR)
                continue;
            error_ = systemError("cannot read", file);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<size_t>(n));
        // Checked again while reading, since the file can grow after fstat() or report a size
        // smaller than its contents.
        if (data.size() > kMaxFileSize) {
            error_ = "profile file too large: " + file.string();
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    *this = parse(data);
    return true;
}

// The last line gets a CR LF too, even when the text parsed had none there.
std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& file) const {
    error_.clear();
    if (!replaceFile(file, text())) {
        error_ = systemError("cannot write", file);
        return false;
    }
    return true;
}

size_t IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section))
            return i;
    return npos;
}

// One past the section's last line: the next header, or lines_.size() for the last section.
// Comments and blank lines before the next header belong to this section.
size_t IniFile::sectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

size_t IniFile::findKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i)
        if (lines_[i].kind == Kind::Key && sameName(lines_[i].name, key))
            return i;
    return npos;
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != npos;
}

// A key with an empty value counts as present.
bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return value(section, key).has_value();
}

// The key search starts from a header, so key lines above the first header are never found.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    size_t h = findSection(section);
    if (h == npos)
        return std::nullopt;
    size_t k = findKey(h, key);
    if (k == npos)
        return std::nullopt;
    return lines_[k].value;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto v = value(section, key);
    return v ? *v : std::string(defaultValue);
}

// Examples: "12abc" gives 12; "abc", "" and a lone "-" give the default.
int32_t IniFile::readInt(std::string_view section, std::string_view key, int32_t defaultValue) const {
    auto v = value(section, key);
    if (!v)
        return defaultValue;
    std::string_view s = *v;
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size() || s[i] < '0' || s[i] > '9')
        return defaultValue;
    int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // Lets 2147483648 through, as it is valid with a minus sign, and leaves at anything
        // larger, so n cannot overflow however many digits follow.
        if (n > int64_t(INT32_MAX) + 1)
            return defaultValue;
    }
    if (negative)
        n = -n;
    // Refuses 2147483648 without a minus sign; -2147483648 passes.
    if (n > INT32_MAX || n < INT32_MIN)
        return defaultValue;
    return static_cast<int32_t>(n);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // Cut at the first line break, then trimmed, so the stored fields equal what parse() would
    // read back from the line.
    section = trimBlanks(oneLine(section));
    key = trimBlanks(oneLine(key));
    value = trimBlanks(oneLine(value));
    size_t h = findSection(section);
    if (h == npos) {
        Line header;
        header.kind = Kind::Section;
        header.name = std::string(section);
        header.raw = "[" + header.name + "]";
        lines_.push_back(std::move(header));
        // The new header is the last line, so the search below finds no key and the insert
        // position is the end of the list.
        h = lines_.size() - 1;
    }
    size_t k = findKey(h, key);
    if (k != npos) {
        Line& l = lines_[k];
        l.value = std::string(value);
        // raw must change together with value, because text() writes only raw. The spelling of the
        // name stays, but blanks around "=" go: "Windows = 2" set to 3 becomes "Windows=3".
        l.raw = l.name + "=" + l.value;
        return;
    }
    // After the last key (or the header), so blank lines and comments that close the section
    // stay between it and the next one.
    size_t at = h + 1;
    for (size_t i = h + 1, end = sectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            at = i + 1;
    Line l;
    l.kind = Kind::Key;
    l.name = std::string(key);
    l.value = std::string(value);
    l.raw = l.name + "=" + l.value;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
}

void IniFile::writeInt(std::string_view section, std::string_view key, int32_t value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    size_t h = findSection(section);
    if (h == npos)
        return false;
    size_t k = findKey(h, key);
    if (k == npos)
        return false;
    // Only the first match goes; an equal key further down in the section is the one read from
    // then on.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

bool IniFile::deleteSection(std::string_view section) {
    bool found = false;
    // Searches afresh on each pass, as erasing shifts the indexes of the lines behind.
    for (size_t h; (h = findSection(section)) != npos;) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                     lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(h)));
        found = true;
    }
    return found;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && findSection(lines_[i].name) == i)
            out.push_back(lines_[i].name);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    size_t h = findSection(section);
    if (h == npos)
        return out;
    for (size_t i = h + 1, end = sectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Kind::Key && findKey(h, lines_[i].name) == i)
            out.push_back(lines_[i].name);
    return out;
}

} // namespace platform
