// Keys: the application-wide key filter and the virtual-key codes the programs' key tables use.
// GUI thread only.
#pragma once

#include <QObject>
#include <Qt>

#include <functional>
#include <string>

class QKeyEvent;

namespace platform::ui {

// Windows virtual-key codes of the keys the programs bind.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20,
              Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107,
              Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, NumLock = 144, Scroll = 145;
}

// The virtual-key code of a Qt key (with the keypad flag of its modifiers), or 0 when unknown.
// Letters and digits map to their upper-case ASCII code.
int toVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

struct KeyStroke {
    enum class Type { Down, Up };
    Type type = Type::Down;
    int virtualKey = 0; // 0: a key without a code (its text may still matter)
    int qtKey = 0;
    std::string text; // the 8-bit character(s) the key types, if any
    bool shift = false, control = false, alt = false;
    bool autoRepeat = false;   // held down: a repeat, not a new press
    QObject* target = nullptr; // the control that has the focus
};

// Sees every key press and release of the application before the focused control and before
// shortcuts. The handler returns true to eat the key (the control and shortcuts do not get it).
class KeyFilter : public QObject {
public:
    using Handler = std::function<bool(const KeyStroke&)>;
    explicit KeyFilter(Handler handler, QObject* parent = nullptr); // installs itself
    ~KeyFilter() override;
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    bool enabled_ = true;
    // The press already offered through its shortcut check, and whether it was eaten.
    quint64 offeredStamp_ = 0;
    int offeredKey_ = 0;
    bool offeredEaten_ = false;
    bool offered_ = false;
};

} // namespace platform::ui
