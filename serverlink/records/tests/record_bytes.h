// Test fixtures as bytes: a record is built by putting values at the offsets the protocol
// gives, independently of the library's writer, so a test compares the codec with the layout
// itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace recordtest {

class Bytes {
public:
    explicit Bytes(size_t size = 0) : b_(size, '\0') {}
    Bytes(uint16_t code, uint16_t sub, int32_t invoke, size_t size) : b_(size, '\0') {
        hdr(code, sub, invoke);
    }

    Bytes& hdr(uint16_t code, uint16_t sub, int32_t invoke) {
        u16(0, code);
        u16(2, sub);
        return u32(4, static_cast<uint32_t>(invoke));
    }
    Bytes& u8(size_t off, uint8_t v) { return put(off, &v, 1); }
    Bytes& u16(size_t off, uint16_t v) { return put(off, &v, 2); }
    Bytes& u32(size_t off, uint32_t v) { return put(off, &v, 4); }
    Bytes& i32(size_t off, int32_t v) { return u32(off, static_cast<uint32_t>(v)); }
    // The characters only; the zero bytes around them are the NUL and the rest of the room.
    Bytes& s(size_t off, std::string_view t) { return put(off, t.data(), t.size()); }

    // Appending.
    Bytes& a8(uint8_t v) { return app(&v, 1); }
    Bytes& a16(uint16_t v) { return app(&v, 2); }
    Bytes& a32(uint32_t v) { return app(&v, 4); }
    Bytes& a64(uint64_t v) { return app(&v, 8); }
    Bytes& raw(std::string_view t) { return app(t.data(), t.size()); }
    Bytes& c8(std::string_view t) { return a8(static_cast<uint8_t>(t.size())).raw(t); }
    Bytes& c16(std::string_view t) { return a16(static_cast<uint16_t>(t.size())).raw(t); }
    Bytes& c32(std::string_view t) { return a32(static_cast<uint32_t>(t.size())).raw(t); }
    Bytes& zeros(size_t n) {
        b_.append(n, '\0');
        return *this;
    }

    // A length field holding the size so far less `minus` (call last in a chain).
    Bytes& len16(size_t off, size_t minus) { return u16(off, static_cast<uint16_t>(b_.size() - minus)); }
    Bytes& len32(size_t off, size_t minus) { return u32(off, static_cast<uint32_t>(b_.size() - minus)); }

    size_t size() const { return b_.size(); }
    const std::string& str() const { return b_; }
    operator const std::string&() const { return b_; }

private:
    Bytes& put(size_t off, const void* p, size_t n) {
        if (off + n > b_.size())
            b_.resize(off + n, '\0');
        std::memcpy(&b_[off], p, n);
        return *this;
    }
    Bytes& app(const void* p, size_t n) {
        b_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string b_;
};

// Bytes as hex, 16 a line with the offset, so a failed comparison shows where they differ.
inline std::string hex(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i % 16 == 0) {
            if (i)
                out += '\n';
            out += std::to_string(i);
            out += ':';
        }
        out += ' ';
        platform::appendHex(out, static_cast<unsigned char>(s[i]), platform::HexCase::Lower);
    }
    return out;
}

// A component stream built by hand: "TPF0", class, component name, one property, the values
// appended by the caller, then end() for the two closing zero bytes.
class Stream {
public:
    Stream(std::string_view cls, std::string_view prop) { b_.raw("TPF0").c8(cls).c8("").c8(prop); }
    Stream& int8(int8_t v) { return t(2).a8(static_cast<uint8_t>(v)); }
    Stream& int16(int16_t v) {
        t(3).b_.a16(static_cast<uint16_t>(v));
        return *this;
    }
    Stream& int32(int32_t v) {
        t(4).b_.a32(static_cast<uint32_t>(v));
        return *this;
    }
    Stream& int64(int64_t v) {
        t(19).b_.a64(static_cast<uint64_t>(v));
        return *this;
    }
    Stream& str(std::string_view v) {
        t(6).b_.c8(v);
        return *this;
    }
    Stream& lstr(std::string_view v) {
        t(12).b_.c32(v);
        return *this;
    }
    Stream& boolean(bool v) { return t(v ? 9 : 8); }
    Stream& end() {
        b_.zeros(2);
        return *this;
    }
    const std::string& bytes() const { return b_.str(); }

private:
    Stream& t(uint8_t type) {
        b_.a8(type);
        return *this;
    }
    Stream& a8(uint8_t v) {
        b_.a8(v);
        return *this;
    }
    Bytes b_;
};

} // namespace recordtest
