// The main window as the call routines, the dial key and the keys see it (call_window.h): made
// by the form as its child, it is the console's call-window service and the application timer's
// routines while it lives. GUI thread only.
#pragma once

#include <QObject>

#include "console/model/window_services.h"
#include "console/window/call_window.h"
#include "console/window/call_window_controls.h"

namespace console {

class TConsoleForm;

class TConsoleFormCalls : public QObject, public TCallWindow {
public:
    explicit TConsoleFormCalls(TConsoleForm& form);
    ~TConsoleFormCalls() override;

    bool ActionEnabled(FormAction action) override;
    bool ExecuteAction(FormAction action, const ActionArgs& args) override;
    bool ActionChecked(FormAction action) const override;
    void SetActionChecked(FormAction action, bool checked) override;
    FormControl ActiveControl() const override;
    void FocusControl(FormControl control) override;
    bool IsActiveWindow() const override;
    void RunHandler(FormHandler handler) override;
    TObject* SelectedEntry() override;
    void ExecRingTimer() override;
    void ExecDialTimer() override;
    void ExecBeepTimer() override;
    void ExecRevertedPlayTimer() override;
    void ToggleFlashImage() override;

private:
    TConsoleForm& form_;
    ConsoleServices& services_;
    TCallWindowControls controls_;
};

} // namespace console
