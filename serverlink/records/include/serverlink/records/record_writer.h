// Building record bytes: fixed layouts at offsets and records of variable length field after
// field, little-endian, padding zero. Used for requests, keep-alive replies and by peers that
// play the server. One writer per record; not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace serverlink {

class TRecordWriter {
public:
    // `size` zero bytes to start with (a fixed layout's size, or 0 to append from scratch).
    explicit TRecordWriter(size_t size = 0) : bytes_(size, '\0') {}

    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }

    // Writes at a fixed offset inside the bytes already there.
    void u8(size_t off, uint8_t v) { put(off, &v, 1); }
    void u16(size_t off, uint16_t v) { put(off, &v, 2); }
    void u32(size_t off, uint32_t v) { put(off, &v, 4); }
    void i32(size_t off, int32_t v) { u32(off, static_cast<uint32_t>(v)); }
    void u64(size_t off, uint64_t v) { put(off, &v, 8); }
    // At most maxLen characters (and never more than the room); the rest of the room is 0, so a
    // text shorter than the room ends with NUL.
    void text(size_t off, size_t room, size_t maxLen, std::string_view s) {
        if (room == 0)
            return;
        size_t n = s.size() < maxLen ? s.size() : maxLen;
        if (n > room)
            n = room;
        require(off, room);
        std::memset(&bytes_[off], 0, room);
        std::memcpy(&bytes_[off], s.data(), n);
    }

    // Appends at the end.
    void appendU8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void appendU16(uint16_t v) { append(&v, 2); }
    void appendU32(uint32_t v) { append(&v, 4); }
    void appendI32(int32_t v) { appendU32(static_cast<uint32_t>(v)); }
    void appendU64(uint64_t v) { append(&v, 8); }
    void appendBytes(std::string_view s) { bytes_.append(s.data(), s.size()); }
    void appendZeros(size_t n) { bytes_.append(n, '\0'); }
    // A counted text with a length of `width` bytes (1, 2 or 4); cut to what the width can count.
    void appendCounted(int width, std::string_view s) {
        size_t limit = width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        size_t n = s.size() < limit ? s.size() : limit;
        if (width == 1)
            appendU8(static_cast<uint8_t>(n));
        else if (width == 2)
            appendU16(static_cast<uint16_t>(n));
        else
            appendU32(static_cast<uint32_t>(n));
        bytes_.append(s.data(), n);
    }

private:
    void require(size_t off, size_t len) const {
        if (off > bytes_.size() || bytes_.size() - off < len)
            throw std::logic_error("record writer: field at " + std::to_string(off) + " outside the record");
    }
    void put(size_t off, const void* v, size_t n) {
        require(off, n);
        std::memcpy(&bytes_[off], v, n);
    }
    void append(const void* v, size_t n) { bytes_.append(static_cast<const char*>(v), n); }

    std::string bytes_;
};

} // namespace serverlink
