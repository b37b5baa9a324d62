/*
 * Checks the console controls by driving real widgets with synthetic keys, mouse moves and events.
 * Tests that depend on layout or on delivered resize events show the widget and run QTest::qWait;
 * the others call setters or send events directly. Callbacks collect what the controls report,
 * which is then compared with the expected values.
 */
#include "console/controls/language_captions.h"
#include "console/controls/list_boxes.h"
#include "console/controls/web_style_label.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace console;
using platform::ui::ModalResult;

TEST(ListBoxes, CallKeysFireButDoNotMoveTheSelection) {
    TListBoxNoPageUp list("CurrentCallList");
    for (int i = 0; i < 30; ++i)
        list.addItem("row " + std::to_string(i));
    list.resize(200, 100);
    list.setItemIndex(5);
    std::vector<int> keys;
    // Returning false leaves the key to the list's own handling, so it is the key filter that
    // keeps row 5 selected.
    list.onKeyDown = [&](QKeyEvent& e) {
        keys.push_back(e.key());
        return false;
    };
    for (int k : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(&list, static_cast<Qt::Key>(k));
    EXPECT_EQ(list.itemIndex(), 5);
    EXPECT_EQ(keys.size(), 4u);
    // Down is not one of the blocked keys, so it moves the selection from 5 to 6 under the same
    // handler.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.itemIndex(), 6);

    TColWidthChangeListBox blf("BLFList");
    for (int i = 0; i < 30; ++i)
        blf.addItem("x");
    blf.setItemIndex(3);
    QTest::keyClick(&blf, Qt::Key_End);
    EXPECT_EQ(blf.itemIndex(), 3);
    // Once allowed, End reaches the list and selects the last of the 30 rows, index 29.
    blf.setAllowPageUpDown(true);
    QTest::keyClick(&blf, Qt::Key_End);
    EXPECT_EQ(blf.itemIndex(), 29);
}

TEST(ColWidthChangeListBox, ColumnCountFollowsWidthAndColumnWidth) {
    // 500/120 is 4 with 20 left over, so 5 columns and partial. 600/700 is 0 plus a partial one,
    // and that 1 is raised to 2. A width of 0 gives 0 columns, raised to 1 and not partial.
    struct Case {
        int width, columnWidth, columns;
        bool partial;
    } cases[] = {{500, 100, 5, false}, {500, 120, 5, true}, {600, 600, 2, false}, {600, 700, 2, true},
                 {50, 100, 2, true},   {0, 100, 1, false},  {250, 100, 3, true}};
    for (const auto& c : cases) {
        // The box stays hidden here: setColumnWidth computes from width(), which resize sets at
        // once even on a hidden widget.
        TColWidthChangeListBox list("BLFList");
        list.resize(c.width, 100);
        list.setColumnWidth(c.columnWidth);
        EXPECT_EQ(list.columns(), c.columns) << c.width << "/" << c.columnWidth;
        EXPECT_EQ(list.partialColumn(), c.partial) << c.width << "/" << c.columnWidth;
    }
    TColWidthChangeListBox list("BLFList");
    list.resize(500, 100);
    list.setColumnWidth(100);
    list.setColumnWidth(0); // ignored
    EXPECT_EQ(list.columnWidth(), 100);
    int resized = 0;
    list.onResize = [&](TColWidthChangeListBox&) { ++resized; };
    // A hidden widget gets its resize event only when it is shown, so the box is shown before the
    // resize below.
    list.show();
    list.resize(360, 100);
    QTest::qWait(1);
    EXPECT_GE(resized, 1);
    // 360/100 is 3 with 60 left over, so a fourth column is partly visible.
    EXPECT_EQ(list.columns(), 4);
    EXPECT_TRUE(list.partialColumn());
}

TEST(ColWidthChangeListBox, RowsRunDownColumnsAndScrollingSidewaysIsReported) {
    TColWidthChangeListBox list("ParkDeviceList");
    list.setItemHeight(20);
    for (int i = 0; i < 60; ++i)
        list.addItem("Device " + std::to_string(i));
    // The scroll bar and frame are added on top so that 100 pixels remain for rows, room for five
    // of 20 pixels.
    list.resize(300, 100 + list.horizontalScrollBar()->sizeHint().height() + 2 * list.frameWidth());
    list.setColumnWidth(100);
    list.show();
    QTest::qWait(1);
    // Row 1 is under row 0; the row after a full column starts the next one.
    const QRect r0 = list.itemRect(0), r1 = list.itemRect(1);
    EXPECT_EQ(r1.left(), r0.left());
    EXPECT_GT(r1.top(), r0.top());
    // Steps on until a row has another left edge; the result is both the length of the first
    // column and the index of the row that starts the second.
    int perColumn = 1;
    while (list.itemRect(perColumn).left() == r0.left())
        ++perColumn;
    EXPECT_GE(perColumn, 4);
    EXPECT_EQ(list.itemRect(perColumn).left(), r0.left() + 100);

    std::vector<THScrollType> seen;
    list.onHScroll = [&](TColWidthChangeListBox&, int, THScrollType t) { seen.push_back(t); };
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); // no event
    EXPECT_EQ(seen, (std::vector<THScrollType>{THScrollType::hstColRight, THScrollType::hstPageRight,
                                               THScrollType::hstColLeft, THScrollType::hstPageLeft}));
}

TEST(ColWidthChangeListBox, HotTrackingFollowsTheMouse) {
    TColWidthChangeListBox list("BLFList");
    for (int i = 0; i < 10; ++i)
        list.addItem("x" + std::to_string(i));
    list.resize(300, 120);
    list.setColumnWidth(100);
    list.setHotTrackItems(true);
    list.show();
    QTest::qWait(1);
    QTest::mouseMove(list.viewport(), list.itemRect(2).center());
    EXPECT_EQ(list.hotItem(), 2);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(list.viewport(), list.itemRect(0).center());
    EXPECT_EQ(list.hotItem(), 0);
    // Sent to the list itself and not its viewport, since it is the list's leaveEvent that clears
    // the hot row and the cursor.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    EXPECT_EQ(list.hotItem(), -1);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST(WebStyleLabel, MouseOverAndPressedLooks) {
    TWebStyleLabel label("BLFLabel");
    label.setCaption("[F2] - Busy Lamp");
    label.setFontColor(Qt::blue);
    label.mouseOverFont().Color = Qt::darkGreen;
    label.setPressedColor(Qt::darkBlue);
    label.setPressedFontColor(Qt::white); // not pressed: font goes to black (never pressed yet)
    EXPECT_EQ(label.fontColor(), QColor(Qt::black));
    // Set again so that the enter event below saves blue, the colour the leave event must bring
    // back.
    label.setFontColor(Qt::blue);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.fontColor(), QColor(Qt::darkGreen));
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.fontColor(), QColor(Qt::blue));
    EXPECT_FALSE(label.font().bold());

    const QColor normal = label.color();
    label.setPressed(true);
    EXPECT_EQ(label.color(), QColor(Qt::darkBlue));
    EXPECT_EQ(label.fontColor(), QColor(Qt::white));
    // Hovering over a pressed label must keep the white text, both on the way in and on the way
    // out.
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.fontColor(), QColor(Qt::white));
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.fontColor(), QColor(Qt::white));
    label.setPressed(false);
    EXPECT_EQ(label.color(), normal);
    // Blue comes from the colour saved at the press; saved_ took white during the hover above.
    EXPECT_EQ(label.fontColor(), QColor(Qt::blue));

    int clicks = 0;
    label.onClick = [&](TWebStyleLabel&) { ++clicks; };
    label.resize(120, 20);
    // The click lands at the label's centre, inside rect(), as onClick requires.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(LanguageCaptions, MessageBoxesUseTheLanguagesButtonCaptions) {
    const auto fr = dialogCaptions(Language::French);
    EXPECT_EQ(fr.yes, "Oui");
    EXPECT_EQ(fr.cancel, "Annuler");
    applyDialogCaptions(Language::German);
    EXPECT_EQ(platform::ui::dialogCaptions().no, "Nein");
    // The captions are shared by the whole process, so the test ends with English in place and not
    // German.
    applyDialogCaptions(Language::English);
    EXPECT_EQ(platform::ui::dialogCaptions().no, "No");
}
