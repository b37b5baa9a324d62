// The directory search thread: filtered and keyword searches of the directory list boxes run
// here, off the main thread, and only the latest request's result reaches the screen.
//
// Threads (docs/design.md, thread rules): the main thread queues requests (StartSubsetSearch)
// and shows results; the search thread takes requests off the queue (under the queue's lock)
// and searches the view's keyed lists under the contact list's lock, which the main thread holds
// wherever it changes the views (TDirectoryLock). The search thread writes nothing of the model:
// it collects the found lines and posts them to the main thread, which fills the view's filter
// list, sets its filter flag and calls the request's display callback. A result whose view lost
// lines meanwhile is searched again there, so a freed line is never shown; a result overtaken by
// a newer request, or whose view has gone, is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/line_list.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"

namespace console {

class TContactSortList;
struct TDirectorySearchRequest;

// The display callback: fills the list box from the list to show.
using TSearchCallback = std::function<void(TCustomSearchList*)>;

// One queued request.
struct TThreadSearchObj {
    TSearchCallback Callback;
    TContactSortList* View = nullptr;
    TCustomSearchList* SourceList = nullptr; // a keyword list or a column list of View
    TCustomSearchList* ColumnList = nullptr; // shown when the text is empty
    std::string Text;
    uint8_t Column = 0; // the found lines are keyed by their text for this column
    WindowList ListBox = WindowList::InternalDirectoryListBox;
    bool ShowDuplicates = false;
    uint64_t Sequence = 0; // the order of the request, from 1
};

class TSearchThread : public platform::WorkerThread {
public:
    // "Remove Characters" (exactly) ignores the "Remove Search Characters" in keys and text;
    // every other type is the default prefix search. Starts the thread.
    explicit TSearchThread(std::string_view searchType);
    // Stops the thread; the requests still queued and the result not shown are dropped.
    ~TSearchThread() override;

    // Main thread. Queues one request and returns; a null sourceList searches columnList.
    void StartSubsetSearch(uint8_t column, bool showDuplicates, WindowList listBox,
                           TCustomSearchList* sourceList, TCustomSearchList* columnList,
                           TContactSortList* view, const std::string& text, TSearchCallback callback);
    // The type-ahead's request (its view must be a TContactSortList).
    void StartSubsetSearch(const TDirectorySearchRequest& request);

    // Main thread. The view is going: requests for it are dropped.
    void ForgetView(const TContactSortList* view);

    // The search routines: the lines of sourceList whose keys begin with text, keyed by their
    // text for column (duplicates dropped unless showDuplicates). `overtaken` is asked before
    // each line is added; true stops the search. Any thread, with the directory locked.
    struct TFound {
        std::vector<TCustomSearchValue> Lines;
    };
    static void DefaultSearch(uint8_t column, bool showDuplicates, const TCustomSearchList& sourceList,
                              const std::string& text, TFound& found, const std::function<bool()>& overtaken);
    static void IgnoreInvalidCharSearch(uint8_t column, bool showDuplicates,
                                        const TCustomSearchList& sourceList, const std::string& text,
                                        std::string_view chars, TFound& found,
                                        const std::function<bool()>& overtaken);

protected:
    void execute() override;

private:
    struct TResult {
        TThreadSearchObj Request;
        std::string SearchText;
        TFound Found;
        uint64_t Generation = 0; // the view's, when searched
    };
    struct TShared;

    // Search thread, with the directory locked: the found lines of one request (none for an
    // empty text).
    static void GetSearchSubSet(const TShared& shared, TResult& result);
    // Main thread: shows the ready result when it is still the latest.
    static void UpdateScreen(TShared& shared);

    std::shared_ptr<TShared> shared_;
};

} // namespace console
