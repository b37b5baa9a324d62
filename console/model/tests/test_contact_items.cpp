/*
 * Drives contact items, notes, links and server deletions through the contact lists, and checks
 * what they do to the contact, to the contacts linked with it and to the directory lines that show
 * it. Items come in through ApplyContactItem with a property reference, a sequence, a value and an
 * item reference; that item reference is what later finds, changes or clears them. A link between
 * two contacts is kept at both ends, so the link tests look at the target's Referrers as well as
 * at the link. A list box shows lines after Populate, and tests empty box.invalidated just before
 * a step so that what they read afterwards comes from that step.
 */
#include <gtest/gtest.h>

#include "console/agent/qdx_agent.h"
#include "console/model/contact_items.h"
#include "console/model/invoke_ids.h"
#include "console/model/paging.h"
#include "console/model/presence_calendar.h"
#include "directory_fixture.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

// The directory with the properties of the links, the address, the region and the notes.
class ContactItemsTest : public DirectoryTest {
protected:
    // The base class runs first because the list filled here must exist by then. Tests also use
    // properties such as EMAIL and LAST_NAME, which are not added here and have to come from that
    // base set-up.
    void SetUp() override {
        DirectoryTest::SetUp();
        int ref = 100;
        for (const char* name : {"ASSISTANT_CONTACT_REF", "ALTERNATE_CONTACT_REF", "HOME_ADDRESS_LINE_1",
                                 "HOME_POSTCODE", "REGION_REF", "NOTES", "ABSENT_MESSAGE"}) {
            auto property = std::make_unique<TContactProperty>();
            // The counter goes up before it is used, so the seven properties get P101 to P107 in
            // the order of the names above. Tests go through propertyRef with the name, so the
            // numbers themselves can change.
            property->PropertyRef = "P" + std::to_string(++ref);
            property->Name = name;
            // The key is copied first because the next call moves the property away. Arguments
            // have no fixed order of evaluation, so reading PropertyRef inside that call could go
            // through a pointer that is already empty.
            std::string key = property->PropertyRef;
            context.G_ContactPropertiesList->Add(key, std::move(property));
        }
    }

    // Takes the property by name and turns it into its reference. Mind the order of the arguments:
    // the item reference comes third here but last in ApplyContactItem.
    void link(TContactDetails* from, const char* property, const std::string& itemRef, int32_t sequence,
              const std::string& to) {
        contacts().ApplyContactItem(from, propertyRef(property), sequence, to, itemRef);
    }

    // Gives the references in stored order, so comparing the result checks the order of the
    // alternates and their number as well as who they are.
    static std::vector<std::string> alternateRefs(const TContactDetails* contact) {
        std::vector<std::string> refs;
        for (int i = 0; i < contact->Alternates.Count(); ++i)
            refs.push_back(contact->Alternates.At(i)->GetContactRef());
        return refs;
    }
};

TEST_F(ContactItemsTest, AlternatesKeepSequenceOrderAndTheLinkedContactsReferBack) {
    TContactDetails* boss = addContact("C1", "Ann", "Adams");
    TContactDetails* b = addContact("C2", "Bob", "Baker");
    TContactDetails* c = addContact("C3", "Cid", "Cole");
    TContactDetails* d = addContact("C4", "Dan", "Dean");
    TDisplayObject* line = addNumber(boss, "N1", "201", 1, dirViews().InternalView);
    addNumber(b, "N2", "202", 1, dirViews().InternalView);
    // The box is filled before the links are made, so that the boss's line is on show when a link
    // changes its picture.
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    FakeListView& box = views[WindowList::InternalDirectoryListBox];
    EXPECT_FALSE(line->HasAlternateNumbers());
    EXPECT_EQ(line->GetAlternatesImage(), nullptr);

    // Drops whatever Populate itself invalidated; otherwise the check after the link could pass
    // without a repaint by the link.
    box.invalidated.clear();
    link(boss, "ALTERNATE_CONTACT_REF", "I2", 2, "C2");
    EXPECT_FALSE(box.invalidated.empty()); // the first link shows the alternates picture
    link(boss, "ALTERNATE_CONTACT_REF", "I3", 1, "C3");
    link(boss, "ALTERNATE_CONTACT_REF", "I4", 2, "C4"); // equal sequence: after C2
    // The sequences are now 1 for C3, 2 for C2 and 2 for C4. C3 came second but goes to the front,
    // and the two equal ones stay in order of arrival.
    EXPECT_EQ(alternateRefs(boss), (std::vector<std::string>{"C3", "C2", "C4"}));
    EXPECT_EQ(line->GetAlternatesImage(), DirectoryImage(DirectoryPicture::Alternates));
    for (TContactDetails* linked : {b, c, d})
        EXPECT_EQ(linked->Referrers.IndexOfObject(boss), 0);

    // A changed sequence moves the alternate.
    link(boss, "ALTERNATE_CONTACT_REF", "I3", 5, "C3");
    // I3 is already known, so its alternate is moved and not added again: sequences 2, 2 and 5
    // give C2, C4, C3, still three entries.
    EXPECT_EQ(alternateRefs(boss), (std::vector<std::string>{"C2", "C4", "C3"}));
    EXPECT_EQ(boss->GetItemByRef("I3"), boss->Alternates.At(2)->Item.get());

    // The assistant link answers through the assistant's internal line; the link is made when
    // first reached, its item with the link, with its property.
    EXPECT_EQ(boss->GetItemByRef(""), nullptr);
    // made() looks without making anything, while the arrow in the next check makes the link
    // itself but not its item. The order of these two checks matters: swapped, the link would no
    // longer be null here.
    EXPECT_EQ(boss->Assistant.made(), nullptr);
    EXPECT_EQ(boss->Assistant->Item.made(), nullptr);
    link(boss, "ASSISTANT_CONTACT_REF", "I9", 1, "C2");
    ASSERT_NE(boss->Assistant->Item.made(), nullptr);
    EXPECT_EQ(boss->Assistant->Item->Property->Name, "ASSISTANT_CONTACT_REF");
    EXPECT_EQ(boss->Assistant->LinkedContact, b);
    // 202 is Bob's internal number, added at the top of the test; the link reads it from the
    // linked contact, as it does the name.
    EXPECT_EQ(boss->Assistant->GetNumber(), "202");
    EXPECT_EQ(boss->Assistant->GetName(), "Bob Baker");
    EXPECT_EQ(boss->Assistant->GetFieldValue("Type"), "Assistant");
    // Index 1 is C4 after the move above. Dan was given no number, which is why his state falls
    // back to the on-hook text.
    EXPECT_EQ(boss->Alternates.At(1)->GetFieldValue("Type"), "Alternate");
    EXPECT_EQ(boss->Alternates.At(1)->GetStateText(), "On hook"); // no internal line
    EXPECT_EQ(boss->GetItemByRef("I9"), boss->Assistant->Item.get());
    // Named items made in any order are found by reference and stay where they were made.
    TContactItemDetails* first = boss->MadeItem(ContactField::FIRST_NAME);
    contacts().ApplyContactItem(boss, propertyRef("EMAIL"), 1, "ann@example.com", "I20");
    contacts().ApplyContactItem(boss, propertyRef("COMPANY_NAME"), 1, "Acme", "I21");
    EXPECT_EQ(boss->MadeItem(ContactField::FIRST_NAME), first);
    EXPECT_EQ(boss->GetItemByRef("I20"), boss->MadeItem(ContactField::EMAIL));
    EXPECT_EQ(boss->GetItemByRef("I21")->Value, "Acme");
    // Reading the value of an item that was not made gives an empty text and does not make the
    // item, as the null on the next line shows.
    EXPECT_EQ(boss->Value(ContactField::DEPARTMENT), "");
    EXPECT_EQ(boss->MadeItem(ContactField::DEPARTMENT), nullptr);

    // The server deleting the item takes the link away; C2 is still an alternate, so it still
    // refers back.
    contacts().ClearContactItem("I9", "C1");
    EXPECT_EQ(boss->Assistant->LinkedContact, nullptr);
    EXPECT_EQ(b->Referrers.IndexOfObject(boss), 0);
    // I2 was the remaining link from C1 to C2, so this time the entry in C2's Referrers goes as
    // well. The other alternates keep their order.
    contacts().ClearContactItem("I2", "C1");
    EXPECT_EQ(alternateRefs(boss), (std::vector<std::string>{"C4", "C3"}));
    EXPECT_EQ(b->Referrers.Count(), 0);
}

// A contact that is deleted while others still link to it leaves no link behind (ASan).
TEST_F(ContactItemsTest, DeletedContactLeavesNoLinkToItOrFromIt) {
    TContactDetails* boss = addContact("C1", "Ann", "Adams");
    TContactDetails* helper = addContact("C2", "Bob", "Baker");
    TContactDetails* other = addContact("C3", "Cid", "Cole");
    // Two links of different kinds lead to C2 and one leads out of it, so the deletion has to
    // clean up in both directions.
    link(boss, "ASSISTANT_CONTACT_REF", "I1", 1, "C2");
    link(boss, "ALTERNATE_CONTACT_REF", "I2", 1, "C2");
    link(helper, "ALTERNATE_CONTACT_REF", "I3", 1, "C3");

    contacts().DeleteContact("C2");
    EXPECT_EQ(boss->Assistant->LinkedContact, nullptr);
    EXPECT_EQ(boss->Alternates.Count(), 0);
    EXPECT_EQ(other->Referrers.Count(), 0);
    // The assistant link itself stays with the boss. It has no target any more and answers with an
    // empty number.
    EXPECT_EQ(boss->Assistant->GetNumber(), "");
}

// A presence redirection shows the redirect contact's internal line only while that line is
// the redirect number; a contact with a presence state shows that state's picture.
TEST_F(ContactItemsTest, RedirectionLinkShowsTheTargetLineOnlyForItsOwnNumber) {
    platform::PollLoop loop;
    agent::TQDXAgent agent(&loop);
    // Internal numbers have four digits here, which fits 2001 and 2002 but not the outside numbers
    // used below.
    agent.SetInternalDeviceDigits(4);
    context.G_OperatorOBJ = &agent;
    TContactDetails* away = addContact("C1", "Ann", "Adams");
    TContactDetails* cover = addContact("C2", "Bob", "Baker");
    TDisplayObject* coverLine = addNumber(cover, "N2", "2002", 1, dirViews().InternalView);
    addNumber(cover, "N3", "0201 555", 3, dirViews().ExternalView);
    coverLine->State = 5;
    // The test owns the status and the contact merely points to it, so the test decides when it
    // goes. The redirect reference below is reached through the status and is not to be used after
    // status.reset().
    auto status = std::make_unique<TDSKContactStatus>(away);
    away->ContactStatus = status.get();
    TAlternateContactDetails& redirect = *status->RedirectLink;
    EXPECT_EQ(redirect.GetNumber(), ""); // no redirection yet

    struct Case {
        const char* number;
        const char* stateText;
        bool monitored;
    };
    // Both numbers belong to Bob, so both rows name him. His internal line is talking throughout,
    // but the second row redirects to his outside number, so that line's state must not show: the
    // text is the on-hook one and the link is not monitored.
    const Case cases[] = {{"2002", "Talking", true}, {"0201 555", "On hook", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        status->SetRedirectNumber(c.number);
        ASSERT_EQ(status->RedirectContact(), cover);
        EXPECT_EQ(redirect.LinkedContact, cover);
        EXPECT_EQ(redirect.GetNumber(), c.number);
        EXPECT_EQ(redirect.GetName(), "Bob Baker");
        EXPECT_EQ(redirect.GetStateText(), c.stateText);
        EXPECT_EQ(redirect.IsMonitored(), c.monitored);
        EXPECT_EQ(redirect.GetFieldValue("Type"), "Forward To");
    }
    TDisplayObject* awayLine = addNumber(away, "N1", "2001", 1, dirViews().InternalView);
    EXPECT_EQ(away->FindNumberDisplay("2001"), awayLine);
    // The search covers the contact's own numbers; 2002 is a line of the contact that covers for
    // this one.
    EXPECT_EQ(away->FindNumberDisplay("2002"), nullptr);
    EXPECT_EQ(awayLine->GetImage(), status->GetStatusImage());
    status->SetRedirectNumber("0999 000"); // nobody's number: no contact named
    EXPECT_EQ(redirect.LinkedContact, nullptr);
    EXPECT_EQ(cover->Referrers.Count(), 0);
    EXPECT_EQ(redirect.GetName(), "");
    // Redirecting to Bob again gives the reset something to undo. When the status goes, Ann's line
    // must return to its device picture and Bob must lose the referrer.
    status->SetRedirectNumber("2002");
    status.reset();
    EXPECT_EQ(awayLine->GetImage(), awayLine->GetDeviceImage());
    EXPECT_EQ(cover->Referrers.Count(), 0);
    // The agent is a local of this test, so the shared pointer is cleared before the agent goes
    // and the tear-down cannot meet a dead object.
    context.G_OperatorOBJ = nullptr;
}

// The answer is settled in steps: a contact without a source is writable; with a source but no
// property, the source's DataAccess decides; with a property, its mapping decides, and a property
// without a mapping stays writable even under an R source.
TEST_F(ContactItemsTest, ReadOnlyFieldsFollowTheSourceAndItsMappings) {
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    const TContactProperty* firstName = context.G_ContactPropertiesList->FindProperty("FIRST_NAME");
    TExternalSource source;
    // The blanks and the small letters are deliberate: this mapping must still be found for
    // FIRST_NAME, or the row with W and firstName would come out writable.
    source.Mappings.Add(" first_name ", "R");
    source.Mappings.Add("LAST_NAME", "W");
    struct Case {
        const char* access;
        bool hasSource;
        const TContactProperty* property;
        bool readOnly;
    };
    const TContactProperty* lastName = context.G_ContactPropertiesList->FindProperty("LAST_NAME");
    const TContactProperty* email = context.G_ContactPropertiesList->FindProperty("EMAIL");
    const Case cases[] = {
        {"R", false, nullptr, false}, // no source: writable
        {"R", true, nullptr, true},   // the source's own flag
        {"W", true, nullptr, false},  //
        {"W", true, firstName, true}, // the mapping decides, not the source
        {"R", true, lastName, false}, //
        {"R", true, email, false},    // not mapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.access) + (c.property ? c.property->Name : "-"));
        source.DataAccess = c.access;
        contact->Source = c.hasSource ? &source : nullptr;
        EXPECT_EQ(IsReadOnlyField(contact, c.property), c.readOnly);
    }
    source.DataAccess = "W";
    contact->Source = &source;
    // The item reaches the same answer as the function above through its own property: the source
    // says W, but FIRST_NAME is mapped to R.
    EXPECT_TRUE(contact->Item(ContactField::FIRST_NAME).IsReadOnly());
    EXPECT_FALSE(contact->Item(ContactField::LAST_NAME).IsReadOnly());
    EXPECT_FALSE(contact->IsReadOnly());
    EXPECT_FALSE(contact->Phones.IsTypeReadOnly(9));
    source.DataAccess = "R";
    // For the contact as a whole the source's flag counts and the mappings do not; changing W to R
    // is enough to turn the answer round.
    EXPECT_TRUE(contact->IsReadOnly());
    EXPECT_TRUE(contact->InfoList().IsNotesReadOnly() == false); // NOTES is not mapped
    // The source is a local, while the contact lives on in the fixture's lists, so the pointer is
    // taken off before the source goes.
    contact->Source = nullptr;
}

TEST_F(ContactItemsTest, NotesKeywordCountsAsAWholeWordAtItsFirstOccurrence) {
    context.G_NotesKeywordList = {{"K1", "vip", {}}, {"K2", "do not call", {}}};
    struct Case {
        const char* first;
        const char* second;
        bool found;
    };
    // Either text may hold the keyword, and a match has to end at a blank, a carriage return or
    // the end of the text. In "vipers and vip" the first hit is at position 0 and is followed by
    // an e, so the answer is no although a whole word comes later.
    const Case cases[] = {
        {"vip", "", true},              // the whole text
        {"  Caller is VIP", "", true},  // at the end, any case
        {"", "vip\rback monday", true}, // before a carriage return
        {"please Do Not Call after 5", "", true},
        {"vipers", "", false},         // inside a word
        {"vipers and vip", "", false}, // only the first occurrence is examined
        {"", "", false},
    };
    for (const Case& c : cases) {
        TInfoDetails info;
        info.FirstText = c.first;
        info.SecondText = c.second;
        EXPECT_EQ(info.HasNotesKeyword(), c.found) << c.first << "|" << c.second;
    }
}

TEST_F(ContactItemsTest, InformationItemsDecideTheNotesPictureAndRepaintOnAKeywordChange) {
    context.G_NotesKeywordList = {{"K1", "VIP", {}}};
    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    FakeListView& box = views[WindowList::InternalDirectoryListBox];
    EXPECT_EQ(line->GetNotesImage(), nullptr);

    auto info = std::make_unique<TInfoDetails>();
    info->InfoRef = "F1";
    // A text of blanks counts as no text, so this information exists and is indexed but gives the
    // line no picture.
    info->FirstText = "  ";
    contacts().AddContactInfo(contact, std::move(info));
    contacts().AddContactInfo(nullptr, std::make_unique<TInfoDetails>()); // no contact: dropped
    EXPECT_EQ(contacts().InfoIndex.Count(), 1);
    EXPECT_EQ(line->GetNotesImage(), nullptr); // blank texts

    box.invalidated.clear();
    // The update finds the information by F1 and replaces both texts. One text that is not blank
    // is enough for the notes picture, even with the first one empty.
    contacts().UpdateContactInfo(contact, "F1", "", "Back at 3");
    EXPECT_EQ(line->GetNotesImage(), DirectoryImage(DirectoryPicture::Notes));
    EXPECT_TRUE(box.invalidated.empty()); // no keyword came or went
    contacts().UpdateContactInfo(contact, "F1", "VIP", "Back at 3");
    EXPECT_EQ(line->GetNotesImage(), DirectoryImage(DirectoryPicture::NotesKeyword));
    EXPECT_FALSE(box.invalidated.empty());

    box.invalidated.clear();
    // Removing F1 takes the word VIP away, which is a keyword change too, so the box must repaint.
    // The information has to leave both the contact's own list and the shared index.
    contacts().DeleteContactInfo("F1");
    EXPECT_EQ(contact->Info->Count(), 0);
    EXPECT_EQ(contacts().InfoIndex.Count(), 0);
    EXPECT_EQ(line->GetNotesImage(), nullptr);
    EXPECT_FALSE(box.invalidated.empty());

    // A contact that goes takes its information out of the index.
    auto again = std::make_unique<TInfoDetails>();
    again->InfoRef = "F2";
    contacts().AddContactInfo(contact, std::move(again));
    contacts().DeleteContact("C1");
    EXPECT_EQ(contacts().InfoIndex.Count(), 0);
}

TEST_F(ContactItemsTest, AddressAndRegionReachTheLinesAndTheirColumns) {
    // The region item holds just the reference R1; the name North is looked up in this list, so
    // the region has to be there before the name is asked for.
    auto region = std::make_unique<TPageLocation>();
    region->RegionRef = "R1";
    region->RegionName = "North";
    context.G_RegionList->Add("R1", std::move(region));
    // The caption shown for a contact without a region comes from the window's texts under the key
    // None.
    window.texts["None"] = "(none)";

    TContactDetails* contact = addContact("C1", "Ann", "Adams");
    TDisplayObject* line = addNumber(contact, "N1", "201", 1, dirViews().InternalView);
    EXPECT_EQ(contact->GetRegionName(), "(none)");

    contacts().ApplyContactItem(contact, propertyRef("HOME_ADDRESS_LINE_1"), 1, "1 High St", "A1");
    contacts().ApplyContactItem(contact, propertyRef("HOME_POSTCODE"), 1, "AB1 2CD", "A5");
    contacts().ApplyContactItem(contact, propertyRef("REGION_REF"), 1, "R1", "A6");
    EXPECT_EQ(contact->Address.Value(AddressField::HOME_ADDRESS_LINE_1), "1 High St");
    EXPECT_EQ(contact->GetItemByRef("A5"), &contact->Address.Item(AddressField::HOME_POSTCODE));
    EXPECT_EQ(line->GetFieldValue("Address Line 1"), "1 High St");
    EXPECT_EQ(line->GetFieldValue("Post/Zip Code"), "AB1 2CD");
    EXPECT_EQ(line->GetFieldValue("Region"), "North");
    // The line was added before the address and region came in, so its keys in these column lists
    // must have been renewed since. Key(0) is enough because the view holds a single line.
    for (int column : {15, 19, 20})
        EXPECT_EQ(dirViews().InternalView.ColumnList(column)->Key(0), line->GetColumnText(column)) << column;

    // Clearing finds the item by its reference and empties both its text and that reference, and
    // the line shows the empty text straight away.
    contacts().ClearContactItem("A1", "C1");
    EXPECT_EQ(line->GetFieldValue("Address Line 1"), "");
    EXPECT_EQ(contact->Address.Item(AddressField::HOME_ADDRESS_LINE_1).ItemRef, "");
}

// Every column key ends with the last name, and a column's key holds its secondary column's
// text: a change re-keys each list whose key it changes, and a list box sorted by such a column
// moves the line.
TEST_F(ContactItemsTest, ChangedTextReKeysEveryColumnWhoseKeyHoldsIt) {
    TContactDetails* adams = addContact("C1", "Ann", "Adams");
    addNumber(adams, "N1", "201", 1, dirViews().InternalView);
    addNumber(addContact("C2", "Ann", "Baker"), "N2", "202", 1, dirViews().InternalView);
    addNumber(addContact("C3", "Bob", "Cole"), "N3", "203", 1, dirViews().InternalView);
    // The sort column is set before the box is filled, so the rows start as Ann Adams, Ann Baker,
    // Bob Cole.
    dirViews().ShownIn(WindowList::InternalDirectoryListBox).SortColumn = 0;
    dirViews().Populate(WindowList::InternalDirectoryListBox);
    FakeListView& box = views[WindowList::InternalDirectoryListBox];
    // Row 2 is Bob Cole. Renaming Adams to Zeller moves that line from row 0 to row 1, which does
    // not reach row 2, so the index must still be 2 at the end.
    box.itemIndex = 2;

    contacts().ApplyContactItem(adams, propertyRef("LAST_NAME"), 1, "Zeller", "C1-L");
    contacts().ApplyContactItem(adams, propertyRef("DEPARTMENT"), 1, "Sales", "C1-D");

    TContactSortList& view = dirViews().InternalView;
    // Compares each stored key with the text worked out afresh from the line. A list that was not
    // re-keyed after one of the two changes shows up here with its column number; columns without
    // a list are skipped.
    for (int column = 0; column < kColumnCount; ++column) {
        TCustomSearchList* list = view.ColumnList(column);
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_EQ(list->Key(i), list->ObjectAs<TDisplayObject>(i)->GetColumnText(column)) << column;
    }
    // The this-> is needed: the new variable has the same name as the fixture's method and already
    // hides it inside its own initializer.
    TLineList& lines = this->lines(WindowList::InternalDirectoryListBox);
    std::vector<std::string> shown;
    for (int i = 0; i < lines.Count(); ++i)
        shown.emplace_back(static_cast<TDirectoryLine*>(lines.Line(i))->Object->Text(DisplayText::LastName));
    EXPECT_EQ(shown, (std::vector<std::string>{"Baker", "Zeller", "Cole"})); // Ann Baker, Ann Zeller, Bob
    EXPECT_EQ(box.itemIndex, 2);
}

TEST_F(ContactItemsTest, DeletingOnTheServerAsksAndStopsOnAnythingButYes) {
    TContactDetails* boss = addContact("C1", "Ann", "Adams");
    TContactDetails* helper = addContact("C2", "Bob", "Baker");
    TContactDetails* alone = addContact("C3", "Cid", "Cole");
    link(boss, "ASSISTANT_CONTACT_REF", "I1", 1, "C2");

    // Answers are queued before the call that asks, and the boxes use them in the order they were
    // queued.
    boxes.Answer(ModalResult::mrNo);
    // A deletion that the user stops returns 1; 0 is the result when the requests went out.
    EXPECT_EQ(GP_DeleteContactFromServer(alone), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Delete Contact");
    EXPECT_EQ(boxes.shown[0].text, "If you delete this contact it will no longer exist in the system.\r\r"
                                   "Are you sure you want to delete this contact?\r\r");
    EXPECT_EQ(boxes.shown[0].buttons, mbYes | mbNo | mbCancel);
    EXPECT_EQ(boxes.shown[0].defaultButton, mbNo);

    // Used as an assistant: a second question; Cancel stops before anything is sent.
    boxes.shown.clear();
    boxes.Answer(ModalResult::mrYes);
    boxes.Answer(ModalResult::mrCancel);
    // The second question comes up because Ann's assistant link refers to this contact. Its
    // wording speaks of an alternate for an assistant link too.
    EXPECT_EQ(GP_DeleteContactFromServer(helper), 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "This contact is being used elsewhere as an alternate.\r"
                                   "If you continue this contact will no longer be used as an alternate.\r\r"
                                   "Are you sure you want to continue?");

    // Yes to both without a server: the failure box, and the lists stay as they are.
    boxes.shown.clear();
    boxes.Answer(ModalResult::mrYes);
    boxes.Answer(ModalResult::mrYes);
    EXPECT_NE(GP_DeleteContactFromServer(alone), 0);
    ASSERT_EQ(boxes.shown.size(), 2u); // no second question: nobody refers to it
    EXPECT_EQ(boxes.shown[1].text, "Unable to send contact amendments to QDX Server.");
    // Sending, or failing to send, does not take the contact off the lists, so all three are still
    // here.
    EXPECT_EQ(contacts().Count(), 3);
    // A null item is turned down with the same 1 as a stopped deletion. Neither that nor the
    // attempts above may leave an invoke ID behind, since a recorded ID stands for a request that
    // was sent.
    EXPECT_EQ(GP_DeleteContactItemFromServer(nullptr), 1);
    EXPECT_TRUE(context.G_InvokeIDs->ContactItemInvokes().empty()); // nothing was sent
}

} // namespace
} // namespace console::testing
