// Saving contacts against the simulated server: the requests, their order and bytes, and the
// server's answers and change events that complete a new contact.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "console/agent/qdx_agent.h"
#include "console/model/configuration_download.h"
#include "console/model/operator_events.h"
#include "console/model/server_events.h"
#include "contact_form_fixture.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_requests.h"
#include "simulated_server.h"

namespace console::dialogs::testing {
namespace {

namespace rq = serverlink::qdxrequest;
using console::testing::SimulatedServer;

// The console's dialog services as far as the contact dialog goes: they forward to the open
// dialog (the main window's own services do the same).
class ContactFormDialogs : public console::testing::FakeConsoleDialogs {
public:
    TUpdateContactForm* form = nullptr;
    bool DialogExists(ConsoleDialog d) const override {
        return d == ConsoleDialog::UpdateContactForm ? form != nullptr : FakeConsoleDialogs::DialogExists(d);
    }
    bool DialogVisible(ConsoleDialog d) const override {
        return d == ConsoleDialog::UpdateContactForm ? form && form->isVisible()
                                                     : FakeConsoleDialogs::DialogVisible(d);
    }
    std::string UpdateContactNewContactRef() const override { return form->NewContactRef; }
    void SetUpdateContactNewContactRef(const std::string& ref) override { form->NewContactRef = ref; }
    void UpdateContactAddConfirmedRef(const std::string& ref) override { form->AddConfirmedNumberRef(ref); }
    void UpdateContactRemoveConfirmedRef(const std::string& ref) override {
        form->RemoveConfirmedNumberRef(ref);
    }
    bool UpdateContactHasConfirmedRef(const std::string& ref) const override {
        return form->HasConfirmedNumberRef(ref);
    }
    void UpdateContactCreateNewContactItems(const std::string& ref) override {
        form->CreateNewContactItems(ref);
    }
    void UpdateContactCreateNewContactNumbers(const std::string& ref) override {
        form->CreateNewContactNumbers(ref);
    }
    void UpdateContactCreateNewContactInfo(const std::string& ref) override {
        form->CreateNewContactInfo(ref);
    }
    void UpdateContactAddNewNumberToDirectoryGroup(const std::string& ref, int type) override {
        form->AddNewNumberToDirectoryGroup(ref, type);
    }
    void UpdateContactRemoveAlternateFromScreen(TContactDetails* contact) override {
        form->RemoveAlternateFromScreen(contact);
    }
};

class ContactSaveRoadTest : public ContactFormTest {
protected:
    void SetUp() override {
        ContactFormTest::SetUp();
        context.Services.dialogs = &formDialogs;
        cdssim::TSite site = cdssim::parseSite(R"({
            "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "environmentProperties": [{"reference": "E1", "name": "Allow Internal Contact Additions",
                                       "data": ")" +
                                               std::string(internalAdditions()) + R"("}]
        })");
        context.G_Operator_Registry->AllowInternalContactAdditions = false; // until the server says so
        // The login's download brings the environment properties.
        context.G_ConfigurationDownload = std::make_unique<TConfigurationDownload>(context);
        // Every agent event goes to the console's routine for it, as the main window hands them on.
        ASSERT_NO_FATAL_FAILURE(server.Start(
            context, loop,
            [this](int32_t e) { DispatchOperatorEvent(e, server.agent->P().EventType, events); }, &site));
        server.agent->SetInternalDeviceDigits(4);
        // The console's two directory-group allocations.
        for (const char* ref : {"G1", "G2"}) {
            auto group = std::make_unique<TDirectoryGroup>();
            group->GroupRef = ref;
            auto allocation = std::make_unique<TDirectoryGroupAlloc>();
            allocation->AllocationRef = std::string("A") + ref;
            allocation->Group = group.get();
            context.G_DownloadLists->ConsoleAllocations.Add(allocation->AllocationRef, allocation.get());
            const std::string key = allocation->AllocationRef;
            context.G_DownloadLists->Allocations.Add(key, std::move(allocation));
            context.G_DownloadLists->DirectoryGroups.Add(ref, std::move(group));
        }
    }
    void TearDown() override {
        server.Stop();
        ContactFormTest::TearDown();
    }
    // The server's "Allow Internal Contact Additions".
    virtual const char* internalAdditions() const { return "Y"; }

    // The environment properties have come with the login's download.
    void readEnvironment() {
        ASSERT_TRUE(SimulatedServer::Until([&] { return consoleSettings().AllowInternalContactAdditions; }));
    }

    // The directory requests received (the console's session and re-read requests left out),
    // once there are at least `atLeast`.
    std::vector<cdssim::TReceivedRequest> received(size_t atLeast) {
        auto saved = [this] {
            std::vector<cdssim::TReceivedRequest> all = server.sim->Received();
            std::erase_if(all, [](const cdssim::TReceivedRequest& r) {
                return r.Code != rq::AmendContactHeader && r.Code != rq::AmendContactNumber &&
                       r.Code != rq::DeleteContactNumber && r.Code != rq::AmendContactInfo &&
                       r.Code != rq::DeleteContactInfo && r.Code != rq::AmendDirectoryGroupNumber &&
                       r.Code != rq::AmendContactItem && r.Code != rq::DeleteContactItem;
            });
            return all;
        };
        // The agent's loop is served meanwhile: the answers and events go on arriving.
        EXPECT_TRUE(SimulatedServer::Until([&] { return saved().size() >= atLeast; }));
        return saved();
    }
    static std::string field(const cdssim::TReceivedRequest& r, size_t offset, size_t length) {
        std::string s = r.Bytes.substr(offset, length);
        s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
        return s;
    }

    platform::PollLoop loop;
    SimulatedServer server;
    ContactFormDialogs formDialogs;
    TConsoleEventSink events;
};

// A new internal contact with the busy-lamp box ticked, from OK to the dialog's own close.
TEST_F(ContactSaveRoadTest, NewInternalContactIsCompletedByTheServersEvents) {
    ASSERT_NO_FATAL_FAILURE(readEnvironment());
    server.sim->SetRule(rq::AmendContactHeader, {cdssim::TAnswerRule::Kind::Create, 0, "C9"});
    server.sim->SetRule(rq::AmendContactNumber, {cdssim::TAnswerRule::Kind::Create, 0, "N"});
    server.sim->ClearReceived();

    auto form = makeForm(nullptr, 1, "2005", true);
    formDialogs.form = form.get();
    form->show();
    type(form->FieldOf("TITLE")->Edit, "Ms");
    type(form->FieldOf("FIRST_NAME")->Edit, "Eve");
    type(form->FieldOf("LAST_NAME")->Edit, "Evans");
    type(form->FieldOf("COMPANY_NAME")->Edit, "Evans & Co");
    type(form->Numbers[4].Edit, "01632 960001");
    type(form->Numbers[3].Edit, "07700 900001");
    type(form->Numbers[7].Edit, "1234");
    form->InformationMemo->setPlainText("Mornings only.");
    type(form->KeywordEdit, "plumbing");
    form->KeywordAddButtonClick();

    form->OKButtonClick();
    form->OKButtonClick(); // before the server answers: no second header
    EXPECT_TRUE(form->Busy());
    ASSERT_TRUE(SimulatedServer::Until([&] { return !form->isVisible(); }));
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));
    EXPECT_EQ(form->CreatedContactRef, "C91");
    form->OKButtonClick(); // after the reference: none either

    std::vector<cdssim::TReceivedRequest> got = received(13);
    std::vector<uint16_t> codes;
    for (const auto& r : got)
        codes.push_back(r.Code);
    EXPECT_EQ(codes,
              (std::vector<uint16_t>{rq::AmendContactHeader, rq::AmendContactItem, rq::AmendContactItem,
                                     rq::AmendContactItem, rq::AmendContactItem, rq::AmendContactItem,
                                     rq::AmendContactNumber, rq::AmendContactNumber, rq::AmendContactNumber,
                                     rq::AmendContactNumber, rq::AmendContactInfo,
                                     rq::AmendDirectoryGroupNumber, rq::AmendDirectoryGroupNumber}));
    ASSERT_EQ(got.size(), 13u);
    // The items in the saving order, each new, under the new contact's reference, sequence 1.
    std::vector<std::string> items;
    for (size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(field(got[i], 8, 10), "");
        EXPECT_EQ(field(got[i], 18, 10), "C91");
        EXPECT_EQ(serverlink::TRecordReader(got[i].Bytes).i32(296), 1);
        items.push_back(field(got[i], 28, 10) + "=" + field(got[i], 38, 256));
    }
    EXPECT_EQ(items, (std::vector<std::string>{
                         "QTITLE=Ms", propertyRef("FIRST_NAME") + "=Eve", propertyRef("LAST_NAME") + "=Evans",
                         propertyRef("COMPANY_NAME") + "=Evans & Co", propertyRef("KEYWORD") + "=plumbing"}));
    // The numbers: main extension first, then 4, 3, 7 of 4, 5, 2, 3, 6, 7.
    std::vector<int32_t> types;
    for (size_t i = 6; i <= 9; ++i) {
        types.push_back(serverlink::TRecordReader(got[i].Bytes).i32(28));
        EXPECT_EQ(field(got[i], 8, 10), ""); // new numbers
        EXPECT_EQ(field(got[i], 18, 10), "C91");
    }
    EXPECT_EQ(types, (std::vector<int32_t>{1, 4, 3, 7}));
    EXPECT_EQ(field(got[10], 18, 10), "C91");
    EXPECT_EQ(field(got[10], 4029, 4001), "Mornings only.");
    // One directory-group entry per allocation for the main extension, ticked.
    for (size_t i = 11; i <= 12; ++i) {
        EXPECT_EQ(field(got[i], 8, 10), "");
        EXPECT_EQ(field(got[i], 18, 10), "N2");
        EXPECT_EQ(got[i].Bytes[38], 'Y');
    }
    EXPECT_EQ(field(got[11], 28, 10), "G1");
    EXPECT_EQ(field(got[12], 28, 10), "G2");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(form->Busy());
}

class ContactSaveRoadWithoutAdditionsTest : public ContactSaveRoadTest {
protected:
    const char* internalAdditions() const override { return "N"; }
};

// Without the server's permission the main extension is not sent at all.
TEST_F(ContactSaveRoadWithoutAdditionsTest, TheMainExtensionStaysUnsent) {
    server.sim->SetRule(rq::AmendContactHeader, {cdssim::TAnswerRule::Kind::Create, 0, "C9"});
    server.sim->SetRule(rq::AmendContactNumber, {cdssim::TAnswerRule::Kind::Create, 0, "N"});
    server.sim->ClearReceived();
    auto form = makeForm(nullptr, 1, "2005", false);
    formDialogs.form = form.get();
    form->show();
    type(form->FieldOf("FIRST_NAME")->Edit, "Eve");
    type(form->FieldOf("LAST_NAME")->Edit, "Evans");
    type(form->Numbers[5].Edit, "01632 960002");
    form->OKButtonClick();
    std::vector<cdssim::TReceivedRequest> got = received(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].Code, rq::AmendContactNumber);
    EXPECT_EQ(serverlink::TRecordReader(got[3].Bytes).i32(28), 5);
    // The Business 2 change event finds no main extension to enter: no 111, and the dialog closes.
    ASSERT_TRUE(SimulatedServer::Until([&] { return !form->isVisible(); }));
    EXPECT_EQ(received(4).size(), 4u);
}

// An existing contact: changed numbers go 4, 5, 1, 2, 3, 6, 7; a cleared one is deleted, an
// unchanged one sends nothing, and the dialog closes with OK at once.
TEST_F(ContactSaveRoadTest, ChangedNumbersOfAnExistingContactGoInTheFixedOrder) {
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    ann->Type = 1;
    for (auto [ref, number, type] :
         {std::tuple{"N1", "2001", 1}, std::tuple{"N2", "01632 960100", 2},
          std::tuple{"N4", "01632 960400", 4}, std::tuple{"N6", "01632 960600", 6}})
        addNumber(ann, ref, number, type, type == 1 ? dirViews().InternalView : dirViews().ExternalView);
    server.sim->ClearReceived();
    auto form = makeForm(ann, 1);
    formDialogs.form = form.get();
    form->show();
    type(form->Numbers[1].Edit, "2009");         // amend
    type(form->Numbers[2].Edit, "");             // delete
    type(form->Numbers[5].Edit, "01632 960500"); // add
    type(form->Numbers[3].Edit, "07700 900300"); // add
    type(form->Numbers[7].Edit, "4321");         // add
    form->OKButtonClick();
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));
    EXPECT_FALSE(form->isVisible());
    // Pending until the server answers.
    const TInvokeIDs& ids = *context.G_InvokeIDs;
    EXPECT_EQ(ids.AddContactNumbers.size(), 3u);
    EXPECT_EQ(ids.AmendContactNumbers.size(), 1u);
    EXPECT_EQ(ids.DeleteContactNumbers.size(), 1u);

    std::vector<cdssim::TReceivedRequest> got = received(5);
    ASSERT_EQ(got.size(), 5u);
    std::vector<std::string> seen;
    for (const auto& r : got)
        seen.push_back(r.Code == rq::DeleteContactNumber
                           ? "del " + field(r, 8, 10)
                           : std::to_string(serverlink::TRecordReader(r.Bytes).i32(28)) + " " +
                                 field(r, 8, 10));
    EXPECT_EQ(seen, (std::vector<std::string>{"5 ", "1 N1", "del N2", "3 ", "7 "}));
}

// Items: a cleared field and the region set to none delete their items, unchanged ones send
// nothing, and a keyword sorting first re-sends the later ones with their new sequences. A
// change of the busy-lamp box alone sends the flag of each group entry that differs.
TEST_F(ContactSaveRoadTest, ItemsOfAnExistingContactSendOnlyTheirDifferences) {
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    ann->Type = 1;
    contacts().ApplyContactItem(ann, "QTITLE", 1, "Dr", "I-T");
    contacts().ApplyContactItem(ann, propertyRef("COMPANY_NAME"), 1, "Adams Ltd", "I-C");
    contacts().ApplyContactItem(ann, "QREGION_REF", 1, "R1", "I-R");
    contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 1, "beta", "K-B");
    contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 2, "delta", "K-D");
    addNumber(ann, "N1", "2001", 1, dirViews().InternalView);
    TPhoneDetails* extension = ann->Phones.Find("N1");
    for (auto [ref, lamp] : {std::pair{"G1", true}, std::pair{"G2", false}}) {
        auto group = std::make_unique<TDirectoryGroup>();
        group->GroupRef = std::string("D") + ref;
        auto entry = std::make_unique<TDirectoryGroupNo>();
        entry->EntryRef = std::string("E") + ref;
        entry->Group = group.get();
        entry->BusyLamp = lamp;
        const std::string entryRef = entry->EntryRef, groupRef = group->GroupRef;
        extension->Groups.Add(entryRef, entry.get());
        group->Numbers.Add(entryRef, std::move(entry));
        context.G_DownloadLists->DirectoryGroups.Add(groupRef, std::move(group));
    }
    server.sim->ClearReceived();
    auto form = makeForm(ann, 1);
    formDialogs.form = form.get();
    form->show();
    EXPECT_TRUE(form->IntBLFCheckBox->isChecked());
    type(form->FieldOf("TITLE")->Edit, "");
    form->RegionComboBox->setCurrentIndex(0); // None
    type(form->KeywordEdit, "alpha");
    form->KeywordAddButtonClick();
    form->IntBLFCheckBox->click(); // untick
    form->OKButtonClick();
    EXPECT_EQ(form->result(), static_cast<int>(ModalResult::mrOk));

    std::vector<cdssim::TReceivedRequest> got = received(6);
    std::vector<std::string> seen;
    for (const auto& r : got) {
        const serverlink::TRecordReader bytes(r.Bytes);
        if (r.Code == rq::DeleteContactItem)
            seen.push_back("173 " + field(r, 8, 10));
        else if (r.Code == rq::AmendContactItem)
            seen.push_back("172 " + field(r, 8, 10) + " " + field(r, 38, 256) + " " +
                           std::to_string(bytes.i32(296)));
        else if (r.Code == rq::AmendDirectoryGroupNumber)
            seen.push_back("111 " + field(r, 8, 10) + " " + field(r, 28, 10) + " " + r.Bytes[38]);
        else
            seen.push_back(std::to_string(r.Code));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"173 I-T", "173 I-R", "172  alpha 1", "172 K-B beta 2",
                                              "172 K-D delta 3", "111 EG1 DG1 N"}));
}

// The duplicate check on an internal contact: No keeps the dialog open, Yes goes on.
TEST_F(ContactSaveRoadTest, DuplicateInternalContactIsQuestioned) {
    TContactDetails* other = addContact("C5", "eve", "EVANS");
    addNumber(other, "N5", "2005", 1, dirViews().InternalView);
    server.sim->ClearReceived();
    auto form = makeForm(nullptr, 1, "2005");
    formDialogs.form = form.get();
    form->show();
    type(form->FieldOf("FIRST_NAME")->Edit, "Eve");
    type(form->FieldOf("LAST_NAME")->Edit, "Evans");
    boxes.Answer(ModalResult::mrNo);
    form->OKButtonClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Duplicate Entry");
    EXPECT_EQ(boxes.shown[0].text,
              "A contact already exists with this Main Extension, First Name and Last Name."
              "\r\rAre you sure you want to continue?");
    EXPECT_EQ(context.G_InvokeIDs->AddContact, 0);
    boxes.Answer(ModalResult::mrYes);
    form->OKButtonClick();
    // The whole save: waiting for its first request alone let a loaded machine see more of it.
    std::vector<cdssim::TReceivedRequest> got = received(4);
    std::vector<uint16_t> codes;
    for (const auto& r : got)
        codes.push_back(r.Code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{rq::AmendContactHeader, rq::AmendContactItem,
                                            rq::AmendContactItem, rq::AmendContactNumber}));
}

} // namespace
} // namespace console::dialogs::testing
