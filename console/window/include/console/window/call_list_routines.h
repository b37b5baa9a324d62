// What the three call lists of the main window do besides painting: their row counts, the text
// colour on a line colour, the click, exit and pop-up rules, the drag-and-drop rules onto the
// current and held lists, and the maintenance routines. No Qt: the list boxes (call_list_views.h)
// and tests call these. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/model/line_list.h"

namespace console {

class TBaseCallDisplayObject;
class TCallObject;

// Rows of a line of the list, by the routing-tag, reverted-reason and page-reply settings.
int CallLineRows(WindowList list);
// The standard item height of the lists' rows: the queued and current lists 13, held 16.
int CallListItemHeight(WindowList list);
// The text colour painted on a line colour ($00BBGGRR, -1 none) of a list with `fontColour`.
int32_t CallLineTextColour(int32_t lineColour, int32_t fontColour);
// "  m:ss": two blanks, the minutes, ":" and the seconds with a leading 0 below 10.
std::string CallWaitText(int32_t minutes, int32_t seconds);

// The call of the selected line of a call list, or none.
TCallObject* SelectedCall(WindowList list);

// Click handlers: the call filter and park displays of the selected call; the held list also
// refreshes the tool buttons. Clicking the current list checks the selected line first.
void CallListClick();
void CurrentCallListClick();
void HoldQueueListClick();
// Leaving the current list or the dialling box: the dialling box is cleared unless it shows a
// status caption.
void CurrentCallListExit();

// The queued list's pop-up: "Answer Next" while calls wait and no current call exists; "Answer"
// for a selected call that is not of an ACD queue, while no current call exists.
bool QueuedAnswerNextEnabled();
bool QueuedAnswerEnabled();

// Drag and drop: whether the list accepts a drag from `source` (with a selected line there),
// and the drop itself.
bool CurrentCallListDragOver(WindowList source);
bool HoldQueueListDragOver(WindowList source);
void CallsDragDrop(WindowList target, WindowList source);

// Without server-based call control: a selected line whose call is gone, ended or unmatched
// is removed from the list, and its call from the call matching list.
void CheckValidCall(TBaseCallDisplayObject* line, WindowList list);
// The selected current call records: the Record action is disabled and the recording indicator
// refreshed.
void ProcessCallRecordingState();

} // namespace console
