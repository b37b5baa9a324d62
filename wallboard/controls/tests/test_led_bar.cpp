#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui_screenshot.h"
#include "wallboard/controls/led_bar.h"
#include "wallboard/controls/up_down.h"

#include <QLineEdit>
#include <QToolButton>

namespace wallboard {
namespace {

// Lit dots of each dot column, read back from the painted widget.
std::vector<int> litColumns(TLEDBar& bar) {
    const QImage image = bar.grab().toImage();
    std::vector<int> lit;
    for (int c = 0; c < bar.Columns(); ++c)
        for (int r = 0; r < bar.Rows(); ++r)
            if (image.pixelColor(c * 3, r * 3) == bar.FontColour()) {
                lit.push_back(c);
                break;
            }
    return lit;
}

TEST(LEDBar, DrawsTheTextAsDotsAndScrollsItFromRightToLeft) {
    TLEDBar bar;
    bar.resize(300, 41);
    bar.SetFontColour(QColor(0, 255, 0));
    bar.SetUnlitColour(QColor(128, 128, 128));
    bar.SetBackColour(Qt::black);
    bar.SetText("[ Lunch is served ]     ");
    EXPECT_EQ(bar.Columns(), 100);
    EXPECT_EQ(bar.Rows(), 13);

    // Standing still, the text starts at the left edge; dots are lit or grey with black gaps.
    const QImage still = platform::ui::saveScreenshot(bar, "led_bar_still").toImage();
    const std::vector<int> lit = litColumns(bar);
    ASSERT_FALSE(lit.empty());
    EXPECT_LE(lit.front(), 1);
    EXPECT_EQ(still.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(still.pixelColor(299, 40), QColor(Qt::black));

    // Scrolling starts the text at the right edge and moves it `Step` dots a tick.
    bar.SetStep(3);
    bar.SetInterval(20);
    bar.SetScrolling(true);
    EXPECT_TRUE(bar.Scrolling());
    EXPECT_EQ(bar.Offset(), 100);
    EXPECT_TRUE(litColumns(bar).empty());
    bar.ScrollStep();
    EXPECT_EQ(bar.Offset(), 97);
    for (int i = 0; i < 20; ++i)
        bar.ScrollStep();
    EXPECT_EQ(bar.Offset(), 37);
    const std::vector<int> moved = litColumns(bar);
    ASSERT_FALSE(moved.empty());
    EXPECT_GE(moved.front(), 37);
    platform::ui::saveScreenshot(bar, "led_bar_scrolled");

    // Once the text has left on the left it comes in again from the right edge.
    int ticks = 0;
    while (bar.Offset() <= 37 && ticks < 1000) {
        bar.ScrollStep();
        ++ticks;
    }
    EXPECT_LT(ticks, 1000);
    EXPECT_EQ(bar.Offset(), 100);

    bar.SetScrolling(false);
    EXPECT_FALSE(bar.Scrolling());
    EXPECT_EQ(bar.Offset(), 0);
}

// The arrows step within the range and wrap round at its ends; the edit shows the position and
// typed digits move it.
TEST(UpDown, StepsWrapAndFollowTheEdit) {
    QLineEdit edit;
    TUpDown arrows;
    arrows.SetRange(0, 59);
    arrows.SetWrap(true);
    arrows.SetAssociate(&edit);
    arrows.SetPosition(58);
    EXPECT_EQ(edit.text(), "58");
    arrows.UpButton->click();
    EXPECT_EQ(edit.text(), "59");
    arrows.StepUp();
    EXPECT_EQ(arrows.Position(), 0);
    EXPECT_EQ(edit.text(), "0");
    arrows.DownButton->click();
    EXPECT_EQ(edit.text(), "59");
    edit.setText("7");
    EXPECT_EQ(arrows.Position(), 7);
    arrows.StepDown();
    EXPECT_EQ(edit.text(), "6");
    // A raised minimum: the lowest position steps down to the top.
    arrows.SetRange(1, 59);
    arrows.SetPosition(1);
    arrows.StepDown();
    EXPECT_EQ(edit.text(), "59");
    arrows.SetWrap(false);
    arrows.StepUp();
    EXPECT_EQ(edit.text(), "59");
}

} // namespace
} // namespace wallboard
