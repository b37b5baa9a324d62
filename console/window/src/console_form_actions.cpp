// The main window's call-control actions and call messages bound to the call-action unit, with
// the hold and code dialogs reached through the hooks the dialogs' unit sets.
#include <QApplication>
#include <QClipboard>

#include <any>

#include "console/model/console_log.h"
#include "console/window/call_actions.h"
#include "console/window/code_form.h"
#include "console/window/console_form.h"
#include "console/window/hold_form.h"
#include "platform/ui_actions.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::Action;

// What an execution of the action hands on: its tag, taken, and its component list.
ActionArgs argsOf(Action& action) {
    ActionArgs args;
    std::any tag = action.takeTag();
    // any_cast matches the exact stored type, so a tag put in as a pointer to a derived class is
    // passed over here; tags must be stored as TObject*.
    if (auto* object = std::any_cast<TObject*>(&tag))
        args.tag = *object;
    // A property that was never set reads as an empty string. hasComponent is set just on a match,
    // so it has to be tested before component means anything.
    const QString component = action.property("component").toString();
    for (WindowList list : kWindowLists)
        if (component == QLatin1String(WindowListName(list))) {
            args.hasComponent = true;
            args.component = list;
        }
    return args;
}

} // namespace

// details goes in and out: it fills the dialog first and is rewritten after a confirmed hold,
// while any other ending leaves the caller's values as they were. HoldForm hands back the same
// dialog each time, so all three fields must be set here or those of the previous hold would show.
bool TConsoleForm::ShowHoldForm(THoldDetails& details) {
    THoldForm& dialog = HoldForm();
    dialog.HeldForNumber = details.HeldForNumber;
    dialog.HeldForName = details.HeldForName;
    dialog.HeldNotesText = details.HeldNotesText;
    dialog.exec();
    // The outcome is read from HoldResult, not from what exec returns; CloseOwnDialog ends this
    // dialog through CloseWith rather than done.
    if (dialog.HoldResult != THoldForm::kConfirmed)
        return false;
    details = {dialog.HeldForNumber, dialog.HeldForName, dialog.HeldNotesText};
    return true;
}

// code is written only after OK; on any other result the caller's string is unchanged and false
// comes back.
bool TConsoleForm::ShowCodeForm(const std::string& caption, int32_t callID, std::string& code) {
    TCodeForm& dialog = MakeCodeForm(caption, callID);
    const bool ok = dialog.exec() == static_cast<int>(ModalResult::mrOk);
    if (ok)
        code = dialog.GetCode();
    // Destroys the dialog that the reference above names, so the code has to be read before this.
    FreeOwnDialog(WindowForm::CodeForm);
    return ok;
}

// Needs the form's actions to exist already, as some results of FindAction below are used without
// a null test. Run it once: handlers bound in a first run stay on the actions and refer to that
// run's TCallActions, which a second run would replace.
void TConsoleForm::installCallActions() {
    callActions_ = std::make_unique<TCallActions>(*this);
    // The lambdas below capture this reference, which names the heap object and not a local, so
    // they stay valid after the return for as long as callActions_ keeps that object.
    TCallActions& a = *callActions_;
    if (FindAction("EditPaste1") == nullptr)
        actions_->add("EditPaste1", "&Paste");
    Action* paste = FindAction("EditPaste1");
    paste->setToolTip("Paste|Inserts Clipboard contents");
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // A Qt shortcut works only while its action belongs to a widget, so Ctrl+V needs this even if
    // no menu shows the action.
    addAction(paste);
    // The handler passes on isChecked(), and Qt toggles that state on a trigger only for a
    // checkable action.
    FindAction("DisplayCamponCallsAction")->setCheckable(true);
    FindAction("DisplayCamponCallsAction")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    FindAction("RetrieveLastXFerCallAction")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

    struct Binding {
        const char* name;
        std::function<void(Action&)> run;
    };
    const Binding bindings[] = {
        {"CallControlAnswerAction", [&a](Action&) { a.CallControlAnswerActionExecute(); }},
        {"CallControlClearAction", [&a](Action&) { a.CallControlClearActionExecute(); }},
        {"BLFClearAction", [&a](Action&) { a.BLFClearActionExecute(); }},
        {"CallControlHoldAction", [&a](Action& x) { a.CallControlHoldActionExecute(argsOf(x)); }},
        {"CallControlHoldWithNotesAction",
         [&a](Action& x) { a.CallControlHoldWithNotesActionExecute(argsOf(x)); }},
        {"HoldDetailsAction", [&a](Action&) { a.HoldDetailsActionExecute(); }},
        {"CallControlRetrieveAction", [&a](Action& x) { a.CallControlRetrieveActionExecute(argsOf(x)); }},
        {"RetrieveLastXFerCallAction", [&a](Action&) { a.RetrieveLastXFerCallActionExecute(); }},
        {"CallControlToggleAction", [&a](Action&) { a.CallControlToggleActionExecute(); }},
        {"CallControlTransferAction", [&a](Action&) { a.CallControlTransferActionExecute(); }},
        {"CallControlConferenceAction", [&a](Action&) { a.CallControlConferenceActionExecute(); }},
        {"CallControlStartConferenceAction",
         [&a](Action& x) { a.CallControlStartConferenceActionExecute(argsOf(x)); }},
        {"CallControlCamponAction", [&a](Action&) { a.CallControlCamponActionExecute(); }},
        {"CallControlReEstablishAction", [&a](Action&) { a.CallControlReEstablishActionExecute(); }},
        {"CallControlParkAction", [&a](Action& x) { a.CallControlParkActionExecute(argsOf(x)); }},
        {"PersonalCallParkAction", [&a](Action& x) { a.PersonalCallParkActionExecute(argsOf(x)); }},
        {"CallControlRecordAction", [&a](Action&) { a.CallControlRecordActionExecute(); }},
        {"CallControlCallAction", [&a](Action& x) { a.CallControlCallActionExecute(argsOf(x)); }},
        {"CallControlConsultAction", [&a](Action& x) { a.CallControlConsultActionExecute(argsOf(x)); }},
        {"BlindTransferAction", [&a](Action& x) { a.BlindTransferActionExecute(argsOf(x)); }},
        {"CallControlTransferToVoicemailAction",
         [&a](Action& x) { a.CallControlTransferToVoicemailActionExecute(argsOf(x)); }},
        {"CallControlBLFAnswerAction", [&a](Action& x) { a.CallControlBLFAnswerActionExecute(argsOf(x)); }},
        {"QueueCallsAnswerAction", [&a](Action&) { a.QueueCallsAnswerActionExecute(); }},
        {"QueuedCallsAnswerNextAction", [&a](Action&) { a.QueuedCallsAnswerNextActionExecute(); }},
        {"DisplayCamponCallsAction", [&a](Action& x) { a.DisplayCamponCallsActionExecute(x.isChecked()); }},
        {"EditPaste1",
         [&a](Action&) {
             // Without text on the clipboard, for example with just an image, Qt returns an empty
             // string and the handler gets false.
             const QString text = QApplication::clipboard()->text();
             a.EditPaste1Execute(!text.isEmpty(), platform::ui::fromQt(text));
         }},
    };
    // An action that already has a handler keeps it, so whichever unit binds first wins; a name
    // with no action is skipped.
    for (const Binding& b : bindings)
        if (Action* action = FindAction(b.name); action != nullptr && !action->onExecute)
            action->onExecute = b.run;

    using Handler = void (TCallActions::*)(PostedMessage&);
    const std::pair<WindowMessage, Handler> messages[] = {
        {WindowMessage::WM_ANSWERCALL, &TCallActions::WMANSWERCALL},
        {WindowMessage::WM_ANSWERNEXTCALL, &TCallActions::WMANSWERNEXTCALL},
        {WindowMessage::WM_RETRIEVECALL, &TCallActions::WMRETRIEVECALL},
        {WindowMessage::WM_COMPLETECALL, &TCallActions::WMCOMPLETECALL},
        {WindowMessage::WM_BLINDXFERCALL, &TCallActions::WMBLINDXFERCALL},
        {WindowMessage::WM_USERRECALL, &TCallActions::WMUSERRECALL},
        {WindowMessage::WM_CALLTONECHANGE, &TCallActions::WMCALLTONECHANGE},
        {WindowMessage::WM_ASSIGNCALLSTATE, &TCallActions::WMASSIGNCALLSTATE},
        {WindowMessage::WM_MAKECALL, &TCallActions::WMMAKECALL},
        {WindowMessage::WM_HOLDNOTESACTION, &TCallActions::WMHoldNotesAction},
    };
    for (const auto& binding : messages) {
        // Copied out so that the lambda holds the member pointer by value; binding refers into
        // messages, which is gone when this function returns.
        const Handler handler = binding.second;
        SetMessageHandler(binding.first, [&a, handler](PostedMessage& m) { (a.*handler)(m); });
    }
}

} // namespace console
