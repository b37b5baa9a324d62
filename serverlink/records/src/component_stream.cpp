#include "serverlink/records/component_stream.h"

#include <cstring>

namespace serverlink {

namespace {
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
}

void TComponentStreamReader::fail(const std::string& what) const {
    throw TStreamError(what + " at stream offset " + std::to_string(pos_));
}

uint8_t TComponentStreamReader::peek() const {
    if (!r_.has(pos_, 1))
        fail("stream ends early");
    return r_.data()[pos_];
}

uint8_t TComponentStreamReader::byte() {
    uint8_t b = peek();
    ++pos_;
    return b;
}

void TComponentStreamReader::take(size_t n, std::string& out, size_t maxLen) {
    if (!r_.has(pos_, n))
        fail("text of " + std::to_string(n) + " bytes runs past the stream");
    out.assign(reinterpret_cast<const char*>(r_.data() + pos_), n < maxLen ? n : maxLen);
    pos_ += n;
}

void TComponentStreamReader::readHeader() {
    if (!r_.has(0, 4) || std::memcmp(r_.data(), kSignature, 4) != 0)
        fail("no stream signature");
    pos_ = 4;
    take(byte(), className_, std::string::npos);
    take(byte(), componentName_, std::string::npos);
}

bool TComponentStreamReader::readPropertyName(std::string& name) {
    uint8_t n = byte();
    if (n == 0)
        return false;
    take(n, name, std::string::npos);
    return true;
}

bool TComponentStreamReader::atEndOfValues() const {
    return peek() == 0;
}

int32_t TComponentStreamReader::readInteger() {
    auto t = static_cast<TStreamValueType>(peek());
    switch (t) {
    case TStreamValueType::vaInt8:
    case TStreamValueType::vaInt16:
    case TStreamValueType::vaInt32:
        return static_cast<int32_t>(readInt64());
    default:
        fail("integer expected, value type " + std::to_string(static_cast<int>(t)));
    }
}

int64_t TComponentStreamReader::readInt64() {
    size_t start = pos_;
    auto t = static_cast<TStreamValueType>(byte());
    size_t width = t == TStreamValueType::vaInt8    ? 1
                   : t == TStreamValueType::vaInt16 ? 2
                   : t == TStreamValueType::vaInt32 ? 4
                   : t == TStreamValueType::vaInt64 ? 8
                                                    : 0;
    if (width == 0) {
        pos_ = start;
        fail("integer expected, value type " + std::to_string(static_cast<int>(t)));
    }
    if (!r_.has(pos_, width))
        fail("integer runs past the stream");
    const uint8_t* p = r_.data() + pos_;
    pos_ += width;
    switch (width) {
    case 1:
        return static_cast<int8_t>(p[0]);
    case 2: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        int64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

void TComponentStreamReader::readString(std::string& out, size_t maxLen) {
    auto t = static_cast<TStreamValueType>(peek());
    if (t == TStreamValueType::vaString) {
        ++pos_;
        take(byte(), out, maxLen);
    } else if (t == TStreamValueType::vaLString) {
        ++pos_;
        if (!r_.has(pos_, 4))
            fail("string length runs past the stream");
        uint32_t n = r_.u32(pos_);
        pos_ += 4;
        take(n, out, maxLen);
    } else {
        fail("string expected, value type " + std::to_string(static_cast<int>(t)));
    }
}

bool TComponentStreamReader::readBoolean() {
    auto t = static_cast<TStreamValueType>(peek());
    if (t != TStreamValueType::vaFalse && t != TStreamValueType::vaTrue)
        fail("boolean expected, value type " + std::to_string(static_cast<int>(t)));
    ++pos_;
    return t == TStreamValueType::vaTrue;
}

void TComponentStreamReader::skipValue() {
    std::string scratch;
    switch (static_cast<TStreamValueType>(peek())) {
    case TStreamValueType::vaInt8:
    case TStreamValueType::vaInt16:
    case TStreamValueType::vaInt32:
    case TStreamValueType::vaInt64:
        readInt64();
        break;
    case TStreamValueType::vaString:
    case TStreamValueType::vaLString:
        readString(scratch, 0);
        break;
    case TStreamValueType::vaFalse:
    case TStreamValueType::vaTrue:
        readBoolean();
        break;
    default:
        fail("unknown value type " + std::to_string(static_cast<int>(peek())));
    }
}

void TComponentStreamReader::skipValues() {
    while (!atEndOfValues())
        skipValue();
}

void TComponentStreamReader::readEnd() {
    if (byte() != 0)
        fail("more values than expected");
    if (byte() != 0)
        fail("child components are not supported");
}

void TComponentStreamWriter::shortString(std::string_view s) {
    size_t n = s.size() < 255 ? s.size() : 255;
    out_.push_back(static_cast<char>(n));
    out_.append(s.data(), n);
}

void TComponentStreamWriter::writeHeader(std::string_view className, std::string_view componentName) {
    raw(kSignature, 4);
    shortString(className);
    shortString(componentName);
}

void TComponentStreamWriter::writePropertyName(std::string_view name) {
    shortString(name);
}

void TComponentStreamWriter::writeInteger(int64_t v) {
    if (v >= INT8_MIN && v <= INT8_MAX) {
        out_.push_back(static_cast<char>(TStreamValueType::vaInt8));
        int8_t x = static_cast<int8_t>(v);
        raw(&x, 1);
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        out_.push_back(static_cast<char>(TStreamValueType::vaInt16));
        int16_t x = static_cast<int16_t>(v);
        raw(&x, 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        out_.push_back(static_cast<char>(TStreamValueType::vaInt32));
        int32_t x = static_cast<int32_t>(v);
        raw(&x, 4);
    } else {
        out_.push_back(static_cast<char>(TStreamValueType::vaInt64));
        raw(&v, 8);
    }
}

void TComponentStreamWriter::writeString(std::string_view s) {
    if (s.size() <= 255) {
        out_.push_back(static_cast<char>(TStreamValueType::vaString));
        shortString(s);
    } else {
        out_.push_back(static_cast<char>(TStreamValueType::vaLString));
        uint32_t n = static_cast<uint32_t>(s.size());
        raw(&n, 4);
        out_.append(s.data(), n);
    }
}

void TComponentStreamWriter::writeBoolean(bool v) {
    out_.push_back(static_cast<char>(v ? TStreamValueType::vaTrue : TStreamValueType::vaFalse));
}

void TComponentStreamWriter::writeEnd() {
    out_.append(2, '\0');
}

} // namespace serverlink
