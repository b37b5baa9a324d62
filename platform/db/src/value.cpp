/*
 * Joins driver diagnostics into one exception and converts a database value from the kind it is
 * stored as to text, integer, floating point or date. The kind says which field holds the content,
 * and dates share one double with floats. Each conversion switches on the kind and answers NULL
 * with an empty or zero result. The numeric and date conversions trim text first and need all of
 * it to parse; otherwise they throw a DbError with SQLSTATE 22018 rather than return a partial
 * result.
 */
#include "platform/db.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform::db {

namespace {
std::string joinMessages(const std::vector<Diagnostic>& records) {
    std::string s;
    for (const auto& d : records) {
        if (!s.empty())
            s += "\n";
        s += "[" + d.sqlstate + "] (" + std::to_string(d.nativeError) + ") " + d.message;
    }
    return s;
}

std::vector<Diagnostic> nonEmpty(std::vector<Diagnostic> r) {
    if (r.empty())
        r.push_back({"HY000", 0, "unknown database error"});
    return r;
}

// Quotes at most the first 64 characters, so a huge text field cannot flood the message. Being
// noreturn, it can end a switch case without a return after it.
[[noreturn]] void badConversion(const char* kind, std::string_view from) {
    throw DbError("22018", std::string("value \"") + std::string(from.substr(0, 64)) + "\" is not " + kind);
}

// The result points into the caller's memory and has no terminator of its own, so callers copy it
// into a std::string before handing it to the C parsers.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (a 'T' may separate), or "HH:MM[:SS[.fff]]".
bool parseDateTime(std::string_view s, TDateTime& out) {
    DateTimeParts p;
    int n = 0;
    std::string text(trimmed(s));
    const char* c = text.c_str();
    double seconds = 0;
    // The size test comes first so that text[4] exists. Anything that does not look like a date
    // here is tried as a time alone.
    if (text.size() >= 10 && text[4] == '-') {
        if (std::sscanf(c, "%4d-%2d-%2d%n", &p.year, &p.month, &p.day, &n) != 3)
            return false;
        c += n;
        if (*c == ' ' || *c == 'T')
            ++c;
        else if (*c != '\0')
            return false;
    } else {
        // A time alone is placed on 30 December 1899, day zero of TDateTime.
        p.year = 1899, p.month = 12, p.day = 30;
    }
    if (*c != '\0') {
        n = 0;
        if (std::sscanf(c, "%2d:%2d%n", &p.hour, &p.minute, &n) != 2)
            return false;
        c += n;
        if (*c == ':') {
            char* end = nullptr;
            seconds = std::strtod(c + 1, &end);
            if (end == c + 1 || *end != '\0')
                return false;
            c = end;
        } else if (*c != '\0') {
            return false;
        }
    }
    // Seconds up to just under 61 pass, which leaves room for a leap second. On every false return
    // the caller's out is untouched.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        seconds < 0 || seconds >= 61)
        return false;
    // Rounded to whole milliseconds before the split, so a carry reaches the seconds: 7.9996
    // becomes 8000, that is 8 s and 0 ms, not 7 s and 1000 ms.
    const auto ms = static_cast<int>(std::llround(seconds * 1000.0));
    p.second = ms / 1000;
    p.millisecond = ms % 1000;
    out = encodeDateTime(p);
    return true;
}
} // namespace

// The base is built before records_, so the message is made from a copy while records is still
// intact, and only then is the vector moved into the member.
DbError::DbError(std::vector<Diagnostic> records)
    : std::runtime_error(joinMessages(nonEmpty(records))), records_(nonEmpty(std::move(records))) {}

DbError::DbError(std::string sqlstate, std::string message, int32_t nativeError)
    : DbError(std::vector<Diagnostic>{{std::move(sqlstate), nativeError, std::move(message)}}) {}

Value Value::dateTime(TDateTime t) {
    Value v;
    v.kind_ = ValueKind::DateTime;
    v.real_ = t;
    return v;
}

// Only nullKind_ is set: the value remains NULL and merely remembers which kind it stands in for.
Value Value::null(ValueKind as) {
    Value v;
    v.nullKind_ = as;
    return v;
}

std::string Value::asText() const {
    switch (kind_) {
    case ValueKind::Null:
        return {};
    case ValueKind::Text:
        return text_;
    case ValueKind::Integer:
        return std::to_string(integer_);
    case ValueKind::Float: {
        char buf[64];
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
        std::snprintf(buf, sizeof buf, "%.15g", real_);
        return buf;
    }
    case ValueKind::DateTime: {
        const DateTimeParts p = decodeDateTime(real_);
        if (p.year < 0 || p.year > 9999) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                          p.hour, p.minute, p.second, p.millisecond);
            return buf;
        }
        // The same text written digit by digit: batches format many of them.
        std::string text = "0000-00-00 00:00:00.000";
        // Fills the field from its last digit to its first, leaving zeros in front: 7 with width 3
        // gives "007". It relies on the range check above, since a negative n would not yield
        // digits.
        auto digits = [&text](size_t at, int n, size_t width) {
            for (size_t i = width; i-- > 0; n /= 10)
                text[at + i] = static_cast<char>('0' + n % 10);
        };
        digits(0, p.year, 4);
        digits(5, p.month, 2);
        digits(8, p.day, 2);
        digits(11, p.hour, 2);
        digits(14, p.minute, 2);
        digits(17, p.second, 2);
        digits(20, p.millisecond, 3);
        return text;
    }
    }
    return {};
}

int64_t Value::asInteger() const {
    switch (kind_) {
    case ValueKind::Null:
        return 0;
    case ValueKind::Integer:
        return integer_;
    case ValueKind::Text: {
        const std::string t(trimmed(text_));
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise be taken for this call's.
        errno = 0;
        const long long n = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end != '\0' || errno == ERANGE) {
            // A server may give a whole number as "12.0" (NUMERIC, or an untyped SQLite result).
            const double x = std::strtod(t.c_str(), &end);
            // Text must be whole: "12.0" gives 12, "12.5" throws. The bound lies just under 2^63
            // (about 9.223e18), which keeps the cast defined. The empty test is needed because
            // parsing "" also stops at the terminator.
            if (t.empty() || *end != '\0' || x != std::trunc(x) || std::fabs(x) > 9.2e18)
                badConversion("an integer", text_);
            return static_cast<int64_t>(x);
        }
        return n;
    }
    case ValueKind::Float:
        if (!std::isfinite(real_) || std::fabs(real_) > 9.2e18)
            badConversion("an integer", asText());
        // Unlike text, a float with a fraction is rounded, halves away from zero: 2.5 gives 3 and
        // -2.5 gives -3.
        return std::llround(real_);
    case ValueKind::DateTime:
        badConversion("an integer", asText());
    }
    return 0;
}

double Value::asFloat() const {
    switch (kind_) {
    case ValueKind::Null:
        return 0.0;
    case ValueKind::Integer:
        return static_cast<double>(integer_);
    case ValueKind::Float:
    case ValueKind::DateTime:
        return real_;
    case ValueKind::Text: {
        const std::string t(trimmed(text_));
        char* end = nullptr;
        const double x = std::strtod(t.c_str(), &end);
        if (t.empty() || *end != '\0')
            badConversion("a number", text_);
        return x;
    }
    }
    return 0.0;
}

TDateTime Value::asDateTime() const {
    switch (kind_) {
    case ValueKind::Null:
        return 0.0;
    case ValueKind::Integer:
        return static_cast<double>(integer_);
    case ValueKind::Float:
    case ValueKind::DateTime:
        return real_;
    case ValueKind::Text: {
        TDateTime t = 0;
        if (!parseDateTime(text_, t))
            badConversion("a date and time", text_);
        return t;
    }
    }
    return 0.0;
}

} // namespace platform::db
