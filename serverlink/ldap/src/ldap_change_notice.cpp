#include "serverlink/ldap_change_notice.h"

#include "ldap_internal.h"

#include <cstddef>

namespace serverlink {

namespace {

// Reads BER elements one after another from bytes the caller keeps. Every length is checked
// against the bytes left before anything is taken; a read that does not fit fails and reads
// nothing.
class TBerCursor {
public:
    explicit TBerCursor(std::string_view bytes) : rest_(bytes) {}

    bool atEnd() const { return rest_.empty(); }
    // The tag of the next element (single-byte tags only); LBER_DEFAULT at the end.
    ber_tag_t nextTag() const {
        return rest_.empty() ? LBER_DEFAULT : ber_tag_t{static_cast<uint8_t>(rest_.front())};
    }

    // The next element, if it has `tag` and a definite length within the bytes left.
    bool take(ber_tag_t tag, std::string_view& contents) {
        if (rest_.size() < 2 || nextTag() != tag)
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
    const int kDecodingError = ldapimpl::classicCode(LDAP_DECODING_ERROR);
    TBerCursor outer(value);
    std::string_view body, field;
    if (!outer.take(LBER_SEQUENCE, body) || !outer.atEnd())
        return kDecodingError;
    TBerCursor in(body);
    TEntryChangeNotice decoded;
    int64_t type = 0;
    if (!in.take(LBER_ENUMERATED, field) || !readInteger(field, type))
        return kDecodingError;
    if (type != LDAP_CONTROL_PERSIST_ENTRY_CHANGE_ADD && type != LDAP_CONTROL_PERSIST_ENTRY_CHANGE_DELETE &&
        type != LDAP_CONTROL_PERSIST_ENTRY_CHANGE_MODIFY && type != LDAP_CONTROL_PERSIST_ENTRY_CHANGE_RENAME)
        return kDecodingError;
    decoded.ChangeType = static_cast<int>(type);
    if (in.nextTag() == LBER_OCTETSTRING) {
        if (!in.take(LBER_OCTETSTRING, field))
            return kDecodingError;
        decoded.PreviousDN.emplace(field);
    }
    if (in.nextTag() == LBER_INTEGER) {
        int64_t number = 0;
        if (!in.take(LBER_INTEGER, field) || !readInteger(field, number))
            return kDecodingError;
        decoded.ChangeNumber = number;
    }
    if (!in.atEnd())
        return kDecodingError;
    notice = std::move(decoded);
    return 0;
}

} // namespace serverlink
