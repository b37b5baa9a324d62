// The console's key routines: what the main window's key hook hands on once it has taken the
// keys it deals with itself (see TConsoleForm::ApplicationEvents1Message). Main thread only.
#pragma once

#include <string>

namespace console {

class TDisplayObject;

// The modifier keys held with a key.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool operator==(const TShiftState&) const = default;
};

// A key-down the hook does not take itself: its virtual-key code, the modifiers and the selected
// directory entry (may be nullptr). True when the key was handled (the control does not get it).
bool KP_ProcessVirtualKey(int key, TShiftState shift, TDisplayObject* displayObject);
// A typed character the hook does not take itself.
void KP_ProcessCharKey(char key, TDisplayObject* displayObject);
// The fixed global keys and the function keys; true when handled.
bool ProcessGlobalKey(int key, TShiftState shift, TDisplayObject* displayObject);
// The dial key: a digit, "#", "*" or Enter (13; 0 for none) with the number to dial (`inNo`,
// empty when the key is one typed character).
void ProcessDialKey(TDisplayObject* displayObject, char key, TShiftState shift, const std::string& inNo,
                    bool consultation = false, bool campon = false, bool reEstablish = false);

} // namespace console
