#include "dirsync/general_procedures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/lists/object.h"

namespace {

namespace fs = std::filesystem;

// Counts its live instances, so a test sees which objects a list freed.
struct CountedItem : console::TObject {
    static inline int live = 0;
    explicit CountedItem(int v = 0) : value(v) { ++live; }
    ~CountedItem() override { --live; }
    int value;
};

fs::path freshFolder(const char* tag) {
    std::string tmpl = (fs::temp_directory_path() / (std::string("dirsync_") + tag + "_XXXXXX")).string();
    return fs::path(::mkdtemp(tmpl.data()));
}

std::string slurpFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GenericObjectList, ReplacingAKeyFreesTheOldObjectAndKeepsOneEntry) {
    CountedItem::live = 0;
    {
        dirsync::TGenericObjectList<CountedItem> list;
        list.AddOrReplace("b", std::make_unique<CountedItem>(1));
        list.AddOrReplace("b", std::make_unique<CountedItem>(2));
        EXPECT_EQ(CountedItem::live, 1);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.FindObject("b")->value, 2);
        // Case-sensitive keys: "A" sorts before "a" and both stay.
        list.AddOrReplace("a", std::make_unique<CountedItem>(3));
        list.AddOrReplace("A", std::make_unique<CountedItem>(4));
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.GetKeyAt(0), "A");
        EXPECT_EQ(list.GetKeyAt(1), "a");
        EXPECT_EQ(list.GetKeyAt(2), "b");
        EXPECT_EQ(list.FindObject("B"), nullptr);
    }
    EXPECT_EQ(CountedItem::live, 0);
}

TEST(GenericObjectList, FindPositionGivesTheEqualOrNextKeyElseMinusOne) {
    dirsync::TGenericObjectList<CountedItem> list;
    EXPECT_EQ(list.FindPosition("x"), -1);
    list.AddOrReplace("b", std::make_unique<CountedItem>());
    list.AddOrReplace("d", std::make_unique<CountedItem>());
    const struct {
        const char* key;
        int pos;
    } cases[] = {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.FindPosition(c.key), c.pos) << c.key;
}

TEST(GenericPointerList, AddsAnObjectOnceAndRemovesOnlyItsOwn) {
    CountedItem::live = 0;
    dirsync::TGenericPointerList<CountedItem> list;
    auto first = std::make_unique<CountedItem>();
    CountedItem* raw = first.get();
    list.Add(std::move(first));
    list.Add(std::unique_ptr<CountedItem>(raw)); // the same object again
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOfPointer(raw), 0);
    CountedItem stranger;
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_EQ(CountedItem::live, 2);
    EXPECT_TRUE(list.Remove(raw));
    EXPECT_EQ(CountedItem::live, 1);
    EXPECT_EQ(list.IndexOfPointer(raw), -1);
}

TEST(BinarySearchList, IsTheVoiceServersKeyedList) {
    dirsync::TBinarySearchList list;
    EXPECT_EQ(list.Find("x"), -1);
    CountedItem item;
    list.Add("Smith", &item);
    EXPECT_EQ(list.Find("SMITH"), 0);
}

TEST(SyncConversions, TextsAndNumbers) {
    const struct {
        const char* text;
        bool ip;
    } ips[] = {
        {" 10.0.0.1 ", true}, {"1.2.3.4.5", false}, {"1.2.3", false}, {"1.2.3.x", false}, {"...", true}};
    for (const auto& c : ips)
        EXPECT_EQ(dirsync::IsIPAddress(c.text), c.ip) << c.text;
    EXPECT_TRUE(dirsync::YesToBool("YES"));
    EXPECT_FALSE(dirsync::YesToBool("Yes"));
    EXPECT_FALSE(dirsync::YesToBool("yes"));
    EXPECT_EQ(dirsync::BoolToUpperYesNo(true), "YES");
    EXPECT_EQ(dirsync::BoolToUpperYesNo(false), "NO");
    EXPECT_EQ(dirsync::PadRightWithChar("AB", 5, '#'), "AB###");
    EXPECT_EQ(dirsync::PadRightWithChar("ABCDE", 3, '#'), "ABCDE");
    EXPECT_EQ(dirsync::QuoteSQLText("\t"), "");
    EXPECT_EQ(dirsync::QuoteSQLText("O'Neil"), "O''Neil");
    const platform::TDateTime t = 45000.25;
    EXPECT_EQ(dirsync::IncDateTimeMs(0, t), t);
    EXPECT_EQ(dirsync::IncDateTimeMs(-5, t), t);
    EXPECT_DOUBLE_EQ(dirsync::IncDateTimeMs(86'400'000 / 4, t), 45000.5);
    EXPECT_EQ(dirsync::GetVersionInfoValue("NoSuchValue"), "");
}

TEST(SyncConversions, PropertyValueTypesAndPaths) {
    EXPECT_EQ(dirsync::PropertyValueType(" Logging File Name "), 1);
    EXPECT_EQ(dirsync::PropertyValueType("Lines Per File"), 2);
    EXPECT_EQ(dirsync::PropertyValueType("lines per file"), 0);
    EXPECT_EQ(dirsync::ServiceRegPath("CT Connection", "Primary"),
              "\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server\\CT Connection\\Primary");
    EXPECT_EQ(dirsync::ServiceRegPath(" ", ""), dirsync::kServiceRegRoot);
}

TEST(SyncTimeStamp, DayMonthAndHourWithoutLeadingZeros) {
    platform::DateTimeParts p;
    p.year = 2026, p.month = 3, p.day = 4, p.hour = 5, p.minute = 6, p.second = 7, p.millisecond = 8;
    EXPECT_EQ(dirsync::LogTimeStamp(platform::fromDateTime(platform::encodeDateTime(p))),
              "4/3/2026 5:06:07.008");
}

TEST(SyncRegistry, ReadsAndWritesByTheKeyRules) {
    const fs::path dir = freshFolder("reg");
    platform::Registry reg(dir / "registry.txt");
    const std::string key = dirsync::ServiceRegPath("Defaults", "");
    std::string text = "x";
    int32_t number = 0;
    EXPECT_FALSE(dirsync::ReadRegString(reg, key, "Server Name", text));
    EXPECT_FALSE(dirsync::WriteRegString(reg, key, "Server Name", "cds")); // text writes need the key
    EXPECT_TRUE(dirsync::WriteRegInteger(reg, key, "Server Port No.", 1862));
    EXPECT_TRUE(dirsync::ReadRegString(reg, key, "Server Name", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(dirsync::WriteRegString(reg, key, "Server Name", "cds"));
    EXPECT_TRUE(dirsync::ReadRegInteger(reg, key, "Server Port No.", number));
    EXPECT_EQ(number, 1862);
    EXPECT_FALSE(dirsync::ReadRegInteger(reg, key, "Server Name", number)); // a text
    EXPECT_FALSE(dirsync::ReadRegInteger(reg, key, "Absent", number));
    fs::remove_all(dir);
}

TEST(SyncLogs, RunAndWarningLinesAreWrittenIntoANewOwnerOnlyFolder) {
    const fs::path dir = freshFolder("log");
    dirsync::WriteRunLog("4000", "50", "Boom", "20", dir);
    dirsync::WriteWarningLog("High", "detail", dir);
    const std::string run = slurpFile(dir / "Log" / "LDAPRun.log");
    EXPECT_NE(run.find("\"ErrorCode:4000\",\"SubCode:50\",\"Description:Boom\",\"Information:20\"\n"),
              std::string::npos)
        << run;
    EXPECT_EQ(run.rfind("\"Date:", 0), 0u);
    EXPECT_NE(
        slurpFile(dir / "Log" / "LDAPWarnings.log").find("\"WarningLevel:High\",\"WarningDetail:detail\""),
        std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "Log" / "LDAPRun.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir / "Log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    fs::remove_all(dir);
}

} // namespace
