#include "console/controls/filter_align_edit.h"
#include "console/controls/language_captions.h"
#include "console/controls/list_boxes.h"
#include "console/controls/numeric_only_edit.h"
#include "console/controls/web_style_label.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace console;
using platform::ui::ModalResult;

namespace {
// Types each character of `bytes` as a key press carrying that character.
void typeBytes(QWidget* w, const std::string& bytes) {
    for (char b : bytes) {
        const QString t(platform::ui::toQt(b));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w, &release);
    }
}

std::string printable() {
    std::string s;
    for (int c = 32; c < 127; ++c)
        s.push_back(static_cast<char>(c));
    s += "\xe9\xa3\x80";
    return s;
}

void paste(QWidget* w, const QString& clip) {
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}
} // namespace

TEST(FilterAlignEdit, ValidCharsAcceptExactlyTheListedCharacters) {
    TFilterAlignEdit edit("DialingEdit");
    edit.setValidChars("[0..9,(,), ,-,+,.,#,*]");
    const std::string allowed = "0123456789() -+.#*";
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(edit.accepts(static_cast<unsigned char>(c)),
                  allowed.find(static_cast<char>(c)) != std::string::npos)
            << c;
    typeBytes(&edit, printable());
    EXPECT_EQ(edit.textValue(), " #()*+-.0123456789");
    // Backspace still works although it is not listed.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.textValue(), " #()*+-.012345678");
}

TEST(FilterAlignEdit, ValidCharsFormsAndTheirEffect) {
    struct Case {
        const char* validChars;
        const char* readsBack;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"abc", "Format is invalidabc", "a1 !z", "a1 !z"},
        {"[]", "[]", "a1 !z", "a1 !z"},
        {"", "", "a1 !z", "a1 !z"},
        {"[a..c,x]", "[a..c,x]", "abcdxyz", "abcx"},
        {"[',,.]", "[',,.]", "a,.b", ",."}, // a quoted comma and a single point
        {"[9..0]", "[9..0]", "5a", "5"},    // a range written backwards
        {"[0..9", "Format is invalid[0..9", "5a", "5a"},
    };
    for (const auto& c : cases) {
        TFilterAlignEdit edit("Edit");
        edit.setValidChars(c.validChars);
        EXPECT_EQ(edit.validChars(), c.readsBack) << c.validChars;
        typeBytes(&edit, c.typed);
        EXPECT_EQ(edit.textValue(), c.kept) << c.validChars;
    }
    // Digits, then everything, then digits again.
    TFilterAlignEdit edit("Edit");
    const char* steps[] = {"[0..9]", "[]", "[0..9]"};
    const char* expect[] = {"1", "1a1", "1a11"};
    for (int i = 0; i < 3; ++i) {
        edit.setValidChars(steps[i]);
        typeBytes(&edit, i == 1 ? "a1" : "a1");
        EXPECT_EQ(edit.textValue(), expect[i]) << i;
    }
}

TEST(FilterAlignEdit, PasteTakesTextUpToTheFirstControlCharacterUnfiltered) {
    TFilterAlignEdit edit("SearchEdit");
    edit.setValidChars("[0..9]");
    paste(&edit, "12\n34");
    EXPECT_EQ(edit.textValue(), "12");
    edit.clear();
    paste(&edit, "12ab");
    EXPECT_EQ(edit.textValue(), "12ab");
    edit.selectAll();
    paste(&edit, QString::fromUtf8("9\xc3\xa9\t8"));
    EXPECT_EQ(edit.textValue(), "9\xe9");
}

TEST(FilterAlignEdit, EnterIsDroppedAndTheFormHandlerRunsAfterTheFilter) {
    TFilterAlignEdit edit("CodeEdit");
    edit.setValidChars("[0..9]");
    std::string seen;
    edit.onKeyPress = [&](char& key) {
        seen.push_back(key);
        if (key == '7')
            key = 0; // the form drops it
    };
    typeBytes(&edit, "1a7\r2\n");
    EXPECT_EQ(seen, "172"); // Enter is not among the valid characters either
    EXPECT_EQ(edit.textValue(), "12");
    TFilterAlignEdit any("HoldFindEdit");
    seen.clear();
    any.onKeyPress = [&](char& key) { seen.push_back(key); };
    typeBytes(&any, "a\rb\n");
    EXPECT_EQ(seen, "a\rb\n");
    EXPECT_EQ(any.textValue(), "ab");
    edit.setTextAlignment(TFilterAlignEdit::TAlignment::taRightJustify);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    edit.setTextAlignment(TFilterAlignEdit::TAlignment::taCenter);
    EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
}

TEST(FilterAlignEdit, RequiredFieldLeftEmptyWarnsAndKeepsTheFocus) {
    platform::ui::ScriptedAnswers answers;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TFilterAlignEdit("NumberEdit");
    edit->setRequiredField(true);
    auto* other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::qWait(1);
    ASSERT_TRUE(edit->hasFocus());

    other->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "This is a required field");
    EXPECT_EQ(answers.asked()[0].kind, platform::ui::MessageKind::Warning);
    EXPECT_EQ(answers.asked()[0].buttons, platform::ui::MessageButtons::Ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 30'000));

    edit->setTextValue("5");
    other->setFocus(Qt::TabFocusReason);
    QTest::qWait(1);
    EXPECT_EQ(answers.asked().size(), 1u);
    EXPECT_TRUE(other->hasFocus());
}

TEST(NumericOnlyEdit, TypedCharactersFollowTheAllowFlags) {
    struct Case {
        bool allowSpace, allowDot;
        const char* kept;
    } cases[] = {{false, true, "1.23"}, {true, true, "1.2 3"}, {true, false, "12 3"}, {false, false, "123"}};
    for (const auto& c : cases) {
        TNumericOnlyEdit edit("ExternalAccessEdit");
        edit.setAllowSpace(c.allowSpace);
        edit.setAllowDot(c.allowDot);
        typeBytes(&edit, "1.2 a3");
        EXPECT_EQ(edit.textValue(), c.kept) << c.allowSpace << c.allowDot;
    }
    TNumericOnlyEdit edit("Edit");
    edit.setBeepOnInvalid(true);
    typeBytes(&edit, "x~\xe9"
                     "5");
    EXPECT_EQ(edit.textValue(), "~\xe9"
                                "5"); // codes above 125 count as valid
    EXPECT_EQ(edit.beeps(), 1);
    edit.setCharSet(TNumericOnlyEdit::TCharSets::csAlphaNumeric);
    typeBytes(&edit, "ab");
    EXPECT_EQ(edit.textValue(), "~\xe9"
                                "5ab");
}

TEST(NumericOnlyEdit, SetTextAndPasteKeepOnlyValidCharacters) {
    TNumericOnlyEdit edit("Edit");
    edit.setTextValue("12a3");
    EXPECT_EQ(edit.textValue(), "123");
    edit.setTextValue("   ");
    EXPECT_EQ(edit.textValue(), "   ");
    edit.clear();
    paste(&edit, "4b5");
    EXPECT_EQ(edit.textValue(), "45");
    EXPECT_EQ(QApplication::clipboard()->text(), "45");
}

TEST(ListBoxes, CallKeysFireButDoNotMoveTheSelection) {
    TListBoxNoPageUp list("CurrentCallList");
    for (int i = 0; i < 30; ++i)
        list.addItem("row " + std::to_string(i));
    list.resize(200, 100);
    list.setItemIndex(5);
    std::vector<int> keys;
    list.onKeyDown = [&](QKeyEvent& e) {
        keys.push_back(e.key());
        return false;
    };
    for (int k : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(&list, static_cast<Qt::Key>(k));
    EXPECT_EQ(list.itemIndex(), 5);
    EXPECT_EQ(keys.size(), 4u);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.itemIndex(), 6);

    TColWidthChangeListBox blf("BLFList");
    for (int i = 0; i < 30; ++i)
        blf.addItem("x");
    blf.setItemIndex(3);
    QTest::keyClick(&blf, Qt::Key_End);
    EXPECT_EQ(blf.itemIndex(), 3);
    blf.setAllowPageUpDown(true);
    QTest::keyClick(&blf, Qt::Key_End);
    EXPECT_EQ(blf.itemIndex(), 29);
}

TEST(ColWidthChangeListBox, ColumnCountFollowsWidthAndColumnWidth) {
    struct Case {
        int width, columnWidth, columns;
        bool partial;
    } cases[] = {{500, 100, 5, false}, {500, 120, 5, true}, {600, 600, 2, false}, {600, 700, 2, true},
                 {50, 100, 2, true},   {0, 100, 1, false},  {250, 100, 3, true}};
    for (const auto& c : cases) {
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
    list.show();
    list.resize(360, 100);
    QTest::qWait(1);
    EXPECT_GE(resized, 1);
    EXPECT_EQ(list.columns(), 4);
    EXPECT_TRUE(list.partialColumn());
}

TEST(ColWidthChangeListBox, RowsRunDownColumnsAndScrollingSidewaysIsReported) {
    TColWidthChangeListBox list("ParkDeviceList");
    list.setItemHeight(20);
    for (int i = 0; i < 60; ++i)
        list.addItem("Device " + std::to_string(i));
    list.resize(300, 100 + list.horizontalScrollBar()->sizeHint().height() + 2 * list.frameWidth());
    list.setColumnWidth(100);
    list.show();
    QTest::qWait(1);
    // Row 1 is under row 0; the row after a full column starts the next one.
    const QRect r0 = list.itemRect(0), r1 = list.itemRect(1);
    EXPECT_EQ(r1.left(), r0.left());
    EXPECT_GT(r1.top(), r0.top());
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
    QApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.fontColor(), QColor(Qt::white));
    QApplication::sendEvent(&label, &leave);
    EXPECT_EQ(label.fontColor(), QColor(Qt::white));
    label.setPressed(false);
    EXPECT_EQ(label.color(), normal);
    EXPECT_EQ(label.fontColor(), QColor(Qt::blue));

    int clicks = 0;
    label.onClick = [&](TWebStyleLabel&) { ++clicks; };
    label.resize(120, 20);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(LanguageCaptions, MessageBoxesUseTheLanguagesButtonCaptions) {
    const auto fr = dialogCaptions(Language::French);
    EXPECT_EQ(fr.yes, "Oui");
    EXPECT_EQ(fr.cancel, "Annuler");
    applyDialogCaptions(Language::German);
    EXPECT_EQ(platform::ui::dialogCaptions().no, "Nein");
    applyDialogCaptions(Language::English);
    EXPECT_EQ(platform::ui::dialogCaptions().no, "No");
}
