// Directory views: a TContactSortList holds the display lines of one list box once per sortable
// column, each column in its own keyed list sorted by the line's column key, plus keyword lists.
// The views only refer to the lines. TDirectoryViews holds the three full views and, for each
// directory list box, the view it shows and its sort column. Main thread, under the contact
// list's lock where the directory changes.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/call_display.h"
#include "console/model/call_filters.h"
#include "console/model/display_objects.h"
#include "console/model/line_list.h"
#include "platform/thread.h"

namespace console {

// Holds the contact list's lock for its lifetime (nothing while the console has no contact
// list): the main thread changes the directory views under it, the search thread reads them
// under it. Recursive.
class TDirectoryLock {
public:
    TDirectoryLock();
    ~TDirectoryLock();
    TDirectoryLock(const TDirectoryLock&) = delete;
    TDirectoryLock& operator=(const TDirectoryLock&) = delete;

private:
    platform::CriticalSection* lock_;
};

class TContactSortList : public TCustomSearchList, public TDirectorySearchView {
public:
    TContactSortList(WindowList listBox, std::string_view searchType);
    // The lines and the search thread forget the view.
    ~TContactSortList() override;

    // The type-ahead's view: the column lists, the keyword list of the first-name, last-name
    // and department columns, and no filter field (a filtered search runs over the column's
    // own list).
    TCustomSearchList* ReturnSearchList(int column) override;
    TCustomSearchList* SearchField(int column) override;
    TCustomSearchList* FilterField() override { return nullptr; }

    const WindowList ListBox;
    // A column's list for a column number (0..5, 8..23); none for 6, 7 and other values. Columns
    // that no line of the view fills, and that share a secondary column, have the same keys in
    // the same order: they share one list until a line gives one of them a text. The list is
    // for reading; ColumnToChange gives one to change.
    TCustomSearchList* ColumnList(int column);
    // Enters the line in the list of a column that has one under `key`, among equal keys in the
    // order of their ties (first name, last name, reference); the position as Add gives it.
    int AddToColumn(int column, std::string_view key, TDisplayObject* line);
    // Before a line's text of `textColumn` changes: that column, and every column sharing its
    // list, gets a list of its own.
    void ColumnTextChanging(int textColumn);
    // The column whose list ColumnList(column) gives: the column itself, or the column before it
    // whose list it shares.
    int ListColumn(int column) const;
    bool SharesColumnList(int column) const { return ListColumn(column) != column; }
    TCustomSearchList NumberIndex; // by the plain number
    // The lines by their keyword copies, a list for each kind.
    TCustomSearchList FirstNameKeywords, LastNameKeywords, DepartmentKeywords, Keywords;
    TCustomSearchList& KeywordList(KeywordKind kind);
    TFilterSearchList FilterList;
    bool FilterActive = false;
    // The call whose filter the view shows (none for a full view).
    TCallObject* FilterCall = nullptr;
    // Counts the removals of lines (and their frees): a search result taken before a change
    // may name a line that is gone.
    std::atomic<uint64_t> Generation{0};

    // Enters the line in every column list and the view (the line learns its view).
    void AddDisplayObject(TDisplayObject* line);
    // The loaders' bulk form: one sort per list.
    void AddDisplayObjects(const std::vector<TDisplayObject*>& lines);
    // Fills this empty view with the lines of another view of the same columns, in its orders:
    // views over the same lines sort alike, so the sorts are not made again.
    void CopyLinesOf(const TContactSortList& other);
    // This view holds what `other` holds: each of its lists shares the other's entries (as
    // CopyLinesOf leaves them until either view changes).
    bool SameListsAs(const TContactSortList& other) const;
    // This view, SameListsAs `twin`, gets the lines that `addToTwin` enters in the twin (the
    // same lines, none of them in either view yet): the view lets its lists go while the twin
    // grows them in place, then shares the twin's lists again and the new lines learn the view.
    // Under the directory lock throughout, so that no search sees the view between the two.
    void FollowTwin(const TContactSortList& twin, const std::vector<TDisplayObject*>& lines,
                    const std::function<void()>& addToTwin);
    // Takes the line out of every list of the view (its keyword copies included).
    void RemoveDisplayObject(TDisplayObject* line);
    // Empties every list (the lines stay) and clears FilterActive.
    void ClearLists();

private:
    void fillColumns(const std::vector<TDisplayObject*>& lines);
    // The column takes a copy of the list it shares.
    void ownColumnList(int column);
    std::array<std::unique_ptr<TCustomSearchList>, kColumnCount> columns_;
    // The column whose list a column shares; -1 for its own.
    std::array<int, kColumnCount> sharedWith_;
};

// GP_ReturnSearchList: only the low seven bits of column count.
TCustomSearchList* GP_ReturnSearchList(int column, TContactSortList& view);
// Not blank, and no more digits than the server's internal device digits.
bool GP_IsInternalNumber(std::string_view number);

// Removes the entry carrying obj whose key is (or was) key: found by the key, else by a walk.
bool RemoveEntryOf(TCustomSearchList& list, std::string_view key, const TObject* obj);

class TDirectoryViews {
public:
    explicit TDirectoryViews(std::string_view searchType);

    TContactSortList BusyLampView, InternalView, ExternalView;

    struct Shown {
        TContactSortList* View;
        int SortColumn = 1;
    };
    // The view and sort column of BusyLampList, InternalDirectoryListBox, ExternalNumbersList.
    Shown& ShownIn(WindowList listBox);
    // Fills the list box from its view's list of its sort column.
    void Populate(WindowList listBox);

private:
    std::array<Shown, 3> shown_;
};

inline constexpr WindowList kDirectoryListBoxes[] = {
    WindowList::BusyLampList, WindowList::InternalDirectoryListBox, WindowList::ExternalNumbersList};

} // namespace console
