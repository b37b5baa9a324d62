// The texts of the master's status codes after a load and after a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "admin/sql/status_texts.h"

namespace admin {
namespace {

TEST(AdminStatusTexts, EachSideHasItsOwnWording) {
    struct Case {
        int32_t code;
        std::string load, save;
    };
    // The texts are compared whole, so spelling, a closing full stop and the order of \n and \r
    // all count. Different codes may share a text, as -11 and -13 do, and a code may read the same
    // on both sides, but many tell a failed load from a failed save.
    const std::vector<Case> cases = {
        {0, "", ""},
        {-11, "Incorrect ACD database connection details.", "Incorrect ACD database connection details."},
        {-13, "Incorrect ACD database connection details.", "Incorrect ACD database connection details."},
        {-14, "Unable to connect to Log database",
         "Current log database has not been set or is incorrect.\n\rPlease return to database "
         "configuration."},
        {-100, "Table of queue details (queue_details) is missing or corrupt",
         "A problem was encountered whilst writing table of queue details (queue_details)."},
        {-118, "Table of DDI number details (DDI_Numbers) is missing or corrupt",
         "Table of DDI Number details (DDI_Numbers) is missing or corrupt"},
        {-120, "Table of Site Details number details (Site_Details) is missing or corrupt",
         "Table of Site details (Site_Details) is missing or corrupt"},
        {-150, "Table of LDAP Source Rule Items (Ext_Source_Rule_Items) is missing or corrupt.",
         "Table of LDAP Source Rule Items (Ext_Source_Rule_Items) is missing or corrupt."},
        // Codes that had a text on one side only keep it there and get one on the other.
        {-151, "Table of Skill Template Skill Details (Skill_Templates_Items) is missing or corrupt",
         "Table of Skill Template Skill Details (Skill_Templates_Items) is missing or corrupt"},
        {-138, "Table of Directory Region Details (Directory_Regions) is missing or corrupt",
         "Table of Directory Region Details (Directory_Regions) is missing or corrupt"},
        {-155, "An error occured while loading Presence Status.",
         "An error occured while writing Presence Status."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ReturnReadErrorText(c.code), c.load);
        EXPECT_EQ(ReturnWriteErrorText(c.code), c.save);
    }
}

TEST(AdminStatusTexts, NoFailureGivesAnEmptyText) {
    // The two ends of the int32_t range are included because a lookup that negates the code would
    // overflow at the lowest value.
    std::vector<int32_t> codes = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                  2627, 19};
    // Covers codes on both sides of zero, whether or not they have a text of their own. Zero is
    // left out because it means success and has the empty text.
    for (int32_t code = -300; code <= 300; ++code)
        if (code != 0)
            codes.push_back(code);
    for (int32_t code : codes) {
        EXPECT_FALSE(ReturnReadErrorText(code).empty()) << code;
        EXPECT_FALSE(ReturnWriteErrorText(code).empty()) << code;
    }
    // The codes that had no text at all name their table, and an unknown code names itself.
    EXPECT_NE(ReturnReadErrorText(-124).find("Queue_Messages"), std::string::npos);
    EXPECT_NE(ReturnWriteErrorText(-152).find("Resource_Groups"), std::string::npos);
    // The number in the text is what lets a user report a code that the table does not know.
    EXPECT_NE(ReturnWriteErrorText(2627).find("2627"), std::string::npos);
}

// The steps that had no code, and the load that was cancelled or failed: each its own text, on
// both sides, naming its table.
TEST(AdminStatusTexts, TheCodesOfTheSaveAsAWholeNameWhatFailed) {
    const std::vector<std::pair<int32_t, std::string>> codes = {
        {kStatusContactOptions, "Environment_Properties"},
        {kStatusQFLReasonCodes, "QFL"},
        {kStatusContactProperties, "Contact_Properties"},
        {kStatusContactItems, "Contact_Items"},
        {kStatusNotesKeywords, "Notes_Keyword"},
        {kStatusServerProperties, "Environment_Properties"},
        {kStatusSkillTemplates, "Skill_Templates"},
        {kStatusLoadCancelled, "cancelled"},
        {kStatusNotSaveable, "cannot be saved"}};
    // Collects the save texts only, so the comparison below is about that side.
    std::vector<std::string> seen;
    for (const auto& [code, name] : codes) {
        SCOPED_TRACE(code);
        // The search is for a part of the text, which leaves the wording around the name free to
        // change.
        EXPECT_NE(ReturnReadErrorText(code).find(name), std::string::npos);
        EXPECT_NE(ReturnWriteErrorText(code).find(name), std::string::npos);
        seen.push_back(ReturnWriteErrorText(code));
    }
    // std::unique compares neighbours only, so equal texts have to be brought together first; it
    // returns the end when there was nothing to drop. This matters for the two codes that both
    // name Environment_Properties, which the search above cannot tell apart.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // Code -150 belongs to the LDAP source rule items, so the skill templates must not share its
    // text.
    EXPECT_NE(ReturnWriteErrorText(-150), ReturnWriteErrorText(kStatusSkillTemplates));
}

} // namespace
} // namespace admin
