// The bounded reader every decoder goes through: text rules and reads at the edge.
#include "record_bytes.h"
#include "serverlink/records/record_reader.h"
#include "serverlink/records/secure_text.h"

#include <gtest/gtest.h>

using namespace serverlink;
using recordtest::Bytes;

TEST(RecordReader, FixedTextRules) {
    struct Case {
        const char* name;
        std::string room; // ten bytes of a char[10]
        size_t maxLen;
        std::string expect;
    };
    const Case cases[] = {
        {"nine characters and the NUL", std::string("ABCDEFGHI\0", 10), 9, "ABCDEFGHI"},
        {"NUL at the first byte", std::string("\0BCDEFGHI\0", 10), 9, ""},
        {"no NUL: cut to the field's maximum", "ABCDEFGHIJ", 9, "ABCDEFGHI"},
        {"no NUL where all ten count", "ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
        {"bytes after the NUL are padding", std::string("AB\0DEFGHIJ", 10), 9, "AB"},
        {"8-bit characters kept", "\xE9t\xE9", 9, "\xE9t\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rec = std::string(4, 'x') + c.room + std::string(10 - c.room.size(), '\0');
        std::string out = "old";
        TRecordReader(rec).text(4, 10, c.maxLen, out);
        EXPECT_EQ(out, c.expect);
    }
}

TEST(RecordReader, ReadsAtTheEdgeThrow) {
    const std::string rec = Bytes(8).u32(4, 7);
    TRecordReader r(rec);
    EXPECT_EQ(r.u32(4), 7u);
    EXPECT_THROW(r.u32(5), TRecordError);
    EXPECT_THROW(r.u8(8), TRecordError);
    EXPECT_THROW(r.u16(SIZE_MAX), TRecordError);
    std::string s;
    EXPECT_THROW(r.text(4, 5, 4, s), TRecordError);
    EXPECT_THROW(r.sub(6, 3), TRecordError);
    EXPECT_EQ(r.sub(8, 0).size(), 0u);
}

TEST(RecordReader, CountedTextsMustFitWhatIsLeft) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;
        bool fits;
        std::string expect;
    };
    const Case cases[] = {
        {"one-byte length", Bytes().c8("abc").raw("z"), 1, true, "abc"},
        {"two-byte length", Bytes().c16("abc"), 2, true, "abc"},
        {"four-byte length of zero", Bytes().a32(0).raw("abc"), 4, true, ""},
        {"length one past the end", Bytes().a8(4).raw("abc"), 1, false, ""},
        {"negative four-byte length is a huge one", Bytes().a32(0xFFFFFFFF).raw("abc"), 4, false, ""},
        {"length field itself cut short", Bytes().a8(3), 2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordReader r(c.bytes);
        TRecordCursor cur(r);
        std::string out;
        if (c.fits) {
            cur.counted(c.width, out);
            EXPECT_EQ(out, c.expect);
        } else {
            EXPECT_THROW(cur.counted(c.width, out), TRecordError);
        }
    }
    TRecordCursor cut(TRecordReader(std::string_view("\x05"
                                                     "abcdef")));
    std::string out;
    cut.counted(1, out, 2);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(cut.pos(), 6u); // the whole text is consumed, only the copy is cut
}

TEST(SecureText, WipesAndNeverGrowsInPlace) {
    TSecureText t;
    t.assign("short");
    const char* first = t.str().data();
    t.assign("a much longer secret that does not fit the first buffer");
    EXPECT_EQ(t, "a much longer secret that does not fit the first buffer");
    EXPECT_NE(t.str().data(), first);
    TSecureText copy(t);
    t.wipe();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(copy.size(), 55u);
    std::string s = "plain";
    wipeString(s);
    EXPECT_TRUE(s.empty());
}
