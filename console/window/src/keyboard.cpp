// The key routines' entry points; the keyboard unit gives them their work.
#include "console/window/keyboard.h"

namespace console {

bool KP_ProcessVirtualKey(int, TShiftState, TDisplayObject*) {
    return false;
}

void KP_ProcessCharKey(char, TDisplayObject*) {}

bool ProcessGlobalKey(int, TShiftState, TDisplayObject*) {
    return false;
}

void ProcessDialKey(TDisplayObject*, char, TShiftState, const std::string&, bool, bool, bool) {}

} // namespace console
