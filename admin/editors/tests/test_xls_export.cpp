// The .xls writer read back with libfreexl: text cells only, cells holding "|" or a formula-like
// text keep their place and their text, long and many strings across record and sector limits.
#include <freexl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/xls_writer.h"

namespace admin::testing {
namespace {

namespace fs = std::filesystem;

// Every cell of the first sheet as text, an empty cell as empty; a cell that is not a text cell reads "<type
// N>".
std::vector<std::vector<std::string>> readBack(const std::string& path, std::string* sheet = nullptr) {
    // The tests write rows to a temporary workbook and compare them with the grid rebuilt here
    // through libfreexl, a separate reader, so an error in the writer is not mirrored in the
    // check. Cells of an unexpected type turn into a marker text and thus show up as a difference
    // in that comparison.
    const void* handle = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        // Records the failure and returns no rows, because nothing can be read without an open
        // handle.
        ADD_FAILURE() << "freexl could not open " << path;
        return rows;
    }
    const char* name = nullptr;
    // The name belongs to the handle, so it is copied before the handle is closed.
    if (sheet != nullptr && freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name != nullptr)
        *sheet = name;
    EXPECT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    unsigned int count = 0;
    unsigned short columns = 0;
    EXPECT_EQ(freexl_worksheet_dimensions(handle, &count, &columns), FREEXL_OK);
    // Each row gets the full width of the sheet, so a shorter row comes back padded with empty
    // strings.
    for (unsigned int r = 0; r < count; ++r) {
        std::vector<std::string> row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            EXPECT_EQ(freexl_get_cell_value(handle, r, c, &value), FREEXL_OK);
            // Text may be held in the shared string table or in the cell itself; both count as
            // text.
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

class XlsWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time from writing to the same
        // file.
        path_ = (fs::temp_directory_path() /
                 ("xls-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xls"))
                    .string();
    }
    void TearDown() override {
        // Setting KEEP_XLS to any value, even an empty one, leaves the workbook in place for a
        // look.
        if (!getenv("KEEP_XLS"))
            fs::remove(path_);
    }
    std::string path_;
};

TEST_F(XlsWriter, EveryValueIsATextCellInItsOwnPlace) {
    // "=1+1" must come back as these four characters, not as a formula or the number 2, and the
    // last row must survive although all its cells are empty.
    const std::vector<std::vector<std::string>> rows = {
        {"Title", "First Name", "Last Name", "Info"},
        {"Dr", "Ann|Marie", "=1+1", "@SUM(A1)"},
        {"", "+44 113", "-5", "Zoë – naïve"},
        {"", "", "", ""},
    };
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    std::string sheet;
    EXPECT_EQ(readBack(path_, &sheet), rows);
    EXPECT_EQ(sheet, "Contacts");
}

TEST_F(XlsWriter, LongCellsFillWholeRecordsAndAreCutAtTheCellLimit) {
    std::vector<std::vector<std::string>> rows = {
        {std::string(kXlsMaxCellChars, 'a'), std::string(kXlsMaxCellChars, 'b')},
        {std::string(20000, 'x'), "short"}};
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    // Shortened only after the write, so the writer gets all 20000 characters and has to make the
    // cut itself.
    rows[1][0].resize(kXlsMaxCellChars);
    EXPECT_EQ(readBack(path_), rows);
}

TEST_F(XlsWriter, AWorkbookLargerThanTheHeaderAllocationListIsReadWhole) {
    std::vector<std::vector<std::string>> rows;
    // The row number makes every string different, so none can be shared between cells to save
    // space.
    for (int i = 0; i < 60000; ++i)
        rows.push_back({"contact number " + std::to_string(i) + std::string(50, 'y'), std::to_string(i)});
    std::string error;
    ASSERT_TRUE(WriteXlsWorkbook(path_, "Contacts", rows, &error)) << error;
    // The compound file's header lists 109 allocation sectors, each covering 128 sectors of 512
    // bytes: 7,143,424 bytes. A larger file needs further list sectors, which is the case meant
    // here.
    EXPECT_GT(fs::file_size(path_), 109u * 128u * 512u);
    const auto back = readBack(path_);
    ASSERT_EQ(back.size(), rows.size());
    EXPECT_EQ(back[30000], rows[30000]);
    EXPECT_EQ(back.back(), rows.back());

    // One row above the limit: the write has to report failure.
    rows.resize(kXlsMaxRows + 1, {"x"});
    EXPECT_FALSE(WriteXlsWorkbook(path_, "Contacts", rows, &error));
}

} // namespace
} // namespace admin::testing
