#include "console/model/speed_dials.h"

#include "console/model/console_context.h"
#include "console/model/directory_views.h"

namespace console {

void TSpeedDialSortList::ClearAll() {
    ByName.Clear();
    ByCompany.Clear();
    ByNumber.Clear();
    Clear();
}

void TSpeedDialSortList::DeleteSpeedDial(std::string_view speedDialRef) {
    int at = IndexOf(speedDialRef);
    if (at < 0)
        return;
    TSpeedDial* speedDial = At(at);
    if (TConsoleContext* context = currentConsoleContext()) {
        TLineList& lines = context->SpeedDialListBox;
        for (int i = lines.Count() - 1; i >= 0; --i)
            if (auto* line = dynamic_cast<TSpeedDialLine*>(lines.Line(i));
                line && line->SpeedDial == speedDial)
                lines.Delete(i);
    }
    RemoveEntryOf(ByName, speedDial->Name, speedDial);
    RemoveEntryOf(ByCompany, speedDial->Company, speedDial);
    RemoveEntryOf(ByNumber, speedDial->Number, speedDial);
    Delete(at);
}

} // namespace console
