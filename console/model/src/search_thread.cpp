/*
 * Searches directory lists by key prefix on a worker thread and shows the matches on the main
 * thread. StartSubsetSearch queues numbered requests, execute searches for each in turn under the
 * directory lock, and UpdateScreen puts the newest result into the view's filter list and calls
 * the request's callback. The two threads meet in TShared, whose mutex guards the queue and the
 * single result slot. A newer sequence number cuts a running search short and keeps its result off
 * the screen. Code that needs both locks takes the directory lock first and the mutex second.
 */
#include "console/model/search_thread.h"

#include <condition_variable>
#include <unordered_set>

#include "console/model/call_display.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "platform/loop.h"

namespace console {

// Held through a shared pointer, with only a weak one in the posted tasks, so a task that runs
// after the thread object is gone finds nothing and returns.
struct TSearchThread::TShared {
    // This field and the next two are set before the worker starts and not changed afterwards,
    // which is why they are read without the mutex.
    bool ignoreChars = false;
    std::string removeChars;
    platform::EventLoop* mainLoop = nullptr;

    platform::Mutex mutex;
    std::condition_variable wake;
    std::deque<TThreadSearchObj> requests GUARDED_BY(mutex);
    // The result waiting for the main thread (the latest shown wins).
    std::optional<TResult> ready GUARDED_BY(mutex);
    // Incremented before use, so the first request gets 1 and the initial 0 in latest matches no
    // request.
    uint64_t nextSequence GUARDED_BY(mutex) = 0;
    // The sequence of the newest request queued; read by a running search.
    std::atomic<uint64_t> latest{0};
};

namespace {

// The first n characters of a key (the whole key when shorter).
std::string_view prefix(std::string_view key, size_t n) {
    return key.substr(0, n);
}

// Walks the run of keys that begin with `text` from `start`, adding each line once (or once per
// key with duplicates shown).
template <class KeyOf>
void collect(uint8_t column, bool showDuplicates, const TCustomSearchList& source, int start,
             const std::string& text, const KeyOf& keyOf, TSearchThread::TFound& found,
             const std::function<bool()>& overtaken) {
    // A negative start means that no key was found to begin from.
    if (start < 0)
        return;
    const size_t n = text.size();
    // Holds line addresses, not texts: two different lines with equal text both appear, while one
    // line filed under several keys appears once.
    std::unordered_set<const TDisplayObject*> taken;
    std::string buffer;
    for (int i = start; i < source.Count(); ++i) {
        // Only the first n characters count, and the first mismatch ends the walk, so matching
        // keys must be adjacent in the source. For "smi" the key "smith" is cut to "smi" and
        // matches, while "smythe" gives "smy" and stops it.
        if (source.CompareFunction()(prefix(keyOf(source.KeyText(i, buffer)), n), text) != 0)
            break;
        // Asked for every key, so even a long run ends soon after a newer request comes in. The
        // lines found so far stay in found, and the callers drop them with the outdated request.
        if (overtaken && overtaken())
            break;
        TObject* obj = source.GetObject(i);
        auto* line = dynamic_cast<TDisplayObject*>(obj);
        if (line == nullptr)
            continue;
        if (!showDuplicates && !taken.insert(line).second)
            continue;
        // The text stored is that of the requested column, which need not be the key that matched.
        found.Lines.push_back({line->GetColumnText(column), line});
    }
}

} // namespace

void TSearchThread::DefaultSearch(uint8_t column, bool showDuplicates, const TCustomSearchList& sourceList,
                                  const std::string& text, TFound& found,
                                  const std::function<bool()>& overtaken) {
    try {
        collect(
            column, showDuplicates, sourceList, sourceList.FindNearest(text), text,
            [](std::string_view key) { return key; }, found, overtaken);
    } catch (const std::exception& e) {
        // The error is logged here and not passed on, so the caller goes on with the lines
        // collected before it.
        EXCEPTION("TSearchThread.DefaultSearch", e.what());
    }
}

void TSearchThread::IgnoreInvalidCharSearch(uint8_t column, bool showDuplicates,
                                            const TCustomSearchList& sourceList, const std::string& text,
                                            std::string_view chars, TFound& found,
                                            const std::function<bool()>& overtaken) {
    try {
        // Text and keys are stripped alike so that they compare. Without "-", "(", ")" and blanks,
        // "555-12" becomes "55512" and the key "(555) 123" becomes "555123", whose first five
        // characters match.
        const std::string stripped = GP_RemoveChars(text, chars);
        // Declared outside the lambda because the view it returns points into this string, which
        // must last until the comparison is done. The next key overwrites it.
        std::string key;
        collect(
            column, showDuplicates, sourceList, sourceList.FindNearestIgnoringChars(stripped, chars),
            stripped,
            [&key, chars](std::string_view raw) -> std::string_view {
                key = GP_RemoveChars(raw, chars);
                return key;
            },
            found, overtaken);
    } catch (const std::exception& e) {
        EXCEPTION("TSearchThread.IgnoreInvalidCharSearch", e.what());
    }
}

TSearchThread::TSearchThread(std::string_view searchType)
    : platform::WorkerThread("TSearchThread"), shared_(std::make_shared<TShared>()) {
    shared_->ignoreChars = searchType == "Remove Characters";
    // Copied once at construction, so a later change of the setting does not reach this searcher.
    shared_->removeChars = consoleSettings().RemoveSearchCharacters;
    if (const TConsoleContext* context = currentConsoleContext())
        shared_->mainLoop = context->Services.mainLoop;
    // Comes last, since the worker reads the fields set above without a lock.
    start();
}

TSearchThread::~TSearchThread() {
    {
        platform::MutexLock lock(shared_->mutex);
        // Terminating under the queue's lock: the thread either sees it before it waits or is
        // woken by the notify below.
        terminate();
        shared_->wake.notify_all();
    }
    // Called after the lock is released: a waiting worker must take the mutex again before it can
    // leave its wait and end.
    stop();
    platform::MutexLock lock(shared_->mutex);
    shared_->requests.clear();
    shared_->ready.reset();
}

void TSearchThread::StartSubsetSearch(uint8_t column, bool showDuplicates, WindowList listBox,
                                      TCustomSearchList* sourceList, TCustomSearchList* columnList,
                                      TContactSortList* view, const std::string& text,
                                      TSearchCallback callback) {
    assertMainThread("TSearchThread.StartSubsetSearch");
    try {
        TThreadSearchObj request;
        request.Callback = std::move(callback);
        request.View = view;
        // Without a separate source the column list itself is searched. ColumnList is also what
        // gets shown when the search text is blank.
        request.SourceList = sourceList ? sourceList : columnList;
        request.ColumnList = columnList;
        request.Text = text;
        request.Column = column;
        request.ListBox = listBox;
        request.ShowDuplicates = showDuplicates;
        // The number, latest and the queue change together under the mutex, so a worker that finds
        // the queue empty knows it holds the newest request.
        platform::MutexLock lock(shared_->mutex);
        request.Sequence = ++shared_->nextSequence;
        shared_->latest = request.Sequence;
        shared_->requests.push_back(std::move(request));
        shared_->wake.notify_one();
    } catch (const std::exception& e) {
        EXCEPTION("TSearchThread.StartSubsetSearch", e.what());
    }
}

void TSearchThread::StartSubsetSearch(const TDirectorySearchRequest& request) {
    // A view that is not a TContactSortList becomes null in the cast, and its request is then
    // taken from the queue without being searched or shown.
    StartSubsetSearch(static_cast<uint8_t>(request.Column), request.ShowDuplicates, request.ListBox,
                      request.Field, request.ColumnList, dynamic_cast<TContactSortList*>(request.View),
                      request.Text, request.SortCallback);
}

// Requests and results hold plain pointers to the view, so this has to be called before the view
// is destroyed.
void TSearchThread::ForgetView(const TContactSortList* view) {
    assertMainThread("TSearchThread.ForgetView");
    // The directory lock first: a search of the view that runs now ends before it is forgotten.
    TDirectoryLock directory;
    platform::MutexLock lock(shared_->mutex);
    // The requests stay queued with a null view; the worker still takes them but neither searches
    // nor shows them.
    for (TThreadSearchObj& request : shared_->requests)
        if (request.View == view)
            request.View = nullptr;
    // UpdateScreen dereferences the view without a test, so a waiting result for it must go.
    if (shared_->ready && shared_->ready->Request.View == view)
        shared_->ready.reset();
}

void TSearchThread::GetSearchSubSet(const TShared& shared, TResult& result) {
    try {
        const TThreadSearchObj& request = result.Request;
        result.SearchText = GP_Trim(request.Text);
        // The trimmed text only decides whether there is anything to search for. The search uses
        // the text as typed, so "ab " looks for keys with the blank, while blanks alone count as
        // empty.
        if (result.SearchText.empty() || request.SourceList == nullptr || request.View == nullptr)
            return;
        // Read under the directory lock that execute holds, so UpdateScreen can tell whether the
        // view changed after the search.
        result.Generation = request.View->Generation;
        const uint64_t sequence = request.Sequence;
        // With request 4 running, queuing request 5 raises latest to 5 and the search stops at its
        // next key.
        auto overtaken = [&shared, sequence] { return shared.latest.load() > sequence; };
        if (shared.ignoreChars)
            IgnoreInvalidCharSearch(request.Column, request.ShowDuplicates, *request.SourceList, request.Text,
                                    shared.removeChars, result.Found, overtaken);
        else
            DefaultSearch(request.Column, request.ShowDuplicates, *request.SourceList, request.Text,
                          result.Found, overtaken);
    } catch (const std::exception& e) {
        EXCEPTION("TSearchThread.GetSearchSubSet", e.what());
    }
}

void TSearchThread::execute() {
    TShared& shared = *shared_;
    std::weak_ptr<TShared> weak = shared_;
    try {
        while (!terminated()) {
            try {
                TResult result;
                {
                    platform::MutexLock lock(shared.mutex);
                    // Bounded waits: the thread also checks for its end now and then.
                    while (shared.requests.empty() && !terminated())
                        shared.wake.wait_for(lock.native(), std::chrono::milliseconds(100));
                    if (terminated())
                        break;
                    result.Request = std::move(shared.requests.front());
                    shared.requests.pop_front();
                }
                bool show = false;
                {
                    // Directory lock before mutex, as in ForgetView; the opposite order in one of
                    // them could leave the two threads waiting for each other.
                    TDirectoryLock directory;
                    GetSearchSubSet(shared, result);
                    // Handed over while the directory is still locked, so that a view forgotten
                    // meanwhile takes its result with it.
                    platform::MutexLock lock(shared.mutex);
                    // With requests for "s", "sm" and "smi" queued together, only the result for
                    // "smi" is handed over, as the queue is not empty after the first two.
                    if (shared.requests.empty() && result.Request.View != nullptr) {
                        shared.ready = std::move(result);
                        show = true;
                    }
                }
                // Posted once both locks are released. Without a main loop the result stays in the
                // slot and nothing is shown.
                if (show && shared.mainLoop != nullptr)
                    shared.mainLoop->post([weak] {
                        if (std::shared_ptr<TShared> alive = weak.lock())
                            UpdateScreen(*alive);
                    });
            } catch (const std::exception& e) {
                // Caught inside the loop, so one failed search does not end the worker.
                EXCEPTION(LogFields({"TSearchThread.Execute", "While Not Terminated", e.what()}));
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION("TSearchThread.Execute", e.what());
    }
}

void TSearchThread::UpdateScreen(TShared& shared) {
    assertMainThread("TSearchThread.UpdateScreen");
    try {
        std::optional<TResult> taken;
        {
            platform::MutexLock lock(shared.mutex);
            // Two posted updates may meet a single result; the second finds the slot empty. A
            // result older than the newest request is passed over, since that request will bring
            // its own.
            if (!shared.ready || shared.ready->Request.Sequence != shared.latest.load())
                return;
            taken = std::move(shared.ready);
            // An optional that was moved from still counts as holding a value, so it is emptied
            // explicitly.
            shared.ready.reset();
        }
        TResult& result = *taken;
        TThreadSearchObj& request = result.Request;
        // Not null here: execute stores only results with a view, and ForgetView, which runs on
        // this same thread, removes those whose view is going.
        TContactSortList& view = *request.View;
        if (!request.Callback)
            return;
        const bool logging = consoleSettings().LoggingOn;
        if (logging)
            GP_LogFields({"TSearchThread.UpdateScreen", "Enter"});
        TCustomSearchList* shown = request.ColumnList;
        if (result.SearchText.empty()) {
            // Blank text turns the filter off, and the callback gets the whole column list.
            view.FilterActive = false;
        } else {
            // The found lines are plain pointers and some may no longer be valid, so they are
            // discarded unread. The repeat passes an empty overtaken function and therefore runs
            // to its end.
            if (view.Generation != result.Generation) {
                // Lines left the view since the search: search again here.
                result.Found.Lines.clear();
                TDirectoryLock directory;
                result.Generation = view.Generation;
                if (request.SourceList != nullptr) {
                    if (shared.ignoreChars)
                        IgnoreInvalidCharSearch(request.Column, request.ShowDuplicates, *request.SourceList,
                                                request.Text, shared.removeChars, result.Found, {});
                    else
                        DefaultSearch(request.Column, request.ShowDuplicates, *request.SourceList,
                                      request.Text, result.Found, {});
                }
            }
            view.FilterList.Clear();
            view.FilterList.AddAll(std::move(result.Found.Lines));
            view.FilterActive = true;
            shown = &view.FilterList;
        }
        TLineList& lines = consoleContext().List(request.ListBox);
        try {
            request.Callback(shown);
            if (!result.SearchText.empty()) {
                // Selects the first match when there is one and scrolls to the selection. After
                // blank text the selection and scroll position are left to the callback.
                if (lines.Count() > 0)
                    lines.View().SetItemIndex(0);
                lines.View().SetTopIndex(lines.View().ItemIndex());
            }
        } catch (...) {
            // The buttons are refreshed on failure too, as the callback may already have changed
            // the selection; the outer handler then logs the error.
            GP_SetupToolButtonState(GP_SelectedDisplayObject());
            throw;
        }
        GP_SetupToolButtonState(GP_SelectedDisplayObject());
        if (logging)
            GP_LogFields({"TSearchThread.UpdateScreen", "Exit"});
    } catch (const std::exception& e) {
        EXCEPTION("TSearchThread.UpdateScreen", e.what());
    }
}

} // namespace console
