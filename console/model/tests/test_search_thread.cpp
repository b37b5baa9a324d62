/*
 * Runs a real search thread against a small directory and checks what ends up in the list box. A
 * test queues a request with search(), the thread matches keys and posts its result to a held main
 * loop, and the box changes when the test runs the held tasks on its own thread. That gap between
 * post and run lets a test change the directory, overtake the request or destroy the view while a
 * result is under way. The usual order is to fill the directory, start the thread, search, wait
 * for a post, run the posts and compare the box with the expected last names.
 */
#include "console/model/search_thread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "console/model/call_display.h"
#include "directory_fixture.h"
#include "platform/loop.h"

namespace console::testing {
namespace {

// The main loop as the search thread sees it: what it posts is held until the test runs it.
class HeldPosts : public platform::PollLoop {
public:
    // Called on the thread that posts, so the deque is guarded; the notify wakes a waitFor on the
    // test's thread.
    void post(Task task) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        posted_.notify_all();
    }
    // Waits (bounded) for `count` posts in all.
    bool waitFor(size_t count) {
        // The condition looks at the tasks held now. Since runAll empties the deque, waitFor(1)
        // after a runAll asks for a new post. After ten seconds without one it returns false, so a
        // test fails instead of hanging.
        std::unique_lock<std::mutex> lock(mutex_);
        return posted_.wait_for(lock, std::chrono::seconds(10), [&] { return tasks_.size() >= count; });
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return tasks_.size();
    }
    void runAll() {
        std::deque<Task> tasks;
        {
            // The tasks are moved out under the lock and run without it. The mutex is not
            // recursive, so a task that posted again while it was held would deadlock. What is
            // posted meanwhile stays for the next runAll.
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (Task& task : tasks)
            task();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
};

class SearchThreadTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        // Set before a test starts the thread, so that its results go to the held loop.
        context.Services.mainLoop = &loop;
    }
    void TearDown() override {
        // The thread goes first: it searches the directory that the base tears down, and it posts
        // to loop, which is destroyed with the fixture.
        context.G_SearchThread.reset();
        DirectoryTest::TearDown();
    }

    TContactSortList& view() { return dirViews().InternalView; }
    void startThread(const char* searchType = "Default Search") {
        context.G_SearchThread = std::make_unique<TSearchThread>(searchType);
    }
    // The list box's populate routine: the list box shows the list it is given.
    TSearchCallback populate(int* calls = nullptr) {
        // The callback runs later, inside runAll, and keeps the bare pointer, so the counter must
        // still exist then. The box is cleared and refilled in the order of the list, which is why
        // shown() can check the order of a result.
        return [this, calls](TCustomSearchList* list) {
            if (calls)
                ++*calls;
            TLineList& box = lines(WindowList::InternalDirectoryListBox);
            box.Clear();
            for (int i = 0; i < list->Count(); ++i)
                box.Add(std::make_unique<TDirectoryLine>(list->ObjectAs<TDisplayObject>(i)));
        };
    }
    void search(const std::string& text, TCustomSearchList* source = nullptr, int column = 1,
                bool duplicates = false, TSearchCallback callback = {}) {
        // An empty callback is replaced by populate(). With a null source the request still
        // carries the column's own list.
        context.G_SearchThread->StartSubsetSearch(
            static_cast<uint8_t>(column), duplicates, WindowList::InternalDirectoryListBox, source,
            view().ColumnList(column), &view(), text, callback ? callback : populate());
    }
    // The names in the order of the view's last-name column.
    std::vector<std::string> inColumnOrder(std::vector<std::string> names) {
        std::vector<std::string> ordered;
        // Walking the column gives the expected names its order without fixing that order in the
        // tests. Each match is taken out of names, so two equal names need two lines. A name the
        // column lacks is dropped, which makes the expected list shorter.
        const TCustomSearchList& column = *view().ColumnList(1);
        for (int i = 0; i < column.Count(); ++i) {
            const std::string name(column.ObjectAs<TDisplayObject>(i)->Text(DisplayText::LastName));
            if (auto it = std::find(names.begin(), names.end(), name); it != names.end()) {
                ordered.push_back(name);
                names.erase(it);
            }
        }
        return ordered;
    }
    // What the list box shows, by last name.
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        TLineList& box = lines(WindowList::InternalDirectoryListBox);
        // The cast relies on populate() having put nothing but directory lines in the box.
        for (int i = 0; i < box.Count(); ++i)
            names.emplace_back(
                static_cast<TDirectoryLine*>(box.Line(i))->Object->Text(DisplayText::LastName));
        return names;
    }
    void addPeople(std::initializer_list<const char*> lastNames) {
        // References count from 1 within a call: the second name gets contact C2, number reference
        // C2-N and number 202. Tests use these references to delete a given person's line, and a
        // second call in one test would use them again.
        int n = 0;
        for (const char* last : lastNames) {
            const std::string ref = "C" + std::to_string(++n);
            addNumber(addContact(ref, "Ann", last), ref + "-N", std::to_string(200 + n), 1, view());
        }
    }

    HeldPosts loop;
};

using Names = std::vector<std::string>;

// "Smi" takes Smith and Smithers but not Smythe, whatever the case of the text. Blank text is no
// filter: the whole column is shown and FilterActive is false.
TEST_F(SearchThreadTest, APrefixSearchShowsTheRunOfMatchingKeysInColumnOrder) {
    addPeople({"Smythe", "Adams", "Smithers", "Smith", "Zeller"});
    startThread();
    struct Case {
        const char* text;
        Names shown;
        bool filtered;
    } cases[] = {
        {"Smi", {"Smith", "Smithers"}, true},
        {"smi", {"Smith", "Smithers"}, true},
        {"Zz", {}, true}, // every key smaller: the nearest is the last, and it does not match
        {"Q", {}, true},
        {"  ", {"Adams", "Smith", "Smithers", "Smythe", "Zeller"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int calls = 0;
        search(c.text, nullptr, 1, false, populate(&calls));
        ASSERT_TRUE(loop.waitFor(1));
        loop.runAll();
        EXPECT_EQ(calls, 1); // a search that finds nothing still shows its empty list
        EXPECT_EQ(shown(), inColumnOrder(c.shown));
        EXPECT_EQ(view().FilterActive, c.filtered);
        if (c.filtered) {
            EXPECT_EQ(view().FilterList.Count(), static_cast<int>(c.shown.size()));
            const int selected = c.shown.empty() ? -1 : 0;
            // The first line found is selected; with an empty result the index is -1.
            EXPECT_EQ(views[WindowList::InternalDirectoryListBox].itemIndex, selected);
        }
    }
}

TEST_F(SearchThreadTest, ALineMatchingThroughTwoKeywordsShowsOnceUnlessDuplicatesAreShown) {
    // "sal" begins both of Ann's keywords, sales and salary, so her line is found twice. Bob's
    // sailing shares just "sa" and must not appear.
    TContactDetails* ann = addContact("C1", "Ann", "Adams");
    contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 1, "sales", "C1-K1");
    contacts().ApplyContactItem(ann, propertyRef("KEYWORD"), 1, "salary", "C1-K2");
    TContactDetails* bob = addContact("C2", "Bob", "Brown");
    contacts().ApplyContactItem(bob, propertyRef("KEYWORD"), 1, "sailing", "C2-K1");
    addNumber(ann, "C1-N", "201", 1, view());
    addNumber(bob, "C2-N", "202", 1, view());
    ASSERT_GE(view().Keywords.Count(), 3);
    startThread();
    for (bool duplicates : {false, true}) {
        search("sal", &view().Keywords, 1, duplicates);
        ASSERT_TRUE(loop.waitFor(1));
        loop.runAll();
        EXPECT_EQ(shown(), duplicates ? Names({"Adams", "Adams"}) : Names({"Adams"}));
    }
}

TEST_F(SearchThreadTest, RemoveCharactersIgnoresThemInKeysAndText) {
    context.G_Operator_Registry->RemoveSearchCharacters = "'-";
    addPeople({"O'Brien", "OBrien", "Oakes", "O-Neill"});
    startThread("Remove Characters");
    struct Case {
        const char* text;
        Names shown;
    } cases[] = {
        {"O'Br", {"O'Brien", "OBrien"}},
        {"obr", {"O'Brien", "OBrien"}},
        {"'-'", {"Oakes", "O'Brien", "OBrien", "O-Neill"}}, // empty once stripped: every line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(c.text);
        ASSERT_TRUE(loop.waitFor(1));
        loop.runAll();
        // Both sides are sorted because O'Brien and OBrien are the same key once stripped; the
        // case checks which lines match, not their order.
        Names got = shown(), want = c.shown;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(SearchThreadTest, OfThreeQueuedRequestsOnlyTheThirdIsShown) {
    addPeople({"Smith", "Smithers", "Adams", "Baker", "Brown"});
    startThread();
    int calls[3] = {0, 0, 0};
    {
        // The thread cannot search while the directory is locked: all three wait.
        platform::Locker directory(contacts().Lock);
        search("S", nullptr, 1, false, populate(&calls[0]));
        search("Smith", nullptr, 1, false, populate(&calls[1]));
        search("B", nullptr, 1, false, populate(&calls[2]));
    }
    ASSERT_TRUE(loop.waitFor(1));
    loop.runAll();
    // The first two requests were overtaken while they waited for the lock, so their callbacks
    // never run.
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[2], 1);
    EXPECT_EQ(shown(), Names({"Baker", "Brown"}));
    EXPECT_EQ(loop.count(), 0u);

    // A result whose request was overtaken after it was posted is not shown either.
    search("Sm", nullptr, 1, false, populate(&calls[0]));
    ASSERT_TRUE(loop.waitFor(1));
    // The first result is already posted but not yet run, so it must be dropped when its task
    // runs.
    search("Ad", nullptr, 1, false, populate(&calls[1]));
    loop.runAll();
    EXPECT_EQ(calls[0], 0);
    // The second result may have been ready for the first post already.
    if (calls[1] == 0) {
        ASSERT_TRUE(loop.waitFor(1));
        loop.runAll();
    }
    EXPECT_EQ(calls[1], 1);
    EXPECT_EQ(shown(), Names({"Adams"}));
}

TEST_F(SearchThreadTest, ALineFreedBeforeTheResultIsShownIsNotShown) {
    addPeople({"Smith", "Smithers", "Smythe"});
    startThread();
    search("Smi");
    ASSERT_TRUE(loop.waitFor(1));
    // Smithers leaves the directory while the result waits for the main thread.
    contacts().DeleteContactNumber("C2-N");
    loop.runAll();
    EXPECT_EQ(shown(), Names({"Smith"}));
}

TEST_F(SearchThreadTest, SearchesWhileTheDirectoryChangesShowOnlyLinesItStillHolds) {
    addPeople({"Smith", "Smithers", "Smythe", "Sands", "Short"});
    std::vector<TContactDetails*> people;
    for (int i = 1; i <= 5; ++i)
        people.push_back(contacts().FindContact("C" + std::to_string(i)));
    startThread();
    int shownLines = 0;
    // Sixty rounds over five people: each number is deleted and added again twelve times, under
    // the same reference but with a new number, while a search for "Sm" or "S" is under way.
    for (int round = 0; round < 60; ++round) {
        search(round % 2 ? "S" : "Sm");
        // The main thread changes the directory while the thread searches.
        const int who = round % 5;
        const std::string phone = "C" + std::to_string(who + 1) + "-N";
        contacts().DeleteContactNumber(phone);
        addNumber(people[static_cast<size_t>(who)], phone, std::to_string(300 + round), 1, view());
        ASSERT_TRUE(loop.waitFor(1));
        loop.runAll();
        TLineList& box = lines(WindowList::InternalDirectoryListBox);
        for (int i = 0; i < box.Count(); ++i)
            ASSERT_GE(view().IndexOfObject(static_cast<TDirectoryLine*>(box.Line(i))->Object), 0);
        shownLines += box.Count();
    }
    // Without this the test would also pass if no round had shown a line.
    EXPECT_GT(shownLines, 0);
}

TEST_F(SearchThreadTest, AViewGoneBeforeItsResultIsShownShowsNothing) {
    addPeople({"Smith"});
    auto filterView =
        std::make_unique<TContactSortList>(WindowList::InternalDirectoryListBox, "Default Search");
    filterView->AddDisplayObject(view().ObjectAs<TDisplayObject>(0));
    startThread();
    int calls = 0;
    context.G_SearchThread->StartSubsetSearch(1, false, WindowList::InternalDirectoryListBox, nullptr,
                                              filterView->ColumnList(1), filterView.get(), "Sm",
                                              populate(&calls));
    ASSERT_TRUE(loop.waitFor(1));
    // The view must go after the post and before the run; the task then finds its view gone and
    // does not call back.
    filterView.reset();
    loop.runAll();
    EXPECT_EQ(calls, 0);
}

TEST_F(SearchThreadTest, TheTypeAheadHandsItsSearchToTheThread) {
    addPeople({"Smith", "Smithers", "Adams"});
    startThread();
    int lastColumn = 1;
    // The filter searches the column's own list; a keyword search the column's keyword list.
    GP_FindDisplayItem(view(), true, false, "smith", 1, lastColumn, WindowList::InternalDirectoryListBox,
                       populate());
    ASSERT_TRUE(loop.waitFor(1));
    loop.runAll();
    EXPECT_EQ(shown(), inColumnOrder({"Smith", "Smithers"}));
    GP_FindDisplayItem(view(), false, true, "ad", 1, lastColumn, WindowList::InternalDirectoryListBox,
                       populate());
    ASSERT_TRUE(loop.waitFor(1));
    loop.runAll();
    EXPECT_EQ(shown(), Names({"Adams"}));
}

} // namespace
} // namespace console::testing
