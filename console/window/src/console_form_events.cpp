// The main window's doors: the agent's events, the CT driver's callbacks, the posted messages
// and the application-wide key hook.
#include "console/window/console_form.h"

#include <QApplication>
#include <QDateTime>

#include <exception>

#include "common/controls/filter_align_edit.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/display_objects.h"
#include "console/model/message_boxes.h"
#include "console/model/request_answers.h"
#include "console/model/runtime_events.h"
#include "console/model/server_events.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/texts/string_constants.h"
#include "console/window/call_window_controls.h"
#include "console/window/dial_key.h"
#include "console/window/keys.h"
#include "console/window/line_list_view.h"
#include "console/window/login_form.h"
#include "ctdriver/ctdriver_api.h"
#include "platform/ui_actions.h"
#include "platform/ui_keys.h"
#include "platform/ui_text.h"
#include "serverlink/scramble.h"
#include "serverlink/trace_log.h"

namespace console {

namespace {

std::string nameOf(void (*name)(int32_t, std::string&), int32_t code) {
    std::string text;
    name(code, text);
    return text;
}

// Replaces every occurrence of `secret` in `text` with "****".
void maskSecret(std::string& text, const std::string& secret) {
    // find matches an empty string at every position, so without this test the loop below would
    // insert stars without end.
    if (secret.empty())
        return;
    // The search goes on behind the four stars, so a secret made of stars cannot match its own
    // mask. With the secret ab, the text ab-ab is masked at 0, the search resumes at 4 and finds
    // the second one at 5.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
        text.replace(at, secret.size(), "****");
}
} // namespace

// charTyped asks this to swallow the repeats of a held key. It passes ctrl as false, so 80 does
// not count there.
bool IsCallControlKey(int code, bool ctrl) {
    switch (code) {
    case 13:
    case 19:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 45:
    case 46:
    case 107:
    case 109:
    case 113:
    case 114:
    case 115:
    case 116:
        return true;
    case 80:
        return ctrl;
    default:
        return false;
    }
}

// ---- The agent's events ----

void TConsoleForm::OperatorEvent(int32_t event) {
    try {
        const int eventType = agent_ ? agent_->P().EventType : 0;
        DispatchOperatorEvent(event, eventType, *this);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.OperatorEvent", e.what());
    }
}

void TConsoleForm::Run(OperatorEventRoutine routine) {
    TConsoleEventSink().Run(routine);
}

// ---- The CT driver's callbacks ----

void TConsoleForm::CallDeviceEvent(const CTLineEventRecord* record) {
    try {
        // The tests run left to right, so tsapi_ and record are known to be non-null before they
        // are used; the registry object has to exist already. Events of other kinds than the two
        // named, or with a CID of 0, are dropped.
        if (context_.G_Operator_Registry->ServerBasedCallControl || !tsapi_ || !tsapi_->IsLoggedIn() ||
            !record || record->CID == 0 ||
            (record->PT != PEVT_NORMAL_STATE && record->PT != PEVT_INFORMATION_CHANGE))
            return;
        GP_ProcessCTCallEvent(*record);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.CallDeviceEvent", e.what());
    }
}

void TConsoleForm::OnCTIEnvEvent(const CTEnvironmentRecord* record) {
    try {
        if (context_.G_Operator_Registry->ServerBasedCallControl || !tsapi_ || !tsapi_->IsLoggedIn() ||
            !record)
            return;
        // D is a field of fixed size, and strnlen stops at its end, so text that fills it without
        // a terminator is not read past.
        if (GP_LoggingOn())
            GP_LogFields({"TConsoleForm.OnCTIEnvEvent", "ST:" + nameOf(GP_GetCTEnvSystemType, record->P),
                          "ET:" + nameOf(GP_GetCTEnvEventType, record->E),
                          "D:" + std::string(record->D, strnlen(record->D, sizeof(record->D))),
                          "Event Status:" + nameOf(GP_GetEnvEventStatus, record->S)});
        // The snapshot is asked for by a posted message, so the driver's callback does not carry
        // it out itself; the handler registered for WM_SNAPSHOTDEVICE gets it through
        // DispatchMessage.
        if (record->P == SEVT_MONITOR && record->E == EEVT_ON) {
            GP_LogFields({"TConsoleForm.OnCTIEnvEvent",
                          "PostMessage(" + std::to_string(winId()) + ",WM_SNAPSHOTDEVICE,0,0)"});
            PostedMessage message;
            message.message = WindowMessage::WM_SNAPSHOTDEVICE;
            PostMessage(std::move(message));
        }
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.OnCTIEnvEvent", e.what());
    }
}

void TConsoleForm::OnCTIConfEvent(const CTConfirmationRecord* record) {
    try {
        if (record && GP_LoggingOn())
            GP_LogFields({"OnCTIConfEvent", "InvokeID:" + std::to_string(record->InvokeID),
                          "Status:" + nameOf(GP_GetActionError, record->Status),
                          "Error:" + std::to_string(record->Error)});
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.OnCTIConfEvent", e.what());
    }
}

void TConsoleForm::OnCTIDebugEvent(int32_t level, const std::string& text) {
    try {
        if (context_.G_Operator_Registry->ServerBasedCallControl || !context_.G_CTDebugLog)
            return;
        const std::string stamp =
            QDateTime::currentDateTime().toString("dd/MM/yy hh:mm:ss.zzz").toStdString();
        context_.G_CTDebugLog->WriteTrace(stamp + "->" + std::to_string(level) + " - " + text);
    } catch (...) {
        // The driver's debug output never disturbs it.
    }
}

// text is a copy, so the caller's string keeps its content. The password is taken from the login
// form's edit and masked both as typed and as ScrambleText writes it; without a login form the
// text returns unchanged.
std::string TConsoleForm::MaskedCommsText(std::string text) const {
    if (loginForm_) {
        const std::string password = platform::ui::fromQt(loginForm_->LoginPassword->text());
        maskSecret(text, password);
        if (!password.empty())
            maskSecret(text, serverlink::ScrambleText(password));
    }
    return text;
}

void TConsoleForm::LogCommsError(const std::string& text) {
    if (GP_LoggingOn())
        GP_LogEvent(LogField("TConsoleForm.LogCommsError") + "," + MaskedCommsText(text));
}

void TConsoleForm::LogCommsDebug(const std::string& text) {
    if (GP_LoggingOn())
        GP_LogEvent(LogField("TConsoleForm.LogCommsDebug") + "," + MaskedCommsText(text));
}

// ---- Posted messages ----

void TConsoleForm::DispatchMessage(PostedMessage& message) {
    try {
        // These three messages are answered by the form itself, so an entry in handlers_ for one
        // of them is never reached. For the rest the registered handler runs, and a message
        // without one is dropped.
        switch (message.message) {
        case WindowMessage::WM_RECONNECTSERVER:
            WMRECONNECTSERVER(message);
            return;
        case WindowMessage::WM_SHOWSALUTATIONFORM:
            WMSHOWSALUTATIONFORM(message);
            return;
        case WindowMessage::WM_LOGINUSER:
            WMLOGINUSER(message);
            return;
        default:
            break;
        }
        auto it = handlers_.find(message.message);
        if (it != handlers_.end() && it->second)
            it->second(message);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.DispatchMessage", e.what());
    }
}

void TConsoleForm::WMRECONNECTSERVER(PostedMessage&) {
    GP_LogFields({"TConsoleForm.WMRECONNECTSERVER"});
    GP_ReconnectToPrimary();
}

// The filter comes either as a plain pointer in object or owned by the message, and object wins if
// both are set. The cast checks nothing: a sender must post a TCallFilter and no other type. With
// neither pointer the message is ignored.
void TConsoleForm::WMSHOWSALUTATIONFORM(PostedMessage& message) {
    if (message.object == nullptr && message.owned == nullptr)
        return;
    GP_LogFields({"TConsoleForm.WMSHOWSALUTATIONFORM", "Showing salutation form"});
    if (context_.Services.dialogs) {
        auto* filter = reinterpret_cast<TCallFilter*>(message.object ? message.object : message.owned.get());
        context_.Services.dialogs->SalutationSetEnvironment(filter);
        context_.Services.dialogs->ShowDialogModal(ConsoleDialog::SalutationForm);
    }
}

void TConsoleForm::WMLOGINUSER(PostedMessage&) {
    GP_LogFields({"TConsoleForm.WMLOGINUSER", "Calling login procedure"});
    GP_LoginToServer();
}

// ---- The key hook ----

bool TConsoleForm::DialingBoxShowsStatusCaption() const {
    // An empty box is never a caption; without the first test a caption constant that is empty
    // would match it.
    const std::string text = EditText(WindowEdit::InternalDialingBox);
    return !text.empty() && (text == strBUSY_CAPTION || text == strFAIL_CAPTION ||
                             text == strINVALID_CAPTION || text == strDO_NOT_DISTURB_CAPTION);
}

bool TConsoleForm::inActiveWindow() const {
    return QApplication::activeWindow() == this || isActiveWindow();
}

bool TConsoleForm::ConsoleHasKeyFocus() const {
    return inActiveWindow();
}

// The two settings show opposite pictures: with OneKeyPersonalCallPark the personal park action
// has 13 while Ctrl is down and 26 when it is up, without it the ordinary park action has 26 down
// and 13 up. Callers test the registry object for null first.
void TConsoleForm::ctrlKeyChanged(bool down) {
    const TRegistryObject& settings = *context_.G_Operator_Registry;
    if (settings.OneKeyPersonalCallPark)
        SetActionImageIndex(WindowAction::PersonalCallParkAction, down ? 13 : 26);
    else
        SetActionImageIndex(WindowAction::CallControlParkAction, down ? 26 : 13);
    TCustomDisplayObject* entry = GP_SelectedDisplayObject();
    GP_SetupToolButtonState(entry);
    if (down)
        GP_SetDirectoryMenuStatus(entry);
}

// Returns true for a key dealt with here and false for one that goes on. A pressed key passes
// these stages in order: Alt combinations, Ctrl itself, Ctrl with a dial character, the virtual
// key, and last the character typed. A stage that takes the key keeps it from the later ones.
bool TConsoleForm::ApplicationEvents1Message(const platform::ui::KeyStroke& key) {
    try {
        // A missing agent does not stop the keys, just one that is there and not logged in.
        if (agent_ && !agent_->LoggedIn())
            return false;
        // An open menu takes its letters, whatever had the focus when it opened.
        if (QApplication::activePopupWidget() != nullptr)
            return false;
        const TShiftState shift = ShiftStateOf(key);
        TObject* selected = nullptr;
        if (key.type == platform::ui::KeyStroke::Type::Down)
            selected = GP_SelectedDisplayObject();
        if (key.type == platform::ui::KeyStroke::Type::Up) {
            if (key.virtualKey == platform::ui::vk::Control && context_.G_Operator_Registry)
                ctrlKeyChanged(false);
            return false;
        }
        // System keys: Alt held.
        if (key.alt && !key.control) {
            if (!inActiveWindow())
                return false;
            // Swallows the repeats, so a held Alt combination acts once.
            if (key.autoRepeat)
                return true;
            if (!key.shift && key.virtualKey == platform::ui::vk::F1 + 3)
                return false; // Alt+F4 closes the window
            return key.virtualKey != 0 && key.virtualKey != platform::ui::vk::Menu &&
                   ProcessGlobalKey(key.virtualKey, shift, selected);
        }
        // The key itself.
        if (!key.autoRepeat) {
            // This comes before the focus test, so the park picture follows Ctrl even while
            // another window of the program is active.
            if (key.virtualKey == platform::ui::vk::Control) {
                if (context_.G_Operator_Registry)
                    ctrlKeyChanged(true);
                return true;
            }
            if (!ConsoleHasKeyFocus())
                return false;
            if (key.control) {
                // The character is worked out from the key, as the text of a key pressed with Ctrl
                // need not be the digit. Ctrl+5 gives Key_5 - Key_0 = 5, and '0' + 5 is '5', which
                // is dialled with ssCtrl and no selected entry.
                const char c = key.qtKey == Qt::Key_NumberSign ? '#'
                               : key.qtKey == Qt::Key_Asterisk ? '*'
                               : key.qtKey >= Qt::Key_0 && key.qtKey <= Qt::Key_9
                                   ? static_cast<char>('0' + (key.qtKey - Qt::Key_0))
                                   : '\0';
                if (c != '\0') {
                    ProcessDialKey(nullptr, c, ssCtrl, "", false, false, false);
                    return true;
                }
            }
            // Return is held back from the virtual-key routine so that it arrives in charTyped as
            // code 13 and can dial the number in the box. A key that KP_ProcessVirtualKey does not
            // take goes on as a character.
            if (key.virtualKey != platform::ui::vk::Return && key.virtualKey != 0 &&
                KP_ProcessVirtualKey(key.virtualKey, shift, selected))
                return true;
        }
        // The character it types.
        if (key.text.size() != 1 || key.control)
            return false;
        return charTyped(key.text[0], key.autoRepeat, key.shift, selected);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ApplicationEvents1Message", e.what());
        return false;
    }
}

bool TConsoleForm::charTyped(char c, bool repeat, bool shift, TObject* selected) {
    const auto code = static_cast<unsigned char>(c);
    // A held 5 has code 53 and goes on repeating, while a held Return, code 13, acts once.
    if (repeat && IsCallControlKey(code, false))
        return true;
    (void)shift;
    if (!ConsoleHasKeyFocus())
        return false;
    if (code == 8 && DialingBoxShowsStatusCaption())
        return false;
    TFilterAlignEdit* dialBox = Edit(WindowEdit::InternalDialingBox);
    if (code == 13) {
        // With a real number in the box Return dials it. An empty box or a status caption lets 13
        // fall through, past the edit test below that exempts it, to KP_ProcessCharKey with the
        // selected entry.
        const std::string number = EditText(WindowEdit::InternalDialingBox);
        if (!number.empty() && !DialingBoxShowsStatusCaption()) {
            ProcessDialKey(nullptr, 13, 0, number, false, false, false);
            return true;
        }
    }
    // Typing in another filter edit, such as a search field, stays with that edit. The dialling
    // box is let through, so digits typed there reach ProcessDialKey.
    auto* focusedEdit = dynamic_cast<TFilterAlignEdit*>(QApplication::focusWidget());
    if (focusedEdit && focusedEdit != dialBox && code != 13)
        return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        if (!inActiveWindow() || DialingBoxShowsStatusCaption())
            return false;
        // With no filter edit focused, a letter starts a search in the first visible panel of this
        // order. The letter is inserted by hand because returning true keeps the keystroke from
        // reaching the newly focused edit.
        if (!focusedEdit) {
            for (auto [panel, edit] : {std::pair{"BusyLampPanel", WindowEdit::BusyLampSearch1},
                                       std::pair{"InternalExtensionsPanel", WindowEdit::InternalSearch1},
                                       std::pair{"ExternalExtensionsPanel", WindowEdit::ExternalSearch1}}) {
                const QWidget* p = findControl(panel);
                if (p && p->isVisible()) {
                    TFilterAlignEdit* search = Edit(edit);
                    search->setFocus();
                    search->insert(QString(QChar(c)));
                    return true;
                }
            }
        }
        return false;
    }
    if (c == '#' || c == '*' || (c >= '0' && c <= '9')) {
        // While the selected current call is a paging call, the digit is not dialled here. row is
        // checked at both ends first, since it comes from the list control and indexes the
        // context's own lines.
        const int row = CurrentCallList->ItemIndex();
        if (row >= 0 && row < context_.CurrentCallList.Count()) {
            const auto* line = AsLine<TCallDisplayObject>(context_.CurrentCallList.Line(row));
            if (line && line->Call && line->Call->CallInstance == kCallInstancePaging)
                return false;
        }
        if (!strBUSY_CAPTION.empty() && EditText(WindowEdit::InternalDialingBox) == strBUSY_CAPTION)
            return false;
        ProcessDialKey(selected, c, 0, "", false, false, false);
        return true;
    }
    // The result is false whatever the routine did, so the character also goes on to the focused
    // widget.
    KP_ProcessCharKey(static_cast<unsigned char>(c), selected);
    return false;
}

void TConsoleForm::ApplicationEvents1Activate() {
    try {
        CheckNumLockState();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ApplicationEvents1Activate", e.what());
    }
}

void TConsoleForm::ApplicationEvents1Deactivate() {
    try {
        ResetNumLockState();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ApplicationEvents1Deactivate", e.what());
    }
}

// Qt gives a program neither the state of the NumLock key nor a way to press it; the keypad's
// digits arrive as digits whatever the state, so the console does without it.
void TConsoleForm::CheckNumLockState() {
    if (!numLockNoted_) {
        numLockNoted_ = true;
        GP_LogFields({"TConsoleForm.CheckNumLockState", "NumLock state not available on this platform"});
    }
}

// Called on deactivation; CheckNumLockState changes no key state, so there is nothing to put back.
void TConsoleForm::ResetNumLockState() {}

} // namespace console
