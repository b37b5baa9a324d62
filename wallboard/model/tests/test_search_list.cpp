#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

std::vector<std::string> keysOf(const TCustomSearchList& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list.Key(i));
    return keys;
}

TEST(WallboardSearchList, KeysAreUpperCasedAndSortedByByte) {
    TTag a(1), b(2), c(3), q9(4), q10(5);
    TCustomSearchList list;
    EXPECT_EQ(list.Find("a"), -1); // empty
    EXPECT_EQ(list.Add("b", &b), -1);
    EXPECT_EQ(list.Add("A", &a), 0);  // in front of "B": B's old index
    EXPECT_EQ(list.Add("c", &c), -1); // sorts last: appended
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list.Find("a"), 0);
    EXPECT_EQ(list.ObjectAs<TTag>(list.Find("C"))->value, 3);

    TCustomSearchList numbers;
    numbers.Add("Q9", &q9);
    EXPECT_EQ(numbers.Add("Q10", &q10), 0); // byte-wise: "Q1" < "Q9"
    EXPECT_EQ(keysOf(numbers), (std::vector<std::string>{"Q10", "Q9"}));
}

TEST(WallboardSearchList, OnlyAToZAreUpperCased) {
    TTag lower(1), upper(2);
    TCustomSearchList list;
    list.Add("caf\xe9", &lower); // e acute, Windows-1252
    list.Add("CAF\xc9", &upper); // E acute
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"CAF\xc9", "CAF\xe9"}));
    EXPECT_EQ(list.ObjectAs<TTag>(list.Find("caf\xe9"))->value, 1);
    EXPECT_EQ(list.ObjectAs<TTag>(list.Find("caf\xc9"))->value, 2);
}

TEST(WallboardSearchList, EqualKeysKeepTheirOrder) {
    TTag first(1), second(2), other(3);
    TCustomSearchList list;
    list.Add("K", &first);
    list.Add("Z", &other);
    EXPECT_EQ(list.Add("k", &second), 1); // after the first K, in front of Z
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ObjectAs<TTag>(0)->value, 1);
    EXPECT_EQ(list.ObjectAs<TTag>(1)->value, 2);
    const int found = list.Find("K");
    EXPECT_TRUE(found == 0 || found == 1);
}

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
