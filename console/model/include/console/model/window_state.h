// Keeping the window's controls in step with the model: which call-control, directory,
// speed-dial and filter actions are enabled for what is selected, the display object behind the
// selection, and the hint texts of directory lines. The routines read the model and the window
// (through ConsoleWindow) and change nothing in the model; the drawing routines of the lists and
// headers are the window's (console/window). Each catches its own exceptions and logs them under
// its name. Main thread only.
#pragma once

#include <string>

#include "console/model/line_list.h"
#include "console/model/window_services.h"

namespace console {

class TCustomDisplayObject;
class TDisplayObject;

// The call-control actions for the selected current call; `entry` is the directory display
// object of the selection (GP_SelectedDisplayObject) or none.
void GP_SetupToolButtonState(TCustomDisplayObject* entry);
// The held-call actions (run by GP_SetupToolButtonState).
void GP_SetCallsInProgressMenuStatus();
// The directory actions for a directory display object, or none.
void GP_SetDirectoryMenuStatus(TCustomDisplayObject* entry);
void GP_SetSpeedDialMenuStatus();
// The call-filter and filter-search actions of the three directory lists.
void GP_SetFilterButtonStates();

// The display object of the selection: of `listBox` when given and selected; else of the
// presence warning's list while it shows; else of the list the focus is in (for the current
// calls: the directory line showing the call's number). None when nothing is selected.
TCustomDisplayObject* GP_SelectedDisplayObject(const TLineList* listBox = nullptr);
// The object a directory list-box line shows (the line itself when it is a display object).
TCustomDisplayObject* DisplayObjectOfLine(TObject* line);

// The hint of a directory line: presence, meeting, information, forwarding and camp-on
// sections, each line ended by CR LF.
void GP_ReturnHintStr(TCustomDisplayObject* entry, std::string& hint);
// The forwarding section of a diverted line ("[ DIVERT ]" and the three forwarding entries).
void GP_GetFwdText(TCustomDisplayObject* entry, std::string& text);

// The hint labels and section titles, English (the console text table translates them).
inline constexpr const char* kHintDivert = "[ DIVERT ]";
inline constexpr const char* kHintPresence = "[ PRESENCE STATUS ]";
inline constexpr const char* kHintMeeting = "[ MEETING ]";
inline constexpr const char* kHintInformation = "[ INFORMATION ]";
inline constexpr const char* kHintAbsentMessage = "[ ABSENT MESSAGE ]";
inline constexpr const char* kHintCampedOn = "[ CAMPED ON CALLS ]";

} // namespace console
