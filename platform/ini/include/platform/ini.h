// Profile files (INI syntax) read and written by the Windows profile-file rules:
//  - section and key names match without regard to case (ASCII and Windows-1252 letters) and
//    keep the spelling they were written with;
//  - of a section that occurs more than once only the first occurrence counts, and so does the
//    first of two equal keys in a section;
//  - a value is the text after the first "=", blanks and tabs around it removed;
//  - lines starting with ";" are comments; lines that are neither headers nor keys are kept;
//  - integers read like GetPrivateProfileInt: an optional sign and the leading digits, the
//    default when there are none (or the number does not fit 32 bits).
// Writing keeps every other line, comment and the order; files are written with CR LF line
// ends and replaced atomically. Texts are 8-bit bytes, kept as they are.
//
// An IniFile is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    // Files longer than this are refused by load().
    static constexpr uint64_t kMaxFileSize = 64ull * 1024 * 1024;

    IniFile() = default;
    // The contents of `text` (CR LF, LF or lone CR line ends).
    static IniFile parse(std::string_view text);

    // Replaces the contents with the file's. A missing file gives an empty profile and true (as
    // the profile functions read a missing file as empty); an unreadable or oversized one false
    // with error() set, leaving the contents empty.
    bool load(const std::filesystem::path& file);
    // Writes the contents to `file` (replaceFile: whole or not at all). False with error() on
    // failure.
    bool save(const std::filesystem::path& file) const;
    // The contents as written by save().
    std::string text() const;
    const std::string& error() const { return error_; }

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    // The value, or nullopt when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    int32_t readInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

    // Sets the key in the first occurrence of the section. A new key goes after the section's
    // last key; a new section goes at the end of the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInt(std::string_view section, std::string_view key, int32_t value);
    // True when the key existed (in the first occurrence of the section).
    bool deleteKey(std::string_view section, std::string_view key);
    // Removes every occurrence of the section with its lines up to the next header; true when it
    // existed.
    bool deleteSection(std::string_view section);

    // Section names in file order, each name once, as first spelled.
    std::vector<std::string> sections() const;
    // Key names of the first occurrence of the section in file order, each once.
    std::vector<std::string> keys(std::string_view section) const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        std::string raw;   // the line as read or written, without its end
        std::string name;  // section or key name, trimmed
        std::string value; // key value, trimmed
    };
    // Index of the header of the first occurrence of `section`, or npos.
    size_t findSection(std::string_view section) const;
    // Index of the first `key` line inside the section whose header is at `header`, or npos.
    size_t findKey(size_t header, std::string_view key) const;
    size_t sectionEnd(size_t header) const;

    std::vector<Line> lines_;
    mutable std::string error_;
};

} // namespace platform
