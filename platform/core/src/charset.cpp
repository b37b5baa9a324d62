/*
 * Converts text between Windows-1252, held one byte per character, and UTF-8 or UTF-16. Inbound
 * text is decoded to code points, and each goes through append, which joins combining marks to the
 * letter before them and otherwise takes the nearest Windows-1252 byte. Losses on that path are
 * recorded in the result's substituted flag, which is set but never cleared here. Outbound text
 * needs no such flag, because every byte has a code point. The functions share only constant
 * tables, so they keep no state between calls.
 */
#include "platform/charset.h"

namespace platform {

namespace {

// 0x80..0x9F; the undefined bytes keep their own value (a C1 control).
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Latin Extended-A (U+0100..U+017F) without its accents. The few of them that Windows-1252 holds
// (Œ œ Š š Ÿ Ž ž) never get here.
constexpr char kLatinExtendedA[] = "AaAaAaCcCcCcCcDd"
                                   "DdEeEeEeEeEeGgGg"
                                   "GgGgHhHhIiIiIiIi"
                                   "IiIiJjKkkLlLlLlL"
                                   "lLlNnNnNnnNnOoOo"
                                   "OoOoRrRrRrSsSsSs"
                                   "SsTtTtTtUuUuUuUu"
                                   "UuUuWwYyYZzZzZzs";
// 128 letters and the terminating NUL. The table is indexed by c - 0x0100, so one letter dropped
// or added would shift all that follow: U+0141 reads index 65, an 'L'.
static_assert(sizeof kLatinExtendedA == 0x80 + 1);

// Letters of Latin Extended-B and punctuation that have a plain neighbour.
struct Neighbour {
    char32_t c;
    char byte;
};
// Searched from start to end, so the order is free. A hit here still counts as inexact.
constexpr Neighbour kNeighbours[] = {
    {0x0180, 'b'},  {0x0197, 'I'}, {0x01A0, 'O'}, {0x01A1, 'o'}, {0x01AF, 'U'}, {0x01B0, 'u'}, {0x01B5, 'Z'},
    {0x01B6, 'z'},  {0x01CD, 'A'}, {0x01CE, 'a'}, {0x01CF, 'I'}, {0x01D0, 'i'}, {0x01D1, 'O'}, {0x01D2, 'o'},
    {0x01D3, 'U'},  {0x01D4, 'u'}, {0x01E6, 'G'}, {0x01E7, 'g'}, {0x01E8, 'K'}, {0x01E9, 'k'}, {0x01EA, 'O'},
    {0x01EB, 'o'},  {0x01F4, 'G'}, {0x01F5, 'g'}, {0x0218, 'S'}, {0x0219, 's'}, {0x021A, 'T'}, {0x021B, 't'},
    {0x0228, 'E'},  {0x0229, 'e'}, {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'}, {0x2015, '-'}, {0x2212, '-'},
    {0x2032, '\''}, {0x2033, '"'}, {0x2044, '/'}, {0x2000, ' '}, {0x2001, ' '}, {0x2002, ' '}, {0x2003, ' '},
    {0x2004, ' '},  {0x2005, ' '}, {0x2006, ' '}, {0x2007, ' '}, {0x2008, ' '}, {0x2009, ' '}, {0x200A, ' '},
    {0x202F, ' '},
};

// A letter and a combining mark that Windows-1252 holds as one letter (text in decomposed form).
struct Composed {
    char base;
    char16_t mark;
    unsigned char byte;
};
// The base is compared with the last byte already written, so only one mark can join a letter:
// 'a', U+0302, U+0301 gives 0xE2, and the second mark is then dropped as a substitution.
constexpr Composed kComposed[] = {
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3}, {'A', 0x308, 0xC4},
    {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8}, {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA},
    {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC}, {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF},
    {'N', 0x303, 0xD1}, {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB}, {'U', 0x308, 0xDC},
    {'Y', 0x301, 0xDD}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1}, {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3},
    {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5}, {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9},
    {'e', 0x302, 0xEA}, {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE},
    {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3}, {'o', 0x302, 0xF4},
    {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9}, {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB},
    {'u', 0x308, 0xFC}, {'y', 0x301, 0xFD}, {'y', 0x308, 0xFF}, {'S', 0x30C, 0x8A}, {'s', 0x30C, 0x9A},
    {'Z', 0x30C, 0x8E}, {'z', 0x30C, 0x9E}, {'Y', 0x308, 0x9F},
};

// Tested before the nearest-byte lookup, which would turn a mark into a '?' of its own.
bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Appends one character read from outside text.
void append(InboundText& out, char32_t c) {
    if (isCombiningMark(c)) {
        if (!out.text.empty())
            for (const Composed& k : kComposed)
                if (k.base == out.text.back() && k.mark == c) {
                    // Replaces the letter in place and leaves substituted alone, since nothing was
                    // lost: 'e' then U+0301 becomes the single byte 0xE9.
                    out.text.back() = static_cast<char>(k.byte);
                    return;
                }
        out.substituted = true; // the mark goes; the letter it sat on stays
        return;
    }
    bool exact = true;
    out.text.push_back(nearestWindows1252(c, &exact));
    if (!exact)
        out.substituted = true;
}

// The length of the well-formed UTF-8 sequence at the start of `s` and its character, or 0.
size_t utf8Sequence(std::string_view s, char32_t& c) {
    // Reads s[0] unchecked, so `s` must not be empty. When 0 is returned, `c` may hold a partial
    // value and must be ignored.
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t n;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        // Lead bytes 0xC0 and 0xC1 fall through to the refusal, as they could only begin overlong
        // forms of ASCII.
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    // `min` refuses overlong forms, such as E0 80 80 for 0; surrogates and values above U+10FFFF
    // are not characters in UTF-8 either.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

char32_t windows1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t(byte);
}

// Undefined bytes such as 0x81 come back as themselves through the table, but U+0080 is not in it
// and gives nullopt.
std::optional<char> unicodeToWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// `exact` may be null. The exact lookup must come first, because the Latin Extended-A table holds
// plain letters even for those Windows-1252 has, such as U+0160.
char nearestWindows1252(char32_t c, bool* exact) {
    if (const auto b = unicodeToWindows1252(c)) {
        if (exact)
            *exact = true;
        return *b;
    }
    if (exact)
        *exact = false;
    if (c >= 0x0100 && c <= 0x017F)
        return kLatinExtendedA[c - 0x0100];
    for (const Neighbour& n : kNeighbours)
        if (n.c == c)
            return n.byte;
    return '?';
}

InboundText fromUtf8(std::string_view utf8) {
    InboundText out;
    // Enough for the whole result: each sequence adds at most one byte.
    out.text.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t c = 0;
        size_t n = utf8Sequence(utf8, c);
        // Only one byte is taken, and decoding resumes at the next: E9 74 keeps 0xE9 and then
        // reads 't'. Such bytes do not set substituted.
        if (n == 0) { // not UTF-8: the byte is already the suite's own
            out.text.push_back(utf8[0]);
            n = 1;
        } else {
            append(out, c);
        }
        utf8.remove_prefix(n);
    }
    return out;
}

InboundText fromUtf16(std::u16string_view utf16) {
    InboundText out;
    out.text.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; skipping the low half makes the
            // pair one '?' rather than two.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone half of a pair
        }
        append(out, c);
    }
    return out;
}

std::string toUtf8(std::string_view windows1252) {
    std::string out;
    // Only an estimate; the string grows when many characters need two or three bytes.
    out.reserve(windows1252.size() + windows1252.size() / 4);
    for (const char ch : windows1252) {
        const char32_t c = windows1252ToUnicode(static_cast<unsigned char>(ch));
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes are the most needed, as the highest code point in the table is U+2122.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string toUtf16(std::string_view windows1252) {
    // Every Windows-1252 character is a single UTF-16 unit, so the length is known beforehand and
    // positions match.
    std::u16string out(windows1252.size(), u'\0');
    for (size_t i = 0; i < windows1252.size(); ++i)
        out[i] = static_cast<char16_t>(windows1252ToUnicode(static_cast<unsigned char>(windows1252[i])));
    return out;
}

// True for empty text. The cast matters where char is signed: a high byte would be negative and
// pass as below 0x80.
bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace platform
