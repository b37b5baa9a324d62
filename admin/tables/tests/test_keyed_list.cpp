/*
 * Checks a list that keeps upper-cased keys in byte order, each with an object pointer and, if
 * wanted, a second key. Insertion decides the index, so the tests follow how entries shift when
 * others are added before them or deleted. Objects are only carried: neither deleting an entry nor
 * destroying the list frees them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "admin/tables/keyed_list.h"

namespace {

using admin::TCustomSearchList;

// Raises the given flag when destroyed, so a test can see whether the list freed an object.
struct Carried : console::TObject {
    explicit Carried(bool* freed) : freed_(freed) {}
    ~Carried() override { *freed_ = true; }
    bool* freed_;
};

std::vector<std::string> keysOf(const TCustomSearchList& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list.Key(i));
    return keys;
}

TEST(AdminKeyedList, KeysAreUpperCasedAndKeptInByteOrder) {
    TCustomSearchList list;
    std::vector<int> answers;
    for (const char* key : {"b", "a", "c"})
        answers.push_back(list.AddKeyed(key, nullptr));
    // "a" goes before "b" and answers its index 0; "b" and "c" are appended, which AddKeyed
    // answers with -1.
    EXPECT_EQ(answers, (std::vector<int>{-1, 0, -1}));
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "B", "C"}));

    TCustomSearchList refs;
    for (const char* key : {"QUE000010", "Q9", "QUE000009", "Q10", "\xe9t\xe9"})
        refs.AddKeyed(key, nullptr);
    // Only a to z are upper-cased; other bytes keep their value and sort after the ASCII letters.
    EXPECT_EQ(keysOf(refs), (std::vector<std::string>{"Q10", "Q9", "QUE000009", "QUE000010", "\xe9T\xe9"}));
}

TEST(AdminKeyedList, AnEqualKeyGoesBeforeTheOneThereAndIsFoundInAnyCase) {
    bool freed = false;
    Carried first(&freed), second(&freed);
    TCustomSearchList list;
    EXPECT_EQ(list.Find("abc"), -1); // an empty list
    list.AddKeyed("abc", &first);
    EXPECT_EQ(list.AddKeyed("ABC", &second), 0);
    EXPECT_EQ(list.GetObject(0), &second);
    EXPECT_NE(list.Find("Abc"), -1);
    EXPECT_EQ(list.Find("abd"), -1);
}

TEST(AdminKeyedList, SecondKeysAreFoundInAnyLetterCase) {
    TCustomSearchList list;
    EXPECT_EQ(list.FindBySecondKey("x"), -1);
    EXPECT_EQ(list.AddKeyedPair("m", "Login.One", nullptr), 0); // appended: its own index
    EXPECT_EQ(list.AddKeyedPair("z", "Second", nullptr), 1);
    EXPECT_EQ(list.AddKeyedPair("a", "first", nullptr), 0);
    for (const char* wanted : {"LOGIN.ONE", "login.one", "LoGiN.oNe"})
        EXPECT_EQ(list.FindBySecondKey(wanted), 1) << wanted;
    EXPECT_EQ(list.FindBySecondKey("First"), 0);
    EXPECT_EQ(list.FindBySecondKey("second"), 2);
    EXPECT_EQ(list.FindBySecondKey("login"), -1);

    list.DeleteItem(0);
    EXPECT_EQ(list.FindBySecondKey("second"), 1);
    list.ClearAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindBySecondKey("second"), -1);
}

TEST(AdminKeyedList, ABadIndexChangesNothingAndNoCarriedObjectIsFreed) {
    bool freed[3] = {false, false, false};
    std::vector<std::unique_ptr<Carried>> objects;
    {
        TCustomSearchList list;
        for (int i = 0; i < 3; ++i) {
            objects.push_back(std::make_unique<Carried>(&freed[i]));
            list.AddKeyedPair(std::string(1, static_cast<char>('a' + i)), "s", objects.back().get());
        }
        // Index 3 is one past the end of the three entries and must be refused like the others.
        for (int bad : {5, 3, -1})
            list.DeleteItem(bad);
        EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "B", "C"}));
        list.DeleteItem(1);
        EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "C"}));
    }
    for (bool f : freed)
        EXPECT_FALSE(f);
}

} // namespace
