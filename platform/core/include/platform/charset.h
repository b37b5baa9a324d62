// The one conversion between the suite's own texts and outside text.
//
// Inside every program a text is Windows-1252 bytes in std::string; so are the wire to the
// call-distribution server and the stored data. Outside text (LDAP values, workbooks, JSON files,
// Qt widgets, Unicode database drivers) is Unicode, and crosses here. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the
// same value, so every byte survives a round trip through Unicode.
//
// A character with no Windows-1252 form becomes its nearest Windows-1252 letter where one exists
// (a letter without its accent: Ł → L, ż → z), else '?'; the result says that it happened, so that
// the caller can warn once per value. Nothing else of the value is lost. See docs/design.md,
// "Texts".
// Thread safe throughout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character of one Windows-1252 byte.
char32_t windows1252ToUnicode(unsigned char byte);
// The byte of one character, or nothing when Windows-1252 cannot hold it.
std::optional<char> unicodeToWindows1252(char32_t c);
// The byte standing for a character: its own byte, else its nearest letter, else '?'. `exact`
// (when given) tells whether the character had a byte of its own.
char nearestWindows1252(char32_t c, bool* exact = nullptr);

// Outside text converted in: `text` is Windows-1252, `substituted` is true when some character
// had no Windows-1252 form and was replaced by its nearest letter or '?'.
struct InboundText {
    std::string text;
    bool substituted = false;
};

// UTF-8 in. A byte that does not belong to a well-formed UTF-8 sequence is taken as the
// Windows-1252 byte it is (text that was never UTF-8 keeps its letters), and does not count as a
// substitution.
InboundText fromUtf8(std::string_view utf8);
// UTF-16 (native order code units) in; a lone surrogate becomes '?'.
InboundText fromUtf16(std::u16string_view utf16);
// Out to UTF-8 / UTF-16; every byte has a character, so nothing is lost.
std::string toUtf8(std::string_view windows1252);
std::u16string toUtf16(std::string_view windows1252);

// True when every byte is ASCII: such a text is the same in every one of these forms.
bool isAscii(std::string_view text);

} // namespace platform
