// Directory requests against the simulated server. Deleting a contact that another contact uses
// as its assistant: after two Yes answers the assistant item's deletion goes first, then the
// contact's. A busy-lamp change of a directory-group entry.
#include <gtest/gtest.h>

#include "console/model/contact_items.h"
#include "console/model/directory_groups.h"
#include "console/model/invoke_ids.h"
#include "directory_fixture.h"
#include "platform/loop.h"
#include "serverlink/records/qdx_requests.h"
#include "simulated_server.h"

namespace console::testing {
namespace {

class ContactDeleteRoadTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        auto property = std::make_unique<TContactProperty>();
        property->PropertyRef = "PA";
        property->Name = "ASSISTANT_CONTACT_REF";
        context.G_ContactPropertiesList->Add("PA", std::move(property));
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [](int32_t) {}));
    }
    void TearDown() override {
        server.Stop();
        DirectoryTest::TearDown();
    }
    platform::PollLoop loop;
    SimulatedServer server;
};

TEST_F(ContactDeleteRoadTest, AssistantLinkIsDeletedOnTheServerBeforeTheContact) {
    TContactDetails* boss = addContact("C1", "Ann", "Adams");
    TContactDetails* helper = addContact("C2", "Bob", "Baker");
    contacts().ApplyContactItem(boss, "PA", 1, "C2", "I7");
    server.sim->ClearReceived();

    boxes.Answer(ModalResult::mrYes);
    boxes.Answer(ModalResult::mrYes);
    EXPECT_EQ(GP_DeleteContactFromServer(helper), 0);
    ASSERT_TRUE(server.sim->WaitReceived(2));
    std::vector<cdssim::TReceivedRequest> received = server.sim->Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].Code, serverlink::qdxrequest::DeleteContactItem);
    EXPECT_NE(received[0].Bytes.find("I7"), std::string::npos);
    EXPECT_EQ(received[1].Code, serverlink::qdxrequest::DeleteContactHeader);
    EXPECT_NE(received[1].Bytes.find("C2"), std::string::npos);
    TInvokeIDs& ids = *context.G_InvokeIDs;
    EXPECT_EQ(ids.DeleteContact, received[1].InvokeID);
    EXPECT_EQ(ids.ContactItemInvokes(), (TInvokeIDList{std::to_string(received[0].InvokeID)}));
    EXPECT_EQ(boxes.shown.size(), 2u); // no failure box
    // The lists wait for the server's word.
    EXPECT_EQ(contacts().Count(), 2);
    EXPECT_EQ(boss->Assistant->LinkedContact, helper);
}

// Only a change is sent: the group travels at 28, the number at 18, the flag letter at 38. The
// entry keeps its flag until the server reports the changed entry.
TEST_F(ContactDeleteRoadTest, BusyLampChangeOfAGroupEntryIsSentOnlyWhenItChanges) {
    TDirectoryGroup group;
    group.GroupRef = "G1";
    TDirectoryGroupNo entry;
    entry.EntryRef = "E1";
    entry.Group = &group;
    server.sim->ClearReceived();

    GP_ModifyBLFState(&entry, "N1", false);
    GP_ModifyBLFState(&entry, "N1", true);
    ASSERT_TRUE(server.sim->WaitReceived(1));
    std::vector<cdssim::TReceivedRequest> received = server.sim->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Code, serverlink::qdxrequest::AmendDirectoryGroupNumber);
    const std::string& bytes = received[0].Bytes;
    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(8, 2), "E1");
    EXPECT_EQ(bytes.substr(18, 2), "N1");
    EXPECT_EQ(bytes.substr(28, 2), "G1");
    EXPECT_EQ(bytes[38], 'Y');
    EXPECT_FALSE(entry.BusyLamp);
}

} // namespace
} // namespace console::testing
