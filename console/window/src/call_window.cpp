#include "console/window/call_window.h"

#include <iterator>

#include "console/model/console_context.h"
#include "console/window/dial_key.h"

namespace console {

namespace {

constexpr const char* kActionNames[] = {
    "QueueCallsAnswerAction",
    "QueuedCallsAnswerNextAction",
    "CallControlAnswerAction",
    "CallControlClearAction",
    "CallControlTransferAction",
    "CallControlConsultAction",
    "CallControlCallAction",
    "CallControlBLFAnswerAction",
    "CallControlRetrieveAction",
    "CallControlReEstablishAction",
    "CallControlToggleAction",
    "CallControlRecordAction",
    "CallControlHoldAction",
    "CallControlHoldWithNotesAction",
    "HoldDetailsAction",
    "CallControlStartConferenceAction",
    "CallControlConferenceAction",
    "CallControlParkAction",
    "PersonalCallParkAction",
    "CallControlCamponAction",
    "CallControlPageAction",
    "BLFToggleContactsAction",
    "INTToggleContactsAction",
    "EXTToggleContactsAction",
    "BLFToggleCallFilterAction",
    "INTToggleCallFilterAction",
    "EXTToggleCallFilterAction",
    "ViewAllQueuesAction",
    "ViewIndividualQueuesAction",
    "ViewSpeedDialAction",
    "ContactsViewAlternateNumbersAction",
    "ContactsPropertiesAction",
    "DisplayCamponCallsAction",
    "ViewPageResponseAction",
};
static_assert(std::size(kActionNames) == static_cast<size_t>(FormAction::ViewPageResponseAction) + 1);

constexpr const char* kControlNames[] = {
    "",
    "BusyLampList",
    "InternalDirectoryListBox",
    "ExternalNumbersList",
    "BLFSearch1Edit",
    "BLFSearch2Edit",
    "BLFSearch3Edit",
    "BLFSearch4Edit",
    "BLFSearch5Edit",
    "BLFSearch6Edit",
    "IntSearch1Edit",
    "IntSearch2Edit",
    "IntSearch3Edit",
    "IntSearch4Edit",
    "IntSearch5Edit",
    "IntSearch6Edit",
    "ExtSearch1Edit",
    "ExtSearch2Edit",
    "ExtSearch3Edit",
    "ExtSearch4Edit",
    "ExtSearch5Edit",
    "ExtSearch6Edit",
    "InternalDialingBox",
    "CallList",
    "CurrentCallList",
    "HoldQueueList",
    "ParkedDevicesList",
    "SpeedDialListBox",
    "QueuesListBox",
};
static_assert(std::size(kControlNames) == static_cast<size_t>(FormControl::QueuesListBox) + 1);

struct ListControl {
    FormControl control;
    WindowList list;
};
constexpr ListControl kListControls[] = {
    {FormControl::BusyLampList, WindowList::BusyLampList},
    {FormControl::InternalDirectoryListBox, WindowList::InternalDirectoryListBox},
    {FormControl::ExternalNumbersList, WindowList::ExternalNumbersList},
    {FormControl::CallList, WindowList::CallList},
    {FormControl::CurrentCallList, WindowList::CurrentCallList},
    {FormControl::HoldQueueList, WindowList::HoldQueueList},
    {FormControl::ParkedDevicesList, WindowList::ParkedDevicesList},
    {FormControl::SpeedDialListBox, WindowList::SpeedDialListBox},
    {FormControl::QueuesListBox, WindowList::QueuesListBox},
};

} // namespace

const char* FormActionName(FormAction action) {
    return kActionNames[static_cast<size_t>(action)];
}

const char* FormControlName(FormControl control) {
    return kControlNames[static_cast<size_t>(control)];
}

bool FormControlList(FormControl control, WindowList& list) {
    for (const ListControl& c : kListControls)
        if (c.control == control) {
            list = c.list;
            return true;
        }
    return false;
}

FormControl FormControlOf(WindowList list) {
    for (const ListControl& c : kListControls)
        if (c.list == list)
            return c.control;
    return FormControl::Other;
}

void TCallWindow::ProcessDialKey(int key, const std::string& number) {
    console::ProcessDialKey(nullptr, key, 0, number, true, false, false);
}

TCallWindow* callWindow() {
    TConsoleContext* context = currentConsoleContext();
    if (context == nullptr)
        return nullptr;
    if (context->Services.callWindow != nullptr)
        return context->Services.callWindow;
    return dynamic_cast<TCallWindow*>(context->Services.window);
}

} // namespace console
