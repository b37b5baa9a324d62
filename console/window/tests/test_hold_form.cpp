// The hold dialog over a small internal directory: opening with and without a number, the
// type-ahead, what OK and Cancel hand back, and the console closing it.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "common/controls/filter_align_edit.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "console/window/hold_form.h"
#include "dialog_test_support.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;

// Opens the hold dialog over five people and checks how the find text, the sort column and the
// selected row together decide what is handed back. A test sets the held number, name and notes
// through open(), works the controls, and then reads the same three fields and HoldResult from the
// dialog. The number decides the start: with one the dialog sorts by number, without one by last
// name. The form is kept in the fixture so that its fields can still be read after it has closed.
class HoldFormTest : public WindowDialogTest {
protected:
    void SetUp() override {
        WindowDialogTest::SetUp();
        // Makes numbers digits only, which is why typed letters disappear from the find box later
        // on.
        settings().ContactNumberType = "Numeric";
        context.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
        const std::pair<int, const char*> columns[] = {{0, "First Name"}, {1, "Last Name"}, {5, "Number"}};
        for (const auto& [number, name] : columns)
            context.G_DisplayNamesList->Add(new TDisplayColumn(number, true, true, "", name, name));
        // Last names and numbers rise together, so both sort orders list the people alike. The
        // gaps in the numbers leave room for an unknown one such as 2005.
        const char* people[][3] = {{"Ada", "Adams", "2001"},
                                   {"Ben", "Baker", "2002"},
                                   {"Cid", "Hall", "2004"},
                                   {"Dot", "Hunt", "2007"},
                                   {"Eve", "Irwin", "2010"}};
        int ref = 0;
        for (const auto& p : people) {
            // ref is raised here and reused below, so contact C1 gets number N1, and so on up to
            // C5 and N5.
            TContactDetails* c = addContact("C" + std::to_string(++ref), p[0], p[1]);
            addNumber(c, "N" + std::to_string(ref), p[2], 1, dirViews().InternalView);
        }
        dirViews().ShownIn(WindowList::InternalDirectoryListBox).View = &dirViews().InternalView;
    }
    void TearDown() override {
        // The dialog goes before the column list and the directory that it was opened over.
        hold.reset();
        context.G_DisplayNamesList.reset();
        WindowDialogTest::TearDown();
    }
    // The three texts are set before show(), as the dialog takes them up when it opens. A second
    // call in one test destroys the earlier dialog, so nothing carries over.
    void open(const std::string& number, const std::string& name = {}, const std::string& notes = {}) {
        hold = std::make_unique<THoldForm>();
        hold->HeldForNumber = number;
        hold->HeldForName = name;
        hold->HeldNotesText = notes;
        hold->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hold.get()));
    }
    std::string findText() const { return fromQt(hold->IntFindEditBox->text()); }
    std::unique_ptr<THoldForm> hold;
};

TEST_F(HoldFormTest, OpenedWithAKnownNumberSelectsItsEntryAndOkReturnsIt) {
    open("2004", "", "Caller will ring back");
    EXPECT_TRUE(hold->IsShowing);
    // The result reads cancelled from the start, until OK or CloseWith() sets another.
    EXPECT_EQ(hold->HoldResult, THoldForm::kCancelled);
    EXPECT_EQ(hold->SortColumn, THoldForm::kByNumber);
    EXPECT_TRUE(hold->IntSortByNumber->isChecked());
    EXPECT_EQ(hold->InternalDirectoryHeaderControl->sortMarker(), 0) << "the Number section is marked";
    ASSERT_NE(hold->SelectedEntry(), nullptr);
    EXPECT_EQ(hold->SelectedEntry()->GetNumber(), "2004");
    EXPECT_EQ(fromQt(hold->HeldNotes->toPlainText()), "Caller will ring back");
    // The cursor stands behind the existing notes, so typing continues them.
    EXPECT_EQ(hold->HeldNotes->textCursor().position(), hold->HeldNotes->toPlainText().size());
    saveScreenshot(*hold, "hold_form");
    hold->OkBtn->click();
    EXPECT_EQ(hold->HoldResult, THoldForm::kConfirmed);
    EXPECT_EQ(hold->HeldForNumber, "2004");
    // The name is put together with the last name first.
    EXPECT_EQ(hold->HeldForName, "Hall Cid");
    EXPECT_EQ(hold->HeldNotesText, "Caller will ring back");
    EXPECT_FALSE(hold->IsShowing);
}

TEST_F(HoldFormTest, OpenedWithAnUnknownNumberSelectsNothingAndOkKeepsIt) {
    open("2005", "Visitor");
    EXPECT_EQ(hold->SortColumn, THoldForm::kByNumber);
    // Opening selects only an exact match; 2005 falls between 2004 and 2007 and selects nothing.
    EXPECT_EQ(hold->SelectedEntry(), nullptr);
    EXPECT_EQ(findText(), "2005");
    hold->OkBtn->click();
    EXPECT_EQ(hold->HeldForNumber, "2005");
    EXPECT_EQ(hold->HeldForName, "Visitor") << "without a selection the texts handed in stay";

    open("2005", "Visitor");
    // The letters leave the text as it was, yet the keystrokes run the search, which takes the
    // nearest entry instead of an exact one.
    QTest::keyClicks(hold->IntFindEditBox, "ab");
    EXPECT_EQ(findText(), "2005") << "letters are dropped from a numeric number";
    ASSERT_NE(hold->SelectedEntry(), nullptr) << "typing selects the nearest entry";
    hold->OkBtn->click();
    EXPECT_EQ(hold->HeldForNumber, "2005") << "the typed number, not the selected row's";
    // The selected row does not carry the typed number, so neither its name nor the old "Visitor"
    // is returned.
    EXPECT_EQ(hold->HeldForName, "");
}

TEST_F(HoldFormTest, TypeAheadByLastNameAndATypedNameThatMatchesNoRow) {
    open("");
    EXPECT_EQ(hold->SortColumn, THoldForm::kByLastName);
    EXPECT_TRUE(hold->IntSortByLastName->isChecked());
    EXPECT_EQ(hold->SelectedEntry(), nullptr);
    hold->IntFindEditBox->setFocus();
    // "Hu" sorts behind Hall and meets Hunt, the entry with 2007.
    QTest::keyClicks(hold->IntFindEditBox, "Hu");
    ASSERT_NE(hold->SelectedEntry(), nullptr);
    EXPECT_EQ(hold->SelectedEntry()->GetNumber(), "2007");
    saveScreenshot(*hold, "hold_form_type_ahead");
    // Enter in the find box confirms just as the OK button does.
    QTest::keyClick(hold->IntFindEditBox, Qt::Key_Return);
    EXPECT_EQ(hold->HoldResult, THoldForm::kConfirmed);
    EXPECT_EQ(hold->HeldForNumber, "2007");
    EXPECT_EQ(hold->HeldForName, "Hunt Dot");

    open("");
    hold->IntFindEditBox->setFocus();
    // "Hz" sorts behind Hunt, so the row selected is the one after it, whose name does not begin
    // with the text.
    QTest::keyClicks(hold->IntFindEditBox, "Hz");
    ASSERT_NE(hold->SelectedEntry(), nullptr) << "the next entry after the text";
    hold->OkBtn->click();
    // With no matching row, the text counts as a name because the sort is by last name, and the
    // number stays empty.
    EXPECT_EQ(hold->HeldForNumber, "");
    EXPECT_EQ(hold->HeldForName, "Hz");
}

TEST_F(HoldFormTest, SortButtonsHeaderClicksCancelAndTheConsoleClosing) {
    open("2002", "Someone", "notes");
    hold->IntSortByFirstName->click();
    EXPECT_EQ(hold->SortColumn, THoldForm::kByFirstName);
    // The old text was a number and means nothing in the new sort order, so it is emptied.
    EXPECT_EQ(findText(), "");
    // Sections are ordered Number, Last Name, First Name, unlike the column numbers in SetUp():
    // first name is section 2 here but column 0 there.
    EXPECT_EQ(hold->InternalDirectoryHeaderControl->sortMarker(), 2);
    hold->InternalDirectoryHeaderControlSectionClick(1);
    EXPECT_EQ(hold->SortColumn, THoldForm::kByLastName);
    EXPECT_TRUE(hold->IntSortByLastName->isChecked());
    // Setting the index does not run the click handler, so it is called next. The find box then
    // takes the text of the sorted column, here the last name.
    hold->InternalExtensionsList->setItemIndex(0);
    hold->InternalExtensionsListClick();
    EXPECT_EQ(findText(), "Adams");
    hold->CancelBtn->click();
    EXPECT_EQ(hold->HoldResult, THoldForm::kCancelled);
    // Cancel also empties the texts that were handed in, so a caller must look at HoldResult
    // before using them.
    EXPECT_EQ(hold->HeldForName, "");
    EXPECT_EQ(hold->HeldForNumber, "");
    EXPECT_EQ(hold->HeldNotes->toPlainText(), "");

    open("2002");
    hold->CloseWith(THoldForm::kCallGone);
    EXPECT_FALSE(hold->isVisible());
    EXPECT_FALSE(hold->IsShowing);
    // The handler is called directly, as by a click that arrives late. It must not turn the result
    // into a confirmed one.
    hold->OkBtnClick();
    EXPECT_EQ(hold->HoldResult, THoldForm::kCallGone) << "OK after the call went away does nothing";
}

TEST_F(HoldFormTest, CtrlEnterStartsANewLineInTheNotes) {
    open("2001");
    QTest::keyClicks(hold->HeldNotes, "one");
    // Plain Enter closes the dialog even from the notes, so a line break needs Ctrl.
    QTest::keyClick(hold->HeldNotes, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(hold->HeldNotes, "two");
    EXPECT_EQ(fromQt(hold->HeldNotes->toPlainText()), "one\ntwo");
    EXPECT_TRUE(hold->isVisible());
    QTest::keyClick(hold->HeldNotes, Qt::Key_Return);
    EXPECT_EQ(hold->HoldResult, THoldForm::kConfirmed);
    EXPECT_EQ(hold->HeldNotesText, "one\ntwo");
}

} // namespace
} // namespace console::testing
