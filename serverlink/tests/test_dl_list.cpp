#include <gtest/gtest.h>

#include "serverlink/dl_list.h"

namespace serverlink {
namespace {

struct Item : TDLLNode {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> forward(const TDLList& l) {
    std::vector<int> out;
    for (TDLLNode* n = l.Head(); n; n = n->Next())
        out.push_back(static_cast<Item*>(n)->value);
    return out;
}
std::vector<int> backward(const TDLList& l) {
    std::vector<int> out;
    for (TDLLNode* n = l.Tail(); n; n = n->Prev())
        out.insert(out.begin(), static_cast<Item*>(n)->value);
    return out;
}

TEST(DLList, InsertsByPositionRemovesAndNeverFrees) {
    Item a(1), b(2), c(3), d(4), e(5);
    TDLList list;
    EXPECT_TRUE(list.IsEmpty());
    list.Insert(nullptr, &b, TDLList::AtHead);
    list.Insert(nullptr, &d, TDLList::AtTail);
    list.Insert(nullptr, &a, TDLList::AtHead);
    list.Insert(&b, &c, TDLList::AfterNode);
    list.Insert(&d, &e, 7); // unknown position: nothing
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(backward(list), forward(list));
    EXPECT_EQ(list.Count(), 4);
    list.InsertAfter(&d, &e);
    EXPECT_EQ(list.Tail(), &e);
    list.Remove(&a); // head
    list.Remove(&e); // tail
    list.Remove(&c); // middle
    EXPECT_EQ(forward(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(backward(list), forward(list));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(a.Next(), nullptr);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(b.Next(), nullptr);
    EXPECT_EQ(b.value, 2); // still ours
}

} // namespace
} // namespace serverlink
