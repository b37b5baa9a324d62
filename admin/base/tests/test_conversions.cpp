// The shared conversions, checks and text routines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/caption_lists.h"
#include "admin/base/gen_proc.h"

namespace admin {
namespace {

// A question that cannot be asked keeps what its Yes would give up.
TEST(AdminConfirmation, ABoxThatCannotBeShownAnswersNo) {
    // Answers Yes until `fails` is set, then throws as a box without a display would, so a No can
    // only come from ConfirmYesNo's own handling.
    class Boxes final : public AdminMessages {
    public:
        bool fails = false;
        void Information(const std::string&) override {}
        ModalAnswer ConfirmYesNo(const std::string&) override {
            if (fails)
                throw std::runtime_error("no display");
            return ModalAnswer::Yes;
        }
        void SetHourglass(bool) override {}
    } boxes;
    TAdminContext context;
    EXPECT_EQ(ConfirmYesNo("Do you want to abandon changes?"), ModalAnswer::No); // no boxes at all
    context.Messages = &boxes;
    EXPECT_EQ(ConfirmYesNo("Do you want to abandon changes?"), ModalAnswer::Yes);
    boxes.fails = true;
    EXPECT_EQ(ConfirmYesNo("Do you want to abandon changes?"), ModalAnswer::No);
}

// StrToBoolean takes Y, TRUE and "on" but not "yes"; ReturnStringAsBool takes only "yes";
// ReturnYESNOAsBool takes "yes" and Y but not TRUE. Swapping one reader for another therefore
// changes stored settings' meaning. Spaces are not trimmed: " YES" is false for all three.
TEST(AdminSwitchTexts, EachReaderAcceptsOnlyItsOwnYesTexts) {
    struct Case {
        const char* text;
        bool indicator, registrySwitch, yesOrY;
    };
    const std::vector<Case> cases = {
        {"yes", false, true, true}, {"YES", false, true, true},  {"yEs", false, true, true},
        {"Y", true, false, true},   {"y", true, false, true},    {"TRUE", true, false, false},
        {"on", true, false, false}, {"", false, false, false},   {" YES", false, false, false},
        {"N", false, false, false}, {"NO", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBoolean(c.text), c.indicator);
        EXPECT_EQ(ReturnStringAsBool(c.text), c.registrySwitch);
        EXPECT_EQ(ReturnYESNOAsBool(c.text), c.yesOrY);
    }
    EXPECT_EQ(BoolToYN(true), "Y");
    EXPECT_EQ(BoolToYN(false), "N");
}

TEST(AdminCodes, SqlLiteralsPrioritiesAndMessageTypes) {
    // Empty text becomes the bare word NULL, not a quoted empty string. Quotes inside are doubled
    // and the whole is quoted, so a single ' turns into four.
    EXPECT_EQ(SQLValue(""), "NULL");
    EXPECT_EQ(SQLValue("'"), "''''");
    EXPECT_EQ(SQLValue("O'Neil"), "'O''Neil'");
    // 1, 5 and 9 survive the way to text and back; 3 does not, as its text is the "Low" checked
    // below.
    for (int priority : {1, 5, 9})
        EXPECT_EQ(TextToPriority(PriorityToText(priority)), priority);
    EXPECT_EQ(PriorityToText(3), "Low");
    EXPECT_EQ(TextToPriority("high"), 9); // exact letter case
    for (int type = 1; type <= 4; ++type)
        EXPECT_EQ(CodeToMessageType(MessageTypeToCode(type)), type);
    EXPECT_EQ(MessageTypeToCode(2), "MPOSQ");
    // Unknown values raise nothing: a type past 4 gives an empty code, and a code in the wrong
    // letter case gives type 0.
    EXPECT_EQ(MessageTypeToCode(5), "");
    EXPECT_EQ(CodeToMessageType("mstnd"), 0);
}

TEST(AdminTimes, HoursKeepEveryDigitAndReadBack) {
    // 3661 is 3600 + 60 + 1, so one of each. 359999 is the last value with two hour digits; one
    // second more widens the hours to three instead of wrapping.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(SecondsToHHMMSS(seconds), text);
        EXPECT_EQ(HHMMSSToSeconds(text), seconds);
    }
    // Parts may have a single digit: 1 * 3600 + 2 * 60 + 3 = 3723. Missing, empty or non-numeric
    // parts throw, as the next cases show.
    EXPECT_EQ(HHMMSSToSeconds("1:2:3"), 3723);
    for (const char* bad : {"1:2", "a:00:00", "1::3", "", "1:2:3x"})
        EXPECT_THROW(HHMMSSToSeconds(bad), std::invalid_argument) << bad;
}

TEST(AdminNumbers, DigitsZerosAndClamping) {
    EXPECT_EQ(DigitsOnly(" 01-23 x4 "), "01234");
    // Outer spaces go before the zeros do, and a text of zeros alone ends up empty. An inner space
    // stays: " 0012 3 " gives "12 3".
    EXPECT_EQ(StripLeadingZeros(" 000 "), "");
    EXPECT_EQ(StripLeadingZeros(" 0012 3 "), "12 3");
    EXPECT_EQ(CopyNumberText(" 0 1 "), " 0 1 ");
    struct Case {
        const char* text;
        const char* result;
    };
    // Blank text takes the minimum, and numbers are brought into 1 to 99. Text that is no number
    // is only trimmed, so " 1a " comes back as "1a" for the caller to deal with.
    for (const Case& c : std::vector<Case>{
             {" 50 ", "50"}, {"", "1"}, {"  ", "1"}, {"120", "99"}, {"-3", "1"}, {"0", "1"}, {" 1a ", "1a"}})
        EXPECT_EQ(ClampToUpDown(c.text, 1, 99), c.result) << c.text;
}

TEST(AdminTexts, PaddingSearchingAndReplacing) {
    // PadLeft also cuts, keeping the first characters of a longer text, whereas PadRightWithChar
    // returns a longer text whole.
    EXPECT_EQ(PadLeft("123", 2, '0'), "12");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadRightWithChar("REF", 6, '#'), "REF###");
    EXPECT_EQ(PadRightWithChar("REFERENCE", 6, '#'), "REFERENCE");
    // Text and filler are both trimmed first: "12" with "0" up to 5 gives "00012". A filler that
    // is blank once trimmed returns the text untouched, its spaces included.
    EXPECT_EQ(PadString(" 12 ", " 0 ", 5, true), "00012");
    EXPECT_EQ(PadString("12", "ab", 5, false), "12abab"); // whole fillers, as often as the loop allows
    EXPECT_EQ(PadString(" 12 ", "  ", 5, true), " 12 ");
    // Positions count from 1 and 0 means not found. A search from 3 still reports the place in the
    // whole text, 5.
    EXPECT_EQ(PosFrom(1, "abcabc", "bc"), 2u);
    EXPECT_EQ(PosFrom(3, "abcabc", "bc"), 5u);
    EXPECT_EQ(PosFrom(6, "abcabc", "bc"), 0u);
    EXPECT_EQ(CopyFrom("abcdef", 3), "cdef");
    EXPECT_EQ(CopyFrom("abc", 9), "");
    // Replaced text is not searched again; otherwise a replacement containing the pattern would
    // never end. An empty pattern changes nothing.
    EXPECT_EQ(ReplaceAll("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(ReplaceAll("a-b-c", "-", ""), "abc");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(AdminChecks, CharacterSetsAndDottedAddresses) {
    // True means that the text holds a character the check rejects. The phone and number checks
    // share the `phone` column, as they must agree on every case.
    struct Case {
        const char* text;
        bool phone, device, forbidden;
    };
    // The "\xA3" "5" literal is split because a hex escape would otherwise take the 5 as another
    // of its digits.
    const std::vector<Case> cases = {
        {"", false, false, false},
        {"   ", false, false, false},
        {" +44 (0)12 34*5#. ", false, true, true},
        {"12/3*#.", true, false, true},
        {"12a", true, true, false},
        {"a@b", true, true, true},
        {"\xA3"
         "5",
         true, true, true},
        {"\xAC", true, true, true},
        {"~", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContainsInvalidPhoneChars(c.text), c.phone);
        EXPECT_EQ(ContainsInvalidNumberChars(c.text), c.phone);
        EXPECT_EQ(ContainsInvalidDeviceChars(c.text), c.device);
        EXPECT_EQ(ContainsForbiddenChars(c.text), c.forbidden);
    }
    // The check is about shape, not numbers: four parts of up to three characters pass, even
    // letters, while a part of four characters or a count of three or five parts fails.
    const std::vector<std::pair<const char*, bool>> addresses = {{"10.1.2", false},     {"123.4.5.6", true},
                                                                 {"1234.5.6.7", false}, {"1.2.3.4.5", false},
                                                                 {"a.b.c.d", true},     {"", false}};
    for (const auto& [text, dotted] : addresses)
        EXPECT_EQ(IsIPAddress(text), dotted) << text;
}

TEST(AdminCaptionLists, ANewImportSelectsTheRequiredFieldsOnly) {
    const ImportFieldLists lists = InitialImportFields();
    ASSERT_EQ(lists.available.size(), 47u);
    EXPECT_EQ(lists.selected, (std::vector<std::string>{"First Name", "Last Name", "Device"}));
    EXPECT_EQ(lists.available.front(), "Title");
    EXPECT_EQ(lists.available[1], "Initials");
    EXPECT_EQ(lists.available[2], "Middle Name");
    EXPECT_EQ(lists.available.back(), "Windows Login Name");
    // Each required caption must be spelled as in the full caption list, and must not be offered a
    // second time among the available ones.
    for (std::string_view required : RequiredContactFields) {
        EXPECT_NE(std::find(ContactFieldCaptions.begin(), ContactFieldCaptions.end(), required),
                  ContactFieldCaptions.end());
        EXPECT_EQ(std::find(lists.available.begin(), lists.available.end(), required), lists.available.end());
    }
}

} // namespace
} // namespace admin
