// The contact dialog's pages, filling, layout rules, checks on OK, the e-mail link and the
// key handling of the tabs.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "console/agent/qdx_agent.h"
#include "console/model/directory_groups.h"
#include "contact_form_fixture.h"
#include "platform/loop.h"
#include "platform/ui_controls.h"

namespace console::dialogs::testing {
namespace {

using platform::ui::fromQt;

// Adds the column names and a fully filled contact to the shared contact form fixture. Forms come
// from makeForm, and the tests change the context before calling it, because texts, widths and
// permissions are taken up when the form is built.
class UpdateContactFormTest : public ContactFormTest {
protected:
    void SetUp() override {
        ContactFormTest::SetUp();
        context.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
        // The order here is the order of the cells in the assistant and alternate rows: number,
        // last name, first name, department. Bob therefore appears as "2002", "Baker", "Bob" and
        // an empty cell.
        for (auto [number, name, field] :
             {std::tuple{5, "Number", ""}, std::tuple{1, "Last Name", "LAST_NAME"},
              std::tuple{0, "First Name", "FIRST_NAME"}, std::tuple{4, "Department", "DEPARTMENT"}}) {
            // One object goes into both lists, so a name changed through either is seen in the
            // other.
            auto* column = new TDisplayColumn(number, true, true, "", field, name);
            context.G_DisplayNamesList->AddColumn(column);
            context.G_Operator_Registry->AlternateNumbersColumns.Add(column);
        }
    }

    // Ann Adams, internal 2001 on a busy-lamp group, Business 1, a keyword, Bob Baker as her
    // assistant and Cid Cole as an alternate, a note.
    TContactDetails* sampleContact() {
        TContactDetails* ann = addContact("C1", "Ann", "Adams");
        // Type 1 is an internal contact, which needs an extension; type 2 is an external one.
        ann->Type = 1;
        TContactDetails* bob = addContact("C2", "Bob", "Baker");
        TContactDetails* cid = addContact("C3", "Cid", "Cole");
        // Bob and Cid need a number of their own, because it fills the first cell of their rows.
        addNumber(bob, "N20", "2002", 1, dirViews().InternalView);
        addNumber(cid, "N30", "2003", 1, dirViews().InternalView);
        contacts().ApplyContactItem(ann, "QTITLE", 1, "Dr", "I-T");
        contacts().ApplyContactItem(ann, propertyRef("EMAIL"), 1, "ann@example.org", "I-E");
        contacts().ApplyContactItem(ann, propertyRef("COMPANY_NAME"), 1, "Adams Ltd", "I-C");
        contacts().ApplyContactItem(ann, "QREGION_REF", 1, "R1", "I-R");
        // The keywords are added in the reverse of their sorted order, and with different
        // capitals, so the page shows whether it sorts and whether it ignores case.
        contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 1, "sales", "I-K1");
        contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 2, "Accounts", "I-K2");
        contacts().ApplyContactItem(ann, "QASSISTANT_CONTACT_REF", 1, "C2", "I-A");
        contacts().ApplyContactItem(ann, "QALTERNATE_CONTACT_REF", 1, "C3", "I-L");
        // The fourth argument is the kind of number and also the index in the form's Numbers: 1
        // for the extension, 4 for Business 1.
        addNumber(ann, "N1", "2001", 1, dirViews().InternalView);
        addNumber(ann, "N4", "01632 960000", 4, dirViews().ExternalView);
        auto group = std::make_unique<TDirectoryGroup>();
        group->GroupRef = "G1";
        auto entry = std::make_unique<TDirectoryGroupNo>();
        entry->EntryRef = "E1";
        entry->Group = group.get();
        entry->BusyLamp = true;
        entry->Number = ann->Phones.Find("N1");
        // The number gets its plain pointer before the entry is moved into the group, after which
        // entry would be null. The group owns the entry; the number just refers to it.
        ann->Phones.Find("N1")->Groups.Add("E1", entry.get());
        group->Numbers.Add("E1", std::move(entry));
        // Moving the unique_ptr does not move the group, so the Group pointer set in the entry
        // above stays valid.
        context.G_DownloadLists->DirectoryGroups.Add("G1", std::move(group));
        auto info = std::make_unique<TInfoDetails>();
        info->InfoRef = "F1";
        info->FirstText = "Prefers e-mail.";
        info->SecondText = "Away until Monday.";
        contacts().AddContactInfo(ann, std::move(info));
        return ann;
    }
};

// Opens the sample contact and compares each page with what sampleContact put in, then takes a
// picture of every page.
TEST_F(UpdateContactFormTest, AnExistingContactFillsEveryPage) {
    TContactDetails* ann = sampleContact();
    auto form = makeForm(ann, 1);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    EXPECT_EQ(text(form->FieldOf("TITLE")->Edit), "Dr");
    EXPECT_EQ(text(form->FieldOf("FIRST_NAME")->Edit), "Ann");
    EXPECT_EQ(fromQt(form->RegionComboBox->currentText()), "North");
    // "None" is put in front of the regions, so a contact can be left without one.
    EXPECT_EQ(fromQt(form->RegionComboBox->itemText(0)), "None");
    EXPECT_EQ(form->Numbers[1].Edit->textValue(), "2001");
    EXPECT_EQ(form->Numbers[4].Edit->textValue(), "01632 960000");
    // The box is ticked because the extension's group entry has BusyLamp set, not because of a
    // value on the contact.
    EXPECT_TRUE(form->IntBLFCheckBox->isChecked());
    ASSERT_EQ(form->KeywordsListBox->count(), 2);
    EXPECT_EQ(fromQt(form->KeywordsListBox->item(0)->text()), "Accounts"); // sorted ignoring case
    ASSERT_EQ(form->AssistantRows.Count(), 1);
    EXPECT_EQ(form->AssistantRows.Rows[0].Cells, (std::vector<std::string>{"2002", "Baker", "Bob", ""}));
    EXPECT_EQ(form->AlternateRowsList.Count(), 1);
    EXPECT_FALSE(form->AssistantAddButton->isEnabled()); // one assistant at most
    EXPECT_TRUE(form->AssistantDeleteButton->isEnabled());
    EXPECT_EQ(fromQt(form->InformationMemo->toPlainText()), "Prefers e-mail.");
    EXPECT_FALSE(form->DeleteButton->isHidden());
    // Filling the edits must not count as typing, or closing an untouched contact would send
    // amendments.
    EXPECT_FALSE(form->Modified); // loading is no change
    EXPECT_TRUE(form->SendEMailBitBtn->isEnabled());

    // The names serve the picture files and follow the order of the tabs.
    const char* pages[] = {"details", "numbers", "alternates", "company", "keywords", "notes"};
    for (int i = 0; i < 6; ++i) {
        form->PropertiesPageControl->setCurrentIndex(i);
        // Lets the new page be laid out and painted before the picture is taken.
        QApplication::processEvents();
        screenshot(form.get(), std::string("contact_") + pages[i]);
    }
}

// Compares two new contacts that differ in type, so the positions are checked relative to each
// other and not as fixed numbers.
TEST_F(UpdateContactFormTest, NewExternalContactHidesTheExtensionRowAndTheDeleteButton) {
    auto internal = makeForm(nullptr, 1, "2005", true);
    auto external = makeForm(nullptr, 2, "0207 946 0000");
    EXPECT_TRUE(external->Numbers[1].Edit->isHidden());
    EXPECT_TRUE(external->IntBLFCheckBox->isHidden());
    // With the extension row hidden the rows below move up by one row height, 24 pixels.
    EXPECT_EQ(external->Numbers[4].Edit->y(), internal->Numbers[4].Edit->y() - 24);
    EXPECT_EQ(external->Numbers[4].Edit->textValue(), "0207 946 0000");
    EXPECT_EQ(internal->Numbers[1].Edit->textValue(), "2005");
    EXPECT_TRUE(internal->IntBLFCheckBox->isChecked());
    EXPECT_TRUE(external->DeleteButton->isHidden());
    // Cancel takes the place of Delete's right edge, OK moves with it.
    EXPECT_EQ(external->CancelButton->x() + external->CancelButton->width(),
              external->DeleteButton->x() + external->DeleteButton->width());
    EXPECT_EQ(external->CancelButton->x() - external->OKButton->x(), 80);
    external->PropertiesPageControl->setCurrentWidget(external->NumbersTabSheet);
    external->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(external.get()));
    screenshot(external.get(), "contact_new_external_numbers");
}

// An external contact has no absent message; Use Number takes the number edit left last.
TEST_F(UpdateContactFormTest, ExternalContactNotesAndUseNumber) {
    TContactDetails* firm = addContact("C7", "Fay", "Firm");
    firm->Type = 2;
    // Kind 4 puts the number into the Business 1 edit, which is the one focused below.
    addNumber(firm, "N71", "01632 960777", 4, dirViews().ExternalView);
    auto form = makeForm(firm, 2);
    form->show();
    // Focus events reach a widget when its window is active, so the test activates the form and
    // waits for it before moving the focus.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(form->AbsentMessageGroupBox->isHidden());
    EXPECT_TRUE(form->Numbers[1].Edit->isHidden());
    form->PropertiesPageControl->setCurrentWidget(form->NumbersTabSheet);
    form->Numbers[4].Edit->setFocus();
    EXPECT_TRUE(form->UseNumberButton->isEnabled());
    // By the time the click is handled the button has the focus, so the form must have remembered
    // the edit from when it lost it.
    QTest::mouseClick(form->UseNumberButton, Qt::LeftButton); // the edit loses the focus to the button
    EXPECT_EQ(form->SelectedNumber, "01632 960777");
    EXPECT_TRUE(form->isVisible()); // the dialog stays open
}

// Builds one form before and one after a column is renamed. Everything that moves has to move by
// the same amount as the form grew.
TEST_F(UpdateContactFormTest, LongerColumnNamesWidenTheFormAndMoveTheEdits) {
    auto plain = makeForm(nullptr, 1);
    // Changes the column in the shared list, so it affects the form built next; plain already has
    // its widths.
    context.G_DisplayNamesList->FindByName("Last Name")->DisplayName = "Family name of the person";
    auto wide = makeForm(nullptr, 1);
    const int delta = wide->width() - plain->width();
    EXPECT_GT(delta, 0);
    EXPECT_EQ(fromQt(wide->FieldOf("LAST_NAME")->Label->text()), "Family name of the person:");
    EXPECT_EQ(wide->FieldOf("TITLE")->Edit->x() - plain->FieldOf("TITLE")->Edit->x(), delta);
    EXPECT_EQ(wide->OKButton->x() - plain->OKButton->x(), delta);
    // The buttons of the keyword and list groups and Use Number stay.
    EXPECT_EQ(wide->KeywordAddButton->x(), plain->KeywordAddButton->x());
    EXPECT_EQ(wide->AssistantAddButton->x(), plain->AssistantAddButton->x());
    EXPECT_EQ(wide->UseNumberButton->x(), plain->UseNumberButton->x());
}

TEST_F(UpdateContactFormTest, WithoutAmendmentsAnExistingContactIsReadOnlyAndANewOneIsNot) {
    // Set before the form is made. Reading is still possible, and OK still closes the dialog since
    // there is nothing to send.
    context.G_Operator_Registry->AllowContactAmendments = false;
    TContactDetails* ann = sampleContact();
    auto form = makeForm(ann, 1);
    EXPECT_TRUE(form->FieldOf("TITLE")->Edit->isReadOnly());
    EXPECT_FALSE(form->FieldOf("TITLE")->Label->isEnabled());
    EXPECT_FALSE(form->AssistantDeleteButton->isEnabled());
    EXPECT_FALSE(form->AlternateAddButton->isEnabled());
    EXPECT_TRUE(form->OKButton->isEnabled());
    form->OKButtonClick(); // nothing changed: closes with OK
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));

    auto added = makeForm(nullptr, 1);
    // The permission covers changing existing contacts; a new one can be typed in without it,
    // apart from the lists.
    EXPECT_FALSE(added->FieldOf("TITLE")->Edit->isReadOnly());
    EXPECT_FALSE(added->AlternateAddButton->isEnabled()); // the list page needs amendments, new or not
}

// Each refusal: the box text, the page shown and the control focused; the dialog stays open.
TEST_F(UpdateContactFormTest, OkRefusesIncompleteEntries) {
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop);
    // The context holds a plain pointer to a local agent, so it is set back to null before the
    // agent is destroyed.
    context.G_OperatorOBJ = &agent;
    struct Case {
        int type;
        const char* first;
        const char* last;
        const char* extension;
        const char* pager;
        int digits;
        std::string message;
        const char* page;
        const char* focus;
    } cases[] = {
        {1, "Ann", "", "2001", "", 4, "You must enter a last name.", "ContactTabSheet", "LastNameEdit"},
        {1, "", "", "2001", "", 4, "You must enter either a name or company name.", "ContactTabSheet",
         "FirstNameEdit"},
        {1, "Ann", "Adams", "", "", 4, "You must enter an extension number for an internal contact.",
         "NumbersTabSheet", "ExtensionFilterAlignEdit"},
        {1, "Ann", "Adams", "20011", "", 4, "The extension number can only be a maximum of 4 digits long.",
         "NumbersTabSheet", "ExtensionFilterAlignEdit"},
        {1, "Ann", "Adams", "20", "", 1, "The extension number can only be a maximum of 1 digit long.",
         "NumbersTabSheet", "ExtensionFilterAlignEdit"},
        {1, "Ann", "Adams", "2", "", 0,
         "Your system has been setup incorrectly. The maximum extension number length has been configured as "
         "0.\r\rPlease contact your system administrator.",
         "NumbersTabSheet", "ExtensionFilterAlignEdit"},
        {2, "Ann", "Adams", "", "07700 900000", 4, "You must enter at least one contact number.",
         "NumbersTabSheet", "Business1FilterAlignEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The limit is read from the agent, so it is set before the form of each case is made.
        agent.SetInternalDeviceDigits(c.digits);
        boxes.shown.clear();
        auto form = makeForm(nullptr, c.type);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        type(form->FieldOf("FIRST_NAME")->Edit, c.first);
        type(form->FieldOf("LAST_NAME")->Edit, c.last);
        type(form->Numbers[1].Edit, c.extension);
        // Index 7 is the pager's edit.
        type(form->Numbers[7].Edit, c.pager);
        QTest::mouseClick(form->OKButton, Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(fromQt(form->PropertiesPageControl->currentWidget()->objectName()), c.page);
        // The form's own focusWidget is asked, which names the child due to have the focus even if
        // the window is not active on the test machine.
        EXPECT_EQ(fromQt(form->focusWidget()->objectName()), c.focus);
        EXPECT_TRUE(form->isVisible());
        // No invoke ID was taken for adding the contact, so no request was begun.
        EXPECT_EQ(context.G_InvokeIDs->AddContact, 0); // no header
        EXPECT_FALSE(form->Busy());
    }
    context.G_OperatorOBJ = nullptr;
}

// An item that cannot be handed to the agent keeps the dialog open with its change pending.
TEST_F(UpdateContactFormTest, AFailedItemSendKeepsTheDialogOpen) {
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop); // not connected: nothing can be sent
    agent.SetInternalDeviceDigits(4);
    context.G_OperatorOBJ = &agent;
    TContactDetails* ann = sampleContact();
    auto form = makeForm(ann, 1);
    form->show();
    type(form->FieldOf("TITLE")->Edit, "Prof");
    form->OKButtonClick();
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would
    // otherwise leave the context pointing at a destroyed agent.
    context.G_OperatorOBJ = nullptr;
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].text, "Unable to send contact amendments to QDX Server.");
    EXPECT_TRUE(form->isVisible());
    // Both marks must survive: DetailsChanged for the item that was not sent, Modified for the
    // form as a whole.
    EXPECT_TRUE(form->DetailsChanged);
    EXPECT_TRUE(form->Modified);
}

// Covers the link with and without a current caller, and an address that must not be opened at
// all.
TEST_F(UpdateContactFormTest, TheMailLinkIsPercentEncoded) {
    TContactDetails* ann = sampleContact();
    auto form = makeForm(ann, 1);
    // The blanks around the address are dropped. Of the special characters, the quote becomes %27
    // and the plus %2B, while the @ between name and domain stays as it is.
    type(form->FieldOf("EMAIL")->Edit, " o'neil+desk@b.org ");
    EXPECT_EQ(form->MailLink(), "mailto:o%27neil%2Bdesk@b.org");
    // With a caller's number known, the link gains a subject line that names it.
    host.cli = "01632 960123";
    const std::string withCall = form->MailLink();
    // Searching from position 0 makes rfind a test for the beginning. What follows the encoded @
    // in the subject is left open, apart from the check that no blank remains in it.
    EXPECT_EQ(withCall.rfind("mailto:o%27neil%2Bdesk@b.org?subject=Call%20from%2001632%20960123%20%40%20", 0),
              0u)
        << withCall;
    EXPECT_EQ(withCall.find(' '), std::string::npos);
    form->SendEMailBitBtnClick();
    EXPECT_EQ(host.opened, (std::vector<std::string>{withCall}));
    // An address that would add recipients or header fields opens nothing.
    type(form->FieldOf("EMAIL")->Edit, "a@b.org?cc=x@y&body=hi");
    EXPECT_EQ(form->MailLink(), "");
    form->SendEMailBitBtnClick();
    // Still one link, the one opened before, so the refused address did not reach the host.
    EXPECT_EQ(host.opened.size(), 1u);
}

// The arrow keys on the tabs leave the focus there; a click on a tab moves it into the page.
TEST_F(UpdateContactFormTest, ArrowKeysOnTheTabsKeepTheFocusThere) {
    auto form = makeForm(nullptr, 1);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTabBar* tabs = form->PropertiesPageControl->tabBar();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(form->PropertiesPageControl->currentWidget(), form->NumbersTabSheet);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    // The mark for the arrow key must be cleared again, or the click below would be treated like a
    // key press and leave the focus on the tabs.
    EXPECT_FALSE(form->PageChangedByArrowKey);
    // Tabs count from 0, so 3 is the company page, after details, numbers and alternates.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(form->PropertiesPageControl->currentWidget(), form->CompanyTabSheet);
    EXPECT_EQ(fromQt(QApplication::focusWidget()->objectName()), "FULL_JOB_TITLE");
}

} // namespace
} // namespace console::dialogs::testing
