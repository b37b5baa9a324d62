/*
 * Checks that a page group and its location stay linked on both sides, whichever is freed first,
 * and that page messages and their items are read in display order. The lists own their objects,
 * so the tests keep raw pointers that are valid only while the entry exists.
 */
#include "console/model/paging.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
    // Setting the same location again must not enter the group a second time.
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
    // Frees the group, so g must not be used from here on, and north has to have dropped its
    // entry.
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
            // Still valid after the message moves into the list, since moving a unique_ptr leaves
            // the object where it is.
            item->Message = message.get();
            const std::string key = item->ItemRef; // before the move: arguments have no order
            // Sequences run backwards: items 0, 1 and 2 get 3, 2 and 1, so A2 comes first.
            message->Items.AddItem(key, 3 - i, std::move(item));
        }
        messages.AddItem(ref, sequence, std::move(message));
    }
    std::vector<std::string> order;
    for (int i = 0; i < messages.OrderIndex.Count(); ++i)
        order.push_back(messages.InOrder(i)->MessageRef);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"})); // equal sequences as added
    EXPECT_EQ(messages.Find("A")->Items.InOrder(0)->ItemRef, "A2");

    // Must remove the message from the order index too, or the index would lead to a freed
    // message.
    messages.DeleteItem(messages.IndexOf("A"));
    EXPECT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.OrderIndex.Count(), 2);
}

} // namespace
} // namespace console::testing
