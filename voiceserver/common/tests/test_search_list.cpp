#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "voiceserver/common/search_list.h"

using namespace voiceserver;

namespace {

struct Item : TObject {
    explicit Item(int value) : n(value) {}
    int n;
};

std::vector<std::string> keys(const TCustomSearchList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Key(i));
    return out;
}

} // namespace

TEST(VoiceSearchList, KeysAreUpperCasedAndFoundInAnyCase) {
    TOwningSearchList<Item> list;
    EXPECT_EQ(list.Find("a"), -1);
    EXPECT_EQ(list.Add("b", std::make_unique<Item>(1)), -1); // appended to the empty list
    list.Add("A", std::make_unique<Item>(2));
    list.Add("c", std::make_unique<Item>(3));
    EXPECT_EQ(keys(list), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list.Find("a"), 0);
    EXPECT_EQ(list.Find("A"), 0);
    EXPECT_EQ(list.Find("d"), -1);
}

TEST(VoiceSearchList, EqualKeysKeepTheirOrderAfterSmallerKeys) {
    TOwningSearchList<Item> list;
    list.Add("Z", std::make_unique<Item>(0));
    list.Add("X", std::make_unique<Item>(1));
    list.Add("A", std::make_unique<Item>(0));
    list.Add("X", std::make_unique<Item>(2));
    list.Add("x", std::make_unique<Item>(3));
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Key(0), "A");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.Key(i), "X");
        EXPECT_EQ(list.Item(i)->n, i);
    }
    EXPECT_EQ(list.Key(4), "Z");
}

TEST(VoiceSearchList, AccentedLettersKeepTheirByteOrder) {
    TOwningSearchList<Item> list;
    list.Add("\xE9t\xE9", std::make_unique<Item>(1)); // lower-case e acute is not folded
    list.Add("zoo", std::make_unique<Item>(2));
    list.Add("\xC9T\xC9", std::make_unique<Item>(3));
    EXPECT_EQ(keys(list), (std::vector<std::string>{"ZOO", "\xC9T\xC9", "\xE9T\xE9"}));
    EXPECT_EQ(list.Find("\xE9T\xE9"), 2);
    EXPECT_EQ(list.Find("\xC9t\xC9"), 1);
}

TEST(VoiceSearchList, BadIndexesChangeNothing) {
    TOwningSearchList<Item> list;
    list.Add("a", std::make_unique<Item>(1));
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(list.Take(3), nullptr);
    EXPECT_EQ(list.Count(), 1);
    list.Free(0);
    EXPECT_EQ(list.Count(), 0);
}
