// The entry-change notice decoder: values as a server's BER library writes them, and bytes that are
// no such value.
#include "serverlink/ldap_change_notice.h"

#include <lber.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using serverlink::DecodeEntryChangeNotice;
using serverlink::TEntryChangeNotice;

namespace {

// The value encoded by lber as a server does: changeType, then the optional fields that are given.
std::string berNotice(ber_int_t type, const char* previousDN, std::optional<ber_int_t> number) {
    // DER makes lber write definite lengths in their shortest form, the form the decoder is
    // expected to read; the error cases below include an indefinite length.
    BerElement* ber = ber_alloc_t(LBER_USE_DER);
    ber_printf(ber, "{e", type);
    if (previousDN)
        ber_printf(ber, "s", previousDN);
    if (number)
        ber_printf(ber, "i", *number);
    // Closing the sequence lets lber fill in its length, which depends on the optional fields
    // written above.
    ber_printf(ber, "}");
    struct berval* bv = nullptr;
    ber_flatten(ber, &bv);
    // Copied with its length, since the value may hold zero bytes, and copied before both lber
    // objects are freed. ber_flatten allocates the berval apart from the element, so each needs
    // its own free.
    std::string out(bv->bv_val, bv->bv_len);
    ber_bvfree(bv);
    ber_free(ber, 1);
    return out;
}

} // namespace

TEST(EntryChangeNotice, DecodesWhatAServerWrites) {
    // The DN is 3 + 300 + 16 = 319 bytes. Lengths above 127 do not fit the one-byte form, so this
    // one is written as 82 01 3F.
    const std::string longDN = "cn=" + std::string(300, 'x') + ",dc=corp,dc=test"; // a long-form length
    // A null previousDN leaves the field out, while "" writes it with length zero; the decoder has
    // to keep the two apart, which the has_value() check below verifies.
    struct Case {
        ber_int_t type;
        const char* previousDN;
        std::optional<ber_int_t> number;
    } cases[] = {
        {1, nullptr, std::nullopt},
        {2, nullptr, 7},
        {4, nullptr, 0x7fffffff},
        {4, nullptr, -1},
        {8, "cn=Old,dc=corp,dc=test", 1234},
        {8, longDN.c_str(), std::nullopt},
        {8, "", std::nullopt},
    };
    for (const auto& c : cases) {
        TEntryChangeNotice n;
        ASSERT_EQ(DecodeEntryChangeNotice(berNotice(c.type, c.previousDN, c.number), n), 0) << c.type;
        EXPECT_EQ(n.ChangeType, c.type);
        EXPECT_EQ(n.PreviousDN.has_value(), c.previousDN != nullptr);
        if (c.previousDN) {
            EXPECT_EQ(*n.PreviousDN, c.previousDN);
        }
        EXPECT_EQ(n.ChangeNumber.has_value(), c.number.has_value());
        if (c.number) {
            EXPECT_EQ(*n.ChangeNumber, *c.number);
        }
    }
    // A change number wider than 32 bits, as a server with a long change log sends it.
    TEntryChangeNotice n;
    // Read as 30 0a, a sequence of 10 bytes; 0a 01 04, change type 4; 02 05 01 00 00 00 00, a
    // five-byte integer worth 2^32. The length 12 is passed because the string constructor would
    // otherwise stop at the first zero byte.
    ASSERT_EQ(DecodeEntryChangeNotice(std::string("\x30\x0a\x0a\x01\x04\x02\x05\x01\x00\x00\x00\x00", 12), n),
              0);
    EXPECT_EQ(n.ChangeNumber, int64_t{1} << 32);
}

TEST(EntryChangeNotice, BytesThatAreNoNoticeGiveTheDecodingError) {
    // Most cases bend one rule of an otherwise plausible value: a length, a tag, the order of
    // fields or the range of a number. "256 + 1" catches a decoder that keeps just the low byte
    // and takes 0x0101 for change type 1.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a tag alone", std::string("\x30", 1)},
        {"not a sequence", std::string("\x31\x03\x0a\x01\x01", 5)},
        {"an empty sequence", std::string("\x30\x00", 2)},
        {"a length past the bytes", std::string("\x30\x05\x0a\x01\x01", 5)},
        {"an inner length past its sequence", std::string("\x30\x03\x0a\x02\x01", 5)},
        {"an indefinite length", std::string("\x30\x80\x0a\x01\x01\x00\x00", 7)},
        {"a length of five bytes", std::string("\x30\x85\x00\x00\x00\x00\x03\x0a\x01\x01", 10)},
        {"a huge length", std::string("\x30\x84\xff\xff\xff\xff\x0a\x01\x01", 9)},
        {"the length bytes cut off", std::string("\x30\x82\x00", 3)},
        {"the change type as an integer", std::string("\x30\x03\x02\x01\x01", 5)},
        {"no change type", std::string("\x30\x02\x04\x00", 4)},
        {"an empty change type", std::string("\x30\x02\x0a\x00", 4)},
        {"change type 3", std::string("\x30\x03\x0a\x01\x03", 5)},
        {"change type 0", std::string("\x30\x03\x0a\x01\x00", 5)},
        {"change type 256 + 1", std::string("\x30\x04\x0a\x02\x01\x01", 6)},
        {"a change type of nine bytes",
         std::string("\x30\x0b\x0a\x09\x00\x00\x00\x00\x00\x00\x00\x00\x01", 13)},
        {"a change number of nine bytes",
         std::string("\x30\x0e\x0a\x01\x04\x02\x09\x00\x00\x00\x00\x00\x00\x00\x00\x01", 16)},
        {"an empty change number", std::string("\x30\x05\x0a\x01\x04\x02\x00", 7)},
        {"the previous DN after the change number",
         std::string("\x30\x08\x0a\x01\x08\x02\x01\x01\x04\x00", 10)},
        {"an element after the change number", std::string("\x30\x08\x0a\x01\x04\x02\x01\x01\x01\x00", 10)},
        {"two previous DNs", std::string("\x30\x07\x0a\x01\x08\x04\x00\x04\x00", 9)},
        {"bytes after the sequence", std::string("\x30\x03\x0a\x01\x01\x00", 6)},
        {"a previous DN past its sequence", std::string("\x30\x07\x0a\x01\x08\x04\x05xy", 9)},
    };
    for (const auto& c : cases) {
        TEntryChangeNotice n;
        // 99 is no change type, so it shows whether the decoder wrote to its output before it had
        // accepted the whole value. Callers can rely on a failed decode leaving the notice's
        // change type as it was.
        n.ChangeType = 99;
        EXPECT_EQ(DecodeEntryChangeNotice(c.bytes, n), 84) << c.what;
        EXPECT_EQ(n.ChangeType, 99) << c.what << ": the notice was changed";
    }
}
