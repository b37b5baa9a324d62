// The alternate-names dialog and the alternate contact picker.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "console/dialogs/alternate_picker_form.h"
#include "console/dialogs/alternates_form.h"
#include "console/model/settings.h"
#include "contact_form_fixture.h"

namespace console::dialogs::testing {
namespace {

using platform::ui::fromQt;

// The list of lines and the bin of deletions belong to the fixture and are handed to each form in
// open(), so a test can read what OK or Cancel left in them. Forms are locals of the test body and
// are destroyed before these members.
class AlternatesFormTest : public ContactFormTest {
protected:
    // Two stored alternate first names and an alternate department of another field.
    void SetUp() override {
        // The base set-up comes first, since the next lines already look up properties through
        // context.
        ContactFormTest::SetUp();
        TContactProperty* first = context.G_ContactPropertiesList->FindProperty("ALTERNATE_FIRST_NAME");
        TContactProperty* dept = context.G_ContactPropertiesList->FindProperty("ALTERNATE_DEPARTMENT");
        for (auto [text, ref, property] : {std::tuple{"Annie", "A1", first}, std::tuple{"Nan", "A2", first},
                                           std::tuple{"Sales", "D1", dept}}) {
            // Text and Value start out equal. A replacement changes only the line's text, which is
            // how the first test ends with "NAN" over a stored "Nan".
            auto k = NewKeyword(nullptr, property, text);
            // The reference marks the keyword as stored, and the deletion test later recognises
            // Annie's keyword by "A1".
            k->Item.ItemRef = ref;
            k->Item.Value = text;
            list.push_back(KeywordLine{text, std::move(k)});
        }
    }
    // "Ann" is the contact's own name that an alternate may not repeat, "First Name" is worked
    // into the title and the messages, and the property name selects which lines of the list are
    // shown.
    std::unique_ptr<TAlternatesForm> open(bool readOnly = false) {
        auto form = std::make_unique<TAlternatesForm>();
        form->SetEnvironment(list, deleted, "Ann", "First Name", "ALTERNATE_FIRST_NAME", readOnly);
        return form;
    }
    KeywordLines list;
    KeywordBin deleted;
};

TEST_F(AlternatesFormTest, ChecksRefuseEmptyOwnAndDuplicateNames) {
    auto form = open();
    EXPECT_EQ(fromQt(form->windowTitle()), "Alternate First Name");
    ASSERT_EQ(form->AlternatesListBox->count(), 2); // only this field's alternates
    struct Case {
        const char* text;
        std::string message;
    } cases[] = {
        {" ", "You must specify an alternate First Name"},
        {"ANN", "This alternate First Name must be different to First Name"},
        {"nan", "This alternate First Name already exists."},
    };
    // The three messages differ, so a refusal that shows no new box fails here on the text left by
    // the previous case. "ANN" against "Ann" and "nan" against "Nan" show that both comparisons
    // ignore case, and " " counts as empty.
    for (const Case& c : cases) {
        type(form->AlternateEdit, c.text);
        form->AddButtonClick();
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, c.message);
    }
    EXPECT_EQ(form->AlternateEdit->cursorPosition(), 3); // the caret at the end of the duplicate
    // A refused name must neither add a row nor mark the form as modified.
    EXPECT_EQ(form->AlternatesListBox->count(), 2);
    EXPECT_FALSE(form->Modified);
    // Replacing a line with its own text in another case is allowed.
    form->AlternatesListBox->setCurrentRow(1);
    form->AlternatesListBoxClick();
    type(form->AlternateEdit, "NAN");
    // The answer is queued before the click because the handler asks its question and finishes
    // within the same call.
    boxes.Answer(ModalResult::mrYes);
    form->ReplaceButtonClick();
    EXPECT_EQ(fromQt(form->AlternatesListBox->item(1)->text()), "NAN");
    EXPECT_EQ(form->Lines[1].Keyword->Item.Value, "Nan"); // the stored value stays for the amendment
}

TEST_F(AlternatesFormTest, OkHandsBackTheLinesAndTheStoredDeletions) {
    auto form = open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // "Anna" sorts before "Annie", so the rows become Anna, Annie, Nan and the stored Annie moves
    // from row 0 to row 1.
    type(form->AlternateEdit, "Anna");
    form->AddButtonClick();
    screenshot(form.get(), "alternate_names");
    form->AlternatesListBox->setCurrentRow(1); // Annie
    boxes.Answer(ModalResult::mrYes);
    form->DeleteButtonClick();
    form->OKButtonClick();
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));
    std::vector<std::string> handedBack;
    for (const KeywordLine& l : list)
        handedBack.push_back(l.Text);
    // The department line, which this form never listed, survives and comes first, followed by the
    // form's own lines in sorted order. Annie is gone from the list and found in the bin instead.
    EXPECT_EQ(handedBack, (std::vector<std::string>{"Sales", "Anna", "Nan"}));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->Item.ItemRef, "A1");
}

TEST_F(AlternatesFormTest, CancelAndReadOnlyChangeNothing) {
    {
        // The inner block destroys the form before the checks, so they cover both Cancel and the
        // form's destruction. The confirmed deletion must stay inside the form until OK.
        auto form = open();
        form->AlternatesListBox->setCurrentRow(0);
        boxes.Answer(ModalResult::mrYes);
        form->DeleteButtonClick();
        form->CancelButtonClick();
    }
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(deleted.empty());
    auto form = open(true);
    EXPECT_TRUE(form->AlternateEdit->isReadOnly());
    EXPECT_FALSE(form->AlternatesListBox->isEnabled());
    EXPECT_FALSE(form->AddButton->isEnabled());
    // OK stays enabled in a read-only form, but with nothing modified it ends in mrCancel, not
    // mrOk.
    EXPECT_TRUE(form->OKButton->isEnabled());
    form->OKButtonClick(); // nothing modified
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrCancel));
}

// Sets up a small directory of Ann, Bob and Cid and the column settings the picker reads. The
// tests then look at the two row lists, which outlive every form opened on them.
class AlternatePickerTest : public ContactFormTest {
protected:
    void SetUp() override {
        ContactFormTest::SetUp();
        context.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
        TRegistryObject& settings = *context.G_Operator_Registry;
        // Sort slots are filled from 1 to 4 in the order of the columns below; slot 0 is not set
        // here.
        int sort = 1;
        for (auto [number, name] : {std::pair{0, "First Name"}, std::pair{1, "Last Name"},
                                    std::pair{5, "Number"}, std::pair{4, "Department"}}) {
            auto* column = new TDisplayColumn(number, true, true, "", "", name);
            context.G_DisplayNamesList->AddColumn(column);
            settings.InternalColumns.Add(column);
            settings.InternalSorts[static_cast<size_t>(sort++)] = column;
        }
        // Items 2 and 1 are Number and Last Name, so a row's cells read number first: Bob's are
        // "2002", "Baker".
        target.Columns = {settings.InternalColumns.Items(2), settings.InternalColumns.Items(1)};
        assistant.Columns = target.Columns;
        // Ann is the contact being edited and also an entry of the directory, which is what makes
        // the refusal to add her to herself testable.
        me = addContact("C1", "Ann", "Adams");
        addNumber(me, "N1", "2001", 1, dirViews().InternalView);
        for (auto [ref, first, last, number] :
             {std::tuple{"C2", "Bob", "Baker", "2002"}, std::tuple{"C3", "Cid", "Cole", "2003"}}) {
            TContactDetails* c = addContact(ref, first, last);
            addNumber(c, std::string("N") + ref, number, 1, dirViews().InternalView);
        }
    }
    std::unique_ptr<TAlternatePickerForm> open(bool add = true) {
        auto form = std::make_unique<TAlternatePickerForm>();
        // The rows being edited are themselves the alternates here, so target fills two places.
        // With add false the form rewrites the selected row of target instead of appending one.
        form->SetEnvironment(nullptr, AlternateKind::Alternate, me, target, assistant, target, add);
        return form;
    }
    // Matches on the first column, the first name. An unknown name leaves the selection as it was
    // without failing, so a test must pass a name that is listed.
    void pick(TAlternatePickerForm& form, const std::string& first) {
        for (int i = 0; i < form.AlternateDirectoryListBox->topLevelItemCount(); ++i)
            if (fromQt(form.AlternateDirectoryListBox->topLevelItem(i)->text(0)) == first)
                form.AlternateDirectoryListBox->setCurrentItem(
                    form.AlternateDirectoryListBox->topLevelItem(i));
    }
    TContactDetails* me = nullptr;
    AlternateRows target, assistant;
};

TEST_F(AlternatePickerTest, AddRefusesItselfAndContactsInUseAndAppendsANewLink) {
    // Cid is made the assistant before the form opens, so that picking him is refused although he
    // is not yet an alternate.
    auto assistantLink = std::make_unique<TAlternateContactDetails>(me, AlternateKind::Assistant);
    assistantLink->LinkedContact = contacts().FindContact("C3");
    assistant.Append(std::move(assistantLink), {"2003", "Cole"});
    auto form = open();
    ASSERT_EQ(form->AlternateDirectoryListBox->topLevelItemCount(), 3); // sorted by first name
    EXPECT_EQ(fromQt(form->AlternateDirectoryListBox->topLevelItem(0)->text(0)), "Ann");
    EXPECT_FALSE(form->AddButton->isEnabled());

    pick(*form, "Ann");
    form->AddButtonClick();
    EXPECT_EQ(boxes.shown.back().text, "This contact cannot be added to itself.");
    pick(*form, "Cid");
    form->AddButtonClick();
    EXPECT_EQ(boxes.shown.back().text, "This contact is already being used as an assistant.");
    // Neither refusal may leave a half-made row behind.
    EXPECT_EQ(target.Count(), 0);

    pick(*form, "Bob");
    EXPECT_TRUE(form->AddButton->isEnabled());
    form->AddButtonClick();
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));
    ASSERT_EQ(target.Count(), 1);
    EXPECT_EQ(target.Rows[0].Cells, (std::vector<std::string>{"2002", "Baker"}));
    EXPECT_EQ(target.Rows[0].Link->LinkedContact, contacts().FindContact("C2"));
    // A new link has no stored item yet, so its reference is empty, but its property must already
    // be set.
    EXPECT_TRUE(target.Rows[0].Link->Item->ItemRef.empty());
    ASSERT_NE(target.Rows[0].Link->Item->Property, nullptr);
    EXPECT_EQ(target.Rows[0].Link->Item->Property->Name, "ALTERNATE_CONTACT_REF");
    EXPECT_EQ(target.Selected, 0);

    // Already an alternate now.
    auto again = open();
    // The second form works on the same target, which now holds Bob, so the first form's addition
    // is what blocks him.
    pick(*again, "Bob");
    again->AddButtonClick();
    EXPECT_EQ(boxes.shown.back().text, "This contact is already being used as an alternate.");
}

TEST_F(AlternatePickerTest, ReplaceAsksAndRewritesTheSelectedRowInPlace) {
    auto link = std::make_unique<TAlternateContactDetails>(me, AlternateKind::Alternate);
    link->LinkedContact = contacts().FindContact("C2");
    link->Item->ItemRef = "L1";
    // The contact pointer is read before the move below, which leaves link empty.
    TContactDetails* linked = link->LinkedContact;
    target.Append(std::move(link), {"2002", "Baker"});
    auto form = open(false);
    pick(*form, "Cid");
    // No must leave both the row and the dialog as they were, because the same form, with Cid
    // still picked, is then used for the Yes.
    boxes.Answer(ModalResult::mrNo);
    form->AddButtonClick();
    EXPECT_NE(form->result(), static_cast<int>(ModalResult::mrOk));
    EXPECT_EQ(target.Rows[0].Link->LinkedContact, linked);
    boxes.Answer(ModalResult::mrYes);
    form->AddButtonClick();
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));
    EXPECT_EQ(target.Rows[0].Cells, (std::vector<std::string>{"2003", "Cole"}));
    EXPECT_EQ(target.Rows[0].Link->Item->ItemRef, "L1"); // an amendment of the same item
}

// The search fields share the panel; a count of none or less leaves them as they are.
TEST_F(AlternatePickerTest, AnEntryTakenOutOfTheDirectoryLeavesTheList) {
    auto form = open();
    ASSERT_EQ(form->Entries.size(), 3u);
    // Entries run parallel to the rows, sorted by first name as Ann, Bob, Cid, so index 1 is Bob
    // in both.
    TDisplayObject* bob = form->Entries[1];
    form->AlternateDirectoryListBox->setCurrentItem(form->AlternateDirectoryListBox->topLevelItem(1));
    ASSERT_EQ(form->SelectedEntry(), bob);
    form->RemoveDisplayObjectLine(bob);
    ASSERT_EQ(form->AlternateDirectoryListBox->topLevelItemCount(), 2);
    EXPECT_EQ(fromQt(form->AlternateDirectoryListBox->topLevelItem(1)->text(0)), "Cid")
        << "its row goes with it";
    // The selection may move or clear, but it must not go on pointing at the removed entry.
    EXPECT_NE(form->SelectedEntry(), bob);
    // A second removal of the same entry has to be harmless: two entries remain.
    form->RemoveDisplayObjectLine(bob); // not listed any more
    EXPECT_EQ(form->Entries.size(), 2u);
}

TEST_F(AlternatePickerTest, SearchFieldsFollowTheirCount) {
    auto form = open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    screenshot(form.get(), "alternate_picker");
    TRegistryObject& settings = *context.G_Operator_Registry;
    // The count is held as text. With "3", edits 0 to 2 are shown and 3 to 5 hidden.
    settings.NoOfInternalSearchFields = "3";
    form->SetupAltSearchFields();
    const int right = form->AltSearchBasePanel->width();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form->SearchEdits[static_cast<size_t>(i)]->isHidden(), i >= 3) << i;
    const QWidget* third = form->SearchEdits[2];
    // The last shown field ends exactly at the panel's right edge, and neighbouring fields are 5
    // pixels apart.
    EXPECT_EQ(third->x() + third->width(), right);
    EXPECT_EQ(form->SearchEdits[1]->x(), form->SearchEdits[0]->x() + form->SearchEdits[0]->width() + 5);
    EXPECT_EQ(fromQt(form->SearchLabels[1]->text()), "Last Name");

    // The geometry of all the edits is recorded, hidden ones included, as the layout that must
    // survive the next two counts.
    std::vector<QRect> before;
    for (const auto* edit : form->SearchEdits)
        before.push_back(edit->geometry());
    // Neither count hides the fields: edits 0 to 2 stay shown from the earlier "3", with the
    // geometry they had.
    for (const char* count : {"0", "-2"}) {
        settings.NoOfInternalSearchFields = count;
        form->SetupAltSearchFields();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(form->SearchEdits[static_cast<size_t>(i)]->geometry(), before[static_cast<size_t>(i)])
                << count;
            EXPECT_EQ(form->SearchEdits[static_cast<size_t>(i)]->isHidden(), i >= 3) << count;
        }
    }

    // Typing in the last-name field sorts by last name and selects the nearest entry.
    form->SearchEdits[1]->setText("Co");
    // setText does not emit textEdited, so the search cannot depend on that signal. Sort index 1
    // goes with search field 1, the last name.
    EXPECT_EQ(form->CurrentSortIndex, 1);
    ASSERT_NE(form->SelectedEntry(), nullptr);
    // Of Adams, Baker and Cole, "Co" leads to Cole, who is C3. A selection made by searching
    // enables the Add button just as picking a row does.
    EXPECT_EQ(form->SelectedEntry()->Contact, contacts().FindContact("C3"));
    EXPECT_TRUE(form->AddButton->isEnabled());
}

} // namespace
} // namespace console::dialogs::testing
