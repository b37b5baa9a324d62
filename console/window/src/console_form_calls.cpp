// The main window as the call routines, the dial key and the keys see it: a call window over the
// form's actions and controls, installed as the console's call-window service while the form
// lives (a child of the form).
#include "console/window/console_form_calls.h"

#include <QLabel>

#include "console/controls/web_style_label.h"
#include "console/model/console_context.h"
#include "console/model/display_objects.h"
#include "console/model/window_state.h"
#include "console/window/call_list_routines.h"
#include "console/window/console_form.h"
#include "platform/ui_actions.h"

namespace console {

TConsoleFormCalls::TConsoleFormCalls(TConsoleForm& form)
    : QObject(&form), form_(form), services_(form.Context().Services),
      controls_(form, [&form](const char* name) { return form.FindAction(name); }) {
    setObjectName("ConsoleFormCalls");
    services_.callWindow = this;
}

// Runs as the form's child, after the form's own end: only the services are touched.
TConsoleFormCalls::~TConsoleFormCalls() {
    if (services_.callWindow == this)
        services_.callWindow = nullptr;
}

bool TConsoleFormCalls::ActionEnabled(FormAction action) {
    return controls_.ActionEnabled(action);
}

bool TConsoleFormCalls::ExecuteAction(FormAction action, const ActionArgs& args) {
    return controls_.ExecuteAction(action, args);
}

bool TConsoleFormCalls::ActionChecked(FormAction action) const {
    return controls_.ActionChecked(action);
}

void TConsoleFormCalls::SetActionChecked(FormAction action, bool checked) {
    controls_.SetActionChecked(action, checked);
}

FormControl TConsoleFormCalls::ActiveControl() const {
    return controls_.ActiveControl();
}

void TConsoleFormCalls::FocusControl(FormControl control) {
    controls_.FocusControl(control);
}

bool TConsoleFormCalls::IsActiveWindow() const {
    return controls_.IsActiveWindow();
}

void TConsoleFormCalls::RunHandler(FormHandler handler) {
    switch (handler) {
    case FormHandler::CallListClick:
        CallListClick();
        break;
    case FormHandler::CurrentCallListClick:
        CurrentCallListClick();
        break;
    case FormHandler::HoldQueueListClick:
        HoldQueueListClick();
        break;
    case FormHandler::BusyLampLabelClick:
    case FormHandler::InternalExtensionsLabelClick:
    case FormHandler::ExternalExtensionsLabelClick: {
        // The directory labels show their panels.
        static constexpr const char* kLabels[] = {"BusyLampLabel", "InternalExtensionsLabel",
                                                  "ExternalExtensionsLabel"};
        const char* name =
            kLabels[static_cast<int>(handler) - static_cast<int>(FormHandler::BusyLampLabelClick)];
        for (QLabel* label : form_.findChildren<QLabel*>(name))
            if (auto* web = dynamic_cast<TWebStyleLabel*>(label); web && web->onClick)
                web->onClick(*web);
        break;
    }
    }
}

TObject* TConsoleFormCalls::SelectedEntry() {
    return GP_SelectedDisplayObject();
}

void TConsoleFormCalls::ExecRingTimer() {
    form_.ExecRingTimer();
}

void TConsoleFormCalls::ExecDialTimer() {
    form_.ExecDialTimer();
}

void TConsoleFormCalls::ExecBeepTimer() {
    form_.ExecBeepTimer();
}

void TConsoleFormCalls::ExecRevertedPlayTimer() {
    form_.ExecRevertedPlayTimer();
}

void TConsoleFormCalls::ToggleFlashImage() {
    form_.ToggleFlashImage();
}

} // namespace console
