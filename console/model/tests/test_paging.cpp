#include "console/model/paging.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/model/call_events.h"
#include "console/model/call_model_links.h"
#include "console/model/call_prompts.h"
#include "test_support.h"

namespace console::testing {
namespace {

TEST(PagingTest, APageGroupBelongsToOneLocationAtATime) {
    TRegionList regions;
    auto made = [&regions](const char* ref) {
        auto location = std::make_unique<TPageLocation>();
        location->RegionRef = ref;
        TPageLocation* raw = location.get();
        regions.Add(ref, std::move(location));
        return raw;
    };
    TPageLocation* north = made("N");
    TPageLocation* south = made("S");
    TPageGroupList groups;
    auto group = std::make_unique<TPageGroup>();
    group->GroupRef = "G1";
    TPageGroup* g = group.get();
    groups.Add("G1", std::move(group));

    g->SetLocation(north);
    g->SetLocation(north);
    EXPECT_EQ(north->Items.Count(), 1);
    g->SetLocation(south);
    EXPECT_EQ(north->Items.Count(), 0);
    EXPECT_EQ(south->Items.Count(), 1);
    EXPECT_EQ(g->Location(), south);

    // Either side may go first (ASan checks the other side's link).
    regions.Delete(regions.IndexOf("S"));
    EXPECT_EQ(g->Location(), nullptr);
    g->SetLocation(north);
    groups.Clear();
    EXPECT_EQ(north->Items.Count(), 0);
}

TEST(PagingTest, PageMessagesKeepDisplayOrderAndFreeTheirItems) {
    TPageMessageList messages;
    for (auto [ref, sequence] : {std::pair{"A", 2}, std::pair{"B", 1}, std::pair{"C", 2}}) {
        auto message = std::make_unique<TPageMessage>();
        message->MessageRef = ref;
        message->DisplaySequence = sequence;
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<TPageMessageItem>();
            item->ItemRef = std::string(ref) + std::to_string(i);
            item->Message = message.get();
            message->Items.AddItem(item->ItemRef, 3 - i, std::move(item));
        }
        messages.AddItem(ref, sequence, std::move(message));
    }
    std::vector<std::string> order;
    for (int i = 0; i < messages.OrderIndex.Count(); ++i)
        order.push_back(messages.InOrder(i)->MessageRef);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"})); // equal sequences as added
    EXPECT_EQ(messages.Find("A")->Items.InOrder(0)->ItemRef, "A2");

    messages.DeleteItem(messages.IndexOf("A"));
    EXPECT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.OrderIndex.Count(), 2);
}

class SalutationLinks : public CallModelLinks {
public:
    TObject filter;
    std::string salutation = "Good morning, Acme";
    std::optional<CallFilterSalutation> FindCallFilter(const std::string& ref) override {
        if (ref != "F1")
            return std::nullopt;
        return CallFilterSalutation{&filter, salutation};
    }
    std::string ServiceQueueRef() override { return "SQ"; }
};

class SalutationTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        SetCallModelLinks(&links);
        arm();
    }
    void TearDown() override {
        SetCallModelLinks(nullptr);
        ConsoleModelTest::TearDown();
    }
    // Everything set for a salutation.
    void arm() {
        context.G_Operator_Registry->DisplaySalutation = true;
        links.salutation = "Good morning, Acme";
        event.CallStatus = static_cast<int32_t>(TServerCallStatus::Alerting);
        event.CallType = 1;
        event.CallCategory = 1;
        event.CallFilterUnique = "F1";
        event.CallDestinationUnique = "Q1";
    }

    SalutationLinks links;
    TServerCallEvent event;
};

TEST_F(SalutationTest, AQueuedCallAlertingShowsItsFiltersSalutation) {
    GP_DisplaySalutation(event);
    auto posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_SHOWSALUTATIONFORM);
    EXPECT_EQ(posted[0].object, &links.filter);
}

TEST_F(SalutationTest, NothingIsShownOtherwise) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"setting off", [this] { context.G_Operator_Registry->DisplaySalutation = false; }},
        {"connected", [this] { event.CallStatus = 2; }},
        {"outbound", [this] { event.CallType = 2; }},
        {"not queued", [this] { event.CallCategory = 3; }},
        {"from the service queue", [this] { event.CallDestinationUnique = "SQ"; }},
        {"unknown filter", [this] { event.CallFilterUnique = "F2"; }},
        {"blank salutation", [this] { links.salutation = "   "; }},
    };
    for (const Case& c : cases) {
        arm();
        c.change();
        GP_DisplaySalutation(event);
        EXPECT_TRUE(window.TakePosted().empty()) << c.what;
    }
}

} // namespace
} // namespace console::testing
