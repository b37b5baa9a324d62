// The panels' way into the key routines (kept apart from the main window's own key header).
#include "console/model/display_objects.h"
#include "console/model/line_list.h"
#include "console/model/window_state.h"
#include "console/window/directory_panels.h"
#include "console/window/keys.h"

namespace console {

void DirectoryListEnter(TLineList& list) {
    KP_ProcessDirectoryKeyPress(GP_SelectedDisplayObject(&list), list.Which(), FormControl::Other, 13, 0);
}

void DirectoryToggleView() {
    ToggleDirectoryGroups();
}

} // namespace console
