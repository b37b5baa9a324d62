/*
 * Checks reading, listing, rewriting, deleting and file round trips of IniFile with one awkward
 * sample text and a few small ones. Where lines are rewritten the whole output text is compared,
 * so a moved comment or a changed line end shows up as well as a wrong value. The tests that touch
 * the disk each make their own folder under /tmp and remove it at the end, so they share no files.
 */
#include "platform/ini.h"
#include "platform/testing/special_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using platform::IniFile;

namespace {

std::filesystem::path tempDir() {
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ini_test_XXXXXX";
    return std::filesystem::path(::mkdtemp(tmpl));
}

// Returns the bytes unconverted, so that CR LF line ends can be compared.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A template-like file with the awkward cases: duplicate sections, mixed case, blanks around
// "=", values that contain "=", comments, 8-bit bytes and LF-only line ends.
const char* const kSample = "; layout\r\n"
                            "stray=before any section\r\n"
                            "[GENERAL]\r\n"
                            "Windows = 2\r\n"
                            "  ApplicationMaximized\t=\tYes  \r\n"
                            "FocusedWindow=Sales = North\r\n"
                            "Colour=-16777201\r\n"
                            "Width=12abc\r\n"
                            "Height=abc\r\n"
                            "Big=2147483648\r\n"
                            "Neg=-2147483648\n"
                            "Empty=\n"
                            "windows=7\n"
                            "no equals sign here\n"
                            "[END]\r\n"
                            "\r\n"
                            "[ Win1 ]\r\n"
                            "Title=Caf\xe9 \xc9quipe\r\n"
                            "[END]\r\n"
                            "[general]\r\n"
                            "Windows=99\r\n"
                            "Extra=only in the duplicate\r\n";

} // namespace

// Besides the cases noted in the table: "[ Win1 ]" is found without its inner blanks, and
// "W\xcdN1" is not, because an accented letter does not equal its plain one.
TEST(IniFile, ReadsByProfileRules) {
    IniFile ini = IniFile::parse(kSample);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        {"GENERAL", "Windows", "2"},
        {"general", "WINDOWS", "2"},                   // names ignore case, first key wins
        {"GENERAL", "ApplicationMaximized", "Yes"},    // blanks and tabs trimmed
        {"GENERAL", "FocusedWindow", "Sales = North"}, // only the first "=" splits
        {"GENERAL", "Empty", ""},
        {"GENERAL", "Extra", std::nullopt}, // the duplicate section is not read
        {"GENERAL", "no equals sign here", std::nullopt},
        {"GENERAL", "stray", std::nullopt},     // keys before any section are not read
        {"win1", "title", "Caf\xe9 \xc9quipe"}, // bytes kept
        {"WIN1", "Title", "Caf\xe9 \xc9quipe"},
        {"W\xcdN1", "Title", std::nullopt},
        {"END", "Title", std::nullopt},
        {"Missing", "Windows", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ini.readString("GENERAL", "Missing", "No"), "No");
}

// The default is -5, a number no key in the sample holds, so a -5 shows that the default was
// taken. Big is one above INT32_MAX and gets it; Neg is exactly INT32_MIN and is read. Width stops
// at the first letter and gives 12.
TEST(IniFile, ReadsIntegersLikeTheProfileFunctions) {
    IniFile ini = IniFile::parse(kSample);
    struct Case {
        const char* key;
        int32_t expected;
    } cases[] = {
        {"Windows", 2},     {"Colour", -16777201}, {"Width", 12},   {"Height", -5},        {"Big", -5},
        {"Neg", INT32_MIN}, {"Empty", -5},         {"Missing", -5}, {"FocusedWindow", -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInt("GENERAL", c.key, -5), c.expected) << c.key;
}

// The second [END], the later [general] and the second "windows" are left out, as are the line
// without "=" and the key before the first header.
TEST(IniFile, ListsSectionsAndKeysOnce) {
    IniFile ini = IniFile::parse(kSample);
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"GENERAL", "END", "Win1"}));
    EXPECT_EQ(ini.keys("general"),
              (std::vector<std::string>{"Windows", "ApplicationMaximized", "FocusedWindow", "Colour", "Width",
                                        "Height", "Big", "Neg", "Empty"}));
    EXPECT_TRUE(ini.keys("nothing").empty());
}

TEST(IniFile, RewriteKeepsCommentsOrderAndWritesCrLf) {
    // The input has LF line ends only, so the CR LF in the expected text comes from writing.
    IniFile ini = IniFile::parse("; head\n[A]\nx=1\n; note in A\n\n[B]\ny=2\n");
    ini.writeString("a", "X", "10");                  // existing key keeps its place and spelling
    ini.writeInt("A", "z", -3);                       // new key after A's last key, before its comment
    ini.writeString("C", "w", " padded ");            // new section at the end, value trimmed
    ini.writeString("B", "evil", "v\r\n[A]\r\nx=99"); // cannot inject lines
    // The value written to evil ends at its first CR, so no second [A] appears in the text.
    EXPECT_EQ(ini.text(), "; head\r\n[A]\r\nx=10\r\nz=-3\r\n; note in A\r\n\r\n[B]\r\ny=2\r\nevil=v\r\n"
                          "[C]\r\nw=padded\r\n");
    EXPECT_EQ(ini.readInt("A", "x", 0), 10);

    // Key names ignore case here too: "Z" removes "z", and the second call finds nothing more.
    EXPECT_TRUE(ini.deleteKey("a", "Z"));
    EXPECT_FALSE(ini.deleteKey("a", "Z"));
    EXPECT_TRUE(ini.deleteSection("b"));
    EXPECT_FALSE(ini.hasSection("B"));
    // The blank line before [B] belonged to [A], so it outlives the deletion of B.
    EXPECT_EQ(ini.text(), "; head\r\n[A]\r\nx=10\r\n; note in A\r\n\r\n[C]\r\nw=padded\r\n");
}

// Were only the first [S] removed, the later [s] would become the first occurrence and a would
// read as 3.
TEST(IniFile, DeleteSectionRemovesDuplicatesToo) {
    IniFile ini = IniFile::parse("[S]\na=1\n[T]\nb=2\n[s]\na=3\n");
    EXPECT_TRUE(ini.deleteSection("S"));
    EXPECT_EQ(ini.text(), "[T]\r\nb=2\r\n");
}

TEST(IniFile, SavesAndLoadsFiles) {
    auto dir = tempDir();
    auto file = dir / "layout.tpl";

    // Nothing has been saved at this path yet.
    IniFile missing;
    EXPECT_TRUE(missing.load(file)); // a missing file reads as empty
    EXPECT_TRUE(missing.sections().empty());

    IniFile ini = IniFile::parse(kSample);
    // Adds a key to a section in the middle, so the file saved differs from the plain sample.
    ini.writeString("Win1", "Top", "10");
    ASSERT_TRUE(ini.save(file)) << ini.error();
    const std::string written = slurp(file);
    EXPECT_EQ(written, ini.text());
    EXPECT_EQ(written.find("\n\n"), std::string::npos); // every line ends in CR LF

    IniFile back;
    ASSERT_TRUE(back.load(file)) << back.error();
    EXPECT_EQ(back.text(), written); // saving again gives the same bytes
    EXPECT_EQ(back.readInt("WIN1", "TOP", 0), 10);

    IniFile bad;
    EXPECT_FALSE(bad.load(dir)); // a folder is not a profile
    EXPECT_FALSE(bad.error().empty());
    // The parent folder does not exist, so the write fails. save() is const but still sets the
    // error text.
    EXPECT_FALSE(ini.save(dir / "no" / "such" / "folder.ini"));
    EXPECT_FALSE(ini.error().empty());
    std::filesystem::remove_all(dir);
}

// A FIFO or a socket where a profile file is read is refused by name, never waited on.
TEST(IniFile, ASpecialFileIsRefusedWithoutWaiting) {
    using platform::testing::SpecialFile;
    const std::filesystem::path dir = tempDir();
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::Socket}) {
        SCOPED_TRACE(specialFileName(kind));
        const std::filesystem::path file = dir / "settings.ini";
        ASSERT_TRUE(platform::testing::makeSpecialFile(file, kind));
        IniFile ini;
        // Starts as true so that the check below can pass only when load() ran and returned false.
        bool loaded = true;
        EXPECT_TRUE(platform::testing::returnsWithoutAPeer(file, [&] { loaded = ini.load(file); }));
        EXPECT_FALSE(loaded);
        // The message must name the file as well as the reason.
        EXPECT_NE(ini.error().find(file.string() + ": not a regular file"), std::string::npos) << ini.error();
    }
    std::filesystem::remove_all(dir);
}
