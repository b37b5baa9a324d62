// Turning a call's state into its line on screen: the texts of the line, adding, refreshing and
// removing it in the call lists, and keeping the window's timers, sounds, selection and phone
// image in step. Also the type-ahead of the directory list boxes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/lists/search_list.h"
#include "console/model/call_objects.h"
#include "console/model/window_services.h"

namespace console {

enum TCallDisplayMode : int {
    kDisplayAdd = 0,
    kDisplayRemove = 1,
    kDisplayRefresh = 2,
};

// The queued-calls (CallList) or current-calls (CurrentCallList) line of the call.
void GP_UpdateCallDisplay(TCallObject* call, int mode, WindowList list);
// The held-calls line of the call.
void GP_UpdateHeldCallDisplay(TCallObject* call, int mode);
// Removes the call's lines from the current-calls and held-calls lists.
void GP_RemoveCallFromScreen(int32_t ipCallID);

// What the type-ahead needs of a directory view: its list of lines sorted by a column, and the
// view's search field for a column (first name 0, last name 1, department 4; none for others)
// and its filter field.
class TDirectorySearchView {
public:
    virtual ~TDirectorySearchView() = default;
    virtual TCustomSearchList* ReturnSearchList(int column) = 0;
    virtual TCustomSearchList* SearchField(int column) = 0;
    virtual TCustomSearchList* FilterField() = 0;
};

// A search handed to the directory search thread.
struct TDirectorySearchRequest {
    int Column = 0;
    bool ShowDuplicates = false; // "Show Filter Search Duplicate Contacts"
    WindowList ListBox = WindowList::InternalDirectoryListBox;
    TCustomSearchList* Field = nullptr; // the search field, or the filter field when filtering
    TCustomSearchList* ColumnList = nullptr;
    TDirectorySearchView* View = nullptr;
    std::string Text;
    std::function<void(TCustomSearchList*)> SortCallback;
};

// The type-ahead of a directory list box: with neither search nor filter on, selects the
// nearest line of the view's column list to `text` (and re-sorts when the column changed);
// with either on, hands the search to the search thread.
void GP_FindDisplayItem(TDirectorySearchView& view, bool filterOn, bool searchOn, const std::string& text,
                        int column, int& lastColumn, WindowList listBox,
                        const std::function<void(TCustomSearchList*)>& sortCallback);

} // namespace console
