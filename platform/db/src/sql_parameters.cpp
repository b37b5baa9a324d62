/*
 * Turns a statement's ':Name' parameters into the '?' markers ODBC takes, listing their names in
 * marker order. One pass walks the text with index i, and each branch copies what it recognises
 * and moves i past it, so a ':' or '?' in quotes or comments stays plain text. A name used twice
 * gives two markers and two entries.
 */
#include "sql_parameters.h"

#include <cctype>

namespace platform::db::detail {

namespace {
bool nameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
} // namespace

ParsedSql parseParameters(std::string_view sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    auto copyQuoted = [&](char close) {
        out.text += sql[i++];
        while (i < n) {
            const char c = sql[i++];
            out.text += c;
            if (c == close) {
                if (i < n && sql[i] == close && close != ']') { // doubled quote stays inside
                    out.text += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            copyQuoted(c);
        } else if (c == '[') {
            copyQuoted(']');
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                out.text += sql[i++];
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            // A comment that is never closed runs to the end of the text.
            const size_t stop = end == std::string_view::npos ? n : end + 2;
            out.text.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            // Both colons go at once; otherwise the second in "x::int" would start a parameter
            // "int".
            out.text += "::";
            i += 2;
        } else if (c == ':' && i + 1 < n && nameStart(sql[i + 1])) {
            // "a=:id2" gives "a=?" and the name "id2"; "12:30" is left alone, as a digit starts no
            // name.
            size_t j = i + 1;
            while (j < n && nameChar(sql[j]))
                ++j;
            out.names.emplace_back(sql.substr(i + 1, j - i - 1));
            out.text += '?';
            i = j;
        } else if (c == '?') {
            out.names.emplace_back();
            out.text += '?';
            ++i;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace platform::db::detail
