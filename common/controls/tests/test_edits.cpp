#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "platform/testing/european_names.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace console;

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

// A character the suite's texts cannot hold is typed as its nearest letter, else '?', and a paste
// of the same text gives the same.
TEST(FilterAlignEdit, TypedAndPastedNamesTakeTheNearestLetters) {
    for (const auto& name : platform::testing::kEuropeanNames) {
        const QString text = QString::fromUtf8(name.utf8);
        TFilterAlignEdit typed("SearchEdit");
        for (qsizetype i = 0; i < text.size();) { // one key press per character, an emoji's two units in one
            const qsizetype units = text.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, &typed, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
            i += units;
        }
        EXPECT_EQ(typed.textValue(), name.windows1252) << name.utf8;
        TFilterAlignEdit pasted("SearchEdit");
        paste(&pasted, text);
        EXPECT_EQ(pasted.textValue(), name.windows1252) << name.utf8;
    }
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

// Enter is kept from the field and its handler, but its dialog still takes it: the default
// button is pressed, whichever characters the field accepts.
TEST(FilterAlignEdit, EnterInAnyFieldPressesTheDialogsDefaultButton) {
    for (const char* validChars : {"[0..9]", "[]"}) {
        QDialog dialog;
        auto* edit = new TFilterAlignEdit("PortEdit", &dialog);
        edit->setValidChars(validChars);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << validChars;
    }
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
