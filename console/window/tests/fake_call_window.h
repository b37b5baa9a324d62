// The main window as the call routines see it, for tests: the fake console window with actions
// whose enabled states the test sets and whose executions it reads, a focused control, and the
// click handlers run.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "console/window/call_window.h"
#include "fakes/fake_console_window.h"

namespace console::testing {

// Answers from public fields that the test sets and records calls in order, without carrying out
// any real action or click handler.
class FakeCallWindow : public FakeConsoleWindow, public TCallWindow {
public:
    struct Execution {
        FormAction action;
        ActionArgs args;
    };

    using FakeConsoleWindow::ActionChecked;
    using FakeConsoleWindow::ActionEnabled;
    using FakeConsoleWindow::ExecuteAction;
    using FakeConsoleWindow::SetActionChecked;

    // Indexing the map adds a missing action as false, so an action is disabled until the test
    // enables it.
    bool ActionEnabled(FormAction action) override { return enabledActions[action]; }
    bool ExecuteAction(FormAction action, const ActionArgs& args) override {
        // A disabled action returns false and leaves no trace: nothing is recorded and onExecute
        // is not called.
        if (!enabledActions[action])
            return false;
        // Recorded before the callback, so onExecute already finds its own call at the end of
        // executions.
        executions.push_back({action, args});
        if (onExecute)
            onExecute(action, args);
        return true;
    }
    // Uses find because indexing could insert, which a const method may not do.
    bool ActionChecked(FormAction action) const override {
        auto it = checkedActions.find(action);
        return it != checkedActions.end() && it->second;
    }
    void SetActionChecked(FormAction action, bool checked) override { checkedActions[action] = checked; }
    FormControl ActiveControl() const override { return focused; }
    void FocusControl(FormControl control) override {
        focused = control;
        // Repeated focus on the same control is recorded each time; setting focused directly is
        // not.
        focusTrail.push_back(control);
    }
    bool IsActiveWindow() const override { return active; }
    void RunHandler(FormHandler handler) override { handlers.push_back(handler); }
    TObject* SelectedEntry() override { return selectedEntry; }

    std::vector<FormAction> executedActions() const {
        std::vector<FormAction> out;
        for (const Execution& e : executions)
            out.push_back(e.action);
        return out;
    }

    std::map<FormAction, bool> enabledActions;
    std::map<FormAction, bool> checkedActions;
    std::vector<Execution> executions;
    std::function<void(FormAction, const ActionArgs&)> onExecute;
    FormControl focused = FormControl::Other;
    std::vector<FormControl> focusTrail;
    std::vector<FormHandler> handlers;
    bool active = true;
    // Not owned: the test keeps the object alive while it is set here.
    TObject* selectedEntry = nullptr;
};

} // namespace console::testing
