// The directory import without its window: the row checks on a graph of their own (a table of
// rows), and the whole run on both engines: a workbook made like the template merged into the
// directory, again by matching fields, and the same rows as .xlsx; then the refusals (not a
// workbook, no "Sheet1", a missing caption, a property without a limit, a failed row read), the
// web and ACD rows, an empty sheet and an abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "acd_editor_fixture.h"
#include "admin/base/op_log.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/import/dc_import.h"
#include "admin/import/dc_transfer.h"
#include "admin/import/dir_export.h"
#include "admin/import/dir_import.h"
#include "admin/import/xls_writer.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/directory_structure.h"
#include "http_server.h"
#include "platform/testing/european_names.h"

namespace admin::testing {
namespace {

namespace fs = std::filesystem;
using Cells = std::map<std::string, std::string>;

// A row of the template: the named captions filled, the rest empty.
std::vector<std::string> templateRow(const Cells& cells) {
    // Starts with an empty cell for each template column and fills those the map names. A key that
    // is no template caption is passed over, so a misspelt one shows up only as an empty cell.
    std::vector<std::string> row(kExportColumnCount);
    for (size_t c = 0; c < kExportColumnCount; ++c)
        if (auto it = cells.find(kExportHeadings[c]); it != cells.end())
            row[c] = it->second;
    return row;
}
std::vector<std::string> headings() {
    return std::vector<std::string>(kExportHeadings, kExportHeadings + kExportColumnCount);
}

// Escapes what could be taken for markup; all other bytes pass through unchanged, so UTF-8 text
// stays UTF-8.
std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '<' ? "&lt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}
// Letters have no zero digit, hence the n - 1 in each step: column 0 is A, 25 is Z, 26 is AA and
// 54 is BC.
std::string columnName(size_t c) {
    std::string name;
    for (size_t n = c + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

// An Office Open XML workbook of one sheet "Sheet1": the header row in shared strings, the other
// rows as inline strings, their cells by reference (empty cells left out).
void writeXlsx(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
    std::string shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (size_t r = 0; r < rows.size(); ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].empty())
                continue;
            const std::string ref = columnName(c) + std::to_string(r + 1);
            if (r == 0) {
                shared += "<si><t>" + xmlText(rows[r][c]) + "</t></si>";
                // The column number doubles as the index into the shared strings. That holds while
                // the header has no empty caption before a filled one, since an empty cell adds no
                // string.
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(c) + "</v></c>";
            } else {
                // The space attribute keeps blanks at the ends of a text, which some rows carry on
                // purpose.
                sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                         xmlText(rows[r][c]) + "</t></is></c>";
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    shared += "</sst>";
    // "Notes" is listed before "Sheet1" and its part is empty, so a reader that simply takes the
    // first sheet finds no rows. The right part is reached by the sheet's name and then its
    // relationship id, not by position.
    const std::pair<const char*, std::string> parts[] = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Notes\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Sheet1\" sheetId=\"1\" "
         "r:id=\"rId1\"/>"
         "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", shared},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"},
    };
    // A failing ASSERT leaves this helper only; the test that called it goes on.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, text] : parts) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// ---- The row checks ----

class ImportRowChecks : public ::testing::Test {
protected:
    // Builds a small graph by hand, without a database: the properties with their size limits, and
    // one region, "North", for the location checks.
    void SetUp() override {
        // TITLE is not defined: its limit is 0.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "INTNL", "BUSN1", "BUSN2", "HOME", "FAX", "MOBLE",
                                 "PAGER", "INTN2", "INTN3", "INTN4", "INTNA", "PICKUP_EXTENSION", "LOCATION",
                                 "DEPARTMENT", "NOTES", "ABSENT_MESSAGE", "EMAIL"}) {
            auto p = std::make_unique<TQDXContactProperties>();
            p->PropertyRef = std::string("P_") + name;
            p->PropertyName = name;
            // First and last name get a limit of 10, the others 40. "Annabelle-Rose" (14
            // characters) and "Leeward-Smith" (13) in the cases are therefore too long.
            p->PropertySize = std::string_view(name).find("NAME") != std::string_view::npos ? 10 : 40;
            graph_.ContactProperties.Add(std::move(p));
        }
        auto region = std::make_unique<TDirectoryRegion>();
        region->RegionRef = "REG000001";
        region->RegionName = "North";
        // Copied before the call that gives region away, since arguments have no fixed order of
        // evaluation and the pointer could already be empty when its reference is read.
        const std::string key = region->RegionRef;
        graph_.DirectoryDetails.Regions.Add(key, std::move(region));
        // The template's own headings, so each caption maps to its own column and the cases can
        // use templateRow as it is.
        ASSERT_TRUE(TImportColumns::Map(headings(), columns_, nullptr));
    }
    TQDXStaticDetails graph_;
    TImportColumns columns_;
};

// Each case is one row with the verdict, the report lines in order and, where something of the
// item matters, a check on it. A row is either rejected with a line, accepted with the offending
// field emptied and a line, or accepted with a silent correction.
TEST_F(ImportRowChecks, EachRuleRejectsWarnsOrMendsAsItSays) {
    using Check = std::function<bool(const TDirectoryItem&)>;
    struct Case {
        const char* what;
        Cells cells;
        bool accepted;
        std::vector<std::string> lines;
        Check check;
    };
    const Cells ann = {{"First Name", "Ann"}, {"Last Name", "Lee"}, {"Device", "2001"}};
    // Ann Lee's row with captions replaced or added. It works on a copy, so no case changes the
    // base of the next.
    auto with = [&](Cells more) {
        Cells c = ann;
        for (auto& [k, v] : more)
            c[k] = v;
        return c;
    };
    const Case cases[] = {
        {"no names",
         {{"Device", "2001"}},
         false,
         {"[First Name/Last Name] contains invalid information."},
         nullptr},
        {"one long name",
         with({{"First Name", "Annabelle-Rose"}}),
         true,
         {"[First Name] has crossed maximum allowed number of characters."},
         [](const TDirectoryItem& i) { return i.FirstName.empty() && i.FullName == " Lee"; }},
        // The only name too long: nothing usable is left.
        {"only name long",
         {{"First Name", "Annabelle-Rose"}, {"Device", "2001"}},
         false,
         {"[First Name] has crossed maximum allowed number of characters."},
         nullptr},
        {"both long",
         with({{"First Name", "Annabelle-Rose"}, {"Last Name", "Leeward-Smith"}}),
         false,
         {"[First Name] and [Last Name] has crossed maximum allowed number of characters."},
         nullptr},
        {"hyphen device",
         with({{"Device", "201-5"}}),
         false,
         {"[Device] contains invalid information."},
         nullptr},
        {"no device", with({{"Device", "  "}}), false, {"[Device] contains invalid information."}, nullptr},
        {"blanks kept",
         with({{"Device", " 2001 "}}),
         true,
         {},
         [](const TDirectoryItem& i) { return i.Device == " 2001 "; }},
        {"letter in business",
         with({{"Business 1", "0113a"}, {"Mobile", "07700 900"}}),
         true,
         {"[Business 1] contains invalid information."},
         [](const TDirectoryItem& i) { return i.Business1.empty() && i.Mobile == "07700 900"; }},
        {"no title property",
         with({{"Title", "Dr"}}),
         true,
         {"[Title] has crossed maximum allowed number of characters."},
         [](const TDirectoryItem& i) { return i.Title.empty(); }},
        {"keywords",
         with({{"Keywords", "Sales Team,\"Key Accounts\""}}),
         true,
         {},
         [](const TDirectoryItem& i) {
             // Blanks and commas both separate keywords, except inside quotes, which hold "Key
             // Accounts" together and are themselves dropped.
             return i.Keywords == std::vector<std::string>{"Sales", "Team", "Key Accounts"};
         }},
        {"alternate pairs",
         with({{"Alternate Branches List", "Leeds,York"}, {"Alternate Department List", "A,B,C"}}),
         true,
         {"[Alternate Branch] - [Alternate Department] relation contain(s) incorrect information."},
         [](const TDirectoryItem& i) {
             // Two branches cannot be paired with three departments, and both lists are emptied,
             // not just the surplus entry.
             return i.AlternateBranches.empty() && i.AlternateDepartments.empty();
         }},
        {"notes lines",
         with({{"Contact Info", "Mornings\nonly"}}),
         true,
         {},
         [](const TDirectoryItem& i) { return i.ContactInfo == "Mornings\r\nonly"; }},
        {"region by name",
         with({{"Location", " north "}}),
         true,
         {},
         [](const TDirectoryItem& i) { return i.Location == "North"; }},
        {"no such region",
         with({{"Location", "Nowhere"}}),
         true,
         {"[Location] contains invalid information."},
         [](const TDirectoryItem& i) { return i.Location.empty(); }},
        {"web incomplete",
         with({{"Web Directory Indicator", "y"}, {"Web Directory Ext", "4001"}}),
         true,
         {"[Web Directory] information not complete."},
         [](const TDirectoryItem& i) { return i.Web && i.WebDirectoryIndicator == "No"; }},
        {"not a web row",
         with({{"Web Directory Indicator", "yes "}, {"Windows Login Name", "ann"}}),
         true,
         {},
         [](const TDirectoryItem& i) { return !i.Web && i.WindowsLoginName.empty(); }},
    };
    // The item, the lines and the warning count start afresh for each case, so nothing carries
    // over from the one before.
    for (const Case& c : cases) {
        TDirectoryItem item;
        std::vector<TImportLine> lines;
        int warnings = 0;
        // 7 stands for the record's number and has to come back unchanged in each line's
        // ContactNo.
        EXPECT_EQ(CheckImportRow(templateRow(c.cells), columns_, graph_, 7, item, lines, warnings),
                  c.accepted)
            << c.what;
        std::vector<std::string> texts;
        for (const TImportLine& line : lines) {
            texts.push_back(line.Description);
            EXPECT_EQ(line.ContactNo, 7);
            // Image and Status say the same thing as a picture number and as text, so they have to
            // agree: 0 for a rejected row, 1 for a dropped property, otherwise a modified one.
            EXPECT_EQ(line.Status, line.Image == 0   ? "Not Imported"
                                   : line.Image == 1 ? "Property Ignored"
                                                     : "Modified");
        }
        EXPECT_EQ(texts, c.lines) << c.what;
        // A case with a null check is judged by its verdict and lines alone; calling an empty
        // std::function would throw.
        if (c.check) {
            EXPECT_TRUE(c.check(item)) << c.what;
        }
    }
    // Captions in another order and letter case, with a column more, are found; one missing is named.
    std::vector<std::string> captions = headings();
    std::reverse(captions.begin(), captions.end());
    // The same words in another letter case, so the mapping has to find the column all the same.
    captions[3] = "web directory EXT";
    captions.insert(captions.begin(), "Extra");
    TImportColumns columns;
    EXPECT_TRUE(TImportColumns::Map(captions, columns, nullptr));
    // Of 54 columns, reversing moves column 2 to 53 - 2 = 51, and the extra caption in front moves
    // it on to 52.
    EXPECT_EQ(columns.At[2], 54 - 2); // First Name
    // The caption has to be present as spelled here: find would otherwise return end(), which
    // erase must not be given.
    captions.erase(std::find(captions.begin(), captions.end(), "CC"));
    std::string missing;
    EXPECT_FALSE(TImportColumns::Map(captions, columns, &missing));
    EXPECT_EQ(missing, "CC");
}

// The bytes of an encoded surrogate are the suite's letters like any others: written as their
// characters, they keep the workbook readable (a lone surrogate made libfreexl refuse it) and
// come back as they were.
TEST(ImportWorkbook, BothReadersGiveTheSameCellsAndAnEncodedSurrogateKeepsTheWorkbookReadable) {
    // The process id keeps two runs of the test program out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("import-read-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Row 1 has a caption with blanks around it, row 2 is empty throughout, row 3 carries the
    // surrogate's bytes and row 4 has its one text between two empty cells.
    const std::vector<std::vector<std::string>> rows = {
        {"Title", " First Name ", "Device"}, {"", "", ""}, {"Dr", "Ann\xed\xa4\xa0", "2001"}, {"", "Bo", ""}};
    const std::string xls = (folder / "a.xls").string(), xlsx = (folder / "a.xlsx").string();
    ASSERT_TRUE(WriteXlsWorkbook(xls, "Sheet1", rows, nullptr));
    writeXlsx(xlsx, rows);
    for (const std::string& path : {xls, xlsx}) {
        TImportSheet sheet;
        // Asked for as "sheet1" while both files call it "Sheet1": the name is matched without
        // regard to letter case.
        ASSERT_TRUE(ReadImportWorkbook(path, "sheet1", sheet)) << path;
        EXPECT_EQ(sheet.Captions, (std::vector<std::string>{"Title", "First Name", "Device"}));
        ASSERT_EQ(sheet.Rows.size(), 2u); // the empty row 2 is no record
        // SheetRow is the row number a user sees in the sheet, from 1 and with the header and
        // empty rows counted, so the first record here is row 3 and not 1.
        EXPECT_EQ(sheet.Rows[0].SheetRow, 3);
        EXPECT_EQ(sheet.Rows[0].Cells, (std::vector<std::string>{"Dr", "Ann\xed\xa4\xa0", "2001"}));
        EXPECT_EQ(sheet.Rows[1].Cells, (std::vector<std::string>{"", "Bo", ""}));
        // Neither file has a sheet of this name. The .xlsx does have a part called sheet2.xml, but
        // that belongs to "Notes", so a reader going by part names would be caught here.
        EXPECT_FALSE(ReadImportWorkbook(path, "Sheet2", sheet));
    }
    // With an error code the clean-up does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The workbook is swapped for a FIFO the moment the reader first opens it (fanotify holds that
// open until it is answered): a reader that goes back to the name meets the FIFO and waits for a
// writer, one that reads through what it opened gets the sheet it checked.
TEST(ImportWorkbook, AWorkbookSwappedForAFifoOnceOpenedIsReadFromTheFileThatWasOpened) {
    // This class of fanotify group can hold an open until it is answered. The kernel grants it to
    // privileged processes only, which is why the test is skipped where the call fails.
    const int fan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (fan < 0)
        GTEST_SKIP() << "no fanotify here: " << std::strerror(errno);
    const fs::path folder = fs::temp_directory_path() / ("import-swap-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::vector<std::string>> rows = {{"Title", "First Name"}, {"Dr", "Ann"}};
    for (const std::string name : {"a.xls", "a.xlsx"}) {
        const std::string path = (folder / name).string(), fifo = (folder / "fifo").string();
        if (name == "a.xls")
            ASSERT_TRUE(WriteXlsWorkbook(path, "Sheet1", rows, nullptr));
        else
            writeXlsx(path, rows);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Marked only after the workbook is written: the answering thread does not run yet, and an
        // open by the writer would wait with nobody to release it.
        ASSERT_EQ(::fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.c_str()), 0) << path;
        std::atomic<bool> done{false};
        // The answers have to come from another thread, because the reader sleeps inside its
        // open() until one is written.
        std::thread answer([&] {
            bool swapped = false;
            while (!done) {
                pollfd ready{fan, POLLIN, 0};
                // The 20 ms limit lets the loop look at done again when no event comes; without it
                // the thread could wait forever after the last open.
                if (::poll(&ready, 1, 20) <= 0)
                    continue;
                // Aligned because the bytes are read in place as event structures.
                alignas(fanotify_event_metadata) char buffer[4096];
                ssize_t n = ::read(fan, buffer, sizeof buffer);
                for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, n);
                     event = FAN_EVENT_NEXT(event, n)) {
                    // Renaming before the answer is what makes the test: the held open already
                    // belongs to the workbook, while the name leads to the FIFO from here on. Only
                    // the first successful rename counts; if one fails, the next event tries
                    // again.
                    if (!swapped)
                        swapped = ::rename(fifo.c_str(), path.c_str()) == 0;
                    // Each event needs its answer, or the open it stands for stays blocked. It
                    // also brings a descriptor of its own, which has to be closed here.
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    EXPECT_EQ(::write(fan, &allow, sizeof allow), static_cast<ssize_t>(sizeof allow));
                    ::close(event->fd);
                }
            }
        });
        TImportSheet sheet;
        // Run apart from the test's thread, so that a reader stuck on the FIFO can be noticed
        // after 30 seconds.
        auto read = std::async(std::launch::async, [&] { return ReadImportWorkbook(path, "Sheet1", sheet); });
        if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": the reader waits on the FIFO swapped in";
            // Opening the FIFO for writing wakes a reader blocked on it, and closing gives it end
            // of file, so that the get() below returns. O_NONBLOCK makes the open fail rather than
            // wait when nobody is reading.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_TRUE(read.get()) << name;
        // Set only when the read has ended, since until then further opens may need an answer. The
        // join comes before the next ASSERT: leaving the scope with a joinable thread would end
        // the whole program.
        done = true;
        answer.join();
        EXPECT_EQ(sheet.Captions, rows[0]) << name;
        ASSERT_EQ(sheet.Rows.size(), 1u) << name;
        EXPECT_EQ(sheet.Rows[0].Cells, rows[1]) << name;
        // Checks the test itself: had the rename not happened, a reader that goes back to the name
        // would pass as well.
        EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo) << name << ": the swap did not happen";
        // This removes the FIFO, which has taken the workbook's name. Its old name is free since
        // the rename, so the next round can make a new one.
        fs::remove(path);
    }
    ::close(fan);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// libfreexl reads past its own stack buffer opening malformed_compound.xls (a sanitizer build's
// child dies of it, a plain build's libfreexl refuses it); a child made to die, to fail, to write
// rubbish or to hang gives "not a workbook" as well, and the next read works, in a child that
// holds none of our descriptors. The stream refuses
// what no reader makes.
TEST(ImportWorkbook, AnXlsFileIsReadInAChildWhoseCrashOrRubbishIsNoWorkbook) {
    const fs::path folder = fs::temp_directory_path() / ("import-child-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string xls = (folder / "a.xls").string();
    ASSERT_TRUE(WriteXlsWorkbook(xls, "Sheet1", {{"Title", "Name"}, {"Dr", "Ann"}}, nullptr));
    TImportSheet sheet;
    EXPECT_FALSE(ReadImportWorkbook(IMPORT_TEST_DATA "/malformed_compound.xls", "Sheet1", sheet));
    // What the child does in place of the read: die of a signal, end with an error, end well after
    // writing five bytes that are no encoded sheet, or never end. The hook gets the descriptor the
    // child writes its result to.
    const struct {
        const char* name;
        void (*hook)(int fd);
    } children[] = {
        {"killed", [](int) { ::raise(SIGKILL); }},
        {"aborted", [](int) { std::abort(); }},
        {"failed", [](int) { ::_exit(3); }},
        {"rubbish", [](int fd) { ::_exit(::write(fd, "\x01\0\0\0\xff", 5) == 5 ? 0 : 4); }},
        {"hung",
         [](int) {
             // pause() returns after a handled signal, hence the loop.
             for (;;)
                 ::pause();
         }},
    };
    // Only the hung child runs into this limit; a short one keeps the test quick.
    import_testing::XlsChildTimeoutMs = 300;
    for (const auto& child : children) {
        import_testing::XlsChildHook = child.hook;
        // Filled beforehand, so the check below shows that a failed read empties the sheet and
        // does not merely leave it alone.
        sheet.Captions = {"stale"};
        EXPECT_FALSE(ReadXlsSheet(xls, "Sheet1", sheet)) << child.name;
        EXPECT_TRUE(sheet.Captions.empty() && sheet.Rows.empty()) << child.name;
    }
    // The child keeps no descriptor of ours but its pipe, and dumps no core.
    static int ours = -1;
    // Held in a static because the hook is a plain function pointer and cannot capture a local.
    ours = ::open(xls.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(ours, 0);
    // Runs in the child and returns when all is well, which lets the real read go on. An inherited
    // descriptor or a core limit above 0 ends the child with 5, and the read then fails in the
    // parent.
    import_testing::XlsChildHook = [](int) {
        rlimit core{};
        if (::fcntl(ours, F_GETFD) != -1 || ::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0)
            ::_exit(5);
    };
    // This read has to succeed, so the 300 ms meant for the hung child are lifted first.
    import_testing::XlsChildTimeoutMs = 120'000;
    ASSERT_TRUE(ReadXlsSheet(xls, "Sheet1", sheet));
    ::close(ours);
    // The hook is global and would otherwise run in the child of any later read in this program.
    import_testing::XlsChildHook = nullptr;
    ASSERT_EQ(sheet.Rows.size(), 1u);
    EXPECT_EQ(sheet.Rows[0].Cells, (std::vector<std::string>{"Dr", "Ann"}));

    // Two records in rows 2 and 5: row numbers may have gaps, and a record may have empty cells as
    // long as one is filled.
    const TImportSheet good{{"A", "B"}, {{2, {"x", ""}, {}}, {5, {"", "y"}, {}}}};
    const std::string bytes = EncodeImportSheet(good);
    ASSERT_TRUE(DecodeImportSheet(bytes, sheet));
    // Encoding the decoded sheet again gives the same bytes, which shows that nothing was lost
    // without comparing field by field.
    EXPECT_EQ(EncodeImportSheet(sheet), bytes);
    // One fault each: a record in row 1, which is the header's; two records both in row 3; and a
    // record whose cells are all empty.
    const TImportSheet bad[] = {
        {{"A"}, {{1, {"x"}, {}}}}, {{"A"}, {{3, {"x"}, {}}, {3, {"y"}, {}}}}, {{"A"}, {{2, {""}, {}}}}};
    // The good stream one byte short and one byte too long come first, so both a cut and a
    // trailing rest are covered.
    for (const std::string& stream :
         {bytes.substr(0, bytes.size() - 1), bytes + '\0', EncodeImportSheet(bad[0]),
          EncodeImportSheet(bad[1]), EncodeImportSheet(bad[2])}) {
        EXPECT_FALSE(DecodeImportSheet(stream, sheet)) << ::testing::PrintToString(stream);
        // sheet held the good data after the decode above, so each refusal has to clear it.
        EXPECT_TRUE(sheet.Captions.empty() && sheet.Rows.empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// ---- The run ----

class DirectoryImportSite : public AcdEditorSite {
protected:
    // The base class goes first, since the statements below need its database.
    void SetUp() override {
        AcdEditorSite::SetUp();
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        int n = 0;
        // The references are numbered in list order, so FIRST_NAME is P_1 and KEYWORD is P_5;
        // Anna's row below and a later query rely on those numbers. A property left out here has
        // no limit, and values for it are refused.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "FULL_NAME", "EMAIL", "KEYWORD", "DEPARTMENT",
                                 "INTNL", "BUSN1", "MOBLE", "COMPANY_NAME", "NOTES"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 std::to_string(++n) + "', '" + name + "', 50, 'N', 'Y')");
        // Anna, listed before any import.
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type) VALUES ('CON000001', 'INTNL')");
        exec("INSERT INTO Contact_Items VALUES ('ITM000001', 'CON000001', 'P_1', 'Anna', 1)");
        exec("INSERT INTO Contact_Numbers VALUES ('NUM000001', 'CON000001', '2001', 'INTNL', NULL)");
        // Anna's rows were inserted by hand, so the counters are set past their numbers; otherwise
        // the first new contact could ask for a reference that is taken.
        connect(0).execute("UPDATE Unique_Numbers SET Contact_Unique = 10, Contact_Number_Unique = 10, "
                           "Contact_Item_Unique = 100, Agent_Unique = 10");
        folder_ = fs::temp_directory_path() / ("import-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // The directory was built on the editor, and both on the base's context, so they are
        // destroyed in the reverse order and before the base tears down.
        directory_.reset();
        editor_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        AcdEditorSite::TearDown();
    }
    // Has to be called before run() and dump(), which use both pointers unchecked. Messages shown
    // while starting up are dropped, so a test sees only those of its own import.
    TGatewayDirectory& open() {
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        messages_.shown.clear();
        directory_ = std::make_unique<TGatewayDirectory>(*editor_, context_);
        directory_->ShowMainDirectory();
        return *directory_;
    }
    // The captions become row 1, so rows[0] ends up in sheet row 2 and record n in row n + 1.
    std::string workbook(const std::string& name, const std::vector<Cells>& rows, bool xlsx = false) {
        std::vector<std::vector<std::string>> cells = {headings()};
        for (const Cells& row : rows)
            cells.push_back(templateRow(row));
        const std::string path = (folder_ / name).string();
        if (xlsx) {
            writeXlsx(path, cells);
        } else {
            std::string error;
            EXPECT_TRUE(WriteXlsWorkbook(path, "Sheet1", cells, &error)) << error;
        }
        return path;
    }
    // The blanks put around the path have to be trimmed by the import. The caption check holds for
    // refused files as well: the button reads "&Close" however the run ended.
    std::unique_ptr<TDirectoryImport> run(const std::string& path,
                                          const std::vector<std::string>& captions = {}) {
        auto import = std::make_unique<TDirectoryImport>(*editor_, *directory_);
        import->SetEnvironment("  " + path + " ", captions);
        import->PerformDataTransfer();
        EXPECT_EQ(import->AbortCaption, "&Close");
        return import;
    }
    static std::string status(const TDirectoryImport& import, const std::string& line) {
        for (const auto& [text, count] : import.StatusLines)
            if (text == line)
                return count;
        return "<none>";
    }
    // Every internal contact: its names, numbers and items, in list order.
    std::vector<std::string> dump() const {
        // One line of text per contact lets a test compare the whole directory at once. Numbers
        // and items keep their list order, so a mere change of order counts as a difference too.
        std::vector<std::string> out;
        const TQDXStaticDetails& g = *editor_->Graph();
        for (int i = 0; i < g.InternalContacts.Count(); ++i) {
            const TContactDetails& c = *g.InternalContacts.Items(i);
            std::string line = c.FirstName + " " + c.LastName + ":";
            for (const auto& phone : c.Phones)
                line += " " + phone->DeviceType + "=" + phone->DeviceNumber;
            for (const auto& item : c.Items)
                line += " " + g.ContactProperties.FindByRef(item->PropertyRef)->PropertyName + "=" +
                        item->PropertyData;
            for (const auto& k : c.Keywords)
                line += " K=" + k->PropertyData;
            line += " notes=" + c.Information;
            out.push_back(line);
        }
        return out;
    }
    // The order matters: Ben is the second record and thus sheet row 3, and tests below change his
    // keywords or make his row fail by that position.
    const std::vector<Cells> three_ = {
        {{"First Name", "Ann"}, {"Last Name", "Lee"}, {"Device", "3001"}, {"Business 1", "0113 555"}},
        {{"First Name", "Ben"},
         {"Last Name", "Kay"},
         {"Device", "3002"},
         {"Keywords", "plumbing,\"gas safe\""}},
        {{"First Name", "Cy"}, {"Last Name", "Roe"}, {"Device", "3003"}, {"Contact Info", "Mornings\nonly"}},
    };
    fs::path folder_;
    std::unique_ptr<TCTGatewayEditor> editor_;
    std::unique_ptr<TGatewayDirectory> directory_;
};

// Runs on both engines, unlike the fixture below.
class DirectoryImport : public DirectoryImportSite {};
// What does not depend on the engine.
class DirectoryImportRun : public DirectoryImportSite {};

TEST_P(DirectoryImport, ATemplateWorkbookMergesByItsMatchingFieldsAndTheSameRowsAsXlsxGiveTheSameDirectory) {
    TGatewayDirectory& d = open();
    const std::string xls = workbook("three.xls", three_);
    auto first = run(xls);
    EXPECT_EQ(status(*first, "Record(s) Found"), "3");
    EXPECT_EQ(status(*first, "Record(s) Transfered"), "3");
    EXPECT_EQ(status(*first, "Record(s) with error(s)"), "0");
    EXPECT_EQ(first->ProgressLabel, "Directory Import: 100% completed with 0 error(s) and 0 warning(s).");
    // One less than the number of records.
    EXPECT_EQ(first->ProgressMax, 2);
    EXPECT_TRUE(first->Lines.empty());
    // Anna stays: nothing was emptied first.
    const std::vector<std::string> after = dump();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], "Anna : INTNL=2001 FIRST_NAME=Anna notes=");
    EXPECT_EQ(after[1],
              "Ann Lee: INTNL=3001 BUSN1=0113 555 FIRST_NAME=Ann LAST_NAME=Lee FULL_NAME=Ann Lee notes=");
    EXPECT_EQ(
        after[2],
        "Ben Kay: INTNL=3002 FIRST_NAME=Ben LAST_NAME=Kay FULL_NAME=Ben Kay K=plumbing K=gas safe notes=");
    EXPECT_EQ(after[3],
              "Cy Roe: INTNL=3003 FIRST_NAME=Cy LAST_NAME=Roe FULL_NAME=Cy Roe notes=Mornings\r\nonly");
    // Their internal numbers are directory devices.
    ASSERT_NE(editor_->Graph()->DirectoryGroups.DefaultGroup, nullptr);
    // Three and not four: Anna's number was put straight into its table and did not pass through
    // the import.
    EXPECT_EQ(editor_->Graph()->DirectoryGroups.DefaultGroup->Numbers.Count(), 3);

    // Again, matched by last and first name: the three are updated, none added.
    auto again = run(xls, {"Last Name", "First Name"});
    // Captions go in and property names come out, in the order they were given.
    EXPECT_EQ(again->MatchingKeys(), (std::vector<std::string>{"LAST_NAME", "FIRST_NAME"}));
    EXPECT_EQ(dump(), after);
    // The same rows as .xlsx, Ben's keywords changed: replaced, still four contacts.
    std::vector<Cells> changed = three_;
    changed[1]["Keywords"] = "heating";
    // Matched by name, Ben's record replaces his keywords: "heating" takes the place of both old
    // ones and is not added to them.
    run(workbook("three.xlsx", changed, true), {"Last Name", "First Name"});
    std::vector<std::string> expected = after;
    expected[2] = "Ben Kay: INTNL=3002 FIRST_NAME=Ben LAST_NAME=Kay FULL_NAME=Ben Kay K=heating notes=";
    EXPECT_EQ(dump(), expected);
    // No matching fields: every row a new contact.
    run(xls);
    // The four from before and three new ones, although the names are the same: without matching
    // fields nothing is compared.
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), 7);

    editor_->MarkModified(); // as the import type choice does when it closes
    ASSERT_TRUE(editor_->OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Contact_Unique_Ref FROM Contact_Header").size(), 7u);
    // P_5 is KEYWORD. "heating" belongs to the Ben changed by the .xlsx, while the other two came
    // with the second Ben, added by the last run from the unchanged workbook.
    EXPECT_EQ(
        column(1, "SELECT Property_Data FROM Contact_Items WHERE Contact_Property_Ref = 'P_5' ORDER BY 1"),
        (std::vector<std::string>{"gas safe", "heating", "plumbing"}));
    (void)d;
}

// The names cross both workbooks in their own encodings: an .xlsx's UTF-8 comes in as the suite's
// bytes, a character it cannot hold as its nearest letter or "?" with a warning for the record and
// field; the export writes the suite's bytes as UTF-16 and they come back as they were.
TEST_P(DirectoryImportRun, NamesCrossTheWorkbooksInTheirEncodingsAndASubstitutionIsWarned) {
    open();
    std::vector<Cells> utf8, own;
    std::vector<std::string> expected;
    // Raised before use, so the first number is 3101, clear of Anna's 2001.
    int device = 3100;
    for (const auto& name : platform::testing::kEuropeanNames) {
        const std::string number = std::to_string(++device);
        // The same people in two encodings: UTF-8 for the .xlsx and Windows-1252 for the .xls.
        // What is expected in the directory is Windows-1252 in both cases.
        utf8.push_back({{"First Name", name.utf8}, {"Last Name", "Doe"}, {"Device", number}});
        own.push_back({{"First Name", name.windows1252}, {"Last Name", "Doe"}, {"Device", number}});
        expected.push_back(std::string(name.windows1252) + " Doe: INTNL=" + number + " FIRST_NAME=" +
                           name.windows1252 + " LAST_NAME=Doe FULL_NAME=" + name.windows1252 + " Doe notes=");
    }
    const std::vector<std::string> anna = dump();
    auto fromXlsx = run(workbook("names.xlsx", utf8, true));
    std::vector<std::string> lines;
    for (const TImportLine& l : fromXlsx->Lines)
        lines.push_back(std::to_string(l.ContactNo) + " " + l.Description + " " + l.Status);
    const std::string warned = std::string(" [First Name] ") + kImportSubstituted + " Modified";
    // Records 5 and 6 are the names with a character Windows-1252 cannot hold. They are imported
    // all the same, as the status "Modified" and the count of 0 errors show.
    EXPECT_EQ(lines, (std::vector<std::string>{"5" + warned, "6" + warned}));
    EXPECT_EQ(fromXlsx->ProgressLabel, "Directory Import: 100% completed with 0 error(s) and 2 warning(s).");
    std::vector<std::string> after = anna;
    after.insert(after.end(), expected.begin(), expected.end());
    EXPECT_EQ(dump(), after);

    const std::string xls = workbook("names.xls", own);
    std::ifstream in(xls, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is passed because the text has zero bytes in it: six characters make 12 bytes,
    // low byte first.
    EXPECT_NE(bytes.find(std::string("M\0\xfc\0l\0l\0e\0r\0", 12)), std::string::npos);   // UTF-16LE
    // The euro sign is one byte, 0x80, in Windows-1252 but U+20AC in UTF-16, so this finds a
    // writer that merely widens bytes. The letter ü would not, as its value is the same in both.
    EXPECT_NE(bytes.find(std::string("\xac\x20 \0E\0u\0r\0o\0", 12)), std::string::npos); // U+20AC
    auto fromXls = run(xls);
    EXPECT_TRUE(fromXls->Lines.empty());
    // No matching fields were given, so the same names are added a second time, after the first
    // set.
    after.insert(after.end(), expected.begin(), expected.end());
    EXPECT_EQ(dump(), after);
}

TEST_P(DirectoryImportRun, RefusedFilesReadNoRowAndRefusedRowsWriteNothing) {
    open();
    // Not a workbook; a workbook without "Sheet1"; a missing file; one that libfreexl overreads.
    const std::string text = (folder_ / "notes.xls").string();
    // Plain text under a workbook's extension: the name alone must not get it accepted.
    std::ofstream(text) << "Title,First Name\n";
    std::string error;
    const std::string other = (folder_ / "other.xls").string();
    // A readable workbook with the right captions, whose only fault is the sheet's name.
    ASSERT_TRUE(WriteXlsWorkbook(other, "Contacts", {headings()}, &error)) << error;
    // A FIFO named as a workbook is refused without waiting for a writer.
    const std::string fifo = (folder_ / "pipe.xls").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {text, other, (folder_ / "absent.xlsx").string(),
                                    std::string(IMPORT_TEST_DATA "/malformed_compound.xls"), fifo}) {
        // Each refusal gives a single message, no status lines and the label for nothing read. The
        // messages are cleared after each path, so one refusal cannot pass for the next.
        auto refused = run(path);
        EXPECT_EQ(messages_.shown, std::vector<std::string>{kImportUnableToOpen}) << path;
        EXPECT_TRUE(refused->StatusLines.empty());
        EXPECT_EQ(refused->ProgressLabel, kImportNothingRead) << path;
        messages_.shown.clear();
    }
    // A caption missing.
    {
        std::vector<std::vector<std::string>> rows = {headings(), templateRow(three_[0])};
        // Column 48 is "CC"; with one letter more it is an unknown caption, and the message has to
        // name the column that is now missing.
        rows[0][48] = "CCX";
        ASSERT_TRUE(WriteXlsWorkbook(other, "Sheet1", rows, &error));
        run(other);
        EXPECT_EQ(messages_.shown,
                  (std::vector<std::string>{"The workbook has no column \"CC\".", kImportNotCompatible}));
        messages_.shown.clear();
    }
    // A header alone: nothing found, the bar at its end.
    auto empty = run(workbook("empty.xls", {}));
    EXPECT_EQ(status(*empty, "Record(s) Found"), "0");
    // With no record the bar has nothing to count, yet it must not stop short of its end.
    EXPECT_EQ(empty->ProgressPosition, empty->ProgressMax);
    EXPECT_EQ(empty->ProgressLabel, "Directory Import: 100% completed with 0 error(s) and 0 warning(s).");

    // A web row (a contact and its user, linked), an ACD row (a user only), and a row whose
    // reading fails: counted, nothing of it written.
    std::vector<Cells> rows = three_;
    // Extension and login name are both given, so this web row is complete, unlike the one in the
    // row checks that is turned back to "No".
    rows.push_back({{"First Name", "Dee"},
                    {"Last Name", "Web"},
                    {"Device", "3004"},
                    {"Web Directory Indicator", "Y"},
                    {"Web Directory Ext", "4004"},
                    {"Windows Login Name", "dee"}});
    // "CC" is what makes this an ACD row: it gives a user and no contact.
    rows.push_back({{"First Name", "Eve"}, {"Last Name", "Acd"}, {"Device", "3005"}, {"CC", "yes"}});
    const std::string path = workbook("five.xls", rows);
    const int before = editor_->Graph()->InternalContacts.Count();
    auto import = std::make_unique<TDirectoryImport>(*editor_, *directory_);
    import->ReadRow = [](const TImportSheet::Row& row) {
        // Row 1 is the header and row 2 Ann, so row 3 is Ben. The exception must cost only his
        // record, not the run.
        if (row.SheetRow == 3) throw std::runtime_error("the row could not be read");
    return row.Cells;
};
import->SetEnvironment(path, {});
import->PerformDataTransfer();
// Of five records Ben's fails and four are transferred, but only three add a contact, since Eve
// becomes a user.
EXPECT_EQ(import->Errors, 1);
EXPECT_EQ(status(*import, "Record(s) with error(s)"), "1");
EXPECT_EQ(status(*import, "Record(s) Transfered"), "4");
const TQDXStaticDetails& g = *editor_->Graph();
EXPECT_EQ(g.InternalContacts.Count(), before + 3); // Ann, Cy, Dee
for (int i = 0; i < g.InternalContacts.Count(); ++i) {
    const TContactDetails& c = *g.InternalContacts.Items(i);
    EXPECT_NE(c.FirstName, "Ben");
    EXPECT_NE(c.FirstName, "Eve");
    // Dee's contact points at its user through UserRef, and the web extension is kept with that
    // user.
    if (c.FirstName == "Dee") {
        EXPECT_EQ(c.Category, "WDIR");
        const TQDXAgentDetails* user = g.Agents.FindByRef(c.UserRef);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->WebDirExtension, "4004");
    }
}
// Exactly one: Eve is absent from the contacts, so this is the one place her row shows.
EXPECT_EQ(std::count_if(g.Agents.begin(), g.Agents.end(),
                        [](const auto& a) { return a->FullName == "Eve Acd"; }),
          1);

// A property without a limit: INTNL undefined rejects every row.
auto& properties = editor_->Graph() -> ContactProperties;
// A property that is not defined has a limit of 0, so even "3001" is too long and no row can keep
// its device.
properties.Delete(properties.IndexOfName("INTNL"));
auto limitless = run(workbook("three.xls", three_));
EXPECT_EQ(limitless->Errors, 3);
ASSERT_EQ(limitless->Lines.size(), 3u);
EXPECT_EQ(limitless->Lines[0].Description, "[Device] has crossed maximum allowed number of characters.");
// ContactNo counts records from 1 without the header: the first is 1 although it stands in sheet
// row 2.
EXPECT_EQ(limitless->Lines[0].ContactNo, 1);
EXPECT_EQ(limitless->Lines[2].ContactNo, 3);
EXPECT_EQ(limitless->ProgressLabel, "Directory Import: 100% completed with 3 error(s) and 0 warning(s).");
} // namespace

TEST_P(DirectoryImportRun, AnAbortStopsBeforeTheNextRowAndKeepsWhatWasDone) {
    open();
    const int before = editor_->Graph()->InternalContacts.Count();
    auto import = std::make_unique<TDirectoryImport>(*editor_, *directory_);
    TDirectoryImport* raw = import.get();
    import->OnRow = [&] { if (raw->ProgressPosition == 2) { messages_.answers = {ModalAnswer::Yes};
    // True here because the run is still going and the question was answered with Yes.
    EXPECT_TRUE(raw->AbortClicked());
}
}; // namespace admin::testing
import->SetEnvironment(workbook("three.xls", three_), {});
import->PerformDataTransfer();
EXPECT_TRUE(import->AbortMessageShown);
// Exactly one question: after the answer the run stops by itself and does not ask again.
EXPECT_EQ(messages_.shown, std::vector<std::string>{kImportAbortQuestion});
EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 1);
EXPECT_EQ(status(*import, "Record(s) Transfered"), "2");
// Two of three records, 66.7 percent, rounded up.
EXPECT_EQ(import->ProgressLabel, "Directory Import: 67% completed with 0 error(s) and 0 warning(s).");
EXPECT_FALSE(import->AbortClicked()); // "&Close"
}

// ---- The directory-server import ----

TEST(DcExchangeFiles, LinesSplitAtTheirFirstFiveCommasAndTheFinishFileIsCheckedFirst) {
    // The fields are last name, first name, department, company, e-mail and extension. After the
    // fifth comma the rest is one field, further commas included, and blanks are kept. With fewer
    // commas the last piece is still the extension: "Kay,Ben,3002" leaves the three in between
    // empty. A line without a comma is no record.
    struct Case {
        const char* line;
        bool record;
        std::vector<std::string> fields;
    } cases[] = {
        {"Lee,Ann,Sales,Acme,ann@example.org,3001",
         true,
         {"Lee", "Ann", "Sales", "Acme", "ann@example.org", "3001"}},
        {" Lee , Ann,,,, 3001 ,x", true, {" Lee ", " Ann", "", "", "", " 3001 ,x"}},
        {"Kay,Ben,3002", true, {"Kay", "Ben", "", "", "", "3002"}},
        {"3003", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        TDcRecord r;
        EXPECT_EQ(ParseDcImportLine(c.line, r), c.record) << c.line;
        // The fields of a refused line are not looked at.
        if (c.record) {
            EXPECT_EQ((std::vector<std::string>{r.LastName, r.FirstName, r.Department, r.Company, r.Email,
                                                r.Extension}),
                      c.fields)
                << c.line;
        }
    }
    std::vector<TDcRecord> records;
    std::vector<long> skipped;
    std::string error;
    EXPECT_TRUE(ReadDcExchange("Lee,Ann,,,,3001\r\nno commas\n\nKay,Ben,3002\nnot counted", " 4 \r\n",
                               records, skipped, &error));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(skipped, (std::vector<long>{2, 3}));
    // A trailing letter, nothing at all, a sign and a number far too large: each is refused as no
    // number, not read as far as it goes.
    for (const char* finish : {"12a", "", "-1", "99999999999"}) {
        EXPECT_FALSE(ReadDcExchange("Lee,Ann,,,,3001\n", finish, records, skipped, &error)) << finish;
        EXPECT_EQ(error, kDcFinishNotANumber);
    }
    // Two lines promised and one there: the data file is incomplete, so not even the line that did
    // arrive is used.
    EXPECT_FALSE(ReadDcExchange("Lee,Ann,,,,3001\n", "2", records, skipped, &error));
    EXPECT_EQ(error, kDcImportTooShort);
    // The successful read above left two records here, so a failure has to clear them.
    EXPECT_TRUE(records.empty());
    // A name or an address, with or without a port.
    for (const char* name : {"dcserver", "10.0.0.7:8080", "dc-1.example.org"})
        EXPECT_TRUE(ValidDcServerName(name)) << name;
    // Anything that would change the URL built around the name is refused: a path, a user part, a
    // query or a blank, as well as an empty port or one above 65535.
    for (const char* name : {"", "a/b", "host:", "host:99999", "user@host", "a b", "host?x"})
        EXPECT_FALSE(ValidDcServerName(name)) << name;
}

TEST_P(DirectoryImportRun, TheDirectoryServerImportTakesTheCheckedRecordsAndCancelEndsTheSecondWait) {
    HttpServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    TGatewayDirectory& d = open();
    const int before = editor_->Graph()->InternalContacts.Count();
    // Ann; a line without commas; an empty line; Anna again (names in another case, blanks around).
    server.put("VelLDAP/DCDirMain.asp",
               "Lee,Ann,Sales,Acme,ann@example.org,3001\nno commas\n\n, anna ,,,,2001\n");
    server.put("VelLDAP/VelFinish.txt", "4\n");
    const std::string name = "127.0.0.1:" + std::to_string(server.port());
    // Makes a new transfer for each run, since counts, status rows and the cancelled state belong
    // to the object. The blanks around the name have to be trimmed, and the CA file lets it accept
    // the test server's certificate.
    auto transfer = [&](bool allow) {
        d.AllowDuplicates = allow;
        auto t = std::make_unique<TDcTransfer>(*editor_, d);
        t->SetServerName(" " + name + " ");
        t->CAFile = server.caFile();
        return t;
    };
    std::string folder;
    auto t = transfer(false);
    // Called while the run waits, when the folder exists; its name is kept to check that it is
    // gone later.
    t->OnWait = [&](int) { folder = t->Folder(); };
    ASSERT_TRUE(t->Run()) << ::testing::PrintToString(messages_.shown);
    // The files lived in a folder of this user alone.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    std::vector<std::string> rows;
    for (const TDcTransfer::Row& r : t->StatusRows)
        rows.push_back(r.Status + "|" + r.Rows + "|" + std::to_string(r.Image));
    // Four lines split into two records and two malformed ones. Of the records, " anna " matches
    // the Anna of SetUp despite case and blanks, which leaves one contact to add. Image 1 marks
    // the rows that report a problem.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Extracting data from DC Directory|4|0", "Done.||0",
                        "Importing data from DC Directory|2|0", "Malformed lines skipped|2|1",
                        "Duplicates found. Total not imported|1|1", "Done, but with errors.||1"}));
    EXPECT_EQ(t->CancelCaption, "&OK");
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 1);
    // New contacts are appended, so the old count is the index of the first new one.
    const TContactDetails& ann = *editor_->Graph()->InternalContacts.Items(before);
    EXPECT_EQ(ann.LastName + "/" + ann.FirstName + "/" + ann.Department + "/" + ann.Email + "/" +
                  ann.Phones.ReturnNumberFromType("INTNL"),
              "Lee/Ann/Sales/ann@example.org/3001");
    // Destroying the transfer removes its folder.
    t.reset();
    EXPECT_FALSE(fs::exists(folder));

    // Allowed, Anna is no duplicate.
    t = transfer(true);
    ASSERT_TRUE(t->Run());
    EXPECT_EQ(t->Duplicates, 0);
    // One from the first run and two from this one: with duplicates allowed, Ann goes in a second
    // time as well.
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 3);

    // Cancel ends the wait for the finish file at once: no box, nothing imported.
    server.remove("VelLDAP/VelFinish.txt");
    t = transfer(false);
    // Wait 2 is the one for the finish file, which was just removed, so without the cancel the run
    // would go on waiting.
    t->OnWait = [&](int wait) {
        if (wait == 2)
            t->Cancel();
    };
    messages_.shown.clear();
    EXPECT_FALSE(t->Run());
    EXPECT_TRUE(t->Cancelled());
    EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 3);

    // A finish file whose count is no number stops the import before any contact.
    server.put("VelLDAP/VelFinish.txt", "four\n");
    // Duplicates are allowed here, so the unchanged count below is due to the refused finish file
    // and not to the duplicate check.
    t = transfer(true);
    EXPECT_FALSE(t->Run());
    EXPECT_EQ(messages_.shown, std::vector<std::string>{kDcFinishNotANumber});
    EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 3);

    // A certificate this computer does not trust, or a CA file that cannot be read: refused with
    // its own box, nothing imported; "localhost" is a name of the certificate as well.
    server.put("VelLDAP/VelFinish.txt", "4\n");
    // First no CA file at all, then one that does not exist. Neither may fall back to an unchecked
    // connection.
    for (const std::string& ca : {std::string(), server.caFile() + ".absent"}) {
        messages_.shown.clear();
        t = transfer(true);
        t->CAFile = ca;
        EXPECT_FALSE(t->Run()) << ca;
        EXPECT_EQ(messages_.shown, std::vector<std::string>{TDcTransfer::kCertificateRefused}) << ca;
        EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + 3);
    }
    t = transfer(false);
    t->SetServerName("localhost:" + std::to_string(server.port()));
    EXPECT_TRUE(t->Run());
    // Ann is known from the earlier runs and Anna from SetUp, so both are duplicates. Run() still
    // returns true, since finding nothing new is no failure.
    EXPECT_EQ(t->Duplicates, 2);

    // No server answers.
    server.stop();
    messages_.shown.clear();
    t = transfer(true);
    EXPECT_FALSE(t->Run());
    EXPECT_EQ(messages_.shown, std::vector<std::string>{TDcTransfer::kNoResponse});
}

// A plain-HTTP server is refused unless the administrator's setting allows it; then the import
// runs, with a warning in the operation log.
TEST_P(DirectoryImportRun, APlainHttpServerIsUsedOnlyWhenTheSettingAllowsItAndWarned) {
    HttpServer server;
    std::string error;
    // The second argument starts the server without TLS.
    ASSERT_TRUE(server.start(&error, false)) << error;
    server.put("VelLDAP/DCDirMain.asp", "Lee,Ann,Sales,Acme,ann@example.org,3001\n");
    server.put("VelLDAP/VelFinish.txt", "1\n");
    // Set before open(), so that the log is in place when the editor is built. The folder exists
    // since SetUp.
    context_.OpLog = std::make_unique<TOpLogFile>(folder_, "op.log");
    // Opens the file anew at each call and so sees what was written since the last one.
    const auto log = [this] {
        std::ifstream f(folder_ / "op.log");
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    TGatewayDirectory& d = open();
    const int before = editor_->Graph()->InternalContacts.Count();
    // The refused round has to come first: the log is not emptied in between, and a warning from
    // the allowed round would stay in it.
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        messages_.shown.clear();
        TDcTransfer t(*editor_, d);
        t.SetServerName("127.0.0.1:" + std::to_string(server.port()));
        t.PlainHttp = plain;
        // The setting alone decides the outcome, as the server and its files are the same in both
        // rounds.
        EXPECT_EQ(t.Run(), plain) << ::testing::PrintToString(messages_.shown);
        EXPECT_EQ(editor_->Graph()->InternalContacts.Count(), before + (plain ? 1 : 0));
        // Holds both ways: the warning has to be there when plain HTTP was used and absent when it
        // was refused.
        EXPECT_EQ(log().find("plain HTTP") != std::string::npos, plain) << log();
        if (!plain)
            EXPECT_EQ(messages_.shown, std::vector<std::string>{TDcTransfer::kNoResponse});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DirectoryImport, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);
INSTANTIATE_TEST_SUITE_P(SQLite, DirectoryImportRun, ::testing::Values(Engine::SQLite), engineName);

} // namespace
} // namespace admin::testing
