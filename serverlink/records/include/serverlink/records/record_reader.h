// Bounds-checked reading of record bytes received from the call-distribution server.
//
// Every decoder reads through TRecordReader (fixed offsets) or TRecordCursor (fields in
// sequence). A read that would leave the bytes it was given throws TRecordError, so a peer
// that lies about a length can never make a client read past a message. Lengths and counts
// taken from the peer are unsigned and checked against what is left.
//
// Both are small value types over bytes the caller keeps alive. Thread safe as long as the
// bytes do not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace serverlink {

// A read past the bytes of a record or message, or a length or count that cannot be true.
class TRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRecordReader {
public:
    TRecordReader() = default;
    TRecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit TRecordReader(std::string_view bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // Throws unless `len` bytes exist at `off`.
    void require(size_t off, size_t len) const {
        if (off > size_ || size_ - off < len)
            fail(off, len);
    }
    bool has(size_t off, size_t len) const { return off <= size_ && size_ - off >= len; }

    uint8_t u8(size_t off) const {
        require(off, 1);
        return data_[off];
    }
    uint16_t u16(size_t off) const { return load<uint16_t>(off); }
    int16_t i16(size_t off) const { return static_cast<int16_t>(load<uint16_t>(off)); }
    uint32_t u32(size_t off) const { return load<uint32_t>(off); }
    int32_t i32(size_t off) const { return static_cast<int32_t>(load<uint32_t>(off)); }
    uint64_t u64(size_t off) const { return load<uint64_t>(off); }

    // A fixed text field of `room` bytes: the characters up to the first NUL inside the room
    // (all of them when there is none), cut to `maxLen`.
    void text(size_t off, size_t room, size_t maxLen, std::string& out) const {
        require(off, room);
        const auto* p = data_ + off;
        const void* nul = std::memchr(p, 0, room);
        size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : room;
        if (n > maxLen)
            n = maxLen;
        out.assign(reinterpret_cast<const char*>(p), n);
    }

    // The bytes [off, off+len) as a reader of their own.
    TRecordReader sub(size_t off, size_t len) const {
        require(off, len);
        return TRecordReader(data_ + off, len);
    }

    [[noreturn]] void fail(size_t off, size_t len) const;

private:
    template <class T> T load(size_t off) const {
        require(off, sizeof(T));
        T v;
        std::memcpy(&v, data_ + off, sizeof(T)); // the wire is little-endian, as is every host we build for
        return v;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Fields one after the other, as the records of variable length carry them (no alignment).
class TRecordCursor {
public:
    explicit TRecordCursor(const TRecordReader& r, size_t pos = 0) : r_(r), pos_(pos) { r_.require(pos, 0); }

    size_t pos() const { return pos_; }
    size_t left() const { return r_.size() - pos_; }
    const TRecordReader& reader() const { return r_; }

    uint8_t u8() { return step(r_.u8(pos_), 1); }
    uint16_t u16() { return step(r_.u16(pos_), 2); }
    uint32_t u32() { return step(r_.u32(pos_), 4); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    void skip(size_t n) {
        r_.require(pos_, n);
        pos_ += n;
    }

    // A counted text: a length of `width` bytes (1, 2 or 4), then that many characters. The
    // whole text is consumed; the result is cut to `maxLen`.
    void counted(int width, std::string& out, size_t maxLen = std::string::npos) {
        out.assign(counted(width, maxLen));
    }
    // The same as a view of the record's bytes.
    std::string_view counted(int width, size_t maxLen = std::string::npos) {
        size_t n = width == 1 ? u8() : width == 2 ? u16() : u32();
        if (n > left())
            fail(n);
        const char* p = reinterpret_cast<const char*>(r_.data() + pos_);
        pos_ += n;
        return {p, n < maxLen ? n : maxLen};
    }

private:
    [[noreturn]] void fail(size_t counted) const;
    template <class T> T step(T v, size_t n) {
        pos_ += n;
        return v;
    }

    TRecordReader r_;
    size_t pos_;
};

} // namespace serverlink
