// What the two management protocols' records share: a 12-byte header (size, type, sub-type,
// number, little-endian) and bodies of 32-bit and 16-bit integers, 4-byte counted texts and
// counted lists. Each protocol keeps its own record layouts and walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "serverlink/records/record_reader.h"
#include "serverlink/records/record_writer.h"

namespace serverlink::mgmt {

inline constexpr size_t kMgmtHeaderSize = 12;

// The header of a record of at least kMgmtHeaderSize bytes, as the protocol's own aggregate of
// {size, type, sub-type, number}.
template <class Header> Header ReadMgmtHeader(std::string_view record) {
    const TRecordReader r(record);
    return {r.i32(0), r.u16(4), r.u16(6), r.i32(8)};
}

// Builds one record: the header, then the body field by field; Finish fills in the size. `Self`
// is the protocol's builder, which adds its own field kinds.
template <class Self> class TMgmtRecordBuilder {
public:
    TMgmtRecordBuilder(uint16_t type, uint16_t subType, int32_t number) {
        w_.appendI32(0);
        w_.appendU16(type);
        w_.appendU16(subType);
        w_.appendI32(number);
    }
    Self& I32(int32_t v) {
        w_.appendI32(v);
        return self();
    }
    Self& U16(uint16_t v) {
        w_.appendU16(v);
        return self();
    }
    // A 4-byte count, then the bytes.
    Self& LongText(std::string_view v) {
        w_.appendCounted(4, v.substr(0, INT32_MAX));
        return self();
    }
    std::string Finish() {
        w_.i32(0, static_cast<int32_t>(w_.size()));
        return w_.take();
    }

protected:
    Self& self() { return static_cast<Self&>(*this); }
    TRecordWriter w_;
};

// Reads a record's body field by field (after the header). The bytes must outlive it.
class TMgmtRecordFields {
public:
    explicit TMgmtRecordFields(std::string_view record);
    int32_t I32() { return c_.i32(); }
    uint16_t U16() { return c_.u16(); }
    // A 4-byte count, then the bytes; a count of 0 or below is an empty text.
    std::string LongText();
    size_t Left() const { return c_.left(); }
    // A count of entries that take at least `entrySize` bytes each; throws when it is negative or
    // more than the bytes left can hold.
    int32_t Count(size_t entrySize);

protected:
    TRecordReader r_;
    TRecordCursor c_;
};

} // namespace serverlink::mgmt
