#include "serverlink/ldap_change_notice.h"

#include <cstddef>

namespace serverlink {

namespace {

constexpr int kDecodingError = 84;

constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kEnumerated = 0x0a;

// Reads BER elements one after another from bytes the caller keeps. Every length is checked
// against the bytes left before anything is taken; a read that does not fit fails and reads
// nothing.
class TBerCursor {
public:
    explicit TBerCursor(std::string_view bytes) : rest_(bytes) {}

    bool atEnd() const { return rest_.empty(); }
    // The tag of the next element; 0 at the end (no element of these values has tag 0).
    uint8_t nextTag() const { return rest_.empty() ? 0 : static_cast<uint8_t>(rest_.front()); }

    // The next element, if it has `tag` and a definite length within the bytes left.
    bool take(uint8_t tag, std::string_view& contents) {
        if (rest_.size() < 2 || static_cast<uint8_t>(rest_[0]) != tag)
            return false;
        const auto first = static_cast<uint8_t>(rest_[1]);
        size_t at = 2;
        size_t length = first;
        if (first & 0x80) {
            // Long form: that many length bytes follow. 0x80 (indefinite) has no place in LDAP.
            const size_t bytes = first & 0x7f;
            if (bytes == 0 || bytes > sizeof(uint32_t) || rest_.size() - at < bytes)
                return false;
            length = 0;
            for (size_t i = 0; i < bytes; ++i)
                length = (length << 8) | static_cast<uint8_t>(rest_[at + i]);
            at += bytes;
        }
        if (rest_.size() - at < length)
            return false;
        contents = rest_.substr(at, length);
        rest_.remove_prefix(at + length);
        return true;
    }

private:
    std::string_view rest_;
};

// A two's-complement INTEGER or ENUMERATED of one to eight bytes.
bool readInteger(std::string_view contents, int64_t& value) {
    if (contents.empty() || contents.size() > sizeof(int64_t))
        return false;
    uint64_t v = static_cast<uint8_t>(contents[0]) & 0x80 ? ~uint64_t{0} : 0;
    for (char c : contents)
        v = (v << 8) | static_cast<uint8_t>(c);
    value = static_cast<int64_t>(v);
    return true;
}

} // namespace

int DecodeEntryChangeNotice(std::string_view value, TEntryChangeNotice& notice) {
    TBerCursor outer(value);
    std::string_view body, field;
    if (!outer.take(kSequence, body) || !outer.atEnd())
        return kDecodingError;
    TBerCursor in(body);
    TEntryChangeNotice decoded;
    int64_t type = 0;
    if (!in.take(kEnumerated, field) || !readInteger(field, type))
        return kDecodingError;
    if (type != 1 && type != 2 && type != 4 && type != 8)
        return kDecodingError;
    decoded.ChangeType = static_cast<int>(type);
    if (in.nextTag() == kOctetString) {
        if (!in.take(kOctetString, field))
            return kDecodingError;
        decoded.PreviousDN.emplace(field);
    }
    if (in.nextTag() == kInteger) {
        int64_t number = 0;
        if (!in.take(kInteger, field) || !readInteger(field, number))
            return kDecodingError;
        decoded.ChangeNumber = number;
    }
    if (!in.atEnd())
        return kDecodingError;
    notice = std::move(decoded);
    return 0;
}

} // namespace serverlink
