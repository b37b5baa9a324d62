// The keyword page and the assistant and alternates lists of the contact dialog.
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "contact_form_fixture.h"

namespace console::dialogs::testing {
namespace {

using platform::ui::fromQt;

class ContactKeywordsTest : public ContactFormTest {
protected:
    // A contact with the stored keywords "beta" and "delta".
    std::unique_ptr<TUpdateContactForm> formWithKeywords() {
        TContactDetails* c = addContact("C1", "Ann", "Adams");
        contacts().ApplyContactItem(c, propertyRef("KEYWORD"), 1, "delta", "K-D");
        contacts().ApplyContactItem(c, propertyRef("KEYWORD"), 2, "beta", "K-B");
        return makeForm(c, 1);
    }
    static std::vector<std::string> lines(const TUpdateContactForm& f) {
        std::vector<std::string> out;
        for (const KeywordLine& l : f.Keywords)
            out.push_back(l.Text);
        return out;
    }
};

TEST_F(ContactKeywordsTest, AddRefusesADuplicateInAnyCaseAndKeepsTheListSorted) {
    auto form = formWithKeywords();
    type(form->KeywordEdit, "  Alpha ");
    EXPECT_TRUE(form->KeywordAddButton->isEnabled());
    form->KeywordAddButton->click();
    EXPECT_EQ(lines(*form), (std::vector<std::string>{"Alpha", "beta", "delta"}));
    EXPECT_EQ(form->KeywordsListBox->currentRow(), 0);
    EXPECT_FALSE(form->KeywordAddButton->isEnabled()); // until the text changes
    EXPECT_TRUE(form->DetailsChanged);
    // The new keyword has no server item yet.
    EXPECT_TRUE(form->Keywords[0].Keyword->Item.ItemRef.empty());
    EXPECT_TRUE(form->Keywords[0].Keyword->Item.Value.empty());

    type(form->KeywordEdit, "BETA");
    form->KeywordAddButton->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "This keyword value already exists.");
    EXPECT_EQ(lines(*form).size(), 3u);

    type(form->KeywordEdit, " ");
    form->KeywordAddButtonClick();
    EXPECT_EQ(boxes.shown.back().text, "You must specify a keyword value.");
}

TEST_F(ContactKeywordsTest, ReplaceKeepsThePlaceAndTheServerValue) {
    auto form = formWithKeywords();
    form->KeywordsListBox->setCurrentRow(0); // "beta"
    form->KeywordsListBoxClick();
    EXPECT_EQ(text(form->KeywordEdit), "beta");
    // Its own text in another case is no duplicate.
    type(form->KeywordEdit, "BETA");
    boxes.Answer(ModalResult::mrYes);
    form->KeywordReplaceButton->click();
    EXPECT_EQ(lines(*form), (std::vector<std::string>{"BETA", "delta"}));
    // Another line's text is.
    type(form->KeywordEdit, "Delta");
    form->KeywordReplaceButtonClick();
    EXPECT_EQ(boxes.shown.back().text, "This keyword value already exists.");
    // A new text that sorts last stays in place; the item still holds the stored value.
    type(form->KeywordEdit, "zeta");
    boxes.Answer(ModalResult::mrYes);
    form->KeywordReplaceButtonClick();
    EXPECT_EQ(lines(*form), (std::vector<std::string>{"zeta", "delta"}));
    EXPECT_EQ(form->Keywords[0].Keyword->Item.Value, "beta");
    EXPECT_EQ(form->Keywords[0].Keyword->Item.ItemRef, "K-B");
    EXPECT_EQ(boxes.shown.back().caption, "Confirm");
    // No: nothing changes.
    type(form->KeywordEdit, "eta");
    boxes.Answer(ModalResult::mrNo);
    form->KeywordReplaceButtonClick();
    EXPECT_EQ(lines(*form)[0], "zeta");
}

TEST_F(ContactKeywordsTest, DeleteKeepsStoredKeywordsForTheServerOnly) {
    auto form = formWithKeywords();
    type(form->KeywordEdit, "gamma");
    form->KeywordAddButtonClick(); // beta, delta, gamma
    form->KeywordsListBox->setCurrentRow(2);
    boxes.Answer(ModalResult::mrYes);
    form->KeywordDeleteButtonClick(); // the unsaved one: freed
    EXPECT_TRUE(form->DeletedKeywords.empty());
    EXPECT_EQ(form->KeywordsListBox->currentRow(), 1); // the new last line
    EXPECT_EQ(text(form->KeywordEdit), "delta");
    boxes.Answer(ModalResult::mrYes);
    form->KeywordDeleteButtonClick();
    boxes.Answer(ModalResult::mrYes);
    form->KeywordDeleteButtonClick();
    EXPECT_TRUE(form->Keywords.empty());
    EXPECT_EQ(text(form->KeywordEdit), "");
    EXPECT_FALSE(form->KeywordDeleteButton->isEnabled());
    ASSERT_EQ(form->DeletedKeywords.size(), 2u);
    EXPECT_EQ(form->DeletedKeywords[0]->Item.ItemRef, "K-D");
}

// Rows are moved by drops and the arrow buttons; the assistant takes part in neither.
TEST_F(ContactKeywordsTest, AlternatesMoveAndLeaveWithTheirContact) {
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    std::vector<TContactDetails*> others;
    for (auto [ref, first] : {std::pair{"C2", "Bob"}, std::pair{"C3", "Cid"}, std::pair{"C4", "Dan"}}) {
        others.push_back(addContact(ref, first, "X"));
        contacts().ApplyContactItem(ann, "QALTERNATE_CONTACT_REF", static_cast<int>(others.size()), ref,
                                    std::string("L-") + ref);
    }
    auto form = makeForm(ann, 1);
    AlternateRows& rows = form->AlternateRowsList;
    auto order = [&] {
        std::string out;
        for (const AlternateRow& r : rows.Rows)
            out += r.Link->LinkedContact->ContactRef + " ";
        return out;
    };
    ASSERT_EQ(order(), "C2 C3 C4 ");
    EXPECT_EQ(rows.Selected, 0);
    EXPECT_FALSE(form->AltMoveUpSpeedButton->isEnabled());
    EXPECT_TRUE(form->AltMoveDownSpeedButton->isEnabled());
    form->AltMoveDownSpeedButton->click();
    EXPECT_EQ(order(), "C3 C2 C4 ");
    EXPECT_EQ(rows.Selected, 1);
    form->AlternatesListViewDragDrop(-1); // below the last row
    EXPECT_EQ(order(), "C3 C4 C2 ");
    form->AlternatesListViewDragDrop(0); // onto the first row
    EXPECT_EQ(order(), "C2 C3 C4 ");
    form->AlternatesListViewDragDrop(0); // onto its own place
    EXPECT_EQ(order(), "C2 C3 C4 ");
    EXPECT_EQ(form->AlternatesListView->topLevelItemCount(), 3);

    // Delete asks; a stored link waits for the server.
    rows.Selected = 1;
    boxes.Answer(ModalResult::mrYes);
    form->AlternateDeleteButtonClick(form->AlternateDeleteButton);
    EXPECT_EQ(boxes.shown.back().text, "Are you sure you wish to delete this Alternate?");
    EXPECT_EQ(boxes.shown.back().caption, "Delete Alternate");
    EXPECT_EQ(order(), "C2 C4 ");
    ASSERT_EQ(form->DeletedAlternates.size(), 1u);
    // A contact gone from the directory leaves the lists and the pending deletions.
    form->RemoveAlternateFromScreen(others[1]);
    EXPECT_TRUE(form->DeletedAlternates.empty());
    rows.Selected = 1;
    form->RemoveAlternateFromScreen(others[2]);
    EXPECT_EQ(order(), "C2 ");
    EXPECT_EQ(rows.Selected, 0);
}

} // namespace
} // namespace console::dialogs::testing
