/*
 * Checks how TApplicationSettings fills its fields from registry values and writes them back.
 * Tests seed a registry where they need to, call ReadSettings and compare the fields. Those that
 * write read first, because what WriteSettings leaves alone depends on which values that read
 * could not take. Written values are checked through the registry, which works on the key opened
 * last.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "db_test_support.h"
#include "platform/registry.h"
#include "voiceserver/data/settings.h"

using namespace voiceserver;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : registry(dir.file("registry.txt")) {
        ::setenv("CALLPLEXA_ROOT", dir.file("root").c_str(), 1);
    }
    // The variable belongs to the whole process, so it would otherwise leak into later tests.
    ~SettingsTest() override { ::unsetenv("CALLPLEXA_ROOT"); }

    void put(const std::string& group, const std::string& name, const std::string& text) {
        registry.openKey(std::string(kSettingsKey) + "\\" + group, true);
        registry.writeString(name, text);
    }
    void putDword(const std::string& group, const std::string& name, uint32_t value) {
        registry.openKey(std::string(kSettingsKey) + "\\" + group, true);
        registry.writeDword(name, value);
    }

    // Declared before the registry, whose constructor needs its path; members are destroyed in
    // reverse, so the directory also outlives the registry.
    platform::db::testing::TempDir dir{"vhbsettings"};
    platform::Registry registry;
};

} // namespace

TEST_F(SettingsTest, AnEmptyRegistryGivesTheDefaults) {
    TApplicationSettings s(registry);
    s.ReadSettings();
    EXPECT_EQ(s.MaximumLogFiles, 50);
    EXPECT_EQ(s.MaximumLogLines, 150000);
    for (bool on : {s.LogComms, s.LogVoice, s.LogDigit, s.LogTapiWave, s.LogCT, s.LogDB})
        EXPECT_TRUE(on);
    EXPECT_FALSE(s.LoggingOn);
    EXPECT_FALSE(s.AutoStart);
    EXPECT_FALSE(s.AutoRestart);
    // Zero goes with a missing switch value; once "Auto Start" exists, a missing delay reads as
    // 30.
    EXPECT_EQ(s.AutoStartDelay, 0);
    EXPECT_EQ(s.AutoRestartDelay, 0);
    EXPECT_EQ(s.LogFileName, dir.file("root") + "/Log/Log.Txt");
    EXPECT_EQ(s.DefaultRecordMiliseconds, 60000);
    EXPECT_EQ(s.RecordSPS, 11025);
    EXPECT_EQ(s.RecordBPS, 8);
    EXPECT_EQ(s.PortAllocationDelayMiliseconds, 500);
    EXPECT_EQ(s.SilenceDetectMiliseconds, 2000);
    EXPECT_EQ(s.DatabaseUserName, "Admin");
    EXPECT_EQ(s.DatabasePassword, "");
}

// Only "yes", in either case shown, turns a switch on, but any text present raises its missing
// delay to 30: "Y" gives AutoStart false with AutoStartDelay 30.
TEST_F(SettingsTest, SwitchesAndTheDelaysThatDependOnThem) {
    struct Case {
        const char* autoStart; // nullptr: missing
        const char* autoRestart;
        bool startOn, restartOn;
        int32_t startDelay, restartDelay;
    } cases[] = {
        {"yes", nullptr, true, false, 30, 0},
        {"Y", nullptr, false, false, 30, 0},
        {"true", nullptr, false, false, 30, 0},
        {nullptr, "Yes", false, true, 0, 30},
    };
    for (const Case& c : cases) {
        // Rows share one registry. Without this the last row would still find "true" under "Auto
        // Start" and get a start delay of 30 instead of 0.
        registry.deleteKey(kSettingsKey);
        if (c.autoStart)
            put("Defaults", "Auto Start", c.autoStart);
        if (c.autoRestart)
            put("Defaults", "Auto Restart", c.autoRestart);
        TApplicationSettings s(registry);
        s.ReadSettings();
        SCOPED_TRACE(c.autoStart ? c.autoStart : "-");
        EXPECT_EQ(s.AutoStart, c.startOn);
        EXPECT_EQ(s.AutoRestart, c.restartOn);
        EXPECT_EQ(s.AutoStartDelay, c.startDelay);
        EXPECT_EQ(s.AutoRestartDelay, c.restartDelay);
    }
}

TEST_F(SettingsTest, BlankLogFileNameAndUpperCasedPortSetupType) {
    put("Logging", "Log File Name", "   ");
    put("Version", "Port Setup Type", "Port Only");
    TApplicationSettings s(registry);
    s.ReadSettings();
    // A stored blank name drops the "Log" folder that the default for a missing value has.
    EXPECT_EQ(s.LogFileName, dir.file("root") + "/Log.Txt");
    EXPECT_EQ(s.PortSetupType, "PORT ONLY");
}

TEST_F(SettingsTest, AnUnreadableValueKeepsItsDefaultAndIsNotWrittenBack) {
    put("Logging", "Maximum Log Files", "many");
    putDword("Logging", "Maximum Log Lines", 10);
    // The stored type decides, not the characters: "4000" is text, so PortNo stays 0, while the
    // DWORD 4001 is accepted.
    put("Defaults", "Port No", "4000");
    putDword("Defaults", "Service Port No.", 4001);
    TApplicationSettings s(registry);
    s.ReadSettings();
    EXPECT_EQ(s.MaximumLogFiles, 50);
    EXPECT_EQ(s.MaximumLogLines, 10);
    EXPECT_EQ(s.PortNo, 0);
    EXPECT_EQ(s.ServicePortNo, 4001);

    s.ServicePortNo = 5000;
    s.WriteSettings();
    registry.openKey(std::string(kSettingsKey) + "\\Logging", false);
    EXPECT_EQ(registry.readString("Maximum Log Files"), "many");
    registry.openKey(std::string(kSettingsKey) + "\\Defaults", false);
    EXPECT_EQ(registry.readString("Port No"), "4000");
    EXPECT_EQ(registry.readDword("Service Port No."), 5000u);

    // A value that was changed after the failed read is written.
    s.PortNo = 4100;
    // PortNo no longer equals the 0 it kept after the failed read, so this write replaces the text
    // "4000" with a DWORD.
    s.WriteSettings();
    registry.openKey(std::string(kSettingsKey) + "\\Defaults", false);
    EXPECT_EQ(registry.readDword("Port No"), 4100u);
}

TEST_F(SettingsTest, AfterAWriteEveryValueExistsExceptPortSetupType) {
    TApplicationSettings s(registry);
    s.ReadSettings();
    s.AutoStart = true;
    s.AutoStartDelay = 1500;
    s.WriteSettings();
    // Counts of value names per group; a setting added to or removed from a group's write changes
    // its number here.
    const std::pair<const char*, size_t> groups[] = {{"Logging", 10}, {"Database", 4}, {"Defaults", 30}};
    for (const auto& [group, count] : groups) {
        ASSERT_TRUE(registry.openKey(std::string(kSettingsKey) + "\\" + group, false)) << group;
        EXPECT_EQ(registry.valueNames().size(), count) << group;
    }
    ASSERT_TRUE(registry.openKey(std::string(kSettingsKey) + "\\Version", false));
    EXPECT_TRUE(registry.valueNames().empty());
    registry.openKey(std::string(kSettingsKey) + "\\Defaults", false);
    EXPECT_EQ(registry.readString("Auto Start"), "Yes");

    TApplicationSettings again(registry);
    again.ReadSettings();
    EXPECT_TRUE(again.AutoStart);
    // 1500 is neither 0 nor 30, so it can only have come from the registry.
    EXPECT_EQ(again.AutoStartDelay, 1500);
    EXPECT_EQ(again.MaximumLogLines, 150000);
}
