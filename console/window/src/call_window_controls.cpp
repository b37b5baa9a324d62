#include "console/window/call_window_controls.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui_actions.h"
#include "platform/ui_keys.h"

namespace console {

namespace {

constexpr FormControl kControls[] = {
    FormControl::BusyLampList,
    FormControl::InternalDirectoryListBox,
    FormControl::ExternalNumbersList,
    FormControl::BLFSearch1Edit,
    FormControl::BLFSearch2Edit,
    FormControl::BLFSearch3Edit,
    FormControl::BLFSearch4Edit,
    FormControl::BLFSearch5Edit,
    FormControl::BLFSearch6Edit,
    FormControl::IntSearch1Edit,
    FormControl::IntSearch2Edit,
    FormControl::IntSearch3Edit,
    FormControl::IntSearch4Edit,
    FormControl::IntSearch5Edit,
    FormControl::IntSearch6Edit,
    FormControl::ExtSearch1Edit,
    FormControl::ExtSearch2Edit,
    FormControl::ExtSearch3Edit,
    FormControl::ExtSearch4Edit,
    FormControl::ExtSearch5Edit,
    FormControl::ExtSearch6Edit,
    FormControl::InternalDialingBox,
    FormControl::CallList,
    FormControl::CurrentCallList,
    FormControl::HoldQueueList,
    FormControl::ParkedDevicesList,
    FormControl::SpeedDialListBox,
    FormControl::QueuesListBox,
};

} // namespace

TCallWindowControls::TCallWindowControls(QWidget& form, ActionFinder findAction)
    : form_(form), findAction_(std::move(findAction)) {}

bool TCallWindowControls::ActionEnabled(FormAction action) {
    platform::ui::Action* a = findAction_(FormActionName(action));
    if (a == nullptr)
        return false;
    a->update();
    return a->isEnabled() && a->isVisible();
}

bool TCallWindowControls::ExecuteAction(FormAction action, const ActionArgs& args) {
    platform::ui::Action* a = findAction_(FormActionName(action));
    if (a == nullptr)
        return false;
    if (args.tag != nullptr)
        a->setTag(args.tag);
    a->setProperty("component", args.selfComponent  ? QString::fromLatin1(FormActionName(action))
                                : args.hasComponent ? QString::fromLatin1(WindowListName(args.component))
                                                    : QString());
    const bool ran = a->execute();
    a->setProperty("component", QString());
    if (!ran)
        a->takeTag();
    return ran;
}

bool TCallWindowControls::ActionChecked(FormAction action) const {
    const platform::ui::Action* a = findAction_(FormActionName(action));
    return a != nullptr && a->isChecked();
}

void TCallWindowControls::SetActionChecked(FormAction action, bool checked) {
    if (platform::ui::Action* a = findAction_(FormActionName(action))) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

FormControl TCallWindowControls::ActiveControl() const {
    const QWidget* focused = QApplication::focusWidget();
    // A list's viewport or an edit's inner part counts as the control itself.
    for (const QWidget* w = focused; w != nullptr && w != &form_; w = w->parentWidget()) {
        const QString name = w->objectName();
        for (FormControl c : kControls)
            if (name == QLatin1String(FormControlName(c)))
                return c;
    }
    return FormControl::Other;
}

void TCallWindowControls::FocusControl(FormControl control) {
    if (QWidget* w = form_.findChild<QWidget*>(QString::fromLatin1(FormControlName(control))))
        if (w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
}

bool TCallWindowControls::IsActiveWindow() const {
    return form_.isActiveWindow();
}

TShiftState ShiftStateOf(const platform::ui::KeyStroke& stroke) {
    TShiftState shift = 0;
    if (stroke.shift)
        shift |= ssShift;
    if (stroke.alt)
        shift |= ssAlt;
    if (stroke.control)
        shift |= ssCtrl;
    return shift;
}

} // namespace console
