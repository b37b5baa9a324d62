#include <gtest/gtest.h>

#include <memory>

#include "wallboard/search_list.h"

namespace wallboard {
namespace {

struct TTag : TObject {
    explicit TTag(int v, int* freed = nullptr) : value(v), freedCount(freed) {}
    ~TTag() override {
        if (freedCount)
            ++*freedCount;
    }
    int value;
    int* freedCount;
};

// The key rule itself is tested with the programs' upper-cased keyed list.
TEST(WallboardSearchList, DeleteAndClearLeaveTheObjectsAlive) {
    int freed = 0;
    auto a = std::make_unique<TTag>(1, &freed);
    auto b = std::make_unique<TTag>(2, &freed);
    {
        TCustomSearchList list;
        list.Add("A", a.get());
        list.Add("B", b.get());
        list.Delete(0);
        EXPECT_EQ(list.Count(), 1);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        list.Add("A", a.get());
    }
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(a->value + b->value, 3);
}

} // namespace
} // namespace wallboard
