#include "odbc_util.h"

#include "platform/charset.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"

namespace platform::db::detail {

using platform::fromUtf16;
using platform::windows1252ToUnicode;

std::vector<Diagnostic> collectDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> out;
    if (handle == SQL_NULL_HANDLE)
        return out;
    for (SQLSMALLINT i = 1; i < 64; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::array<SQLCHAR, 1024> text{};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, text.data(),
                                           static_cast<SQLSMALLINT>(text.size()), &length);
        if (!succeeded(rc))
            break;
        Diagnostic d;
        d.sqlstate.assign(reinterpret_cast<const char*>(state), 5);
        d.nativeError = native;
        const size_t n =
            std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1);
        d.message.assign(reinterpret_cast<const char*>(text.data()), n);
        out.push_back(std::move(d));
    }
    return out;
}

void raise(SQLSMALLINT type, SQLHANDLE handle, std::string_view what, SQLRETURN rc) {
    auto records = collectDiagnostics(type, handle);
    if (records.empty()) {
        const char* state = "HY000";
        throw DbError(state, std::string(what) + " failed (return code " + std::to_string(rc) + ")");
    }
    throw DbError(std::move(records));
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &h_);
    if (!succeeded(rc)) {
        h_ = SQL_NULL_HANDLE;
        if (type == SQL_HANDLE_ENV || parent == SQL_NULL_HANDLE)
            throw DbError("HY001", "unable to allocate an ODBC handle");
        raise(type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent, "allocating a handle", rc);
    }
}

Handle& Handle::operator=(Handle&& o) noexcept {
    if (this != &o) {
        reset();
        type_ = o.type_;
        h_ = o.h_;
        o.h_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void Handle::reset() {
    if (h_ != SQL_NULL_HANDLE)
        SQLFreeHandle(type_, h_);
    h_ = SQL_NULL_HANDLE;
}

void useDataRootOdbcFiles() {
    static std::mutex settingLock;
    const std::lock_guard lock(settingLock);
    static bool decided = false;
    if (decided)
        return;
    decided = true;
    const auto setting = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value == nullptr ? "" : value);
    };
    const std::string userFile = setting("ODBCINI"), systemFolder = setting("ODBCSYSINI");
    std::filesystem::path root;
    if (userFile.empty() || systemFolder.empty()) {
        try {
            root = dataRoot();
        } catch (const std::filesystem::filesystem_error&) {
            // no data root: the connect or the installer call reports what it meets
        }
    }
    // Both files name the libraries a connect loads (a driver's, or a data source's own Driver=
    // path), so they are taken, whether the environment names them (as an installed unit does)
    // or they are the data root's, only when no other account could have written them or their
    // folders; the system's own are used otherwise, and the reason is said once.
    const auto trusted = [](const std::filesystem::path& file) {
        // A file not made yet is as safe as the nearest folder above it that exists.
        std::error_code ec;
        std::filesystem::path checked = file;
        while (!std::filesystem::exists(checked, ec) && checked.has_relative_path())
            checked = checked.parent_path();
        std::string fault = untrustedFileFault(checked);
        if (!fault.empty())
            std::fprintf(stderr, "%s; %s is not used, the system's own files are\n", fault.c_str(),
                         file.c_str());
        return fault.empty();
    };
    // `name` names `folder`'s file `file` (itself where `named` is a file); unset where it may
    // not be used, set to the data root's where it was unset and that one may.
    const auto decide = [&](const char* name, const std::string& named, const std::string& file,
                            bool isFile) {
        if (!named.empty()) {
            const std::filesystem::path path =
                isFile ? std::filesystem::path(named) : std::filesystem::path(named) / file;
            if (!trusted(path))
                ::unsetenv(name);
        } else if (!root.empty() && trusted(root / file)) {
            ::setenv(name, (isFile ? root / file : root).c_str(), 1);
        }
    };
    decide("ODBCINI", userFile, "odbc.ini", true);
    decide("ODBCSYSINI", systemFolder, "odbcinst.ini", false);
}

Handle makeEnvironment() {
    useDataRootOdbcFiles();
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, env.get(), "setting the ODBC version");
    return env;
}

void toWide(std::string_view bytes, std::vector<SQLWCHAR>& out) {
    out.resize(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // ASCII is its own code; only the bytes above it are looked up.
        out[i] = byte < 0x80 ? byte : static_cast<SQLWCHAR>(windows1252ToUnicode(byte));
    }
    out[bytes.size()] = 0;
}

std::string fromWide(const SQLWCHAR* units, size_t count) {
    std::string s;
    fromWide(units, count, s);
    return s;
}

void fromWide(const SQLWCHAR* units, size_t count, std::string& out) {
    // The characters of one byte each (ASCII and Latin-1 above the C1 range) are the bytes of
    // their code; the rest, from the first other one, through the one conversion (pairs,
    // nearest letters).
    size_t plain = 0;
    for (; plain < count; ++plain) {
        const auto u = static_cast<char16_t>(units[plain]);
        if (!(u < 0x80 || (u >= 0xA0 && u <= 0xFF)))
            break;
    }
    out.resize(plain);
    for (size_t i = 0; i < plain; ++i)
        out[i] = static_cast<char>(units[i]);
    if (plain < count)
        out += fromUtf16(std::u16string(units + plain, units + count)).text;
}

std::string connectionValue(std::string_view v) {
    if (v.find('\0') != std::string_view::npos)
        throw DbError("HY024", "a connection setting may not hold a NUL byte");
    // Only what would end or open the value is braced: the PostgreSQL driver takes a braced login
    // with its braces, and reads a '}' or '=' inside a plain value as it is.
    const bool blankAtEnd =
        !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t');
    if (v.find(';') == std::string_view::npos && (v.empty() || v.front() != '{') && !blankAtEnd)
        return std::string(v);
    // Inside braces a '}' is written twice, as ODBC reads it.
    std::string out = "{";
    for (const char c : v) {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

} // namespace platform::db::detail
