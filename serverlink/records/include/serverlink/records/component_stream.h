// The binary component stream that carries the call object, the server information and the
// user text message inside some records: the signature "TPF0", the class name and the
// component name (each a one-byte length and its characters), then the property name and the
// component's values, a zero byte ending the property list and a second zero byte ending the
// (empty) list of child components.
//
// Each value is a type byte followed by its data, little-endian. A component here has exactly
// one property, whose values run up to the zero byte that ends the property list.
//
// Reader and writer are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "serverlink/records/record_reader.h"

namespace serverlink {

enum class TStreamValueType : uint8_t {
    vaNull = 0, // ends a list; never a value
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6, // one-byte length
    vaFalse = 8,
    vaTrue = 9,
    vaLString = 12, // four-byte length
    vaInt64 = 19,
};

// A stream that does not hold what its reader expects, or runs out of bytes.
class TStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TComponentStreamReader {
public:
    // The stream starts at the first byte of `bytes`; it may end before the last.
    explicit TComponentStreamReader(const TRecordReader& bytes) : r_(bytes) {}

    // The signature, class name and component name.
    void readHeader();
    const std::string& className() const { return className_; }
    const std::string& componentName() const { return componentName_; }

    // The next property's name, or false at the zero byte ending the property list.
    bool readPropertyName(std::string& name);
    // True when the next byte is the zero byte that ends the property's values.
    bool atEndOfValues() const;

    // Where an integer is expected: 8-, 16- and 32-bit values.
    int32_t readInteger();
    // Where a 64-bit integer is expected: the 64-bit type too.
    int64_t readInt64();
    // Either string type; the text is cut to `maxLen` (the whole value is consumed).
    void readString(std::string& out, size_t maxLen = std::string::npos);
    std::string readString() {
        std::string s;
        readString(s);
        return s;
    }
    bool readBoolean();
    void skipValue();
    // Skips values up to the end of the property.
    void skipValues();
    // The zero byte ending the property list and the zero byte ending the child list.
    void readEnd();

    // Bytes read so far.
    size_t consumed() const { return pos_; }

private:
    uint8_t byte();
    uint8_t peek() const;
    void take(size_t n, std::string& out, size_t maxLen);
    [[noreturn]] void fail(const std::string& what) const;

    TRecordReader r_;
    size_t pos_ = 0;
    std::string className_, componentName_;
};

class TComponentStreamWriter {
public:
    explicit TComponentStreamWriter(std::string& out) : out_(out) {}

    void writeHeader(std::string_view className, std::string_view componentName);
    void writePropertyName(std::string_view name);
    // The smallest of the 8-, 16-, 32- and 64-bit types that holds `v`.
    void writeInteger(int64_t v);
    // A one-byte length when the text fits, else a four-byte length.
    void writeString(std::string_view s);
    void writeBoolean(bool v);
    // The two zero bytes that end the component.
    void writeEnd();

private:
    void shortString(std::string_view s);
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }

    std::string& out_;
};

// Reads one component whose single property `T::kPropertyName` holds what `obj.readValues`
// reads, and nothing more; returns the bytes the stream took. Throws TStreamError when it does
// not hold that. The class name is not compared, so either call-object class is accepted.
template <class T> size_t readComponent(const TRecordReader& bytes, T& obj) {
    TComponentStreamReader in(bytes);
    in.readHeader();
    std::string name;
    if (!in.readPropertyName(name))
        throw TStreamError("component has no properties");
    if (name != T::kPropertyName)
        throw TStreamError("unexpected property \"" + name + "\"");
    obj.readValues(in);
    in.readEnd();
    return in.consumed();
}

// Appends one component holding `obj` under `T::kClassName` with an empty component name.
template <class T> void writeComponent(std::string& out, const T& obj) {
    TComponentStreamWriter w(out);
    w.writeHeader(T::kClassName, "");
    w.writePropertyName(T::kPropertyName);
    obj.writeValues(w);
    w.writeEnd();
}

} // namespace serverlink
