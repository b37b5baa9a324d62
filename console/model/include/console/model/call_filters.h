// Call filters and the views they filter the directory to. A call filter of the server owns
// three views over the three directory list boxes and the display lines made for it; when the
// operator selects a call, each directory whose filter setting is on switches to the view of the
// call's filter (GP_ProcessCallFilterDisplay) and back to its full view when the call goes
// (GP_ResetDirGroupDisplay). Main thread, under the contact list's lock where lines change.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"
#include "console/model/window_services.h"
#include "serverlink/records/qdx_config_records.h"

namespace console {

class TCallObject;
class TContactSortList;
class TDisplayObject;

// The lines of a filtered search, keyed by their column key for one column.
class TFilterSearchList : public TCustomSearchList {
public:
    // Sorts the entries low..high by each line's column key (pivots at random), rewriting each
    // entry's key to that column key; equal keys keep no particular order.
    void QuickSort(int column, int low, int high);
};

class TCallFilter : public TObject {
public:
    TCallFilter(serverlink::TQDXFilterItemDetails details, std::string_view searchType);
    // The filter's lines go with it (those no other view shows); a list box that shows one of
    // its views goes back to its full view first.
    ~TCallFilter() override;
    TCallFilter(const TCallFilter&) = delete;
    TCallFilter& operator=(const TCallFilter&) = delete;

    serverlink::TQDXFilterItemDetails Details;
    const std::string& Name() const { return Details.Description; }
    TOwningSearchList<TObject> Lines;
    // Over BusyLampList, InternalDirectoryListBox and ExternalNumbersList.
    std::unique_ptr<TContactSortList> BusyLampView, InternalView, ExternalView;
    TContactSortList& ViewFor(WindowList listBox);
    // The lines made for this filter (owned by their contacts), not owned.
    TCustomSearchList FilterObjects;
};

// The call filters by filter item reference (owned).
using TCallFilterList = TOwningSearchList<TCallFilter>;

// A line that goes leaves the filters that made it.
void GP_ForgetFilterLine(const TDisplayObject* line);

// Switches the directories whose filter setting is on to the views of the call's filter (the
// full views when the call names none) and marks the call as the one they show.
void GP_ProcessCallFilterDisplay(TCallObject* call);
// Switches the directories that show the call's filter (all filtered ones for none) back to
// their full views.
void GP_ResetDirGroupDisplay(TCallObject* call);
// Every directory list box shows its full view again (a login starts unfiltered).
void GP_ShowFullDirectoryViews();
// For each directory: clears its search edits and a filtered search when there is text; else
// drops the selection and scrolls to the top.
void GP_ResetSearch();
// Empties the edit without starting a search.
void GP_ClearEdit(WindowEdit edit);
// An item of strings other than the one at skipIndex equals text (directory comparison).
bool GP_AlreadyInList(std::string_view text, int skipIndex, const std::vector<std::string>& strings);

} // namespace console
