// The paging editor's site: the editors' two databases with regions, console contacts with
// extensions (one with an alternate first name), a web-directory contact, a contact without an
// extension, a page group with one member stored with BLF "N", a directory group of another type,
// three page requests and the page responses' group.
#pragma once

#include <algorithm>
#include <memory>

#include "../../editors/queues/tests/acd_editor_fixture.h"
#include "admin/paging/paging_messages.h"

namespace admin::testing {

// Seeds both databases through SQL before each test and holds the controller under test, so a test
// starts from known references and reads stored rows back with setting() and rows(). SetUp() runs
// the base site's set-up first, replaces the property catalogue, and then builds contacts through
// contact() and item(), whose property numbers depend on that catalogue. open() creates the
// controller that paging_ owns, and a second open() replaces it, which is how a test reads its own
// saved data again. The expected references in the tests follow from the numbers passed to the
// helpers here.
class PagingSite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function, so without this
        // check the inserts would run against a site that was not set up.
        if (HasFatalFailure())
            return;
        for (const char* sql : {
                 "INSERT INTO Directory_Regions (Dir_Region_Ref, Region_Name) VALUES ('REG000001', 'North')",
                 "INSERT INTO Directory_Regions (Dir_Region_Ref, Region_Name) VALUES ('REG000002', 'South')",
             })
            exec(sql);
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        // The position in this list fixes the reference: FIRST_NAME becomes PRP000001 and
        // ALTERNATE_FIRST_NAME PRP000005. contact() and item() pass these numbers as plain
        // integers, so reordering the list would silently put values under the wrong property.
        const char* properties[] = {"FIRST_NAME", "LAST_NAME", "DEPARTMENT", "REGION_REF",
                                    "ALTERNATE_FIRST_NAME"};
        for (int i = 0; i < 5; ++i)
            exec("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                 "Keyword_Search_Ind, Permanent_Ind) VALUES ('PRP00000" +
                 std::to_string(i + 1) + "', '" + properties[i] + "', 50, 'N', 'Y')");
        contact(1, "", "Anna", "Berg", "Sales", "REG000001", "2001", "INTNL");
        contact(2, "", "Bob", "Stone", "Support", "REG000002", "2002", "INTNL");
        // Property 5 is the alternate first name. Neither "Bob" nor "Stone" contains "rob", so the
        // searches for "rob" find extension 2002 through this row alone.
        item(2, 5, "Robbie");
        contact(3, "", "Carl", "Robson", "Support", "REG000001", "2003", "INTNL");
        // Dora and Eve carry last names that also match "rob" and share the Support department. A
        // search that failed to leave them out would therefore return extra rows and break the
        // expected lists.
        contact(4, "WEB", "Dora", "Robins", "Support", "REG000001", "2004", "INTNL");
        contact(5, "", "Eve", "Roberts", "Support", "REG000001", "07700 900005", "MOBLE");
        // The contact lists start from 'Floor 1', whose single member is NUM000001, Anna's number.
        // 'Lobby' has an empty type, so it can show that page groups are told apart by type. The
        // responses' group uses MSG900009, clear of MSG900001 to MSG900003, which request()
        // creates below.
        for (const char* sql : {
                 "INSERT INTO Directory_Groups (Directory_Group_Unique_Ref, Directory_Group_Name, "
                 "Directory_Group_Description, Directory_Group_Type, Directory_Group_Location) VALUES "
                 "('DGR900001', 'Floor 1', 'First floor', 'PAGE', 'REG000001')",
                 "INSERT INTO Directory_Groups (Directory_Group_Unique_Ref, Directory_Group_Name, "
                 "Directory_Group_Description, Directory_Group_Type, Directory_Group_Location) VALUES "
                 "('DGR900002', 'Lobby', 'Reception desks', '', '')",
                 "INSERT INTO Directory_Group_Numbers (Directory_Group_Number_Ref, "
                 "Directory_Group_Unique_Ref, "
                 "Number_Unique_Ref, BLF) VALUES ('DGN900001', 'DGR900001', 'NUM000001', 'N')",
                 "INSERT INTO Message_Groups (Message_Group_Unique, Message_Description, Message_Category, "
                 "Message_Type, Message_Timeout, Display_Seq, Display_Name, Display_Auto_Open) VALUES "
                 "('MSG900009', 'Responses', 'PAGE', 'ACK', -1, 1, 'Responses', 'N')",
                 "INSERT INTO Message_Group_Items (Message_Group_Unique, Message_Item_Unique, Display_Seq, "
                 "Message_Priority, Display_Name, Default_Content, Allow_FFT) VALUES "
                 "('MSG900009', 'MGI900009', 1, 1, 'On my way', 'On my way', 'N')",
             })
            exec(sql);
        request(1, "Fire");
        request(2, "Visitor");
        request(3, "Lunch");
    }

    void item(int contact, int property, const std::string& value) {
        // The counter is shared by every test in the process and is not reset, so item references
        // stay unique even when contacts are seeded again. The first one is ITM100001; starting
        // above 100000 keeps the number at six digits without padding.
        static int n = 0;
        exec("INSERT INTO Contact_Items (Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, "
             "Property_Data, Property_Seq) VALUES ('ITM" +
             std::to_string(100000 + ++n) + "', 'CON00000" + std::to_string(contact) + "', 'PRP00000" +
             std::to_string(property) + "', '" + value + "', 0)");
    }
    // Writes one header, one number and four property rows. The digit n ties them together:
    // contact 3 is CON000003 with NUM000003, which is why tests can recognise Carl by his number
    // reference. The zeros are fixed text, so n has to be a single digit for the reference to keep
    // its length.
    void contact(int n, const std::string& category, const std::string& first, const std::string& last,
                 const std::string& department, const std::string& region, const std::string& number,
                 const std::string& kind) {
        const std::string ref = "CON00000" + std::to_string(n);
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type, User_Unique_Ref, "
             "Contact_Category, "
             "Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref) VALUES ('" +
             ref + "', 'INTNL', '', '" + category + "', '', '', '')");
        exec(
            "INSERT INTO Contact_Numbers (Number_Unique_Ref, Contact_Unique_Ref, Device_Number, Device_Type) "
            "VALUES ('NUM00000" +
            std::to_string(n) + "', '" + ref + "', '" + number + "', '" + kind + "')");
        // Numbers 1 to 4 follow the catalogue order set in SetUp(): first name, last name,
        // department, region. The region is stored as its reference, such as REG000001, not as its
        // name.
        item(n, 1, first);
        item(n, 2, last);
        item(n, 3, department);
        item(n, 4, region);
    }
    // n serves as both the last digit of the reference and the display sequence, so "Visitor" is
    // MSG900002 at position 2. The description and the display name get the same text.
    void request(int n, const std::string& name) {
        exec(
            "INSERT INTO Message_Groups (Message_Group_Unique, Message_Description, Message_Category, "
            "Message_Type, Message_Timeout, Display_Seq, Display_Name, Display_Auto_Open) VALUES ('MSG90000" +
            std::to_string(n) + "', '" + name + "', 'PAGE', 'REQ', -1, " + std::to_string(n) + ", '" + name +
            "', 'N')");
    }
    std::string setting(const std::string& name) {
        const auto v = column(1, "SELECT Property_Data FROM Environment_Properties WHERE Property_Unique = "
                                 "'XMLMSGSRV' AND Property_Name = '" +
                                     name + "'");
        // The marker tells a setting without a row apart from one stored with an empty value.
        return v.empty() ? "<none>" : v[0];
    }
    // The rows of a table as "a|b|c", in the order of the query.
    std::vector<std::string> rows(const std::string& sql) { return column(1, sql); }

    TPagingMsg& open() {
        // The new controller is constructed before the assignment destroys the previous one, so
        // references from an earlier open() are dangling once this line has run.
        paging_ = std::make_unique<TPagingMsg>(context_);
        // A fatal ASSERT needs a function returning void, so this helper can only record the
        // failure and still returns the controller.
        EXPECT_TRUE(paging_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        // Drops whatever was shown during opening, so that a test's next shown() lists just the
        // messages its own steps caused.
        shown();
        return *paging_;
    }
    static int rowOf(TEditorRows& rows, const std::string& caption) {
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.CellText(i, 0) == caption)
                return i;
        // A caption that is not found gives -1, which tests pass straight on to a Select call. The
        // comparison is exact, including case: "Floor 1" does not find "FLOOR 1".
        return -1;
    }
    static std::vector<std::string> captions(TEditorRows& rows, int column = 0) {
        std::vector<std::string> out;
        for (int i = 0; i < rows.Count(); ++i)
            out.push_back(rows.CellText(i, column));
        return out;
    }

    // Empty until open() is called; helpers that use it need that call first.
    std::unique_ptr<TPagingMsg> paging_;
};

} // namespace admin::testing
