/*
 * Tests a list of keyed objects that keeps itself sorted by upper-cased key. A table of cases
 * drives the first test: each case fills a fresh list, then checks the answers from Add, the
 * stored order and the lookups. The second test covers deletion and the key conversion by itself.
 */
#include "common/lists/upper_case_search_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace console {
namespace {

struct Carried : TObject {
    explicit Carried(int i) : id(i) {}
    int id;
};

struct KeyRuleCase {
    const char* name;
    std::vector<const char*> added;                  // item i + 1 is added under added[i]
    // The insertion index, or -1 when the item went to the end: adding "b", "A", "c" answers -1,
    // 0, -1.
    std::vector<int> answers;                        // what each Add answered
    std::vector<std::pair<std::string, int>> stored; // key and item id, in list order
    // The first of equal keys, or -1 when there is no exact match; a prefix does not count.
    std::vector<std::pair<std::string, int>> finds;  // probe and the index Find gives
};

TEST(UpperCaseKeyedList, KeysAreUpperCasedAToZOnlyAndComparedByByte) {
    const std::vector<KeyRuleCase> cases = {
        {"empty", {}, {}, {}, {{"a", -1}}},
        {"case of a to z ignored",
         {"b", "A", "c"},
         {-1, 0, -1},
         {{"A", 2}, {"B", 1}, {"C", 3}},
         {{"a", 0}, {"A", 0}, {"c", 2}, {"d", -1}}},
        {"equal keys after their equals, in the order added",
         {"Z", "X", "A", "X", "x"},
         {-1, 0, 0, 2, 3},
         {{"A", 3}, {"X", 2}, {"X", 4}, {"X", 5}, {"Z", 1}},
         {{"x", 1}}},
        {"an equal key in front of a greater one",
         {"K", "Z", "k"},
         {-1, -1, 1},
         {{"K", 1}, {"K", 3}, {"Z", 2}},
         {}},
        {"bytes, not numbers; a prefix first",
         {"Q9", "Q10", "q"},
         {-1, 0, 0},
         {{"Q", 3}, {"Q10", 2}, {"Q9", 1}},
         {{"q1", -1}, {"q10", 1}}},
        {"accented letters keep their case and byte order",
         {"\xE9t\xE9", "zoo", "\xC9T\xC9", "caf\xE9", "CAF\xC9"},
         {-1, 0, 1, 0, 0},
         {{"CAF\xC9", 5}, {"CAF\xE9", 4}, {"ZOO", 2}, {"\xC9T\xC9", 3}, {"\xE9T\xE9", 1}},
         {{"\xE9T\xE9", 4}, {"\xC9t\xC9", 3}, {"caf\xE9", 1}, {"caf\xC9", 0}, {"\xE9T\xC9", -1}}},
    };
    for (const KeyRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A deque, because the list is given pointers to the items and emplace_back must not move
        // the earlier ones.
        std::deque<Carried> items;
        TUpperCaseSearchList list;
        std::vector<int> answers;
        for (const char* key : c.added) {
            items.emplace_back(static_cast<int>(items.size()) + 1);
            answers.push_back(list.Add(key, &items.back()));
        }
        EXPECT_EQ(answers, c.answers);
        std::vector<std::pair<std::string, int>> stored;
        for (int i = 0; i < list.Count(); ++i)
            stored.emplace_back(list.Key(i), list.ObjectAs<Carried>(i)->id);
        EXPECT_EQ(stored, c.stored);
        for (const auto& [probe, index] : c.finds)
            EXPECT_EQ(list.Find(probe), index) << probe;
    }
}

TEST(UpperCaseKeyedList, ABadIndexChangesNothingAndDeleteLeavesTheObject) {
    Carried a(1), b(2);
    TUpperCaseSearchList list;
    list.Delete(0); // empty
    list.Add("a", &a);
    list.Add("b", &b);
    // Below the range, equal to Count, and well past the end.
    for (int bad : {-1, 2, 5})
        list.Delete(bad);
    ASSERT_EQ(list.Count(), 2);
    // Removes "A", so "B" moves down to index 0. The objects are locals, which the list must not
    // free.
    list.Delete(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Key(0), "B");
    EXPECT_EQ(list.Find("a"), -1);
    EXPECT_EQ(a.id, 1);
    // Only the two z's change; the byte between them stays as it is.
    EXPECT_EQ(UpperKey("Az9_\xE9z"), "AZ9_\xE9Z");
}

} // namespace
} // namespace console
