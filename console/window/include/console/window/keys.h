// The console's keys: the fixed global keys (hold, park, conference, camp-on, page, record,
// answer-next), the function keys F2 to F12 bound to panels and actions, and the keys of each
// list (Enter answers, retrieves, transfers or calls by the focused list). Almost every key ends
// in executing one of the main window's actions when that action is enabled. The main window's
// key filter calls in here with what it does not take itself; the list double-clicks come here
// as Enter. Main thread only.
#pragma once

#include <string>

#include "console/window/call_window.h"

namespace console {

class TObject;

// A key-down the key filter did not take; true when handled.
bool KP_ProcessVirtualKey(int key, TShiftState shift, TObject* displayObject);
// A character the key filter did not take.
void KP_ProcessCharKey(int key, TObject* displayObject);
// The function keys and the fixed global keys; true when handled.
bool ProcessGlobalKey(int key, TShiftState shift, TObject* displayObject);

void KP_ProcessQueueCallListCharKey(int key);
bool KP_ProcessCurrentCallListKey(int key, TObject* displayObject);
bool KP_ProcessHoldListCharKey(int key, TObject* displayObject);
bool KP_ProcessParkListCharKey(int key, TObject* displayObject);
void KP_ProcessSpeedDialListCharKey(int key);
// `searchField`: the focused search field of the list, or FormControl::Other for none.
bool KP_ProcessDirectoryKeyPress(TObject* displayObject, WindowList list, FormControl searchField, int key,
                                 TShiftState shift);
bool KP_ProcessSearchArrowKeyPress(TObject* displayObject, FormControl searchField, WindowList list, int key,
                                   TShiftState shift);
// Switches the visible directory panel between its full view and the selected call's filter.
void ToggleDirectoryGroups();

// Log labels of a key code, a shift state and a function-key action type.
std::string GetKey(int key);
std::string GetShift(TShiftState shift);
std::string GetKeyActionType(int type);

} // namespace console
