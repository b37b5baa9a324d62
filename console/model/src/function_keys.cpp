#include "console/model/function_keys.h"

#include "console/model/console_context.h"
#include "console/model/speed_dials.h"

namespace console {

void TKeysList::AddKey(const std::string& keyName, int keyCode) {
    keys_.push_back(std::make_unique<TFKey>(keyName, keyCode));
}

int TKeysList::IndexOfKeyCode(int keyCode) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i]->KeyCode == keyCode)
            return static_cast<int>(i);
    return -1;
}

TFKeyAction& TKeysActionList::AddAction(const std::string& keyName, TSpeedDial* speedDial,
                                        WindowControl control, uint8_t flag, const std::string& caption) {
    auto action = std::make_unique<TFKeyAction>();
    action->KeyName = keyName;
    action->Control = control;
    action->Flag = flag;
    action->Caption = caption;
    action->InitialSpeedDial = speedDial;
    action->SetSpeedDial(speedDial);
    actions_.push_back(std::move(action));
    return *actions_.back();
}

int TKeysActionList::IndexOfKeyName(const std::string& keyName) const {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]->KeyName == keyName)
            return static_cast<int>(i);
    return -1;
}

int TKeysActionList::IndexOfSpeedDial(const std::string& speedDialRef) const {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]->SpeedDial && actions_[i]->SpeedDial->SpeedDialRef == speedDialRef)
            return static_cast<int>(i);
    return -1;
}

void TFKeyAction::SetSpeedDial(TSpeedDial* speedDial) {
    if (speedDial == SpeedDial)
        return;
    SpeedDial = speedDial;
    const char* directory = nullptr;
    switch (Control) {
    case WindowControl::None:
        return;
    case WindowControl::BusyLampLabel:
        directory = "Busy Lamp";
        break;
    case WindowControl::InternalExtensionsLabel:
        directory = "Internal Directory";
        break;
    case WindowControl::ExternalExtensionsLabel:
        directory = "External Directory";
        break;
    default:
        break;
    }
    const TConsoleContext* context = currentConsoleContext();
    ConsoleWindow* window = context ? context->Services.window : nullptr;
    if (!window)
        return;
    std::string caption = "[" + (speedDial ? speedDial->Name : KeyName) + "]";
    if (directory)
        caption += " - " + GP_ConsoleText(directory);
    window->SetControlCaption(Control, caption);
}

} // namespace console
