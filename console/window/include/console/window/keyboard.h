// The console's key routines as the main window's key hook calls them: what it hands on once it
// has taken the keys it deals with itself (see TConsoleForm::ApplicationEvents1Message). The
// keyboard unit defines them; keyboard.cpp holds entry points that do nothing until it does.
// `shift` is the class library's shift set: 1 Shift, 2 Alt, 4 Ctrl. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace console {

class TObject;

// A key-down the hook does not take itself: its virtual-key code, the modifiers and the selected
// directory entry (may be nullptr). True when the key was handled (the control does not get it).
bool KP_ProcessVirtualKey(int key, uint8_t shift, TObject* displayObject);
// A typed character the hook does not take itself.
void KP_ProcessCharKey(int key, TObject* displayObject);
// The fixed global keys and the function keys; true when handled.
bool ProcessGlobalKey(int key, uint8_t shift, TObject* displayObject);
// The dial key: a digit, "#", "*" or Enter (13; 0 for none) with the number to dial (`inNo`,
// empty when the key is one typed character).
void ProcessDialKey(TObject* displayObject, int key, uint8_t shift, const std::string& inNo,
                    bool consultation, bool campon, bool reEstablish);

} // namespace console
