#include <gtest/gtest.h>

#include <string>

#include "platform/loop.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "wallboard/genproc.h"
#include "wallboard/settings.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::readFile;
using testing::TTestFolder;

class WallboardSettingsTest : public ::testing::Test {
protected:
    TTestFolder dir;
    platform::PollLoop loop;
    platform::Registry registry{dir / "registry.txt"};
    TExceptionLog exceptions{dir / "wb_excp.txt"};
    TListServices services{&loop, &exceptions, nullptr, nullptr};

    void put(const std::string& key, const std::string& name, const std::string& text) {
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeString(name, text);
        registry.closeKey();
    }
    void put(const std::string& key, const std::string& name, uint32_t value) {
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeDword(name, value);
        registry.closeKey();
    }
    static std::string wb(const std::string& sub) { return std::string(kWallboardKey) + "\\" + sub; }
};

TEST_F(WallboardSettingsTest, AnEmptyStoreGivesTheDefaultsAndGetsNoValue) {
    TApplicationSettings s(registry, services);
    EXPECT_EQ(s.ServerPort, 1859);
    EXPECT_EQ(s.ServerName, "");
    EXPECT_EQ(s.Left + s.Top + s.Width + s.Height, 0);
    EXPECT_TRUE(s.Maximized);
    EXPECT_TRUE(s.DisplayMessages);
    EXPECT_TRUE(s.AlarmScrollMessageLEDStyle);
    EXPECT_EQ(s.AlarmScrollSpeed, 1);
    EXPECT_EQ(s.AlarmScrollFontColour, kClLime);
    EXPECT_EQ(s.AlarmScrollBackPanelColour, 0);
    EXPECT_EQ(s.AlarmScrollPlainFontColour, 0);
    EXPECT_EQ(s.AlarmScrollPlainBackPanelColour, kClWhite);
    EXPECT_FALSE(s.LogMessages);
    EXPECT_FALSE(s.AutoClearMessages);
    EXPECT_EQ(s.AutoClearTime, 300);
    EXPECT_EQ(s.DefaultDirectory + s.CurrentTemplate + s.LogFile, "");
    EXPECT_TRUE(s.CustomColours.empty());
    EXPECT_EQ(s.GeneralLogFile, "WallBoardLog.Txt");
    EXPECT_EQ(s.GeneralLogLocation, platform::programFolder().string() + "/");
    EXPECT_FALSE(s.LoggingOn);
    for (std::string_view item : TDefaultColours::StoreOrder()) {
        const TQStatSettings look = s.DefaultColours.GetColourObject(item);
        EXPECT_EQ(look.FontName, "Times New Roman") << item;
        EXPECT_EQ(look.Background, kClSilver) << item;
    }
    // The keys are there, empty.
    EXPECT_TRUE(registry.keyExists(wb("Templates\\Colours\\Not Ready Time")));
    EXPECT_TRUE(registry.keyExists(wb("Logging")));
    ASSERT_TRUE(registry.openKey(wb("Alarms"), false));
    EXPECT_TRUE(registry.valueNames().empty());
}

TEST_F(WallboardSettingsTest, BooleansAndCustomColoursAreReadByTheirRules) {
    put(wb("Application Settings"), "Maximized", "yes");
    put(wb("Alarms"), "Display Messages", "True");
    put(wb("Logging"), "Logging On", " on ");
    put(wb("Custom Colours"), "Custom Colour0", "FF0000");
    put(wb("Custom Colours"), "Custom Colour1", "00FF00");
    put(wb("Custom Colours"), "Custom Colour3", "0000FF");
    TApplicationSettings s(registry, services);
    EXPECT_TRUE(s.Maximized);
    EXPECT_FALSE(s.DisplayMessages);
    EXPECT_TRUE(s.LoggingOn);
    EXPECT_EQ(s.CustomColours, (std::vector<std::string>{"FF0000", "00FF00"}));
}

TEST_F(WallboardSettingsTest, AnUnreadableValueFallsBackWhileTheOthersAreRead) {
    put(std::string(kDefaultsKey), "Server Port No.", "not a number"); // a text where a DWORD belongs
    put(std::string(kDefaultsKey), "Server Name", "cds1");
    put(wb("Alarms"), "Auto Clear Time", 45u);
    put(wb("Alarms"), "Log Messages", 1u); // a DWORD where a text belongs
    put(wb("Logging"), "General Log File", "Trace.txt");
    TApplicationSettings s(registry, services);
    EXPECT_EQ(s.ServerPort, 1859);
    EXPECT_EQ(s.ServerName, "cds1");
    EXPECT_EQ(s.AutoClearTime, 45);
    EXPECT_FALSE(s.LogMessages);
    EXPECT_EQ(s.GeneralLogFile, "Trace.txt");
    const std::string log = readFile(dir / "wb_excp.txt");
    EXPECT_NE(log.find("Exception Raised By -> TApplicationSettings.RegistryManager"), std::string::npos)
        << log;
    // Nothing unread was written back.
    ASSERT_TRUE(registry.openKey(std::string(kDefaultsKey), false));
    EXPECT_EQ(registry.readString("Server Port No."), "not a number");
}

TEST_F(WallboardSettingsTest, WritingThenReadingGivesBackEveryField) {
    {
        TApplicationSettings s(registry, services);
        s.Left = 10, s.Top = 20, s.Width = 800, s.Height = 600, s.Maximized = false;
        s.DisplayMessages = false, s.AlarmScrollSpeed = 4, s.AlarmScrollFontColour = 1;
        s.AlarmScrollBackPanelColour = 2, s.AlarmScrollPlainFontColour = 3,
        s.AlarmScrollPlainBackPanelColour = 4;
        s.AlarmScrollMessageLEDStyle = false, s.LogMessages = true, s.LogFile = "/var/log/alarm.log";
        s.AutoClearMessages = true, s.AutoClearTime = 60;
        s.DefaultDirectory = "/tpl", s.CurrentTemplate = "/tpl/a.tpl";
        s.CustomColours = {"1", "2"};
        s.DefaultColours.UpdateColours("Free Operators", {"Arial", 7, 8});
        s.GeneralLogLocation = "/logs/", s.GeneralLogFile = "wb.txt", s.LoggingOn = true;
        s.ServerName = "not written";
        s.RegistryManager(TApplicationSettings::kWrite);
    }
    TApplicationSettings r(registry, services);
    EXPECT_EQ(r.Left + r.Top + r.Width + r.Height, 1430);
    EXPECT_FALSE(r.Maximized);
    EXPECT_FALSE(r.DisplayMessages);
    EXPECT_EQ(r.AlarmScrollSpeed, 4);
    EXPECT_EQ(r.AlarmScrollFontColour + r.AlarmScrollBackPanelColour + r.AlarmScrollPlainFontColour +
                  r.AlarmScrollPlainBackPanelColour,
              10);
    EXPECT_FALSE(r.AlarmScrollMessageLEDStyle);
    EXPECT_TRUE(r.LogMessages);
    EXPECT_EQ(r.LogFile, "/var/log/alarm.log");
    EXPECT_TRUE(r.AutoClearMessages);
    EXPECT_EQ(r.AutoClearTime, 60);
    EXPECT_EQ(r.DefaultDirectory, "/tpl");
    EXPECT_EQ(r.CurrentTemplate, "/tpl/a.tpl");
    EXPECT_EQ(r.CustomColours, (std::vector<std::string>{"1", "2"}));
    const TQStatSettings free = r.DefaultColours.GetColourObject("Free Users");
    EXPECT_EQ(free.FontName, "Arial");
    EXPECT_EQ(free.FontColour, 7);
    EXPECT_EQ(free.Background, 8);
    EXPECT_EQ(r.GeneralLogLocation, "/logs/");
    EXPECT_EQ(r.GeneralLogFile, "wb.txt");
    EXPECT_TRUE(r.LoggingOn);
    EXPECT_EQ(r.ServerName, ""); // the Defaults key is never written
    ASSERT_TRUE(registry.openKey(wb("Logging"), false));
    EXPECT_EQ(registry.readString("Logging On"), "YES");
}

TEST_F(WallboardSettingsTest, ColourDefaultsShareAndFallBack) {
    TApplicationSettings s(registry, services);
    s.DefaultColours.UpdateColours("Free Users", {"Arial", 1, 2});
    EXPECT_EQ(s.DefaultColours.GetColourObject("Free Operators").FontName, "Arial");
    s.DefaultColours.UpdateColours("Calls Breached SLA", {"Courier", 1, 2}); // no default of its own
    const TQStatSettings sla = s.DefaultColours.GetColourObject("Calls Breached SLA");
    EXPECT_EQ(sla.FontName, "Times New Roman");
    EXPECT_EQ(sla.FontColour, 0);
    EXPECT_EQ(sla.Background, kClSilver);
    EXPECT_EQ(s.DefaultColours.GetColourObject("free users").FontName, "Times New Roman"); // exact names
}

} // namespace
} // namespace wallboard
