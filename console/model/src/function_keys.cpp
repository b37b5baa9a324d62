#include "console/model/function_keys.h"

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
    action->SpeedDial = speedDial;
    action->Control = control;
    action->Flag = flag;
    action->Caption = caption;
    actions_.push_back(std::move(action));
    return *actions_.back();
}

int TKeysActionList::IndexOfKeyName(const std::string& keyName) const {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]->KeyName == keyName)
            return static_cast<int>(i);
    return -1;
}

} // namespace console
