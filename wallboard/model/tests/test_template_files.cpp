// Template files: a layout written, written again, and read back into fresh window models.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/loop.h"
#include "wallboard/context.h"
#include "wallboard_test_dir.h"

namespace wallboard {
namespace {

using testing::readFile;
using testing::TTestFolder;

// Member order matters here. The context is built from paths inside dir, and settings and tpl are
// references into the context, so both follow it. Destruction runs backwards: the context goes
// first, then the loop, then the folder.
class WallboardTemplateTest : public ::testing::Test {
protected:
    TTestFolder dir;
    platform::PollLoop loop;
    std::unique_ptr<TWallboardContext> context =
        std::make_unique<TWallboardContext>(TWallboardPaths{dir / "registry.txt", dir / "state/wb_excp.txt"});
    TApplicationSettings& settings = context->MainSettings();
    TTemplateSettings& tpl = context->Template();

    void SetUp() override {
        for (auto [ref, name] : {std::pair{"Q1", "Sales"}, std::pair{"Q2", "Support"}}) {
            serverlink::TQDXQueueDetails d;
            d.QueueReference = ref;
            d.QueueName = name;
            d.FirstQueueValue = 1;
            settings.QueueList.AddQueue(d);
        }
        serverlink::TQDXAgentDetails a;
        // A reference of 13 characters and a name of 50, both longer than the 9 and 40 that a
        // template file holds. user() finds the agent under the first nine characters.
        a.AgentReference = "AGENT12345678";
        a.LoginName = "ANNE";
        a.FullName = std::string(50, 'N');
        settings.UserList.AddAgent(a);
    }
    // The reference must be one that SetUp added, because the lookup result is dereferenced. Each
    // call adds a further window, even for a queue that already has one, and the template owns it.
    TWindowProperties& queue(const char* ref) {
        return tpl.AddNewChild(
            std::make_unique<TQueueProperties>(*settings.QueueList.GetDefaultInfoFromRef(ref),
                                               context->Alarms(), settings, context->Services()));
    }
    TWindowProperties& user() {
        return tpl.AddNewChild(std::make_unique<TAgentProperties>(
            *settings.UserList.FindAgent("AGENT1234"), context->Alarms(), settings, context->Services()));
    }
    // Two queue windows and a user window, with a few panels shown and changed.
    void layout() {
        TWindowProperties& sales = queue("Q1");
        sales.FormLeft = 10, sales.FormTop = 20, sales.FormWidth = 400, sales.FormHeight = 300;
        for (int slot : {0, 6, 12})
            sales.Panel(slot).SetVisibility(true);
        // Left, top, width, height and title height. The values all differ, so two swapped in the
        // file would show.
        sales.Placements[6] = {5, 6, 70, 80, 18};
        sales.Panel(6).NormalBackgroundColour = 65535;
        sales.Panel(6).FontName = "Arial";
        // Font colour 0, background 255, threshold 3725, then two flags, both on.
        sales.Panel(6).PanelAlarmSettings = {0, 255, 3725, true, true, {}};
        // The visible slots 0, 6 and 12 now come as 12, 0, 6, so slot 6 is written as the window's
        // third panel although it is second by slot number.
        sales.MovePanelFirst(12);
        TWindowProperties& support = queue("Q2");
        support.Panel(3).SetVisibility(true);
        support.SetTitles(true);
        TWindowProperties& anne = user();
        for (int slot : {6, 8, 10})
            anne.Panel(slot).SetVisibility(true);
        tpl.ChangeChildPosition(&sales); // the active one: saved last
    }
};

TEST_F(WallboardTemplateTest, ALayoutIsWrittenTheSameTwiceWithItsVisiblePanelsOnly) {
    layout();
    settings.Maximized = true;
    ASSERT_TRUE(tpl.SaveTemplate(dir / "a.tpl", settings, "ACD Queue - [Sales]"));
    // The first save has changed the remembered template path. The second must still give the same
    // text, so neither that path nor the file's own name may find its way into it.
    ASSERT_TRUE(tpl.SaveTemplate(dir / "b.tpl", settings, "ACD Queue - [Sales]"));
    const std::string text = readFile(dir / "a.tpl");
    EXPECT_EQ(text, readFile(dir / "b.tpl"));
    // With their line ends the three lines have 11, 11 and 18 characters, which makes the 40
    // compared.
    EXPECT_EQ(text.substr(0, 40), "[GENERAL]\r\nWindows=3\r\nApplicationTop=0\r\n");
    EXPECT_NE(
        text.find("ApplicationMaximized=Yes\r\nFocusedWindow=ACD Queue - [Sales]\r\n[END]\r\n\r\n[WIN1]"),
        std::string::npos);
    // Window 1 is the least recently activated (the user), window 3 the active one (Sales).
    EXPECT_NE(text.find("[WIN2]\r\nTitle=ACD Queue - [Support]\r\nAbbreviateTitle=Yes\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("[WIN3]\r\nTitle=ACD Queue - [Sales]\r\nAbbreviateTitle=No\r\nTop=20\r\nLeft=10\r\n"),
              std::string::npos);
    // Sales: three visible panels, the clicked one first, numbered without gaps.
    EXPECT_NE(text.find("Ref=Q1\r\nName=Sales\r\nItems=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("[WIN3PAN1]\r\nStatItem=% Abs Calls Answered at GoS 1\r\n"), std::string::npos);
    EXPECT_NE(
        text.find("[WIN3PAN3]\r\nStatItem=Abandoned Calls\r\nTop=6\r\nLeft=5\r\nWidth=70\r\nHeight=80\r\n"
                  "TitleHeight=18\r\nBackGroundColour=65535\r\nFont=Arial\r\n"),
        std::string::npos);
    EXPECT_NE(text.find("AlarmColour=255\r\nAlarmFontColour=0\r\nAlarmThreshold=3725\r\nAlarmWarning=Yes\r\n"
                        "AlarmFlash=Yes\r\n[END]"),
              std::string::npos);
    EXPECT_EQ(text.find("[WIN3PAN4]"), std::string::npos);
    EXPECT_EQ(text.find("StatItem=Longest Ringing Time"), std::string::npos); // hidden
    // The user window's reference and name are cut to 9 and 40 characters.
    EXPECT_NE(text.find("Ref=AGENT1234\r\nName=" + std::string(40, 'N') + "\r\nItems=3\r\n"),
              std::string::npos);
    // The template and the settings both remember the last file saved, b.tpl and not a.tpl.
    EXPECT_EQ(tpl.TemplatePathAndFileName, (dir / "b.tpl").string());
    EXPECT_EQ(settings.CurrentTemplate, (dir / "b.tpl").string());
    EXPECT_FALSE(tpl.TemplateModified);

    // A file that cannot be written changes nothing.
    tpl.TemplateModified = true;
    // The folder "missing" was not created, so the file cannot be opened. The mark is set by hand
    // first: the saves above left it false, and a failed save that cleared it would otherwise go
    // unnoticed.
    EXPECT_FALSE(tpl.SaveTemplate(dir / "missing" / "c.tpl", settings, "x"));
    EXPECT_EQ(settings.CurrentTemplate, (dir / "b.tpl").string());
    EXPECT_TRUE(tpl.TemplateModified);
}

TEST_F(WallboardTemplateTest, AWindowReadBackHasItsPanelsLooksAndAlarms) {
    layout();
    settings.Maximized = false;
    ASSERT_TRUE(tpl.SaveTemplate(dir / "a.tpl", settings, "ACD Queue - [Sales]"));
    // Flipped after the save, so the false expected after loading can only come from the file.
    settings.Maximized = true;
    ASSERT_EQ(tpl.GetTotalTemplateWindows(dir / "a.tpl"), 3);
    EXPECT_EQ(tpl.GetQueueRef(dir / "a.tpl", 3), "Q1");
    // File and memory count in opposite directions. The file numbers its windows from 1 and
    // Window() from 0, so with three windows file window 1 is Window(2).
    EXPECT_EQ(tpl.GetQueueTitle(dir / "a.tpl", 1), tpl.Window(2).FormCaption);
    EXPECT_EQ(tpl.GetQueueTitle(dir / "a.tpl", 2), "ACD Queue - [Support]");
    // One past the last window gives an empty text, not a failure.
    EXPECT_EQ(tpl.GetQueueRef(dir / "a.tpl", 4), "");

    // A second window for Q1, beside the one layout() changed. It has none of those changes yet,
    // so the values found in it after loading were read from the file.
    TWindowProperties& sales = queue("Q1");
    // Loading one window also brings back the application's own settings, such as Maximized and
    // FocusedWindow.
    tpl.LoadTemplate(dir / "a.tpl", sales, 3, settings);
    EXPECT_FALSE(settings.Maximized);
    EXPECT_EQ(settings.FocusedWindow, "ACD Queue - [Sales]");
    EXPECT_EQ(sales.FormLeft, 10);
    EXPECT_EQ(sales.FormHeight, 300);
    EXPECT_FALSE(sales.FormMaximized);
    EXPECT_TRUE(sales.LoadedFromTemplate);
    // The file holds the panels as 12, 0, 6. Each is matched by its StatItem name, so it returns
    // to its own slot whatever its number in the file.
    std::vector<int> shown;
    for (int i = 0; i < sales.Panels(); ++i)
        if (sales.ShownItems[static_cast<size_t>(i)])
            shown.push_back(i);
    EXPECT_EQ(shown, (std::vector<int>{0, 6, 12}));
    const TQStatItem& abandoned = sales.Panel(6);
    EXPECT_EQ(sales.Placements[6].Left, 5);
    EXPECT_EQ(sales.Placements[6].TitleHeight, 18);
    // The single BackGroundColour line sets both the colour in use and the normal one, and the
    // Font line does the same for the font names.
    EXPECT_EQ(abandoned.PanelColour, 65535);
    EXPECT_EQ(abandoned.NormalBackgroundColour, 65535);
    EXPECT_EQ(abandoned.FontName, "Arial");
    EXPECT_EQ(abandoned.NormalFontName, "Arial");
    EXPECT_EQ(abandoned.PanelAlarmSettings.Threshold, 3725);
    EXPECT_TRUE(abandoned.PanelAlarmSettings.RaiseWarning);
    EXPECT_TRUE(abandoned.PanelAlarmSettings.FlashOnWarning);
    EXPECT_EQ(abandoned.PanelAlarmSettings.BackgroundColour, 255);
    EXPECT_EQ(settings.CurrentTemplate, (dir / "a.tpl").string());

    TWindowProperties& support = queue("Q2");
    tpl.LoadTemplate(dir / "a.tpl", support, 2, settings);
    EXPECT_TRUE(support.AbbreviateTitle);
    // Slot 0 is not among the panels saved for Support, yet it has its short title: abbreviation
    // reaches hidden panels too.
    EXPECT_EQ(support.Panel(0).Title, "CW");
    EXPECT_TRUE(support.ShownItems[3]);
}

// Profile rules: names without regard to case, the first of two equal sections, "YES" in any
// case; defaults for what is missing (a queue window opens maximised, a user window not).
TEST_F(WallboardTemplateTest, ProfileRulesAndDefaults) {
    {
        // Binary mode keeps the line ends exactly as written on every platform. The enclosing
        // block closes the stream, so the text is in the file before it is read.
        std::ofstream out(dir / "t.tpl", std::ios::binary);
        out << "[general]\r\nwindows=3\r\nFocusedWindow=x\r\n[END]\r\n\r\n"
               "[WIN1]\r\nRef=Q1\r\nAbbreviateTitle=yes\r\nItems=2\r\n[END]\r\n"
               "[WIN1PAN1]\r\nStatItem=Free Users\r\nAlarmWarning=True\r\nAlarmFlash=YeS\r\n"
               "AlarmThreshold=abc\r\n[END]\r\n"
               "[WIN1PAN2]\r\nStatItem=No Such Item\r\n[END]\r\n"
               "[WIN1]\r\nRef=Q2\r\nItems=1\r\n[END]\r\n"
               "[WIN2]\r\nRef=AGENT1234\r\nItems=0\r\n[END]\r\n";
    }
    const auto file = dir / "t.tpl";
    // The count is taken from the Windows line, 3, although only WIN1 and WIN2 have sections.
    EXPECT_EQ(tpl.GetTotalTemplateWindows(file), 3);
    EXPECT_EQ(tpl.GetQueueRef(file, 1), "Q1");
    TWindowProperties& q = queue("Q1");
    tpl.LoadTemplate(file, q, 1, settings);
    EXPECT_TRUE(q.AbbreviateTitle);
    EXPECT_TRUE(q.FormMaximized);
    EXPECT_TRUE(q.ShownItems[4]);
    // Items says 2, but the second panel names an unknown item and is passed over, which leaves
    // Free Users in slot 4.
    EXPECT_EQ(std::count(q.ShownItems.begin(), q.ShownItems.end(), true), 1);
    // A flag needs the word yes, so True reads as off and YeS as on. The threshold abc is no
    // number and reads as 0.
    EXPECT_FALSE(q.Panel(4).PanelAlarmSettings.RaiseWarning);
    EXPECT_TRUE(q.Panel(4).PanelAlarmSettings.FlashOnWarning);
    EXPECT_EQ(q.Panel(4).PanelAlarmSettings.Threshold, 0);
    EXPECT_EQ(q.Panel(4).FontName, "Times New Roman"); // the item's default
    TWindowProperties& u = user();
    tpl.LoadTemplate(file, u, 2, settings);
    EXPECT_FALSE(u.FormMaximized);

    // A file that does not exist counts as having no windows.
    EXPECT_EQ(tpl.GetTotalTemplateWindows(dir / "none.tpl"), 0);
}

} // namespace
} // namespace wallboard
