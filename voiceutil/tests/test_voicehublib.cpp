// The library loaded by path as its callers load it: the C cases, and the checks that need the
// platform (the registry file, the error log, ODBC data sources, the simulated line API).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db_test_support.h"
#include "platform/db.h"
#include "platform/db_install.h"
#include "platform/registry.h"
#include "platform/riff.h"
#include "platform/tapi.h"
#include "platform/tapi_control.h"
#include "voicehublib_cases.h"

namespace {

using platform::db::testing::TempDir;
using ::testing::ElementsAre;

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Every test runs in a process of its own: a fresh library, a private data root (the registry
// file) and a private current folder (the error log).
class VoiceHubLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library folder as the test environment names it, for runs that do not pass it on.
        ::setenv("CALLPLEXA_LIBDIR", VOICEHUBLIB_TEST_LIBDIR, 0);
        ::setenv("CALLPLEXA_ROOT", root_.path().c_str(), 1);
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(cwd_.path());
        char error[512] = "";
        ASSERT_EQ(vhl_load(&lib_, VOICEHUBLIB_PATH, error, sizeof error), 0) << error;
    }
    void TearDown() override { std::filesystem::current_path(oldCwd_); }

    std::string logFile() const { return cwd_.file("VoiceHubLib.Log"); }

    TempDir root_{"vhlroot"};
    TempDir cwd_{"vhlcwd"};
    std::filesystem::path oldCwd_;
    VoiceHubLib lib_{};
    char report_[8192] = "";
};

TEST_F(VoiceHubLibTest, RegistryValuesReachTheMachineFileAndFaultsAreLogged) {
    EXPECT_EQ(vhl_registry_cases(&lib_, report_, sizeof report_), 0) << report_;

    platform::Registry machine(root_.file("registry.txt"));
    ASSERT_TRUE(machine.openKey("\\Software\\Vel Systems\\VoiceHub", false));
    EXPECT_EQ(machine.readString("Greeting"), "Hello");
    EXPECT_EQ(machine.readDword("Count"), 7u);
    EXPECT_TRUE(machine.keyExists("\\Software\\Vel Systems\\Other"));

    EXPECT_THAT(lines(logFile()), ElementsAre("GetIntKeyValue - General Protection Fault.",
                                              "GetIntKeyValue - General Protection Fault.",
                                              "GetStrKeyValue - General Protection Fault."));
    struct stat st {};
    ASSERT_EQ(::stat(logFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(VoiceHubLibTest, DamagedRegistryFileCannotBeReached) {
    {
        std::ofstream damaged(root_.file("registry.txt"));
        damaged << "[Software]\n\"A\"=\"b\"\n"; // no terminator line: cut short
    }
    ASSERT_EQ(lib_.InitRegistry(), 0);
    EXPECT_EQ(lib_.OpenRegKey(1, "Software"), 3);
    EXPECT_EQ(lib_.WriteStrKeyValue("A", "c"), 9);
    EXPECT_THAT(lines(logFile()), ElementsAre("WriteStrKeyValue - General Protection Fault."));
}

TEST_F(VoiceHubLibTest, RegistryObjectWithoutADataRootIsAFault) {
    ::setenv("CALLPLEXA_ROOT", root_.file("no/such/root").c_str(), 1);
    EXPECT_EQ(lib_.InitRegistry(), 9);
    EXPECT_EQ(lib_.OpenRegKey(1, "Software"), 2);
    EXPECT_THAT(lines(logFile()), ElementsAre("InitRegistry - General Protection Fault."));
}

TEST_F(VoiceHubLibTest, DataSourceOpensThroughTheDatabaseLayer) {
    platform::db::testing::OdbcSandbox sandbox;
    TempDir data{"vhldata"};
    platform::db::createDatabaseFile(data.file("Voice.db"));
    ASSERT_EQ(lib_.SetupODBC_DSN(" Microsoft Access Driver (*.mdb) ", " Voice Hub DB ",
                                 (data.path() + "/").c_str(), "Voice.mdb"),
              0);
    EXPECT_EQ(platform::db::DataSources::entry("Voice Hub DB", "Database"), data.file("Voice.db"));
    {
        auto c = platform::db::Connection::openDsn("Voice Hub DB");
        EXPECT_EQ(c.dbms(), platform::db::Dbms::SQLite);
        c.execute("CREATE TABLE ports (id INTEGER)");
        EXPECT_EQ(c.execute("INSERT INTO ports (id) VALUES (?)", {3}), 1);
    }
    // Refused by the installer: an unknown driver, no name, a folder that does not exist.
    EXPECT_EQ(lib_.SetupODBC_DSN("Paradox Driver", "X", data.path().c_str(), "/x.db"), -1);
    EXPECT_EQ(lib_.SetupODBC_DSN("Microsoft Access Driver (*.mdb)", "  ", data.path().c_str(), "/x.mdb"), -1);
    EXPECT_EQ(lib_.SetupODBC_DSN("Microsoft Access Driver (*.mdb)", "Y", data.file("none/").c_str(), "x.mdb"),
              -1);
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

// The simulated switch's request log lines of one function.
std::vector<std::string> requests(const std::string& function) {
    std::string text(tapisim_log(nullptr, 0) + 1, '\0');
    tapisim_log(text.data(), text.size());
    std::istringstream in(text.c_str());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(function + " ", 0) == 0)
            out.push_back(line);
    return out;
}

void addLine(const std::string& name) {
    const char* addresses[] = {"1000"};
    ASSERT_GE(tapisim_add_line(name.c_str(), "Simulated Switch", addresses, 1, 0), 0);
}

TEST_F(VoiceHubLibTest, LineListNamesChannelsAndGrowsTheCapabilitiesBuffer) {
    EXPECT_EQ(vhl_lines_before_list_cases(&lib_, report_, sizeof report_), 0) << report_;
    tapisim_reset();
    const std::string longName(300, 'L');
    addLine("Voice Port 1");
    addLine(longName);
    addLine("Voice Port 3");

    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 0);
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 1);
    int32_t count = -1, channel = -1;
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lib_.GetTAPIChannel("  voice port 3 ", &channel), 0);
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(lib_.GetTAPIChannel(longName.c_str(), &channel), 0);
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(lib_.GetTAPIChannel("Voice Port 9", &channel), 2);
    EXPECT_EQ(channel, 0);

    EXPECT_THAT(requests("lineNegotiateAPIVersion"),
                ElementsAre("lineNegotiateAPIVersion device=0 low=0x10003 high=0x20001"));
    // 252 bytes first; the size the second line asks for is kept for the third.
    const auto caps = requests("lineGetDevCapsA");
    ASSERT_EQ(caps.size(), 4u);
    EXPECT_THAT(caps[0], ::testing::EndsWith("device=0 api=0x20001 ext=0x0 size=252"));
    EXPECT_THAT(caps[1], ::testing::EndsWith("device=1 api=0x20001 ext=0x0 size=252"));
    EXPECT_THAT(caps[2], ::testing::HasSubstr("device=1 "));
    EXPECT_THAT(caps[3], ::testing::HasSubstr("device=2 "));
    const std::string grown = caps[2].substr(caps[2].rfind("size="));
    EXPECT_NE(grown, "size=252");
    EXPECT_THAT(caps[3], ::testing::EndsWith(grown));

    // Faults: no place for the answer.
    EXPECT_EQ(lib_.GetTAPIChannel("Voice Port 1", nullptr), 9);
    EXPECT_EQ(lib_.GetTotalTAPIChannels(nullptr), 9);
    EXPECT_THAT(lines(logFile()), ElementsAre("GetTAPILine - General Protection Fault.",
                                              "GetTotalTAPIChannels - General Protection Fault."));
}

TEST_F(VoiceHubLibTest, LineThatCannotBeReadEndsTheListWithTheNamesSoFar) {
    tapisim_reset();
    addLine("A");
    addLine("B");
    addLine("C");
    ASSERT_EQ(tapisim_fail("lineGetDevCapsA", 1, -1, -1, LINEERR_OPERATIONFAILED), 0);
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 2);
    int32_t count = -1, channel = -1;
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lib_.GetTAPIChannel("a", &channel), 0);
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(lib_.GetTAPIChannel("C", &channel), 2);
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 1);
}

TEST_F(VoiceHubLibTest, FailedNegotiationShutsTheSessionDown) {
    tapisim_reset();
    addLine("A");
    ASSERT_EQ(tapisim_fail("lineNegotiateAPIVersion", 0, -1, 1, LINEERR_INCOMPATIBLEAPIVERSION), 0);
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 2);
    EXPECT_EQ(requests("lineShutdown").size(), 1u);
    int32_t count = -1;
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 1);
    // The next attempt succeeds and lists the line.
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 0);
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(VoiceHubLibTest, NoLinesGiveAnEmptyList) {
    tapisim_reset();
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 0);
    int32_t count = -1, channel = -1;
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lib_.GetTAPIChannel("A", &channel), 2);
}

TEST_F(VoiceHubLibTest, MissingLineApiIsNotAvailable) {
    ::setenv("CALLPLEXA_TAPI_LIBRARY", cwd_.file("none/libtapisim.so").c_str(), 1);
    EXPECT_EQ(lib_.InitialiseTAPIChannels(), 2);
    int32_t count = -1;
    EXPECT_EQ(lib_.GetTotalTAPIChannels(&count), 1);
    EXPECT_EQ(count, 0);
    ::unsetenv("CALLPLEXA_TAPI_LIBRARY");
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(VoiceHubLibTest, TrimVoiceFileCases) {
    TempDir folder{"vhlwave"};
    EXPECT_EQ(vhl_trim_cases(&lib_, folder.path().c_str(), report_, sizeof report_), 0) << report_;
    // Nothing but the files the cases wrote: no temporary file stays behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("cut.wav", "ext.wav", "half.wav", "second.wav", "wide.wav"));
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(VoiceHubLibTest, TrimVoiceFileTouchesOnlyRegularFilesWithATimeBase) {
    TempDir folder{"vhlspecial"};
    const std::string good = folder.file("good.wav"), fifo = folder.file("fifo"),
                      link = folder.file("link.wav"), missing = folder.file("new.wav");
    const std::string samples(8000, '\x40');
    auto writeWave = [](const std::string& path, const platform::WaveFormat& format,
                        const std::string& data) {
        std::ofstream(path, std::ios::binary) << platform::encodeWave(format, data);
    };
    writeWave(good, platform::WaveFormat::pcm(1, 8000, 8), samples);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);

    // Special files as source or target: refused without waiting on or replacing them.
    struct FileCase {
        const char* what;
        std::string source, target;
    } files[] = {
        {"FIFO as source", fifo, missing},
        {"FIFO as target", good, fifo},
        {"link as target", good, link},
    };
    for (const auto& c : files)
        EXPECT_EQ(lib_.TrimVoiceFile(c.source.c_str(), -1, 100, c.target.c_str()), -1) << c.what;
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Format chunks that give no time base.
    struct FormatCase {
        const char* what;
        uint16_t channels, blockAlign;
        uint32_t avgBytesPerSec;
    } formats[] = {
        {"no channels", 0, 1, 8000},
        {"block align 0", 1, 0, 8000},
        {"no bytes per second", 1, 1, 0},
    };
    for (const auto& c : formats) {
        platform::WaveFormat f = platform::WaveFormat::pcm(1, 8000, 8);
        f.channels = c.channels;
        f.blockAlign = c.blockAlign;
        f.avgBytesPerSec = c.avgBytesPerSec;
        const std::string source = folder.file("zero.wav");
        writeWave(source, f, samples);
        EXPECT_EQ(lib_.TrimVoiceFile(source.c_str(), -1, 100, missing.c_str()), -1) << c.what;
        EXPECT_FALSE(std::filesystem::exists(missing)) << c.what;
    }
    EXPECT_EQ(lib_.TrimVoiceFile(good.c_str(), -1, 100, missing.c_str()), 0);
}

} // namespace
