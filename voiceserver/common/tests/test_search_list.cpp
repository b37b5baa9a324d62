/*
 * Follows two owned objects through lookup by key, hand-over and freeing, with out-of-range
 * indexes tried in between.
 */
#include <gtest/gtest.h>

#include <memory>

#include "voiceserver/common/search_list.h"

using namespace voiceserver;

namespace {

struct Item : TObject {
    explicit Item(int value) : n(value) {}
    int n;
};

} // namespace

// The key rule itself is tested with the programs' upper-cased keyed list.
TEST(VoiceSearchList, OwningListHandsOutItsItemsAndBadIndexesChangeNothing) {
    TOwningSearchList<Item> list;
    list.Add("a", std::make_unique<Item>(1));
    list.Add("B", std::make_unique<Item>(2));
    EXPECT_EQ(list.ByKey("b")->n, 2);
    EXPECT_EQ(list.ByKey("c"), nullptr);
    // The returned pointer frees the object at the end of this statement. One entry remains, so 5,
    // -1 and 3 are out of range.
    EXPECT_EQ(list.Take(1)->n, 2);
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(list.Take(3), nullptr);
    EXPECT_EQ(list.Count(), 1);
    list.Free(0);
    EXPECT_EQ(list.Count(), 0);
}
