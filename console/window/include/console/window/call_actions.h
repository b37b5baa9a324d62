// The main window's call-control actions and the handlers of the call messages posted to it.
// Each action works on the selected call of the current, held or queued list and sends its
// request on one of two roads chosen by "Server Based Call Control": through the agent (the
// invoke ID kept in its slot) or through the CT driver binding. Work that must run after a modal
// dialog or after the current event is posted to the window as a message, whose handler here
// runs it. No Qt: the window binds its actions and messages to these, tests call them directly.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/model/window_services.h"
#include "console/window/call_window.h"

namespace console {

class TCallObject;
class TCustomDisplayObject;

// What the hold dialog shows and gives back.
struct THoldDetails {
    std::string HeldForNumber;
    std::string HeldForName;
    std::string HeldNotesText;
};

// The two dialogs the actions and messages open; the window provides them, tests fake them.
class TCallActionDialogs {
public:
    virtual ~TCallActionDialogs() = default;
    // The hold dialog, modally, filled with `details`; true (and `details` as edited) when it
    // closed with a hold result of 0.
    virtual bool ShowHoldForm(THoldDetails& details) = 0;
    // The code dialog for the call, modally, under `caption`; true with the code on OK.
    virtual bool ShowCodeForm(const std::string& caption, int32_t callID, std::string& code) = 0;
};

// The completion types of the call-completion request, by name for the log.
enum TCompletionType : int32_t {
    QDXCC_TYPE_HOLD = 0,
    QDXCC_TYPE_TRANSFER = 1,
    QDXCC_TYPE_CAMPON = 2,
    QDXCC_TYPE_PARK = 3,
    QDXCC_TYPE_EXTERNALPARK = 4,
};
const char* CompletionTypeName(int32_t type);

// The agent call states of the assign-call-state request, as the log names them ("Unknown(n)"
// for others).
enum TAgentCallState : int32_t {
    QDXNCS_ACCEPTCALL = 0,
    QDXNCS_REJECTCALL = 1,
    QDXNCS_CONNECTCALL = 2,
    QDXNCS_COMPLETECALL = 3,
};
std::string AgentCallStateName(int32_t state);

class TCallActions {
public:
    explicit TCallActions(TCallActionDialogs& dialogs) : dialogs_(dialogs) {}

    // The directory entry the action applies to: the object in its tag, else (while the main
    // window is active) the entry selected in the focused directory list; none otherwise.
    static TCustomDisplayObject* GetActionExecuteObj(TObject* tag);

    // The actions; `args` carries the action's component and tag.
    void CallControlAnswerActionExecute();
    void CallControlClearActionExecute();
    void BLFClearActionExecute();
    void CallControlHoldActionExecute(const ActionArgs& args = {});
    void CallControlHoldWithNotesActionExecute(const ActionArgs& args = {});
    void HoldDetailsActionExecute();
    void CallControlRetrieveActionExecute(const ActionArgs& args = {});
    void RetrieveLastXFerCallActionExecute();
    void CallControlToggleActionExecute();
    void CallControlTransferActionExecute();
    // Completes the consultation of the held call, whichever call is selected, as Complete
    // Transfer does on the consultation; nothing when no consultation is held.
    void CompleteHeldConsultation();
    void CallControlConferenceActionExecute();
    void CallControlStartConferenceActionExecute(const ActionArgs& args = {});
    void CallControlCamponActionExecute();
    void CallControlReEstablishActionExecute();
    void CallControlParkActionExecute(const ActionArgs& args = {});
    void PersonalCallParkActionExecute(const ActionArgs& args = {});
    void PerformPark(const ActionArgs& args, bool personal);
    void CallControlRecordActionExecute();
    void CallControlCallActionExecute(const ActionArgs& args = {});
    void CallControlConsultActionExecute(const ActionArgs& args = {});
    void BlindTransferActionExecute(const ActionArgs& args = {});
    void CallControlTransferToVoicemailActionExecute(const ActionArgs& args = {});
    void CallControlBLFAnswerActionExecute(const ActionArgs& args = {});
    void QueueCallsAnswerActionExecute();
    void QueuedCallsAnswerNextActionExecute();
    // `ticked`: the action's check state after its click.
    void DisplayCamponCallsActionExecute(bool ticked);
    // The clipboard's text (none: `hasText` false) into the dialling box.
    void EditPaste1Execute(bool hasText, const std::string& clipboardText);

    // The call messages (the message's object, when it has one, is freed by its end).
    void WMANSWERCALL(PostedMessage& message);
    void WMANSWERNEXTCALL(PostedMessage& message);
    void WMRETRIEVECALL(PostedMessage& message);
    void WMCOMPLETECALL(PostedMessage& message);
    void WMBLINDXFERCALL(PostedMessage& message);
    void WMUSERRECALL(PostedMessage& message);
    void WMCALLTONECHANGE(PostedMessage& message);
    void WMASSIGNCALLSTATE(PostedMessage& message);
    void WMMAKECALL(PostedMessage& message);
    void WMHoldNotesAction(PostedMessage& message);

private:
    // Complete Transfer of the held consultation call to `call` (the consultation).
    void transferTo(TCallObject* call);
    // The clear of steps 4 to 6 (after the guards), shared with the busy-lamp clear.
    void clearCall(const char* routine, TCallObject& call);
    // The number the call, consult and blind-transfer actions work on.
    std::string dialNumber(const ActionArgs& args, bool speedDials, TCustomDisplayObject*& entry);

    TCallActionDialogs& dialogs_;
};

// The number of the selected call: the selected current call's CallForExt, else its
// XFerToDisplayNo; empty without one.
std::string SelectedCallNumber();

} // namespace console
