/*
 * Checks the sorted lists that pair a text, integer or date-time key with a carried object. A test
 * fills a list and compares its order and searches with a reference: a written-out order, a stable
 * sort, a linear scan, a sorted vector, or a second list filled one entry at a time. The lists
 * carry bare pointers and free nothing, so the tests own the items, whose address or id tells
 * entries with equal keys apart. The search type is set before the first entry goes in, since it
 * decides the order. Random data comes from fixed seeds, so a failure repeats.
 */
#include "common/lists/search_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace console {
namespace {

struct Item : TObject {
    explicit Item(int i = 0) : id(i) {}
    int id;
};

std::vector<std::string> keysOf(const TCustomSearchList& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i)
        keys.push_back(list.Key(i));
    return keys;
}

// The parameter is the text passed to SetSearchType, so a TEST_P below runs once for each of the
// sorts named at the instantiation.
class SearchTypes : public ::testing::TestWithParam<const char*> {};

TEST_P(SearchTypes, EqualKeysGoAfterTheirEqualsAndCaseIsIgnored) {
    TCustomSearchList list;
    list.SetSearchType(GetParam());
    Item a(1), b(2), c(3);
    EXPECT_EQ(list.Add("Smith", &a), -1);  // empty list: appended
    EXPECT_EQ(list.Add("Taylor", &b), -1); // greater than all: appended
    // Goes after the equal key and before Taylor, so the real position comes back. Add returns -1
    // for an append, not the index the entry got.
    EXPECT_EQ(list.Add("Smith", &c), 1);
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"Smith", "Smith", "Taylor"}));
    EXPECT_EQ(list.GetObject(1), &c);
    EXPECT_EQ(list.IndexOf("smith"), 0);
    EXPECT_EQ(list.IndexOf("SMITHS"), -1);
    // The insert position is past both Smiths, while IndexOf gives the first of them. For "Young",
    // greater than all the keys, -1 means append, as it does for Add.
    EXPECT_EQ(list.FindInsertPosition("smith"), 2);
    EXPECT_EQ(list.FindInsertPosition("Adams"), 0);
    EXPECT_EQ(list.FindInsertPosition("Young"), -1);
}

TEST_P(SearchTypes, NearestFindsTheFirstKeyNotSmaller) {
    TCustomSearchList list;
    list.SetSearchType(GetParam());
    EXPECT_EQ(list.FindNearest("x"), -1);
    Item item;
    for (const char* k : {"Adams", "Smart", "Smith", "Smythe", "Taylor"})
        list.Add(k, &item);
    // A prefix sorts before the longer keys that start with it, so "Sm" finds Smart at 1. "smi" is
    // greater than Smart and finds Smith at 2.
    EXPECT_EQ(list.FindNearest("Sm"), 1);
    EXPECT_EQ(list.FindNearest("smi"), 2);
    EXPECT_EQ(list.FindNearest("Smith"), 2);
    EXPECT_EQ(list.FindNearest("A"), 0);
    // When no key is large enough the last entry is returned, not -1. Only the empty list above
    // gives -1.
    EXPECT_EQ(list.FindNearest("Zebra"), list.Count() - 1);
}

// A bulk fill leaves the list as adding each entry in turn does: equal keys (case variants,
// ignored characters) after the entries already there and among themselves in the given order.
TEST_P(SearchTypes, AddAllOrdersAsAddingEachInTurn) {
    const char* const words[] = {"Smith", "smith",    "SMITH", "O'Neill", "ONeill", "Oneil", "O-Neill",
                                 "Adams", "\xC9mile", "Emile", "emile",   "",       "3M",    "Zoe"};
    std::mt19937 random(7);
    // Given its full size at once, because the lists keep the addresses of its elements and a
    // growing vector would move them.
    std::vector<Item> items(400);
    for (size_t i = 0; i < items.size(); ++i)
        items[i].id = static_cast<int>(i);
    std::vector<std::string> keys;
    // Drawing 400 keys from 14 words gives about 28 entries a word, so the order among equals is
    // tested heavily.
    for (size_t i = 0; i < items.size(); ++i)
        keys.push_back(words[random() % std::size(words)]);
    // The three starts cover a bulk fill of an empty list, a merge of 250 entries into 150, and a
    // merge of just 3 into 397.
    for (size_t already : {size_t{0}, size_t{150}, size_t{397}}) {
        TCustomSearchList oneByOne, bulk;
        oneByOne.SetSearchType(GetParam());
        bulk.SetSearchType(GetParam());
        std::vector<TCustomSearchValue> batch;
        for (size_t i = 0; i < items.size(); ++i) {
            oneByOne.Add(keys[i], &items[i]);
            if (i < already)
                bulk.Add(keys[i], &items[i]);
            else
                batch.push_back({keys[i], &items[i]});
        }
        bulk.AddAll(std::move(batch));
        // Stops here if the counts differ, since the loop below reads both lists at the same
        // index.
        ASSERT_EQ(bulk.Count(), oneByOne.Count());
        for (int i = 0; i < bulk.Count(); ++i) {
            // Equal texts could hide two entries that changed places, so the id of the carried
            // item is compared as well.
            EXPECT_EQ(bulk.Key(i), oneByOne.Key(i)) << i;
            EXPECT_EQ(bulk.ObjectAs<Item>(i)->id, oneByOne.ObjectAs<Item>(i)->id) << already << " at " << i;
        }
    }
}

// The bulk sort compares byte forms of the keys; it must order as the compare function does,
// accents, case, ignored characters, digits and symbols included, past the form's first bytes.
TEST(KeyedList, StableSortOrderOrdersAsTheCompareFunction) {
    const char alphabet[] = "aAbB-' ,09\xE9\xC9\xE8\xB2\x8A\x9A\xDF\xFEz";
    std::mt19937 random(3);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        // Shared starts, so that many keys differ only late.
        std::string text =
            i % 3 == 0 || texts.empty() ? "" : texts[random() % texts.size()].substr(0, random() % 12);
        // Adds up to 11 characters to a shared start of up to 11, so texts reach 22. The - 1 keeps
        // the terminating null of the array from being picked.
        for (size_t n = random() % 12; n > 0; --n)
            text += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(text);
    }
    // The views point into the strings of texts, which must not change from here on.
    const std::vector<std::string_view> keys(texts.begin(), texts.end());
    for (TCompareFunction compare : {&AnsiCompareText, &GP_String_AnsiCompareText}) {
        // The result is a list of indexes, not of keys: entry k names the key that belongs at
        // place k. For the keys b, a, A it is 1 2 0, as a and A are equal and keep their given
        // order.
        std::vector<uint32_t> expected(keys.size());
        for (uint32_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(),
                         [&](uint32_t a, uint32_t b) { return compare(keys[a], keys[b]) < 0; });
        EXPECT_EQ(StableSortOrder(keys, compare), expected)
            << (compare == &AnsiCompareText ? "word" : "string");
    }
}

INSTANTIATE_TEST_SUITE_P(KeyedList, SearchTypes, ::testing::Values("Default Search", "String Search"));

TEST(KeyedList, StringSearchPutsHyphenAndApostropheBeforeLettersWordSortIgnoresThem) {
    const std::vector<std::string> keys = {"Ones", "O'Neill", "Oakes", "Oneill", "O-Brien"};
    // Builds a fresh list for each sort, because the order is made while the entries are added.
    auto sorted = [&](const char* type) {
        TCustomSearchList list;
        list.SetSearchType(type);
        Item item;
        for (const auto& k : keys)
            list.Add(k, &item);
        return keysOf(list);
    };
    // The word sort reads O-Brien as OBrien, which puts it between Oakes and O'Neill. The string
    // sort compares the apostrophe and the hyphen as characters that precede the letters, so both
    // marked names come before Oakes.
    EXPECT_EQ(sorted("Default Search"),
              (std::vector<std::string>{"Oakes", "O-Brien", "O'Neill", "Oneill", "Ones"}));
    EXPECT_EQ(sorted("String Search"),
              (std::vector<std::string>{"O'Neill", "O-Brien", "Oakes", "Oneill", "Ones"}));
    // Only the exact text selects the string sort.
    TCustomSearchList list;
    // A text that differs only in case is no error: the list falls back to the word sort.
    list.SetSearchType("string search");
    EXPECT_EQ(list.CompareFunction(), &AnsiCompareText);
}

TEST(KeyedList, CompareFunctionsFoldCaseAndAccentsAndOrderClasses) {
    // The two numbers are the results expected from compare(a, b) under the word sort and the
    // string sort.
    struct Case {
        std::string a, b;
        int word, string;
    };
    // The first pair is written as split literals because a hex escape takes in all the hex digits
    // after it: without the split, the C of COLE would become part of the escape. In "\xC9mile"
    // the m ends it. For Co-op and Coo the sorts disagree: ignoring the hyphen, Coop is longer
    // than Coo and gives 1, while the string sort meets the hyphen against an o and gives -1.
    const std::vector<Case> cases = {
        {"\xC9"
         "COLE",
         "\xE9"
         "cole",
         0, 0},                        // upper and lower case accented letters
        {"Emile", "\xC9mile", -1, -1}, // plain before accented, otherwise equal
        {"\xC9mile", "Emily", -1, -1}, // an accented letter sorts as its base letter
        {"zo\xEB", "Zoe", 1, 1},
        {"Co-op", "Coop", -1, -1}, // word sort: hyphen only breaks the tie
        {"Co-op", "Coo", 1, -1},
        {"D'Arcy", "Dalton", 1, -1},
        {"123", "abc", -1, -1}, // digits before letters
        {"#1", "11", -1, -1},   // symbols before digits
        {"abc", "ab", 1, 1},
        {"", "a", -1, -1},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        // The swapped call must give exactly the negated result; a comparison that is not
        // symmetric would break sorting and binary search.
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.word) << c.a << " / " << c.b;
        EXPECT_EQ(AnsiCompareText(c.b, c.a), -c.word) << c.b << " / " << c.a;
        EXPECT_EQ(GP_String_AnsiCompareText(c.a, c.b), c.string) << c.a << " / " << c.b;
        EXPECT_EQ(GP_String_AnsiCompareText(c.b, c.a), -c.string) << c.b << " / " << c.a;
    }
}

TEST(KeyedList, RemoveCharsAndNearestIgnoringThem) {
    EXPECT_EQ(GP_RemoveChars("O'Neill-Smith", "'-"), "ONeillSmith");
    // The second argument is a set of characters, so their order in it does not matter, and
    // repeats in the text are all removed.
    EXPECT_EQ(GP_RemoveChars("a--b''c", "-'"), "abc");
    EXPECT_EQ(GP_RemoveChars("O'Neill", ""), "O'Neill");

    TCustomSearchList list;
    list.SetSearchType("String Search");
    Item item;
    // The string sort keeps them in this order, but the stripped keys are not sorted: Oakes comes
    // last although it is smaller than OBrien. The search ignoring characters must therefore find
    // the first match in list order.
    for (const char* k : {"O'Brien", "O'Neill", "Oakes"})
        list.Add(k, &item);
    // Stripped, the keys read OBrien, ONeill, Oakes: the first not smaller than "ON" is O'Neill.
    EXPECT_EQ(list.FindNearestIgnoringChars("ON", "'"), 1);
    EXPECT_EQ(list.FindNearest("ON"), 2); // unstripped, both O' keys sort first
}

TEST(KeyedList, DeleteAndClearLeaveTheCarriedObjects) {
    TCustomSearchList first, second;
    Item a(1), b(2);
    first.Add("A", &a);
    first.Add("B", &b);
    second.Add("A", &a);
    // Both lists carry the same item. Taking it out of the first must leave the second list's
    // entry and the item itself usable.
    first.Delete(0);
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.ObjectAs<Item>(0)->id, 1);
    EXPECT_EQ(first.IndexOfObject(&a), -1);
    EXPECT_EQ(first.IndexOfObject(&b), 0);
    // Changes only the carried object: the key stays B, so the entry needs no new place in the
    // order.
    first.SetObject(0, &a);
    EXPECT_EQ(first.Key(0), "B");
    EXPECT_EQ(first.GetObject(0), &a);
    first.Clear();
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(b.id, 2);
    EXPECT_THROW(first.GetObject(0), std::out_of_range);
    // The second list still has its one entry, so 1 is the first index past its end.
    EXPECT_THROW(second.Delete(1), std::out_of_range);
    EXPECT_THROW(second.SetObject(-1, &a), std::out_of_range);
}

// Many equal keys in random order: the list stays ordered, equal keys keep the order they were
// added in, and the searches agree with a linear scan.
TEST(KeyedList, OrderAndSearchesHoldAgainstALinearScan) {
    std::mt19937 random(7);
    const std::vector<std::string> words = {"alpha",   "Beta",   "beta",    "Gamma", "delta", "Delta",
                                            "o'neill", "oneill", "epsilon", "zeta",  "Zeta",  "eta"};
    for (const char* type : {"Default Search", "String Search"}) {
        TCustomSearchList list;
        list.SetSearchType(type);
        // Held through pointers, so an item keeps its address while this vector grows; the list
        // goes on using those addresses.
        std::vector<std::unique_ptr<Item>> items;
        for (int i = 0; i < 400; ++i) {
            items.push_back(std::make_unique<Item>(i));
            list.Add(words[random() % words.size()], items.back().get());
        }
        const auto cmp = list.CompareFunction();
        // Comparing neighbours is enough to prove the whole order. Ids rise in the order of
        // adding, so among equal keys a smaller id must come first.
        for (int i = 0; i + 1 < list.Count(); ++i) {
            const int c = cmp(list.Key(i), list.Key(i + 1));
            ASSERT_LE(c, 0) << type << " at " << i;
            if (c == 0) {
                ASSERT_LT(list.ObjectAs<Item>(i)->id, list.ObjectAs<Item>(i + 1)->id) << type << " at " << i;
            }
        }
        for (const std::string probe : {"alpha", "beta", "BETA", "c", "oneill", "zz", "", "Zeta"}) {
            // One walk finds the three answers: the first equal key, the first not smaller than
            // the probe, and the first greater than it. For "zz", beyond every word, all stay -1;
            // for the empty probe the last two are 0.
            int first = -1, nearest = -1, after = -1;
            for (int i = 0; i < list.Count(); ++i) {
                const int c = cmp(probe, list.Key(i));
                if (c == 0 && first < 0)
                    first = i;
                if (c <= 0 && nearest < 0)
                    nearest = i;
                if (c < 0 && after < 0)
                    after = i;
            }
            EXPECT_EQ(list.IndexOf(probe), first) << type << " " << probe;
            // A probe greater than all the keys gives the last index, 399 here, whereas the two
            // other searches keep the -1.
            EXPECT_EQ(list.FindNearest(probe), nearest < 0 ? list.Count() - 1 : nearest)
                << type << " " << probe;
            EXPECT_EQ(list.FindInsertPosition(probe), after) << type << " " << probe;
        }
    }
}

// A short list keeps its entries in a block of its own until it grows past eight entries or
// 1 KB of keys, then in the chunked store: adds, deletes, copies and bulk adds across those
// limits keep the same order as a plain sorted model, keys and objects paired.
TEST(KeyedList, ShortListsGrowIntoTheStoreAndBackWithoutLosingOrder) {
    std::mt19937 random(5);
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(std::make_unique<Item>(i));
    // Two of the 700-character keys already exceed 1 KB, so the key limit can be crossed with few
    // entries, and the entry limit with many short ones. The empty key and the case variants bring
    // in equal and zero-length keys.
    const std::vector<std::string> keys = {"", "b", "B", "a", "ccc", std::string(700, 'd'), "e", "A"};
    TCustomSearchList list;
    Item marker(-1);                                  // carried by no entry of the model
    std::vector<std::pair<std::string, Item*>> model; // in list order
    // A failed ASSERT leaves only this lambda, not the test; the step text then tells which
    // operation went wrong.
    const auto same = [&](const TCustomSearchList& l, const char* step) {
        ASSERT_EQ(l.Count(), static_cast<int>(model.size())) << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(l.Key(static_cast<int>(i)), model[i].first) << step << " at " << i;
            ASSERT_EQ(l.GetObject(static_cast<int>(i)), model[i].second) << step << " at " << i;
        }
    };
    for (int round = 0; round < 300; ++round) {
        // Forty rounds mostly adding up to fourteen entries, then forty mostly deleting.
        const bool growing = (round / 40) % 2 == 0;
        // An empty model forces an add, since there is nothing to delete. A growing round adds
        // three times in four while below 14 entries and deletes at 14; a shrinking round adds one
        // time in four.
        const bool add =
            model.empty() || (growing ? model.size() < 14 && random() % 4 != 0 : random() % 4 == 0);
        if (add) {
            const std::string& key = keys[random() % keys.size()];
            // The 64 items are used again after 64 rounds, so one object may be carried by several
            // entries at once.
            Item* item = items[static_cast<size_t>(round) % items.size()].get();
            const int at = list.Add(key, item);
            // Finds the first model entry strictly greater than the key. Inserting there places
            // the new entry after its equals, as the list does, and the end of the model
            // corresponds to the list's -1.
            const auto after = std::find_if(model.begin(), model.end(),
                                            [&](const auto& e) { return AnsiCompareText(key, e.first) < 0; });
            EXPECT_EQ(at, after == model.end() ? -1 : static_cast<int>(after - model.begin()));
            model.insert(after, {key, item});
        } else {
            const size_t at = random() % model.size();
            list.Delete(static_cast<int>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
        same(list, add ? "add" : "delete");
        if (!model.empty()) {
            // Looks for the first entry with that object, not the last place in the model, because
            // an object can occur more than once.
            EXPECT_EQ(list.IndexOfObject(model.back().second),
                      static_cast<int>(
                          std::find_if(model.begin(), model.end(),
                                       [&](const auto& e) { return e.second == model.back().second; }) -
                          model.begin()));
            EXPECT_EQ(list.IndexOf(model.front().first), 0);
        }
        if (round % 25 == 0) {
            TCustomSearchList copy;
            copy.CopyEntriesOf(list);
            same(copy, "copy");
            {
                // Copies may share the entries until one of them changes: each keeps its own.
                TCustomSearchList kept;
                // Two copies are taken and one is destroyed before the original changes. Neither
                // its going nor the add that follows may alter the entries kept still sees.
                kept.CopyEntriesOf(list);
                {
                    TCustomSearchList gone;
                    gone.CopyEntriesOf(list);
                }
                list.Add("a", &marker);
                same(kept, "copy after the original changed");
            }
            // Takes the marker out again, so that the list matches the model once more; no other
            // entry carries that object.
            list.Delete(list.IndexOfObject(&marker));
            same(list, "original after its copies went");
            // The copy gets both entries in bulk and the original gets them one at a time, in the
            // same order, so the two must end up alike.
            copy.AddAll({{"b", items[0].get()}, {"", items[1].get()}});
            list.Add("b", items[0].get());
            list.Add("", items[1].get());
            for (int i = 0; i < list.Count(); ++i) {
                ASSERT_EQ(copy.Key(i), list.Key(i)) << "bulk add at " << i;
                ASSERT_EQ(copy.GetObject(i), list.GetObject(i)) << "bulk add at " << i;
            }
            // The key alone would find the first of the equal entries, which may be an older one,
            // so the object is given too.
            list.Delete(list.IndexOfEntry("", items[1].get()));
            list.Delete(list.IndexOfEntry("b", items[0].get()));
            same(list, "bulk add undone");
        }
    }
}

// A derived list stores its keys upper-cased and compares bytes; every operation goes through
// its rules.
class UpperCaseList : public TCustomSearchList {
protected:
    // The first function appends the stored form of a key to its target without clearing it; the
    // second compares two stored keys. Lambdas without captures convert to the plain function
    // pointers, and the static object keeps the returned address valid.
    const TKeyRules* OwnKeyRules() const override {
        static constexpr TKeyRules rules{[](std::string_view key, std::string& to) {
                                             for (char c : key)
                                                 to += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
                                         },
                                         [](std::string_view a, std::string_view b) {
                                             return a < b ? -1 : a > b ? 1 : 0;
                                         }};
        return &rules;
    }

public:
    // A new entry goes before the first equal key.
    int AddBefore(std::string_view key, TObject* obj) {
        // InsertEntry is given the stored form, so the key is made first. With an equal key
        // present its index is used, which puts the new entry in front of it; otherwise the usual
        // position serves, where -1 appends and is also what the caller gets back.
        const std::string k = MakeKey(key);
        const int at = IndexOf(k);
        const int position = at >= 0 ? at : FindInsertPosition(k);
        InsertEntry(position, k, obj);
        return position;
    }
};

TEST(KeyedList, DerivedListsChangeHowKeysAreStoredAndCompared) {
    UpperCaseList list;
    Item item;
    list.Add("b-x", &item);
    list.Add("bx", &item);
    list.Add("a", &item);
    // Bytes decide here: the hyphen is smaller than X, so B-X precedes BX. In the default sort the
    // hyphen would only break a tie.
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "B-X", "BX"}));
    EXPECT_EQ(list.IndexOf("bx"), 2);
    EXPECT_EQ(list.FindNearest("b"), 1);
    Item other;
    EXPECT_EQ(list.AddBefore("a", &other), 0);
    EXPECT_EQ(list.GetObject(0), &other);
    EXPECT_EQ(list.AddBefore("c", &other), -1);
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "A", "B-X", "BX", "C"}));
    // Both keys pass through the derived rules in a bulk add too: aa is stored as AA after the two
    // As, and b as B in front of B-X.
    list.AddAll({{"b", &item}, {"aa", &item}});
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"A", "A", "AA", "B", "B-X", "BX", "C"}));
}

// A list storing its keys with the runs of spaces packed, as the directory's column lists do.
class PackedList : public TCustomSearchList {
public:
    // Switched on while the list is still empty, so no entry is ever stored spelled out.
    PackedList() { PackSpaceRunsOfKeys(); }
    using TCustomSearchList::FillFromBlock;
};

// Long lists (in the chunked store), plain and packed: a bulk fill's keys stay right when most
// entries go (the key bytes packed) and a second bulk fill merges in; the search that ignores
// characters finds what a walk over the stripped keys finds (in the word sort stripping keeps
// the order).
TEST(KeyedList, LongBulkFilledListsKeepTheirKeysAndSearchIgnoringChars) {
    const char* const parts[] = {"O'", "Ne", "ill", "-", "Sm", "ith", "a", "  ", "Zo", "e'", "\xC9"};
    std::mt19937 random(13);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        std::string key;
        for (size_t n = 1 + random() % 5; n > 0; --n)
            key += parts[random() % std::size(parts)];
        // Every fourth key gets a run of 40 spaces in its middle, enough to make the packed form
        // differ clearly from the text.
        keys.push_back(key + (i % 4 == 0 ? std::string(40, ' ') + "x" : ""));
    }
    std::vector<Item> items(keys.size());
    TCustomSearchList plain;
    PackedList packed;
    for (TCustomSearchList* list : {&plain, static_cast<TCustomSearchList*>(&packed)}) {
        TCustomSearchList oneByOne;
        std::vector<TCustomSearchValue> first, second;
        for (size_t i = 0; i < keys.size(); ++i) {
            (i < 2000 ? first : second).push_back({keys[i], &items[i]});
            // The reference receives only what will remain at the end: every tenth of the first
            // 2000 keys and all of the last 1000, 1200 entries in total.
            if (i < 2000 && i % 10 != 0)
                continue;
            oneByOne.Add(keys[i], &items[i]);
        }
        list->AddAll(std::move(first));
        // Runs from the end down, so a delete does not shift the entries still to be visited. An
        // item's number comes from its address within the vector, as the ids were left at 0.
        for (int i = list->Count() - 1; i >= 0; --i) // all but every tenth of the first fill
            if ((list->ObjectAs<Item>(i) - items.data()) % 10 != 0)
                list->Delete(i);
        list->AddAll(std::move(second));
        // Entries surviving from the first fill must stand before equal ones of the second, as
        // they do when added in turn. The message prints which of the two lists failed.
        ASSERT_EQ(keysOf(*list), keysOf(oneByOne)) << list->PacksSpaceRuns();
        for (int i = 0; i < list->Count(); ++i)
            ASSERT_EQ(list->GetObject(i), oneByOne.GetObject(i)) << i;
        const TCompareFunction compare = list->CompareFunction();
        for (const char* probe : {"", "ON", "oneill", "Neil", "Smi", "zoe", "\xC9", "zz", "a  a"}) {
            // Starts at the last entry, the answer the search gives when every stripped key is
            // smaller than the probe.
            int expected = list->Count() - 1;
            for (int i = 0; i < list->Count(); ++i)
                if (compare(probe, GP_RemoveChars(list->Key(i), "'-")) <= 0) {
                    expected = i;
                    break;
                }
            EXPECT_EQ(list->FindNearestIgnoringChars(probe, "'-"), expected)
                << probe << list->PacksSpaceRuns();
        }
    }
}

// Keys made as the column lists make them (the column text, 50 spaces when padded, the
// secondary text, 50 spaces when padded, the last name), under each pad setting and search
// type: a list storing them packed holds the same keys in the same order as one storing them
// spelled out, filled one by one, in bulk or from a sorted block, and the type-ahead searches
// (typed text running into the padding included) find the same entries.
TEST(KeyedList, PackedSpaceRunsOrderAndSearchAsTheKeysSpelledOut) {
    // Among the texts are the empty one, leading and trailing spaces, names that differ only in
    // ignored characters, a control byte, and a run of spaces longer than the 255 one packed run
    // can hold.
    const std::vector<std::string> texts = {
        "",         "Ann",   "ann ",   "Ann   Lee", "O'Neill", "O-Neill", "ONeill",
        "\xC9mile", "Emile", "  lead", "x\x01P",    "x\x01",   "Zoe",     std::string(300, ' ') + "far"};
    std::mt19937 random(11);
    EXPECT_EQ(UnpackSpaceRuns(PackSpaceRuns(texts.back())), texts.back());
    EXPECT_EQ(PackSpaceRuns(texts.back()).size(), 2u + 2u + 3u); // 255 and 45 spaces, "far"
    for (const bool padPrimary : {false, true})
        for (const bool padSecondary : {false, true})
            for (const char* type : {"Default Search", "String Search"}) {
                const std::string pad = std::string(50, ' ');
                std::vector<std::string> keys;
                // With both pads on, Ann, Zoe and Emile make a key of 3 + 50 + 3 + 50 + 5 = 111
                // characters. An empty secondary text leaves out its padding as well.
                for (int i = 0; i < 150; ++i) {
                    std::string key = texts[random() % texts.size()];
                    if (padPrimary)
                        key += pad;
                    if (const std::string& secondary = texts[random() % texts.size()]; !secondary.empty()) {
                        key += secondary;
                        if (padSecondary)
                            key += pad;
                    }
                    keys.push_back(key + texts[random() % texts.size()]);
                }
                const std::string setting = std::string(type) + (padPrimary ? " padded" : "") +
                                            (padSecondary ? " padded secondary" : "");
                std::vector<Item> items(keys.size());
                TCustomSearchList plain;
                PackedList packed, bulk, block;
                for (TCustomSearchList* list :
                     {&plain, static_cast<TCustomSearchList*>(&packed),
                      static_cast<TCustomSearchList*>(&bulk), static_cast<TCustomSearchList*>(&block)})
                    list->SetSearchType(type);
                ASSERT_TRUE(packed.PacksSpaceRuns());
                // The packed list still reports the comparison for spelled-out text. The one that
                // works on packed bytes is StoredCompareFunction, used for the block below.
                EXPECT_EQ(packed.CompareFunction(), plain.CompareFunction());
                std::vector<TCustomSearchValue> batch;
                std::string stored;
                std::vector<uint32_t> starts;
                std::vector<TObject*> objects;
                for (size_t i = 0; i < keys.size(); ++i) {
                    items[i].id = static_cast<int>(i);
                    plain.Add(keys[i], &items[i]);
                    packed.Add(keys[i], &items[i]);
                    batch.push_back({keys[i], &items[i]});
                    // The start is noted before the packed key is appended, so it equals the total
                    // length of the keys before it.
                    starts.push_back(static_cast<uint32_t>(stored.size()));
                    PackSpaceRuns(keys[i], stored);
                    objects.push_back(&items[i]);
                }
                // A closing entry, so that key i always runs from starts[i] to starts[i + 1], the
                // last key included: 151 starts for 150 keys.
                starts.push_back(static_cast<uint32_t>(stored.size()));
                bulk.AddAll(std::move(batch));
                // Made only once stored is complete, because appending to it could move its bytes
                // and leave earlier views dangling.
                std::vector<std::string_view> views;
                for (size_t i = 0; i < keys.size(); ++i)
                    views.push_back(std::string_view(stored).substr(starts[i], starts[i + 1] - starts[i]));
                // Keys and objects are passed in the order they were made, and the sorted order as
                // a separate list of indexes, so objects[i] stays paired with key i.
                block.FillFromBlock(stored, starts, StableSortOrder(views, block.StoredCompareFunction()),
                                    objects);
                for (const PackedList* list : {&packed, &bulk, &block}) {
                    ASSERT_EQ(list->Count(), plain.Count()) << setting;
                    for (int i = 0; i < plain.Count(); ++i) {
                        ASSERT_EQ(list->Key(i), plain.Key(i)) << setting << " at " << i;
                        ASSERT_EQ(list->GetObject(i), plain.GetObject(i)) << setting << " at " << i;
                        // Key gives the text spelled out, while KeyView shows what is stored,
                        // which for a packed list must be the packed form.
                        EXPECT_EQ(list->KeyView(i), PackSpaceRuns(plain.KeyView(i)))
                            << setting << " at " << i;
                    }
                }
                // Typed texts: keys cut anywhere (into and past the padding), and a few made up.
                std::vector<std::string> probes = {"",      " ",  "ann", "ANN  ",  "o'n",
                                                   "x\x01", "zz", pad,   pad + "x"};
                for (int i = 0; i < 40; ++i) {
                    const std::string& key = keys[random() % keys.size()];
                    // The cut goes from nothing to the whole key. Taking 30 characters of a padded
                    // Ann leaves 27 spaces, a probe that ends inside a run of 50 which the packed
                    // list stores as one piece.
                    probes.push_back(key.substr(0, random() % (key.size() + 1)));
                }
                for (const std::string& probe : probes) {
                    EXPECT_EQ(packed.FindNearest(probe), plain.FindNearest(probe))
                        << setting << " [" << probe << "]";
                    EXPECT_EQ(packed.IndexOf(probe), plain.IndexOf(probe)) << setting << " [" << probe << "]";
                    EXPECT_EQ(packed.FindInsertPosition(probe), plain.FindInsertPosition(probe))
                        << setting << " [" << probe << "]";
                    // The probe is stripped of the same characters first, since the search
                    // compares it with stripped keys. Stripping the space removes the padding
                    // itself, so whole packed runs have to vanish.
                    for (const char* chars : {" ", "-' ", "P\x01"})
                        EXPECT_EQ(packed.FindNearestIgnoringChars(GP_RemoveChars(probe, chars), chars),
                                  plain.FindNearestIgnoringChars(GP_RemoveChars(probe, chars), chars))
                            << setting << " [" << probe << "] without [" << chars << "]";
                }
                // Many entries have equal keys; giving the object as well picks out one of them,
                // and both lists must place it at the same index.
                for (size_t i = 0; i < keys.size(); i += 7)
                    EXPECT_EQ(packed.IndexOfEntry(keys[i], &items[i]), plain.IndexOfEntry(keys[i], &items[i]))
                        << setting << " " << i;
            }
}

TEST(IntKeyedList, InsertsAfterEqualKeysAndFindsByBinarySearch) {
    TCustomIntSearchList list;
    Item a(1), b(2), c(3), d(4), e(5);
    EXPECT_EQ(list.Add(5, &a), -1);
    EXPECT_EQ(list.Add(5, &b), -1);
    EXPECT_EQ(list.Add(7, &c), -1);
    // The list holds 5, 5, 7, so the third 5 goes in at 2, before the 7. The second 5 had returned
    // -1, because after its equal was also the end of the list.
    EXPECT_EQ(list.Add(5, &d), 2);
    EXPECT_EQ(list.Add(-3, &e), 0);
    EXPECT_EQ(list.Count(), 5);
    std::vector<int> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.ObjectAs<Item>(i)->id);
    EXPECT_EQ(ids, (std::vector<int>{5, 1, 2, 4, 3}));
    // Checks only that some entry with key 5 is found, not which of the three.
    EXPECT_EQ(list.Key(list.IndexOf(5)), 5);
    EXPECT_EQ(list.IndexOf(7), 4);
    EXPECT_EQ(list.IndexOf(6), -1);
    // A missing key gets the place of the next larger one: 7 stands at 4.
    EXPECT_EQ(list.FindInsertPosition(6), 4);
    EXPECT_EQ(list.FindInsertPosition(8), -1);
    EXPECT_EQ(list.IndexOfObject(&d), 3);
    list.Delete(0);
    EXPECT_EQ(list.Key(0), 5);
    // Four entries are left after the delete, so index 4 is just past the end.
    EXPECT_THROW(list.Delete(4), std::out_of_range);
}

TEST(DateTimeKeyedList, KeysAndObjectsStayPaired) {
    TCustomDateTimeSearchList list;
    Item a(1), b(2), c(3);
    // This list takes the object first and the key second, and Items returns the object at an
    // index.
    EXPECT_EQ(list.Add(&a, 40000.5), -1);
    EXPECT_EQ(list.Add(&b, 40000.25), 0);
    EXPECT_EQ(list.Add(&c, 40000.25), 1);
    EXPECT_EQ(list.Add(nullptr, 40001.0), -1); // a null object keeps its key's place
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0), &b);
    EXPECT_EQ(list.Items(1), &c);
    EXPECT_EQ(list.Items(2), &a);
    EXPECT_EQ(list.Items(3), nullptr);
    // Removes the second of the two entries with equal keys. Key 40000.5 and its object must then
    // move down to index 1 together.
    list.Delete(1);
    EXPECT_EQ(list.Items(1), &a);
    EXPECT_DOUBLE_EQ(list.Key(1), 40000.5);
    // Searches by object here, not by key as in the text and integer lists.
    EXPECT_EQ(list.IndexOf(&a), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // On an empty list any key is appended, hence -1.
    EXPECT_EQ(list.FindInsertPosition(1.0), -1);
}

} // namespace
} // namespace console
