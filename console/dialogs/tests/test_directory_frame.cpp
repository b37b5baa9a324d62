// The directory frame and the alternate numbers window: the lines of a contact in the order of
// the settings, the presence warning's order, sorting, the fixed picture column, dialling from
// the window and its placement.
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "console/dialogs/alternate_numbers_form.h"
#include "console/dialogs/directory_frame.h"
#include "console/model/presence_calendar.h"
#include "dialog_fixture.h"

namespace console::testing {
namespace {

// The tests read their expected lines off the numbers and links made in SetUp. Most of them then
// pick lines with SetOrder, or take the order the settings already hold, and fill a frame or a
// window from it.
class DirectoryFrameTest : public DialogTest {
protected:
    // Ann Adams with business 1, home and mobile numbers added in that order, her assistant
    // Bob Baker (extension 2001) and her alternates Carl Cole (2002) and Dora Dean, who has
    // no internal number.
    void SetUp() override {
        DialogTest::SetUp();
        ann = addContact("C1", "Ann", "Adams");
        ann->Type = 1;
        // The fourth argument is the kind the order names are matched with: 4 answers to Business
        // 1, 2 to Home and 3 to Mobile. The blank in the number is kept in the entry but is gone
        // from the window's dial text, so 0207 111 is dialled as 0207111.
        addNumber(ann, "N1", "0207 111", 4, dirViews().InternalView);
        addNumber(ann, "N2", "0208 222", 2, dirViews().InternalView);
        addNumber(ann, "N3", "07700 333", 3, dirViews().InternalView);
        bob = colleague("C2", "Bob", "Baker", "2001");
        carl = colleague("C3", "Carl", "Cole", "2002");
        dora = addContact("C4", "Dora", "Dean");
        addNumber(dora, "N4", "0113 444", 4, dirViews().ExternalView);
        link(ann, "ASSISTANT_CONTACT_REF", "I1", 1, "C2");
        link(ann, "ALTERNATE_CONTACT_REF", "I2", 1, "C3");
        link(ann, "ALTERNATE_CONTACT_REF", "I3", 2, "C4");
    }

    // Turns entries into texts such as "Cole:2002", so that one comparison checks both whose line
    // it is and which number it has. GetNumber keeps the blanks, hence "Adams:0207 111" here
    // against "0207111" in the window's lines.
    static std::vector<std::string> names(const std::vector<TCustomDisplayObject*>& entries) {
        std::vector<std::string> out;
        for (const TCustomDisplayObject* e : entries)
            out.push_back(e->GetFieldValue("Last Name") + ":" + e->GetNumber());
        return out;
    }

    // Plain pointers that the fixture does not delete.
    TContactDetails *ann = nullptr, *bob = nullptr, *carl = nullptr, *dora = nullptr;
};

// Fills a frame and a window from the same contact and order, then compares them line by line, so
// the two must agree with each other as well as with the expected texts.
TEST_F(DirectoryFrameTest, OrderListDecidesTheLinesOfFrameAndWindow) {
    struct Case {
        std::vector<std::string> order;
        std::vector<std::string> lines; // the window's dial texts
    };
    const Case cases[] = {
        {{"Home", "Assistant", "Business 1"}, {"0208222", "2001", "0207111"}},
        // Alternates in the contact's order; one without an internal number is left out.
        {{"Alternate", "Mobile"}, {"2002", "07700333"}},
        // No number of the kind, and names that are no kind, give nothing.
        {{"Fax", "Pager", "Last Name"}, {}},
    };
    for (const Case& c : cases) {
        // The order is applied when a frame or window is filled, so it has to be set before the
        // SetEnvironment calls.
        SetOrder(c.order);
        TDirectoryFrame frame(host);
        frame.SetEnvironment(ann, TDirectoryFrameMode::AlternateNumbers, &settings().AlternateNumbersColumns,
                             0);
        TAlternateNumbersForm form(host);
        form.SetEnvironment(ann, 10, 10, 400);
        std::vector<std::string> dialled;
        for (int i = 0; i < form.AlternateNumbersListBox->count(); ++i) {
            dialled.push_back(form.LineText(i));
            // Both must show the very same entry object, not just an equal number.
            EXPECT_EQ(form.LineEntry(i), frame.Entries()[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(dialled, c.lines) << c.order.front();
        ASSERT_EQ(frame.Entries().size(), c.lines.size());
        // The first line is selected when there are lines, none otherwise.
        EXPECT_EQ(frame.DirectoryListView->selectedRow(), c.lines.empty() ? -1 : 0);
        // A selection of -1 means that no line is selected.
        EXPECT_EQ(form.AlternateNumbersListBox->itemIndex(), c.lines.empty() ? -1 : 0);
    }
}

TEST_F(DirectoryFrameTest, PresenceWarningPutsRedirectionAndInternalNumberFirst) {
    // Added after Ann's other numbers and of kind 1, which the order below does not name. Its
    // place ahead of 0207 111 therefore comes from the presence warning alone.
    addNumber(ann, "N0", "2000", 1, dirViews().InternalView);
    auto state = std::make_unique<TDSKContactStatus>(ann);
    // 2002 is Carl's number, so the redirection shows up as his entry, Cole:2002, although the
    // order lists no alternates.
    state->SetRedirectNumber("2002");
    ann->ContactStatus = state.get();
    SetOrder({"Business 1", "Assistant"});
    TDirectoryFrame frame(host);
    frame.SetEnvironment(ann, TDirectoryFrameMode::PresenceWarning, &settings().AlternateNumbersColumns,
                         epSecondary | epMeeting | epAlternates);
    EXPECT_EQ(names(frame.Entries()),
              (std::vector<std::string>{"Cole:2002", "Adams:2000", "Adams:0207 111", "Baker:2001"}));
    // The pictures' column: 40 and 20 for each of three pictures; cells show the fields.
    EXPECT_EQ(frame.DirectoryListView->header()->sectionSize(0), 100);
    // Row 1 is Adams:2000 and column 2 the last name. Column 0 holds pictures and so gives no
    // text.
    EXPECT_EQ(frame.DirectoryListViewData(1, 2), "Adams");
    EXPECT_EQ(frame.DirectoryListViewData(1, 0), "");
    // The contact holds a plain pointer to the status, which is destroyed at the end of this test,
    // so it must be taken back first.
    ann->ContactStatus = nullptr;
}

TEST_F(DirectoryFrameTest, RefillKeepsTheSelectedPositionWhileItExists) {
    TDirectoryFrame frame(host);
    frame.SetEnvironment(ann, TDirectoryFrameMode::Internal, &settings().AlternateNumbersColumns, 0);
    // Ann's three numbers, Baker's 2001 and Cole's 2002; Dora has no internal number and adds no
    // line.
    ASSERT_EQ(frame.Entries().size(), 5u);
    frame.DirectoryListView->setSelectedRow(2);
    frame.UpdateScreen(ann);
    EXPECT_EQ(frame.DirectoryListView->selectedRow(), 2);
    // Two lines leave only positions 0 and 1. The selected position 2 is gone, so the selection
    // falls back to the first line.
    SetOrder({"Home", "Mobile"});
    frame.UpdateScreen(ann);
    EXPECT_EQ(frame.Entries().size(), 2u);
    EXPECT_EQ(frame.DirectoryListView->selectedRow(), 0);
    frame.UpdateScreen(dora); // no order entry applies
    EXPECT_EQ(frame.DirectoryListView->selectedRow(), -1);
}

// Calls the click handler directly, so only the sorting is tested here; the path from a real mouse
// click is covered by the next test.
TEST_F(DirectoryFrameTest, ColumnClicksSortUpThenDownAndThePictureColumnSortsNothing) {
    TDirectoryFrame frame(host);
    frame.SetEnvironment(ann, TDirectoryFrameMode::Internal, &settings().AlternateNumbersColumns, 0);
    // The order as filled, kept to show that a click on column 0 leaves it untouched.
    const std::vector<std::string> filled = names(frame.Entries());
    frame.DirectoryListViewColumnClick(0); // "!"
    EXPECT_EQ(names(frame.Entries()), filled);
    frame.DirectoryListViewColumnClick(2); // last name
    EXPECT_TRUE(frame.SortAscending());
    // Reads the texts through the cell function instead of the entries, so the check covers what
    // the list displays after sorting.
    auto lastNames = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < static_cast<int>(frame.Entries().size()); ++i)
            out.push_back(frame.DirectoryListViewData(i, 2));
        return out;
    };
    EXPECT_EQ(lastNames(), (std::vector<std::string>{"Adams", "Adams", "Adams", "Baker", "Cole"}));
    frame.DirectoryListViewColumnClick(2);
    EXPECT_FALSE(frame.SortAscending());
    EXPECT_EQ(lastNames(), (std::vector<std::string>{"Cole", "Baker", "Adams", "Adams", "Adams"}));
    // The last sort was descending. Changing to another column starts upwards again instead of
    // carrying the direction over.
    frame.DirectoryListViewColumnClick(4); // number, ascending again
    EXPECT_TRUE(frame.SortAscending());
    EXPECT_EQ(frame.SortColumn(), 4);
    std::vector<std::string> numbers;
    for (int i = 0; i < 5; ++i)
        numbers.push_back(frame.DirectoryListViewData(i, 4));
    // Plain text comparison, not numeric: 0207 111 comes before 07700 333, and both before 2001.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST_F(DirectoryFrameTest, PictureColumnCannotBeResizedOrClickedAndColumnsKeepTwentyPixels) {
    TDirectoryFrame frame(host);
    frame.resize(500, 200);
    // Three flags but only two pictures: epDeviceForExternal adds no width, so column 0 is 40 + 2
    // * 20 = 80 pixels wide.
    frame.SetEnvironment(ann, TDirectoryFrameMode::PresenceWarning, &settings().AlternateNumbersColumns,
                         epSecondary | epMeeting | epDeviceForExternal);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QHeaderView* header = frame.DirectoryListView->header();
    EXPECT_EQ(header->sectionSize(0), 80);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(header->minimumSectionSize(), 20);
    int clicked = 0;
    QObject::connect(header, &QHeaderView::sectionClicked, [&](int) { ++clicked; });
    // x = 10 lies well inside the 80 pixels of the picture column, so a clickable header would
    // have counted this click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    EXPECT_EQ(clicked, 0);
    // Ten pixels into the section keeps the click away from its border, where the header would
    // take it as the start of a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(2) + 10, 5));
    EXPECT_EQ(clicked, 1);
    // The click on the header has reached the frame's own sorting.
    EXPECT_EQ(frame.SortColumn(), 2);
    saveScreenshot(frame, "directory_frame");
}

TEST_F(DirectoryFrameTest, AlternateNumbersWindowDialsTheChosenNumber) {
    struct Case {
        int selected;
        Qt::KeyboardModifiers shift;
        int key;
        ModalResult result; // mrNone: still open
        std::string dialled;
    };
    const Case cases[] = {
        {1, Qt::NoModifier, Qt::Key_Return, ModalResult::mrOk, "0207111"},
        {-1, Qt::NoModifier, Qt::Key_Return, ModalResult::mrOk, ""},
        {0, Qt::ShiftModifier, Qt::Key_Return, ModalResult::mrNone, ""},
        {0, Qt::NoModifier, Qt::Key_Escape, ModalResult::mrCancel, ""},
    };
    SetOrder({"Home", "Business 1", "Assistant"});
    for (const Case& c : cases) {
        // Emptied for each case, or the second one would still find the 0207111 dialled by the
        // first.
        window.edits.clear();
        TAlternateNumbersForm form(host);
        form.SetEnvironment(ann, 100, 100, 420);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // SetEnvironment has already selected the first line, so the case's choice, including -1
        // for none, must be set after it.
        form.AlternateNumbersListBox->setItemIndex(c.selected);
        form.AlternateNumbersListBox->setFocus();
        QTest::keyClick(form.AlternateNumbersListBox, static_cast<Qt::Key>(c.key), c.shift);
        EXPECT_EQ(form.isVisible(), c.result == ModalResult::mrNone) << c.key;
        if (c.result != ModalResult::mrNone) {
            EXPECT_EQ(form.result(), static_cast<int>(c.result));
        }
        EXPECT_EQ(window.edits[WindowEdit::InternalDialingBox], c.dialled);
    }
    TAlternateNumbersForm form(host);
    form.SetEnvironment(ann, 100, 100, 420);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.AlternateNumbersListBox->setItemIndex(2);
    const QRect line = form.AlternateNumbersListBox->itemRect(2);
    // itemRect is in viewport coordinates, so the double click has to go to the viewport and not
    // to the list box itself.
    QTest::mouseDClick(form.AlternateNumbersListBox->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(form.result(), static_cast<int>(ModalResult::mrOk));
    EXPECT_EQ(window.edits[WindowEdit::InternalDialingBox], "2001");
}

TEST_F(DirectoryFrameTest, AlternateNumbersWindowFitsOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TAlternateNumbersForm form(host);
    // The arguments are top, left and width. A window 250 high does not fit below height - 100, so
    // it moves up to height - 250. At left = width - 150 it stays where it is and is narrowed from
    // 400 to the 150 pixels that remain.
    form.SetEnvironment(ann, screen.height() - 100, screen.width() - 150, 400);
    EXPECT_EQ(form.geometry().top(), screen.height() - 250);
    EXPECT_EQ(form.geometry().height(), 250);
    EXPECT_EQ(form.geometry().width(), 150);
    // Room enough on the screen, so position and width are taken as given. QRect takes left before
    // top, hence 60, 50.
    form.SetEnvironment(ann, 50, 60, 520);
    EXPECT_EQ(form.geometry(), QRect(60, 50, 520, 250));
    EXPECT_EQ(form.windowTitle().toStdString(), "Alternate Numbers For " + ann->GetFullName());
    EXPECT_EQ(form.AlternateNumbersHeaderControl->sectionWidth(0), 80);
    // A line whose entry leaves the directory goes.
    ASSERT_EQ(form.AlternateNumbersListBox->count(), 5);
    // Later lines close the gap: the one at index 2 is found at index 1 afterwards.
    form.RemoveDisplayObjectLine(form.LineEntry(1));
    EXPECT_EQ(form.AlternateNumbersListBox->count(), 4);
    EXPECT_EQ(form.LineText(1), "07700333");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(form, "alternate_numbers_form");
}

} // namespace
} // namespace console::testing
