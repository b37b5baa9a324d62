#include "console/model/window_services.h"

namespace console {

const char* WindowListName(WindowList list) {
    switch (list) {
    case WindowList::CallList:
        return "CallList";
    case WindowList::CurrentCallList:
        return "CurrentCallList";
    case WindowList::HoldQueueList:
        return "HoldQueueList";
    case WindowList::QueuesListBox:
        return "QueuesListBox";
    case WindowList::BusyLampList:
        return "BusyLampList";
    case WindowList::InternalDirectoryListBox:
        return "InternalDirectoryListBox";
    case WindowList::ExternalNumbersList:
        return "ExternalNumbersList";
    case WindowList::ParkedDevicesList:
        return "ParkedDevicesList";
    case WindowList::SpeedDialListBox:
        return "SpeedDialListBox";
    }
    return "";
}

ConsoleServices& consoleServices() {
    static ConsoleServices services;
    return services;
}

} // namespace console
