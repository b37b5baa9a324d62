#include <gtest/gtest.h>

#include "console/agent/qdx_agent.h"
#include "directory_fixture.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

std::vector<std::string> lastNames(TLineList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.emplace_back(static_cast<TDirectoryLine*>(list.Line(i))->Object->Text(DisplayText::LastName));
    return names;
}

using DirectoryViewTest = DirectoryTest;

// A changed last name re-keys the line in the views; the list box showing the view by last name
// moves it and keeps its selection index, one sorted by another column only repaints it.
TEST_F(DirectoryViewTest, ChangedLastNameMovesTheLineOnlyWhereTheListIsSortedByIt) {
    struct Case {
        int sortColumn;
        std::vector<std::string> afterChange;
        bool moved;
    };
    const Case cases[] = {
        {1, {"Baker", "Cole", "Zeller"}, true},
        {0, {"Zeller", "Baker", "Cole"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortColumn);
        contacts().ClearContacts();
        TContactDetails* adams = addContact("C1", "Ann", "Adams");
        addNumber(adams, "N1", "201", 1, dirViews().InternalView);
        addNumber(addContact("C2", "Bob", "Baker"), "N2", "202", 1, dirViews().InternalView);
        addNumber(addContact("C3", "Cid", "Cole"), "N3", "203", 1, dirViews().InternalView);
        dirViews().ShownIn(WindowList::InternalDirectoryListBox).SortColumn = c.sortColumn;
        dirViews().Populate(WindowList::InternalDirectoryListBox);
        TLineList& box = lines(WindowList::InternalDirectoryListBox);
        FakeListView& view = views[WindowList::InternalDirectoryListBox];
        view.itemIndex = 1;
        view.invalidated.clear();

        contacts().ApplyContactItem(adams, propertyRef("LAST_NAME"), 1, "Zeller", "C1-L");

        EXPECT_EQ(lastNames(box), c.afterChange);
        EXPECT_EQ(view.itemIndex, 1);
        TCustomSearchList& byLast = *dirViews().InternalView.ColumnList(1);
        EXPECT_EQ(byLast.ObjectAs<TDisplayObject>(2)->Text(DisplayText::LastName), "Zeller");
        EXPECT_EQ(view.invalidated.empty(), c.moved);
        // Either way the name is searchable under its new key only.
        EXPECT_EQ(dirViews().InternalView.LastNameKeywords.IndexOf("Adams"), -1);
        EXPECT_GE(dirViews().InternalView.LastNameKeywords.IndexOf("Zeller"), 0);
    }
}

// The entries of every list of a view: key and line, in order.
std::vector<std::pair<std::string, TObject*>> entriesOf(TContactSortList& view) {
    std::vector<std::pair<std::string, TObject*>> all;
    std::vector<TCustomSearchList*> lists = {&view,
                                             &view.NumberIndex,
                                             &view.FirstNameKeywords,
                                             &view.LastNameKeywords,
                                             &view.DepartmentKeywords,
                                             &view.Keywords};
    for (int column = 0; column < kColumnCount; ++column)
        lists.push_back(view.ColumnList(column));
    for (TCustomSearchList* list : lists)
        for (int i = 0; list && i < list->Count(); ++i)
            all.emplace_back(list->Key(i), list->GetObject(i));
    return all;
}

// A view filled by copying the orders of another over the same lines holds what a view sorted
// on its own holds, and from then on changes with its lines and on its own.
TEST_F(DirectoryViewTest, AViewCopiedFromAnotherSortsAlikeAndChangesOnItsOwn) {
    TContactDetails* cole = addContact("C1", "Cid", "Cole");
    TDisplayObject* c = addNumber(cole, "N1", "203", 1, dirViews().BusyLampView);
    TDisplayObject* a = addNumber(addContact("C2", "Ann", "Adams"), "N2", "201", 1, dirViews().BusyLampView);
    TDisplayObject* b = addNumber(addContact("C3", "Bob", "Baker"), "N3", "202", 1, dirViews().BusyLampView);
    TContactSortList& copied = dirViews().InternalView;
    copied.CopyLinesOf(dirViews().BusyLampView);
    TContactSortList sorted(WindowList::ExternalNumbersList, "Word Search");
    sorted.AddDisplayObjects({c, a, b});
    EXPECT_EQ(entriesOf(copied), entriesOf(sorted));
    EXPECT_EQ(entriesOf(copied), entriesOf(dirViews().BusyLampView));

    contacts().ApplyContactItem(cole, propertyRef("LAST_NAME"), 1, "Abel", "C1-L");
    EXPECT_EQ(copied.ColumnList(1)->GetObject(0), c) << "re-keyed in the copy too";
    EXPECT_EQ(entriesOf(copied), entriesOf(sorted));

    copied.RemoveDisplayObject(a);
    EXPECT_EQ(copied.IndexOf("N2"), -1);
    EXPECT_GE(dirViews().BusyLampView.IndexOf("N2"), 0);
    EXPECT_GE(dirViews().BusyLampView.LastNameKeywords.IndexOf("Adams"), 0);
    EXPECT_THROW(copied.CopyLinesOf(sorted), std::logic_error) << "only into an empty view";
}

// Columns that no line fills share one list (their keys are alike); a line given a text in one
// of them, by a change or as it comes in, gets that column a list of its own. Through all of it
// every column's list holds each line of the view once, under the line's key for that column,
// and a list box sorted by a shared column moves a re-keyed line as one sorted by its own.
TEST_F(DirectoryViewTest, EmptyColumnsShareAListUntilALineFillsOne) {
    TContactSortList& view = dirViews().InternalView;
    auto keysAreRight = [&view](const char* when) {
        SCOPED_TRACE(when);
        for (int column = 0; column < kColumnCount; ++column) {
            const TCustomSearchList* list = view.ColumnList(column);
            if (!list)
                continue;
            ASSERT_EQ(list->Count(), view.Count()) << column;
            for (int i = 0; i < list->Count(); ++i)
                EXPECT_EQ(list->Key(i), list->ObjectAs<TDisplayObject>(i)->GetColumnText(column)) << column;
        }
    };
    const int company = static_cast<int>(DisplayText::CompanyName);
    const int department = static_cast<int>(DisplayText::Department);
    const int email = static_cast<int>(DisplayText::Email);
    TContactDetails* adams = addContact("C1", "Ann", "Adams");
    TDisplayObject* a = addNumber(adams, "N1", "201", 1, view);
    TDisplayObject* b = addNumber(addContact("C2", "Bob", "Baker"), "N2", "202", 1, view);
    EXPECT_TRUE(view.SharesColumnList(company) && view.SharesColumnList(department) &&
                view.SharesColumnList(email));
    EXPECT_EQ(view.ColumnList(company), view.ColumnList(email));
    keysAreRight("filled");

    TLineList& box = lines(WindowList::InternalDirectoryListBox);
    dirViews().ShownIn(WindowList::InternalDirectoryListBox).SortColumn = company;
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    contacts().ApplyContactItem(adams, propertyRef("COMPANY_NAME"), 1, "Zeta", "C1-C");
    EXPECT_FALSE(view.SharesColumnList(company));
    EXPECT_TRUE(view.SharesColumnList(department));
    EXPECT_EQ(lastNames(box), (std::vector<std::string>{"Baker", "Adams"}));
    keysAreRight("a company given");

    dirViews().ShownIn(WindowList::InternalDirectoryListBox).SortColumn = department;
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    contacts().ApplyContactItem(adams, propertyRef("LAST_NAME"), 1, "Zeller", "C1-L");
    EXPECT_TRUE(view.SharesColumnList(department));
    EXPECT_EQ(lastNames(box), (std::vector<std::string>{"Baker", "Zeller"}));
    keysAreRight("a last name changed");

    TContactDetails* cole = addContact("C3", "Cid", "Cole");
    contacts().ApplyContactItem(cole, propertyRef("DEPARTMENT"), 1, "Sales", "C3-D");
    TDisplayObject* c = addNumber(cole, "N3", "203", 1, view);
    EXPECT_FALSE(view.SharesColumnList(department));
    EXPECT_TRUE(view.SharesColumnList(email));
    keysAreRight("a line with a department added");

    view.RemoveDisplayObject(a);
    keysAreRight("a line removed");
    // A view emptied line by line and filled again shares by its new lines.
    view.RemoveDisplayObject(b);
    view.RemoveDisplayObject(c);
    TContactDetails* dean = addContact("C4", "Dan", "Dean");
    contacts().ApplyContactItem(dean, propertyRef("EMAIL"), 1, "dan@example.com", "C4-E");
    addNumber(dean, "N4", "204", 1, view);
    EXPECT_FALSE(view.SharesColumnList(email));
    EXPECT_TRUE(view.SharesColumnList(department));
    keysAreRight("refilled");
    view.ClearLists();
    EXPECT_FALSE(view.SharesColumnList(email));
}

// A line's texts come and go in any order, and a text may be given another of its own.
TEST(DisplayObjectTexts, GainedChangedCopiedAndLostTextsReadBack) {
    TDisplayObject line(false);
    line.SetText(DisplayText::Title, "Dr");
    line.SetText(DisplayText::FirstName, "Ann");
    line.SetText(DisplayText::Email, "ann@example.com");
    line.SetText(DisplayText::LastName, std::string(line.Text(DisplayText::FirstName)));
    line.SetText(DisplayText::FirstName, "");
    line.SetText(DisplayText::Department, std::string(line.Text(DisplayText::Title)));
    line.SetText(DisplayText::Email, "a@example.com");
    const std::vector<std::pair<DisplayText, std::string>> expected = {
        {DisplayText::FirstName, ""}, {DisplayText::LastName, "Ann"},        {DisplayText::Department, "Dr"},
        {DisplayText::Title, "Dr"},   {DisplayText::Email, "a@example.com"}, {DisplayText::Number, ""}};
    for (const auto& [which, text] : expected)
        EXPECT_EQ(line.Text(which), text) << static_cast<int>(which);
    EXPECT_EQ(line.GetFieldValue("Last Name"), "Ann");
}

TEST_F(DirectoryViewTest, EmptiedFirstNameLeavesTheItemAndEveryViewsKeywordList) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    dirViews().BusyLampView.AddDisplayObject(line);
    dirViews().ExternalView.AddDisplayObject(line); // a third view: more than a line keeps in place
    ASSERT_GE(dirViews().BusyLampView.FirstNameKeywords.IndexOf("Ann"), 0);

    contacts().ClearContactItem("C1-F", "C1");

    EXPECT_EQ(contact->Item(ContactField::FIRST_NAME).Value, "");
    EXPECT_EQ(contact->Item(ContactField::FIRST_NAME).ItemRef, "");
    EXPECT_EQ(contact->FirstNameKeywords.Count(), 0);
    EXPECT_EQ(line->KeywordCount(KeywordKind::FirstName), 0);
    for (TContactSortList* view :
         {&dirViews().InternalView, &dirViews().BusyLampView, &dirViews().ExternalView}) {
        EXPECT_EQ(view->FirstNameKeywords.Count(), 0);
        EXPECT_EQ(view->ColumnList(0)->Key(0), "Adams"); // empty first name, then the last name
    }
    EXPECT_EQ(contact->GetListName(), "Adams");
    dirViews().BusyLampView.RemoveDisplayObject(line);
    EXPECT_EQ(std::vector<TContactSortList*>(line->Views.begin(), line->Views.end()),
              (std::vector<TContactSortList*>{&dirViews().InternalView, &dirViews().ExternalView}));
    EXPECT_EQ(line->GetContactRef(), "C1");
}

// A keyword-searchable first name is both a first-name keyword and a plain keyword of the line;
// renamed while shown, each is re-keyed in its own list only, and the line taken out leaves no
// entry behind in either.
TEST_F(DirectoryViewTest, RenamedKeywordSearchableNameStaysInItsOwnListsAndGoesWithTheLine) {
    context.G_ContactPropertiesList->FindProperty("FIRST_NAME")->KeywordSearch = "Y";
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    TContactSortList& view = dirViews().InternalView;
    ASSERT_GE(view.FirstNameKeywords.IndexOf("Ann"), 0);
    ASSERT_GE(view.Keywords.IndexOf("Ann"), 0);

    contacts().ApplyContactItem(contact, propertyRef("FIRST_NAME"), 1, "Bea", "C1-F");

    for (TCustomSearchList* list : {&view.FirstNameKeywords, &view.Keywords}) {
        EXPECT_EQ(list->IndexOf("Ann"), -1);
        int bea = 0;
        for (int i = 0; i < list->Count(); ++i)
            bea += list->KeyView(i) == "Bea" && list->GetObject(i) == line;
        EXPECT_EQ(bea, 1);
    }
    contacts().DeleteContactNumber("N1");
    EXPECT_EQ(view.FirstNameKeywords.Count(), 0);
    EXPECT_EQ(view.Keywords.Count(), 0);
}

TEST_F(DirectoryViewTest, NumberKeywordFollowsTheNumberAndGoesWithIt) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    ASSERT_GE(dirViews().InternalView.Keywords.IndexOf("201"), 0);

    contacts().UpdateContactNumber(contact, "N1", 1, "", "299");
    EXPECT_EQ(dirViews().InternalView.Keywords.IndexOf("201"), -1);
    EXPECT_GE(dirViews().InternalView.Keywords.IndexOf("299"), 0);
    EXPECT_EQ(line->GetNumber(), "299");
    EXPECT_EQ(context.G_InternalDeviceList->IndexOf("201"), -1);
    EXPECT_GE(context.G_InternalDeviceList->IndexOf("299"), 0);

    contacts().DeleteContactNumber("N1");
    EXPECT_EQ(dirViews().InternalView.Keywords.Count(), 0);
    EXPECT_EQ(dirViews().InternalView.Count(), 0);
    EXPECT_EQ(contact->DisplayObjects.Count(), 0);
    EXPECT_EQ(context.G_InternalDeviceList->Count(), 0);
}

TEST_F(DirectoryViewTest, DeletedContactLeavesViewsListBoxesAndUnusedDevices) {
    TContactDetails* held = addContact("C1", "Ann", "Adams");
    addNumber(held, "N1", "201", 1, dirViews().InternalView);
    addNumber(held, "N2", "0201 555", 4, dirViews().ExternalView);
    TContactDetails* other = addContact("C2", "Bob", "Baker");
    addNumber(other, "N3", "202", 1, dirViews().InternalView);
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    // A device with a message shown keeps living without lines.
    TMessageDeviceSnapShot message;
    message.MessageRef = "M1";
    message.MessageState = 2;
    context.G_InternalDeviceList->Find("202")->ProcessMessageSnapShot(false, &message);

    contacts().DeleteContact("C1");
    contacts().DeleteContact("C2");

    EXPECT_EQ(contacts().Count(), 0);
    EXPECT_EQ(dirViews().InternalView.Count(), 0);
    EXPECT_EQ(dirViews().ExternalView.Count(), 0);
    EXPECT_EQ(lines(WindowList::InternalDirectoryListBox).Count(), 0);
    EXPECT_EQ(contacts().InternalNumbers.Count() + contacts().ExternalNumbers.Count(), 0);
    ASSERT_EQ(context.G_InternalDeviceList->Count(), 1);
    EXPECT_EQ(context.G_InternalDeviceList->At(0)->DeviceNumber, "202");
}

class ContactLookupTest : public DirectoryTest {
protected:
    platform::PollLoop loop_;
};

TEST_F(ContactLookupTest, NumberIsFoundByItsDigitsInternalNumbersFirst) {
    agent::TQDXAgent agent(&loop_);
    agent.SetInternalDeviceDigits(4);
    context.G_OperatorOBJ = &agent;
    TContactDetails* internal = addContact("C1", "Ann", "Adams");
    TContactDetails* external = addContact("C2", "Bob", "Baker");
    TContactDetails* second = addContact("C3", "Cid", "Cole");
    addNumber(internal, "N1", "2010", 1, dirViews().InternalView);
    addNumber(external, "N2", "2010", 4, dirViews().ExternalView);
    addNumber(external, "N3", "+44 (20) 7946-0000", 4, dirViews().ExternalView);
    addNumber(second, "N4", "442079460000", 3, dirViews().ExternalView);
    addNumber(second, "N5", "301", 4, dirViews().ExternalView);

    struct Case {
        const char* dialled;
        TContactDetails* expected;
    };
    const Case cases[] = {
        {"2010", internal},             // internal length: internal numbers first
        {" 20-10", internal},           // by its digits alone
        {"301", second},                // internal length, found among external numbers
        {"+44 20 7946 0000", external}, // equal numbers: the one indexed first
        {"999", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contacts().FindContactByNumber(c.dialled), c.expected) << c.dialled;
    context.G_OperatorOBJ = nullptr;
}

} // namespace
} // namespace console::testing
