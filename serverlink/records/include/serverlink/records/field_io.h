// One layout description per record, used in both directions. A record class lists its fields
// once in `template <class IO> void layout(IO& io)`; TFixedIn/TFixedOut read or write them at
// their offsets, TSeqIn/TSeqOut one after the other for the records of variable length.
// Numbers are kept as i32, flag bytes as bool, texts as std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"
#include "serverlink/records/secure_text.h"

namespace serverlink {

inline constexpr size_t kNoLimit = std::string::npos;

// Reads a fixed layout from a reader that holds exactly the record.
class TFixedIn {
public:
    explicit TFixedIn(const TRecordReader& r) : r_(r) {}
    static constexpr bool reading = true;

    void u8(size_t off, int32_t& v) { v = r_.u8(off); }
    void u8(size_t off, bool& v) { v = r_.u8(off) != 0; }
    void u16(size_t off, int32_t& v) { v = r_.u16(off); }
    void i16(size_t off, int32_t& v) { v = r_.i16(off); }
    void i32(size_t off, int32_t& v) { v = r_.i32(off); }
    void u32(size_t off, uint32_t& v) { v = r_.u32(off); }
    // char[room]: up to room - 1 characters.
    void text(size_t off, size_t room, std::string& s) { r_.text(off, room, room - 1, s); }
    void text(size_t off, size_t room, size_t maxLen, std::string& s) { r_.text(off, room, maxLen, s); }
    // `room` characters that need no NUL: all of them when there is none.
    void chars(size_t off, size_t room, std::string& s) { r_.text(off, room, room, s); }
    // A text filling the rest of the record, up to its size - 1 characters.
    void textToEnd(size_t off, std::string& s) {
        r_.require(off, 1);
        r_.text(off, r_.size() - off, r_.size() - off - 1, s);
    }
    // A text that may run on to the end of the record (no limit of its own room).
    void textUnbounded(size_t off, size_t /*room*/, std::string& s) {
        r_.text(off, r_.size() - off, kNoLimit, s);
    }
    // A scrambled password in char[room]: unscrambled straight into the holder.
    void password(size_t off, size_t room, TSecureText& s);

private:
    const TRecordReader& r_;
};

// Writes a fixed layout into a writer already sized for the record.
class TFixedOut {
public:
    explicit TFixedOut(TRecordWriter& w) : w_(w) {}
    static constexpr bool reading = false;

    void u8(size_t off, const int32_t& v) { w_.u8(off, static_cast<uint8_t>(v)); }
    void u8(size_t off, const bool& v) { w_.u8(off, v ? 1 : 0); }
    void u16(size_t off, const int32_t& v) { w_.u16(off, static_cast<uint16_t>(v)); }
    void i16(size_t off, const int32_t& v) { w_.u16(off, static_cast<uint16_t>(v)); }
    void i32(size_t off, const int32_t& v) { w_.i32(off, v); }
    void u32(size_t off, const uint32_t& v) { w_.u32(off, v); }
    void text(size_t off, size_t room, const std::string& s) { w_.text(off, room, room - 1, s); }
    void text(size_t off, size_t room, size_t maxLen, const std::string& s) {
        w_.text(off, room, maxLen < room ? maxLen : room - 1, s);
    }
    void chars(size_t off, size_t room, const std::string& s) { w_.text(off, room, room, s); }
    void textToEnd(size_t off, const std::string& s) {
        w_.text(off, w_.size() - off, w_.size() - off - 1, s);
    }
    void textUnbounded(size_t off, size_t room, const std::string& s) { w_.text(off, room, room - 1, s); }
    void password(size_t off, size_t room, const TSecureText& s);

private:
    TRecordWriter& w_;
};

// Reads fields in sequence.
class TSeqIn {
public:
    explicit TSeqIn(TRecordCursor& c) : c_(c) {}
    static constexpr bool reading = true;

    void u8(int32_t& v) { v = c_.u8(); }
    void u8(bool& v) { v = c_.u8() != 0; }
    void u16(int32_t& v) { v = c_.u16(); }
    void i32(int32_t& v) { v = c_.i32(); }
    void skip(size_t n) { c_.skip(n); }
    // A text with a length of `width` bytes, cut to `maxLen`; `ifEmpty` replaces an empty one.
    void counted(int width, std::string& s, size_t maxLen = kNoLimit, const char* ifEmpty = nullptr) {
        c_.counted(width, s, maxLen);
        if (ifEmpty && s.empty())
            s = ifEmpty;
    }
    // As a view of the record's bytes: no copy.
    void counted(int width, std::string_view& s, size_t maxLen = kNoLimit, const char* ifEmpty = nullptr) {
        s = c_.counted(width, maxLen);
        if (ifEmpty && s.empty())
            s = ifEmpty;
    }
    // One character kept as a one-character text.
    void char1(std::string& s) { s.assign(1, static_cast<char>(c_.u8())); }

private:
    TRecordCursor& c_;
};

class TSeqOut {
public:
    explicit TSeqOut(TRecordWriter& w) : w_(w) {}
    static constexpr bool reading = false;

    void u8(const int32_t& v) { w_.appendU8(static_cast<uint8_t>(v)); }
    void u8(const bool& v) { w_.appendU8(v ? 1 : 0); }
    void u16(const int32_t& v) { w_.appendU16(static_cast<uint16_t>(v)); }
    void i32(const int32_t& v) { w_.appendI32(v); }
    void skip(size_t n) { w_.appendZeros(n); }
    void counted(int width, std::string_view s, size_t maxLen = kNoLimit, const char* = nullptr) {
        w_.appendCounted(width, s.substr(0, maxLen));
    }
    void char1(const std::string& s) { w_.appendU8(s.empty() ? 0 : static_cast<uint8_t>(s[0])); }

private:
    TRecordWriter& w_;
};

// Decoding and encoding with a record's layout.
template <class T> void readFixed(const TRecordReader& r, T& obj) {
    TFixedIn in(r);
    obj.layout(in);
}
template <class T> void writeFixed(TRecordWriter& w, const T& obj) {
    TFixedOut out(w);
    const_cast<T&>(obj).layout(out); // layout only reads the fields when writing
}
template <class T> void readSeq(TRecordCursor& c, T& obj) {
    TSeqIn in(c);
    obj.layout(in);
}
template <class T> void writeSeq(TRecordWriter& w, const T& obj) {
    TSeqOut out(w);
    const_cast<T&>(obj).layout(out);
}

} // namespace serverlink
