// The function keys and the actions bound to them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/lists/object.h"
#include "console/model/window_services.h"

namespace console {

class TSpeedDial;

class TFKey : public TObject {
public:
    TFKey(std::string keyName, int keyCode) : KeyName(std::move(keyName)), KeyCode(keyCode) {}
    std::string KeyName; // "F2" ...
    int KeyCode = 0;     // virtual key code
};

class TKeysList {
public:
    void AddKey(const std::string& keyName, int keyCode);
    int IndexOfKeyCode(int keyCode) const;
    int Count() const { return static_cast<int>(keys_.size()); }
    const TFKey& Items(int index) const { return *keys_.at(static_cast<size_t>(index)); }
    void Clear() { keys_.clear(); }

private:
    std::vector<std::unique_ptr<TFKey>> keys_;
};

class TFKeyAction : public TObject {
public:
    WindowControl Control = WindowControl::None; // the label or header section that shows the key
    TSpeedDial* SpeedDial = nullptr;             // not owned
    std::string KeyName;
    uint8_t Flag = 0;                       // the action type
    std::string Caption;                    // the key's caption in the console's language
    TSpeedDial* InitialSpeedDial = nullptr; // the one it was made with
    // Binds the speed dial; when it changes, the key's label shows "[name] - <directory>" (a
    // header section "[name]"); without a speed dial the key's own name stands there.
    void SetSpeedDial(TSpeedDial* speedDial);
};

class TKeysActionList {
public:
    TFKeyAction& AddAction(const std::string& keyName, TSpeedDial* speedDial, WindowControl control,
                           uint8_t flag, const std::string& caption);
    int IndexOfKeyName(const std::string& keyName) const;
    // The first action bound to the speed dial with that reference; -1 if none.
    int IndexOfSpeedDial(const std::string& speedDialRef) const;
    TFKeyAction& Action(int index) { return *actions_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(actions_.size()); }
    const TFKeyAction& Items(int index) const { return *actions_.at(static_cast<size_t>(index)); }
    void Clear() { actions_.clear(); }

private:
    std::vector<std::unique_ptr<TFKeyAction>> actions_;
};

} // namespace console
