// The .xls writer read back with libfreexl: text cells only, cells holding "|" or a formula-like
// text keep their place and their text, long and many strings across record and sector limits.
#include <freexl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/import/dir_export.h"
#include "admin/import/dir_import.h"
#include "admin/import/import_workbook.h"
#include "admin/import/xls_writer.h"
#include "admin/tables/config_graphs.h"

namespace admin::testing {
namespace {

namespace fs = std::filesystem;

// Every cell of the first sheet as text, an empty cell as empty; a cell that is not a text cell reads "<type
// N>".
std::vector<std::vector<std::string>> readBack(const std::string& path, std::string* sheet = nullptr) {
    const void* handle = nullptr;
    std::vector<std::vector<std::string>> rows;
    // ADD_FAILURE records the failure without ending the test, so the caller gets no rows and its
    // own comparison or size check fails as well.
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        ADD_FAILURE() << "freexl could not open " << path;
        return rows;
    }
    const char* name = nullptr;
    // The name belongs to the open handle, so it is copied into *sheet here, before the close
    // below.
    if (sheet != nullptr && freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name != nullptr)
        *sheet = name;
    // Dimensions and cell values are read from the selected sheet, so the selection comes first.
    EXPECT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int count = 0;
    unsigned short columns = 0;
    EXPECT_EQ(freexl_worksheet_dimensions(handle, &count, &columns), FREEXL_OK);
    // Each row gets as many cells as the sheet is wide: a row shorter than the widest comes back
    // padded with empty strings, and expected rows must be written that way.
    for (unsigned int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            EXPECT_EQ(freexl_get_cell_value(handle, r, c, &value), FREEXL_OK);
            // Text may be stored in the shared string table or in the cell itself; both count as
            // text. The pointer is libfreexl's, and emplace_back copies what it points to.
            if (value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT)
                row.emplace_back(value.value.text_value);
            else if (value.type == FREEXL_CELL_NULL)
                row.emplace_back();
            else
                row.push_back("<type " + std::to_string(value.type) + ">");
        }
        rows.push_back(std::move(row));
    }
    freexl_close(handle);
    return rows;
}

// Gives each test its own file path, from the process id and the test's name, so that parallel
// runs don't overwrite each other's workbook.
class XlsWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The path must end in the four characters ".xls": the export test cuts them off to get
        // its base name.
        path_ = (fs::temp_directory_path() /
                 ("xls-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xls"))
                    .string();
    }
    void TearDown() override {
        // Setting KEEP_XLS to anything leaves the workbook on disk for inspection. Removing a file
        // that was never written is no error.
        if (!getenv("KEEP_XLS"))
            fs::remove(path_);
    }
    std::string path_;
};

// The suite's texts (Windows-1252) are written as their characters: libfreexl reads them back as
// UTF-8.
TEST_F(XlsWriter, EveryValueIsATextCellInItsOwnPlace) {
    // The last row is empty throughout and must still be counted and come back as four empty
    // cells.
    std::vector<std::vector<std::string>> rows = {
        {"Title", "First Name", "Last Name", "Info"},
        {"Dr", "Ann|Marie", "=1+1", "@SUM(A1)"},
        {"", "+44 113", "-5", "Zo\xeb \x96 na\xefve \x80"},
        {"", "", "", ""},
    };
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    std::string sheet;
    // Changed only after the write: the writer was given single bytes, such as \x80 for the euro
    // sign, and the expected text is the same characters in UTF-8.
    rows[2][3] = "Zoë – naïve €";
    EXPECT_EQ(readBack(path_, &sheet), rows);
    EXPECT_EQ(sheet, "Contacts");
}

TEST_F(XlsWriter, LongCellsFillWholeRecordsAndAreCutAtTheCellLimit) {
    // Different letters show up cells that are swapped or run into each other.
    std::vector<std::vector<std::string>> rows = {
        {std::string(kXlsMaxCellChars, 'a'), std::string(kXlsMaxCellChars, 'b')},
        {std::string(20000, 'x'), "short"}};
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    // The 20000 characters are expected back as their first kXlsMaxCellChars, and "short" beside
    // them unharmed.
    rows[1][0].resize(kXlsMaxCellChars);
    EXPECT_EQ(readBack(path_), rows);
}

TEST_F(XlsWriter, AWorkbookLargerThanTheHeaderAllocationListIsReadWhole) {
    std::vector<std::vector<std::string>> rows;
    // The leading number makes each long text distinct, so that a shared string table can't fold
    // them into one.
    for (int i = 0; i < 1000; ++i)
        rows.push_back({std::to_string(i) + std::string(4000, 'y'), std::to_string(i)});
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    // The header lists 109 allocation sectors, each covering 128 sectors of 512 bytes: 7,143,424
    // bytes. The texts hold about 4 million characters, which pass that at two bytes each but not
    // at one.
    EXPECT_GT(fs::file_size(path_), 109u * 128u * 512u);
    const auto back = readBack(path_);
    ASSERT_EQ(back.size(), rows.size());
    EXPECT_EQ(back[500], rows[500]);
    EXPECT_EQ(back.back(), rows.back());

    // One row over the limit must be refused. This comes last because it alters the rows compared
    // above.
    rows.resize(kXlsMaxRows + 1, {"x"});
    EXPECT_FALSE(WriteXlsWorkbook(path_, "Contacts", rows, &error));
}

// A contact with a value holding "|" and one that looks like a formula, and one without items.
TEST_F(XlsWriter, TheExportKeepsEveryValueInItsColumn) {
    TQDXStaticDetails g;
    int n = 0;
    // References count up in the order of the calls: FIRST_NAME becomes PRP1, LAST_NAME PRP2 and
    // EMAIL PRP3, which the items below rely on.
    auto property = [&](const std::string& name) {
        auto p = std::make_unique<TQDXContactProperties>();
        p->PropertyRef = "PRP" + std::to_string(++n);
        p->PropertyName = name;
        g.ContactProperties.Add(std::move(p));
    };
    for (const char* name : {"FIRST_NAME", "LAST_NAME", "EMAIL"})
        property(name);
    auto contact = std::make_unique<TContactDetails>();
    contact->ContactRef = "CON000001";
    contact->ContactType = "INTNL";
    // Works on the contact through a captured reference, so it can be called only until the
    // contact is moved into the graph.
    auto item = [&](const std::string& ref, const std::string& value) {
        auto i = std::make_unique<TQDXContactItems>();
        i->ContactRef = "CON000001";
        i->PropertyRef = ref;
        i->PropertyData = value;
        contact->Items.Add(std::move(i));
    };
    item("PRP1", "Ann|Marie");
    item("PRP2", "=1+1");
    item("PRP3", "ann@example.org");
    for (const char* alt : {"Jo", "Mary Ann"}) {
        auto i = std::make_unique<TQDXContactItems>();
        i->PropertyData = alt;
        contact->AlternateFirstNames.Add(std::move(i));
    }
    contact->Phones.UpdatePhoneDetails("2001", "INTNL");
    contact->Information = "line one\r\nline two";
    g.InternalContacts.AddContact(std::move(contact));
    auto bare = std::make_unique<TContactDetails>();
    bare->ContactRef = "CON000002";
    bare->ContactType = "INTNL";
    g.InternalContacts.AddContact(std::move(bare));

    std::string written;
    // The export is given the name without its extension and must add ".xls" itself, which also
    // lets TearDown find the file.
    const std::string base = path_.substr(0, path_.size() - 4);
    ASSERT_TRUE(ExportContactsToExcel(g, base, &written));
    EXPECT_EQ(written, path_);
    const auto back = readBack(path_);
    // The heading row and two contacts. These two checks end the test on a mismatch, since the
    // indexes below would run past the end.
    ASSERT_EQ(back.size(), 3u);
    ASSERT_EQ(back[0].size(), kExportColumnCount);
    EXPECT_EQ(back[0][20], "Monitored");
    EXPECT_EQ(back[0][53], "Absent Message");
    EXPECT_EQ(back[1][2], "Ann|Marie");
    EXPECT_EQ(back[1][4], "=1+1");
    // Alternate names share one cell, separated by commas; the one containing a space is quoted.
    EXPECT_EQ(back[1][5], "Jo, \"Mary Ann\"");
    EXPECT_EQ(back[1][7], "ann@example.org");
    EXPECT_EQ(back[1][19], "2001");
    EXPECT_EQ(back[1][48], "NO");
    // The CR LF of the contact's text comes back as a single LF.
    EXPECT_EQ(back[1][52], "line one\nline two");
    EXPECT_EQ(back[2][2], "");
    // The import reads the export: its sheet and every heading it needs.
    TImportSheet sheet;
    ASSERT_TRUE(ReadImportWorkbook(path_, kImportSheetName, sheet));
    TImportColumns columns;
    EXPECT_TRUE(TImportColumns::Map(sheet.Captions, columns, nullptr));
    // Two here against three above, as the headings are held in Captions.
    ASSERT_EQ(sheet.Rows.size(), 2u);
    EXPECT_EQ(sheet.Rows[0].Cells[2], "Ann|Marie");
    // A name already ending in ".XLS" in any case is kept.
    const std::string upper = base + ".XLS";
    ASSERT_TRUE(ExportContactsToExcel(g, upper, &written));
    EXPECT_EQ(written, upper);
    // TearDown knows only path_, so this second file is removed here.
    fs::remove(upper);
}

} // namespace
} // namespace admin::testing
