// The part of the call-window interface that a Qt main window answers from its own controls: its
// actions (by action name in its action list) and its focused control (by control name). The
// main window keeps one and forwards to it. GUI thread only.
#pragma once

#include <functional>

#include "console/window/call_window.h"

class QWidget;

namespace platform::ui {
class Action;
struct KeyStroke;
} // namespace platform::ui

namespace console {

class TCallWindowControls {
public:
    // The window's controls are found under `form` by their object names, its actions by
    // `findAction` (by action name; none when the window has no such action).
    using ActionFinder = std::function<platform::ui::Action*(const char* name)>;
    TCallWindowControls(QWidget& form, ActionFinder findAction);

    // An action's execution carries its component as the action's "component" property (the
    // list's control name, or the action's own name) and the entry in its tag.
    bool ActionEnabled(FormAction action);
    bool ExecuteAction(FormAction action, const ActionArgs& args);
    bool ActionChecked(FormAction action) const;
    void SetActionChecked(FormAction action, bool checked);
    FormControl ActiveControl() const;
    void FocusControl(FormControl control);
    bool IsActiveWindow() const;

private:
    QWidget& form_;
    ActionFinder findAction_;
};

// The shift state of a key as the key filter saw it.
TShiftState ShiftStateOf(const platform::ui::KeyStroke& stroke);

} // namespace console
