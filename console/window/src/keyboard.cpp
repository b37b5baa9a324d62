// The key routines' entry points until the keyboard unit gives them their work.
#include "console/window/keyboard.h"

namespace console {

bool KP_ProcessVirtualKey(int, uint8_t, TObject*) {
    return false;
}

void KP_ProcessCharKey(int, TObject*) {}

bool ProcessGlobalKey(int, uint8_t, TObject*) {
    return false;
}

void ProcessDialKey(TObject*, int, uint8_t, const std::string&, bool, bool, bool) {}

} // namespace console
