/*
 * Owns its colour entries through plain pointers: AddColour allocates them, and ClearAll, which
 * the destructor also runs, deletes them from the end.
 */
#include "console/model/queue_call_colours.h"

namespace console {

TQCallColoursList::~TQCallColoursList() {
    ClearAll();
}

TQCallColour& TQCallColoursList::AddColour(const std::string& name, int32_t colour) {
    auto* entry = new TQCallColour(name, colour);
    Add(name, entry);
    return *entry;
}

void TQCallColoursList::ClearAll() {
    for (int i = Count() - 1; i >= 0; --i) {
        delete GetObject(i);
        Delete(i);
    }
}

} // namespace console
