/*
 * Checks a gradient panel widget from the outside: the tests set its properties, then either read
 * a result back from it or grab its painted image and compare pixel colours. Each test builds its
 * own panel, so nothing carries over between them. Tests that look at exact colours or at the
 * outermost pixels mostly switch the bevel off first, since it paints over the edge.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui_screenshot.h"
#include "wallboard/controls/grad_pan.h"

namespace wallboard {
namespace {

// Every call paints the whole widget anew, so a property set just before it shows without the
// panel being on screen. The coordinates are image pixels, which match widget coordinates at a
// device pixel ratio of 1.
QColor pixel(TGradPan& panel, int x, int y) {
    return panel.grab().toImage().pixelColor(x, y);
}

TEST(GradPan, AutoTextHeightPlacesTheCaption) {
    TGradPan panel;
    EXPECT_EQ(panel.VertAlign(), TVertAlign::vlCenter);
    panel.SetVertAlign(TVertAlign::VlBottom);
    panel.SetAutoTextHeight(true);
    // Switching the automatic height overwrites the alignment both ways: on gives top, and off
    // gives centre, not the bottom set earlier.
    EXPECT_EQ(panel.VertAlign(), TVertAlign::vlTop);
    panel.SetAutoTextHeight(false);
    EXPECT_EQ(panel.VertAlign(), TVertAlign::vlCenter);
}

TEST(GradPan, HitTestZones) {
    using namespace hittest;
    TGradPan panel;
    panel.resize(100, 60);
    EXPECT_EQ(panel.HitTest({2, 3}), HTNOWHERE); // not moveable
    panel.Moveable = true;
    // The points below depend on this margin: at 100 by 60, x = 97 and y = 57 lie within 6 of the
    // far edges, while {6, 6} is the first point past the near ones.
    ASSERT_EQ(panel.Marge, 6);
    struct TCase {
        QPoint at;
        int expected;
    } cases[] = {{{2, 3}, HTTOPLEFT},       {{2, 57}, HTBOTTOMLEFT}, {{2, 30}, HTLEFT}, {{97, 2}, HTTOPRIGHT},
                 {{97, 57}, HTBOTTOMRIGHT}, {{97, 30}, HTRIGHT},     {{50, 2}, HTTOP},  {{50, 57}, HTBOTTOM},
                 {{50, 30}, HTCAPTION},     {{6, 6}, HTCAPTION}};
    for (const auto& c : cases)
        EXPECT_EQ(panel.HitTest(c.at), c.expected) << c.at.x() << "," << c.at.y();
    // The parent owns this panel and deletes it. Inside another panel even the corner {2, 3}
    // answers transparent, though Moveable is set.
    TGradPan* inner = new TGradPan(&panel);
    inner->Moveable = true;
    inner->resize(40, 20);
    EXPECT_EQ(inner->HitTest({2, 3}), HTTRANSPARENT);
    EXPECT_EQ(inner->HitTest({20, 10}), HTTRANSPARENT);
}

TEST(GradPan, GradientColoursAndBands) {
    const auto table = TGradPan::BuildGradientColours(0, 16777215);
    EXPECT_EQ(table[0], 0);
    // The step is 255 / 100 = 2.55 a channel, so entry 99 is 252.45, cut to 252 (0xFC).
    EXPECT_EQ(table[99], 0xFCFCFC);                                      // one step short of white
    EXPECT_EQ(TGradPan::BuildGradientColours(16777215, 0)[1], 0xFCFCFC); // 255 - 2.55, truncated

    TGradPan panel;
    panel.resize(20, 100);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetBackGroundEffect(TDirection::bdUp);
    panel.SetColorStart(0);
    panel.SetColorEnd(16777215);
    // At 100 high each band is one row, so row y shows table entry y.
    EXPECT_EQ(pixel(panel, 10, 0), QColor(0, 0, 0));
    EXPECT_EQ(pixel(panel, 10, 99), QColor(252, 252, 252)); // the last band
    // 50 high: band k from MulDiv(k, 50, 100), rounded, so band 0 covers row 0 alone and band 1
    // none (0.5 rounds up to 1); row 1 is band 2.
    panel.resize(20, 50);
    EXPECT_EQ(pixel(panel, 10, 0), QColor(0, 0, 0));
    // Entry 2 is 2 * 2.55 = 5.1, cut to 5.
    EXPECT_EQ(pixel(panel, 10, 1), QColor(5, 5, 5));

    panel.SetBitmap(QImage());
    panel.SetBackGroundEffect(TDirection::bdTileImage);
    // Red sits in the low byte of a colour number, so 255 is pure red.
    panel.SetColorStart(255);
    EXPECT_EQ(pixel(panel, 10, 25), QColor(255, 0, 0)); // an empty picture: the flat colour
}

TEST(GradPan, DefaultPanelIsTealToWhiteAcross) {
    TGradPan panel;
    panel.resize(200, 80);
    panel.SetCaption("Calls Waiting");
    ASSERT_EQ(panel.BackGroundEffect(), TDirection::bdVertIn);
    const QImage image = platform::ui::saveScreenshot(panel, "grad_pan_vert_in").toImage();
    const QColor teal(0, 128, 128);
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    };
    // Columns 1 and 198 lie just inside the bevel lines at 0 and 199.
    EXPECT_TRUE(near(image.pixelColor(1, 70), teal)) << image.pixelColor(1, 70).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(198, 70), teal)) << image.pixelColor(198, 70).name().toStdString();
    EXPECT_GE(image.pixelColor(99, 70).green(), 245);            // nearly white in the middle
    EXPECT_EQ(image.pixelColor(0, 40), QColor(255, 255, 255));   // the raised bevel's left line
    EXPECT_EQ(image.pixelColor(199, 40), QColor(128, 128, 128)); // its right line
}

TEST(GradPan, ShadowCaptionDrawsTheShadowOffset) {
    TGradPan panel;
    panel.resize(60, 40);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetBackGroundEffect(TDirection::bdFlat);
    panel.SetColorStart(16777215);
    panel.SetCaption("0");
    const QImage image = panel.grab().toImage();
    bool black = false, gray = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const QColor c = image.pixelColor(x, y);
            black |= c == QColor(0, 0, 0);
            // Equal channels from 101 to 159 accept a mid grey without fixing its exact shade; the
            // flat white background cannot match.
            gray |= c.red() == c.green() && c.green() == c.blue() && c.red() > 100 && c.red() < 160;
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(gray);
}

// A caption wider than the panel: cut at both edges when centred, or, elided, ending in "…"
// inside the borders so the edges stay clear.
TEST(GradPan, AnElidedCaptionStaysInsideTheBorders) {
    TGradPan panel;
    panel.resize(60, 20);
    panel.SetBevelOuter(TBevelCut::bvNone);
    panel.SetBackGroundEffect(TDirection::bdFlat);
    panel.SetColorStart(16777215);
    panel.SetTextEffect(TTextEffect::tenone);
    panel.SetAutoTextHeight(true);
    panel.SetCaption("Number of Operators");
    // Looks for dark pixels in the two outermost columns on each side; the panel is captured by
    // reference, so a later call sees changed properties.
    const auto inkAtEdges = [&] {
        const QImage image = panel.grab().toImage();
        bool ink = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x : {0, 1, image.width() - 2, image.width() - 1})
                ink |= image.pixelColor(x, y).lightness() < 128;
        return ink;
    };
    // Proves that the caption really overflows; with a shorter text the check after eliding would
    // pass without testing anything.
    EXPECT_TRUE(inkAtEdges());
    panel.ElideCaption = true;
    EXPECT_FALSE(inkAtEdges());
}

} // namespace
} // namespace wallboard
