/*
 * Turns dialled keys and whole numbers into calls, transfers or tones. ProcessDialKey guards
 * against re-entry and hands over to dialKey, which either adds a typed character to the dialling
 * box or takes a complete number, classifies its destination and then calls transfer or makeCall.
 * A transfer without consultation takes two passes: the first sets WaitForBlindXFer and starts a
 * timer, and a later one that finds the flag set carries it out. The flags in the window's DialKey
 * state, TCallEvents and the invoke IDs tie these passes to the server's answers. Requests go to
 * the server agent or to the telephony driver, mostly by the ServerBasedCallControl setting.
 */
#include "console/window/dial_key.h"

#include <chrono>

#include "call_requests.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_lists.h"
#include "console/model/call_model_links.h"
#include "console/model/call_objects.h"
#include "console/model/call_prompts.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/operator_object.h"
#include "console/model/owning_search_list.h"
#include "console/model/park_devices.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/names/code_names.h"
#include "console/window/keys.h"
#include "platform/loop.h"

namespace console {

using namespace calls;

namespace {

constexpr const char* kName = "ProcessDialKey";

// Creates the shared TCallEvents on first use, so callers can keep the reference without a null
// test. The context owns the object.
TCallEvents& callEvents() {
    TConsoleContext& c = context();
    if (!c.CallEvents)
        c.CallEvents = std::make_unique<TCallEvents>();
    return *c.CallEvents;
}

// May be null, so callers test the pointer before they start or stop a timer.
TAppTimer* appTimer() {
    return context().G_AppTimer.get();
}

void stopDialTimer() {
    if (TAppTimer* timer = appTimer())
        timer->SetDialTimerActive(false);
}

void stopConsultTimer() {
    if (TAppTimer* timer = appTimer())
        timer->SetConsultTransferTimer(false);
}

// Gives an empty string when there is no window, which callers can't tell from an empty box.
std::string dialingText() {
    ConsoleWindow* window = context().Services.window;
    return window ? window->EditText(WindowEdit::InternalDialingBox) : std::string();
}

void setDialingText(const std::string& value) {
    if (ConsoleWindow* window = context().Services.window)
        window->SetEditText(WindowEdit::InternalDialingBox, value);
}

void focusDialingBox() {
    if (TCallWindow* window = callWindow())
        window->FocusControl(FormControl::InternalDialingBox);
}

std::string operatorDevice() {
    return settings().UserExt;
}

bool isDialDigit(int key) {
    return key == '#' || key == '*' || (key >= '0' && key <= '9');
}

// Adapts the name functions that fill an output argument, so that their result can stand inside a
// log expression.
std::string codeName(void (*name)(int32_t, std::string&), int32_t code) {
    std::string out;
    name(code, out);
    return out;
}

// The log line of a call the dial key works with (the transfer call or the selected one).
void logCall(const char* label, const TCallObject& call) {
    // A call without a linked call logs -1 for both linked IDs.
    const TCallObject* linked = call.LinkedCall;
    GP_LogFields({kName, label, "CTCID:" + std::to_string(call.CTCallID),
                  "IPCID:" + std::to_string(call.IPCallID),
                  "CTLinkCID:" + std::to_string(linked ? linked->CTCallID : -1),
                  "IPLinkCID:" + std::to_string(linked ? linked->IPCallID : -1),
                  "CallStatus:" + codeName(GP_GetCallStatus, call.CallStatus),
                  "CallCategory:" + codeName(GP_GetCallCategory, call.CallCategory),
                  "OverridePresence:" + yesNo(call.OverridePresence)});
}

// Where a dialled number goes.
struct TDestination {
    // True for a park device in use, a queue, or an internal device flagged as monitored. It stays
    // false for external and unknown numbers, and transfer then prefers the service queue.
    bool monitored = false;
    // Set for internal devices alone, from the active-call state of a monitored display line.
    bool busy = false;
    // Borrowed from the context's lists, like queue below. classify returns at its first match, so
    // at most one of the two is set.
    TParkDevice* parkDevice = nullptr;
    TQDXQueue* queue = nullptr;
    // Filled for external numbers and empty otherwise, so prefix + number + suffix works for both
    // kinds.
    std::string prefix, suffix;
    std::string name, email;
};

// Looks in a fixed order: external number, park device, internal device, queue. The first match
// wins, and a number found nowhere is left as an unmonitored internal one. It also has side
// effects: it can record the dialled device in the window and the queue on the call.
void classify(TDestination& d, const std::string& lookup, TCallObject* call) {
    TConsoleContext& c = context();
    TCallWindow* window = callWindow();
    const TRegistryObject& s = settings();
    if (!GP_IsInternalNumber(lookup)) {
        d.prefix = s.GetExternalAccessNo();
        d.suffix = s.ExternalSuffix;
        GP_LogFields({kName, "External"});
        return;
    }
    GP_LogFields({kName, "Internal"});
    // A park device that is free doesn't count as a match, and the search goes on to the device
    // and queue lists.
    if (c.G_ParkDeviceList)
        if (TParkDevice* park = c.G_ParkDeviceList->Find(lookup);
            park != nullptr && park->Kind != kParkDeviceFree) {
            d.parkDevice = park;
            d.monitored = true;
            d.name.clear();
            d.email.clear();
            return;
        }
    if (c.G_InternalDeviceList)
        if (const int index = c.G_InternalDeviceList->IndexOf(lookup); index >= 0) {
            TInternalDevice* device = c.G_InternalDeviceList->At(index);
            // The device's data is copied into the window's state, and LastDialledDevice points at
            // that copy, not at the list entry. KP_ProcessDialingBoxCharKey later reads
            // FailedCallID through this pointer, so the window's state must outlive it.
            if (window != nullptr) {
                TDialledDevice& dialled = window->DialKey.DialledDevice;
                dialled.Number = device->DeviceNumber;
                dialled.DoNotDisturb = device->DoNotDisturb;
                dialled.FailedCallID = device->FailedCallID;
                callEvents().LastDialledDevice = &dialled;
            }
            d.monitored = device->DeviceMonitored;
            // The first monitored line decides whether the device is busy, and later lines aren't
            // looked at. Without such a line, busy stays false.
            for (const TDisplayObject* line : device->DisplayObjects)
                if (line != nullptr && line->IsMonitored()) {
                    d.busy = line->HasActiveCall();
                    break;
                }
            // A number dialled with the voicemail prefix is not treated as busy, so it isn't
            // camped on. With prefix "7" and length 1, the text "7201" clears busy. With length 2
            // the compared part is "72", which differs from "7", and busy stays set.
            const std::string& vmPrefix = s.VoicemailPrefix;
            const int vmLength = s.VoicemailPrefixLength;
            if (d.busy && !vmPrefix.empty() && vmLength > 0 &&
                dialingText().substr(0, static_cast<size_t>(vmLength)) == vmPrefix)
                d.busy = false;
            return;
        }
    if (c.G_QueueIndex)
        if (const int index = c.G_QueueIndex->IndexOfQueueRef(lookup); index >= 0) {
            d.queue = c.G_QueueIndex->At(index);
            d.monitored = true;
            // Replaces the name and e-mail that dialKey took from the contact, so it matters that
            // classify runs after the contact lookup.
            d.name = d.queue->Name;
            d.email.clear();
            if (call != nullptr)
                call->TransferQueue = d.queue->QueueRef;
            return;
        }
    d.monitored = false;
}

// Waits for the server's answers to a move and the blind transfer that follows it, at most
// "Server Requests Time Out MS"; without an answer the transfer is given up.
void waitForMove(TCallObject& call, const std::string& reason) {
    // ProcessingDialKey is still set during this wait, so a key that arrives meanwhile is turned
    // away by ProcessDialKey.
    TInvokeIDs& ids = consoleInvokeIDs();
    const int32_t bound = settings().ServerRequestsTimeOutMS;
    // Both IDs must be zero, since the wait covers the move and the blind transfer after it. A
    // time-out setting of zero or less becomes 15000 ms.
    const bool answered =
        platform::EventLoop::waitServing([&ids] { return ids.MoveCall == 0 && ids.BlindTransfer == 0; },
                                         std::chrono::milliseconds(bound > 0 ? bound : 15000));
    if (answered)
        return;
    GP_LogFields({kName, "No answer from the server", "MoveCall: " + std::to_string(ids.MoveCall),
                  "BlindTransfer: " + std::to_string(ids.BlindTransfer)});
    // Zeroing the IDs and flags ends the pending state. If BlindTransferActive stayed set,
    // ProcessDialKey would refuse all further keys.
    ids.MoveCall = 0;
    ids.BlindTransfer = 0;
    // The pointer is cleared only while it still names this call, so that another call recorded
    // during the wait is kept.
    if (ids.MoveCallObj() == &call)
        ids.MoveCallObj() = nullptr;
    ids.MoveCallReason.clear();
    call.MovingCall = false;
    callEvents().BlindTransferActive = false;
    inform(reason == "Campon" ? "Unable to camp-on call." : "Unable to transfer call.");
}

// Starts the transfer without waiting for its answer. The return code is logged and not passed
// back to the caller.
void serverBlindTransfer(const std::string& label, int32_t callID, const std::string& number) {
    TInvokeIDs& ids = consoleInvokeIDs();
    GP_LogFields({kName, "G_OperatorOBJ.BlindTransfer(" + operatorDevice() + "," + std::to_string(callID) +
                             "," + number + ")"});
    const int32_t rc = request([&](agent::TQDXAgent& a) {
        return a.BlindTransfer(ids.BlindTransfer, operatorDevice(), callID, number);
    });
    GP_LogFields({kName, label + ReturnCodeName(rc), "Invoke: " + std::to_string(ids.BlindTransfer)});
}

void driverBlindTransfer(int32_t ctCallID, const std::string& number) {
    GP_LogFields(
        {kName, "TBlindTransfer(" + std::to_string(ctCallID) + "," + operatorDevice() + "," + number + ")"});
    TTSAPI* ct = driver();
    // Without a driver the result is -1, which is logged like any other return code.
    const int rc = ct ? ct->TBlindTransfer(ctCallID, operatorDevice(), number) : -1;
    GP_LogFields({kName, "TBlindTransfer - " + actionError(rc)});
}

// The two paths name the same call by different IDs: the server takes IPCallID and the driver
// takes CTCallID. They must not be mixed.
void consultationTransfer(const TCallObject& call, const std::string& number) {
    if (settings().ServerBasedCallControl) {
        TInvokeIDs& ids = consoleInvokeIDs();
        GP_LogFields({kName, "G_OperatorOBJ.ConsultationTransfer(" + operatorDevice() + "," +
                                 std::to_string(call.IPCallID) + "," + number + ")"});
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.ConsultationTransfer(ids.ConsultationTransfer, operatorDevice(), call.IPCallID, number);
        });
        GP_LogFields({kName, "G_OperatorOBJ.ConsultationTransfer - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.ConsultationTransfer)});
    } else {
        GP_LogFields({kName, "TConsultationTransfer(" + std::to_string(call.CTCallID) + "," +
                                 operatorDevice() + "," + number + ")"});
        TTSAPI* ct = driver();
        const int rc = ct ? ct->TConsultationTransfer(call.CTCallID, operatorDevice(), number) : -1;
        GP_LogFields({kName, "TConsultationTransfer - " + actionError(rc)});
    }
}

// Chooses between four routes: consultation, a move through the service queue, a blind transfer by
// the server, and one by the driver. The caller has already classified the destination, and call
// must be the connected call.
void transfer(TCallObject& call, TDestination& d, const std::string& lookup, const std::string& dialString,
              bool consultation, bool campon, bool reEstablish) {
    TCallWindow* window = callWindow();
    TDialKeyState* state = window ? &window->DialKey : nullptr;
    const TRegistryObject& s = settings();
    const bool serverPath = s.ServerBasedCallControl;
    const std::string fullNumber = d.prefix + dialString + d.suffix;
    GP_LogFields({kName, "Transfer"});
    call.XFerToDialledNo = GP_Trim(dialingText());
    // A missing window state also leads to a consultation transfer, because the waiting flag can't
    // be read then. Past this point state is not null.
    if (consultation || state == nullptr || !state->WaitForBlindXFer) {
        consultationTransfer(call, fullNumber);
        return;
    }

    TCallEvents& events = callEvents();
    // Stays set after a blind transfer request has gone out, so ProcessDialKey turns keys away
    // meanwhile. The exits below that give up, or that switch to consultation, clear it again.
    events.BlindTransferActive = true;
    stopConsultTimer();
    GP_LogFields({kName, "(not ConsultationTransfer) and (G_WaitForBlindXFer)"});
    call.MovingCall = true;
    std::string reason = campon ? "Campon" : "Transfer";
    if (d.queue != nullptr) {
        GP_LogFields({kName, "Transfering call to queue", "QueueRef:" + d.queue->QueueRef,
                      "QueueName:" + d.queue->Name, "Location:" + d.queue->Location});
    } else if (d.parkDevice != nullptr) {
        GP_LogFields({kName, "Transfering call to park device", "Device:" + d.parkDevice->GetName()});
    } else {
        const std::string text = dialingText();
        call.XFerToDialledNo = text;
        GP_LogFields({kName, "Add data to call"});
        std::vector<std::pair<std::string, std::string>> packets = {
            {"Console_DataAddedBy", GP_OwnClientReference()}};
        // Needs both the setting and the caller's flag. The general AutoCampon setting works
        // without either.
        const bool reEstablishCampon = s.AutoCamponReEstablish && reEstablish;
        // Camp-on data is attached for busy and for unmonitored destinations, but only a busy one
        // changes the reason. A monitored busy extension under AutoCampon gets campon true and
        // reason "Campon". An external number gets the Console_AutoCampon packet and keeps
        // "Transfer". This must come before the packets below, which carry the reason.
        if ((d.busy || !d.monitored) && (reEstablishCampon || s.AutoCampon)) {
            GP_LogFields({kName, reEstablishCampon ? "Re-Establish Auto Campon" : "Auto Campon"});
            if (d.busy) {
                campon = true;
                reason = "Campon";
            }
            packets.emplace_back("Console_AutoCampon", "");
        }
        packets.emplace_back("Console_TransferToDisplayExt", text);
        packets.emplace_back("Console_TransferToDialledNumber", text);
        packets.emplace_back("Console_CallForExt", lookup);
        packets.emplace_back("Console_CallForName", d.name);
        packets.emplace_back("Console_CallForEMail", d.email);
        packets.emplace_back("Console_CallReason", reason);
        // The packets are attached before the call is moved. The first one that fails ends the
        // transfer.
        for (const auto& [label, data] : packets)
            if (!attachPacket(kName, call.IPCallID, label, data)) {
                // The call stays with the operator.
                inform(reason == "Campon" ? "Unable to camp-on call." : "Unable to transfer call.");
                // All three flags are undone, so that the next attempt starts again from the first
                // pass.
                events.BlindTransferActive = false;
                call.MovingCall = false;
                state->WaitForBlindXFer = false;
                return;
            }
    }
    GP_LogFields({kName, "DeviceBusy:" + yesNo(d.busy), "DeviceMonitored:" + yesNo(d.monitored),
                  "CampOn:" + yesNo(campon),
                  "G_Operator_Registry.BLFCallsToSrvceQ:" + yesNo(s.SendBLFCallsToServiceQueue),
                  "G_Operator_Registry.BLFCallWaitingEnabled:" + yesNo(s.BLFDevicesHaveCallWaiting)});

    // Queues and park devices are always reached directly. Other destinations go through the
    // service queue when they are unmonitored or camped on. A monitored idle device needs
    // SendBLFCallsToServiceQueue, and a busy one without camp-on needs BLFDevicesHaveCallWaiting
    // as well. An empty queue reference rules this route out.
    const std::string serviceQueue = ServiceQueueRef();
    const bool throughServiceQueue =
        !serviceQueue.empty() && d.queue == nullptr && d.parkDevice == nullptr &&
        (!d.monitored || campon || (!d.busy && s.SendBLFCallsToServiceQueue) ||
         (d.busy && s.SendBLFCallsToServiceQueue && s.BLFDevicesHaveCallWaiting));
    TInvokeIDs& ids = consoleInvokeIDs();
    if (throughServiceQueue) {
        // The reason and the call are recorded before the request, so they are in place when its
        // answer is handled.
        ids.MoveCallReason = reason;
        ids.MoveCallObj() = &call;
        GP_LogFields({kName, "RequestMoveCall(" + std::to_string(call.IPCallID) + "," + serviceQueue + ",)"});
        const int32_t rc = request([&](agent::TQDXAgent& a) {
            return a.QDXRequestMoveCall(ids.MoveCall, call.IPCallID, serviceQueue, "");
        });
        GP_LogFields(
            {kName, "QDXRequestMoveCall - " + ReturnCodeName(rc), "Invoke: " + std::to_string(ids.MoveCall)});
        // When the move request could not be sent there is no answer to wait for, and the call is
        // transferred blind to the full number, including external prefix and suffix.
        if (rc == agent::kSent) {
            waitForMove(call, reason);
        } else {
            const std::string number = GP_Trim(fullNumber);
            if (serverPath)
                serverBlindTransfer("G_OperatorOBJ.BlindTransfer - ", call.IPCallID, number);
            else
                driverBlindTransfer(call.CTCallID, number);
        }
    } else {
        GP_LogFields({kName, "DeviceBusy:" + yesNo(d.busy),
                      "G_Operator_Registry.ServerBasedBlindXFer:" + yesNo(s.ServerBasedBlindTransfer),
                      "G_Operator_Registry.ServerCallControl:" + yesNo(serverPath),
                      "G_Operator_Registry.BLFCallWaitingEnabled:" + yesNo(s.BLFDevicesHaveCallWaiting)});
        // A server blind transfer to a busy device needs call waiting. With busy true and
        // BLFDevicesHaveCallWaiting false, the else branch runs even when the server is in
        // control.
        if ((s.ServerBasedBlindTransfer || serverPath) && (s.BLFDevicesHaveCallWaiting || !d.busy)) {
            ids.BlindTransferReason = "BLF Transfer";
            ids.MoveCallObj() = &call;
            serverBlindTransfer("BlindTransfer - ", call.IPCallID, dialString);
        } else {
            // The call comes back to the operator when the destination does not take it.
            call.AutoRetrieve = true;
            if (serverPath) {
                consultationTransfer(call, GP_Trim(dialString));
                // A consultation transfer replaces the blind one here, so the blind-transfer guard
                // is lifted at once. The driver branch below leaves it set.
                events.BlindTransferActive = false;
            } else {
                driverBlindTransfer(call.CTCallID, dialString);
            }
        }
    }
    // The second pass is over, whichever route was taken. The next number for a connected call
    // starts with the waiting pass again.
    state->WaitForBlindXFer = false;
}

// fullNumber must already hold prefix and suffix. For a parked call the packet is attached first,
// and if that fails no call is made. Without a service queue the packet is left out and the call
// still goes ahead.
void makeCall(const TDestination& d, const std::string& fullNumber) {
    const std::string serviceQueue = ServiceQueueRef();
    if (d.parkDevice != nullptr && d.parkDevice->Kind == kParkDeviceParked &&
        d.parkDevice->Device != nullptr && d.parkDevice->ParkedCall != nullptr && !serviceQueue.empty()) {
        // Dialling one's own park device marks its parked call as coming back from park.
        GP_LogFields({kName, "Add queue data to call"});
        if (!attachPacket(kName, d.parkDevice->ParkedCall->IPCallID, "Revert Status", text("From Park"),
                          serviceQueue)) {
            inform("Unable to make call.");
            return;
        }
    }
    if (settings().ServerBasedCallControl) {
        TInvokeIDs& ids = consoleInvokeIDs();
        GP_LogFields({kName, "G_OperatorOBJ.MakeCall(" + operatorDevice() + "," + fullNumber + ")"});
        const int32_t rc = request(
            [&](agent::TQDXAgent& a) { return a.MakeCall(ids.MakeCall, operatorDevice(), fullNumber); });
        GP_LogFields({kName, "G_OperatorOBJ.MakeCall - " + ReturnCodeName(rc),
                      "Invoke: " + std::to_string(ids.MakeCall)});
    } else {
        GP_LogFields({kName, "TMakeCall(" + operatorDevice() + "," + fullNumber + ")"});
        TTSAPI* ct = driver();
        const int rc = ct ? ct->TMakeCall(operatorDevice(), fullNumber) : -1;
        GP_LogFields({kName, "TMakeCall - " + actionError(rc)});
    }
}

// Compares the ID that belongs to the active control path. With server control, two objects with
// IPCallID 12 match even if their CTCallID values differ.
bool sameCall(const TCallObject& a, const TCallObject& b) {
    return settings().ServerBasedCallControl ? a.IPCallID == b.IPCallID : a.CTCallID == b.CTCallID;
}

// Null when nothing is selected, when the index is out of range, or when the selected line is not
// a call line.
TCallObject* selectedCurrentCall() {
    const TLineList& lines = context().CurrentCallList;
    const int selected = lines.View().ItemIndex();
    if (selected < 0 || selected >= lines.Count())
        return nullptr;
    const auto* line = AsCallLine(lines.Line(selected));
    return line ? line->Call : nullptr;
}

// The body of ProcessDialKey past its guards; the caller clears the running flag.
void dialKey(TCallWindow* window, TObject* displayObject, int key, TShiftState shift, const std::string& inNo,
             bool consultation, bool campon, bool reEstablish) {
    TDialKeyState* state = window ? &window->DialKey : nullptr;
    const TRegistryObject& s = settings();
    TCallEvents& events = callEvents();
    GP_LogFields({kName,
                  "Key:" + (key == kEnter ? std::string("KEY_MULTI_FUNCTION") : std::string(1, char(key))),
                  "InNo:" + inNo, "DialingText:" + dialingText(), "Consultation:" + yesNo(consultation),
                  "Campon:" + yesNo(campon), "ReEstablish:" + yesNo(reEstablish),
                  "G_ProcessingDialKey:" + yesNo(state && state->ProcessingDialKey),
                  "G_WaitForBlindXFer:" + yesNo(state && state->WaitForBlindXFer)});
    TCallObject* transferObj = events.HeldConsultationCall;
    if (transferObj == nullptr)
        GP_LogFields({kName, "G_TransferObj = nil"});
    else
        logCall("G_TransferObj", *transferObj);

    // Enter without a number has nothing to dial or to add to the box.
    if (inNo.empty() && key == kEnter)
        return;
    // A blank inNo means that key is one typed character. Otherwise inNo is a whole number and
    // goes into the box, because the code below reads the number back from there.
    const bool typed = GP_Trim(inNo).empty();
    if (!typed)
        setDialingText(inNo);

    // Stays null when no current call is selected, and the number then starts a new call instead
    // of a transfer.
    TCallObject* call = nullptr;
    const TLineList& current = context().CurrentCallList;
    const int selected = current.View().ItemIndex();
    if (selected >= 0 && selected < current.Count()) {
        // With several lines the conference controller takes precedence over the selected call.
        // GetConfController falls back to the selection if there is none.
        if (current.Count() > 1) {
            GP_LogFields({kName, "Find conference controller"});
            call = GetConfController();
        } else {
            call = selectedCurrentCall();
        }
        // A selected line without a call ends the handling here. Going on with null would place a
        // new call.
        if (call == nullptr) {
            GP_LogFields({kName, "CallMatchingObj = nil"});
            return;
        }
        logCall("CallMatchingObj", *call);
        // With an unconnected call selected nothing happens at all: a typed character isn't even
        // added to the box.
        if (call->CallStatus != kCallStatusConnected)
            return;
        // The held consultation call can't be the call that is transferred.
        if (transferObj != nullptr && sameCall(*transferObj, *call))
            return;
        // Here the digit is sent into the call as a tone and the dialling box stays unchanged, so
        // no dial timer is started either.
        if (call->CallCategory == 4 && (shift & ssCtrl) != 0 && isDialDigit(key)) {
            const std::string digit(1, char(key));
            if (s.ServerBasedCallControl) {
                TInvokeIDs& ids = consoleInvokeIDs();
                GP_LogFields({kName, "G_OperatorOBJ.GenerateDigit(" + operatorDevice() + "," +
                                         std::to_string(call->IPCallID) + "," + digit + ",DM_DTMF)"});
                const int32_t rc = request([&](agent::TQDXAgent& a) {
                    return a.GenerateDigit(ids.GenerateDigit, operatorDevice(), call->IPCallID, digit, 2);
                });
                GP_LogFields({kName, "G_OperatorOBJ.GenerateDigit - " + ReturnCodeName(rc),
                              "Invoke: " + std::to_string(ids.GenerateDigit)});
            } else {
                GP_LogFields({kName, "TMediaGenerateDigit(" + std::to_string(call->CTCallID) + "," +
                                         operatorDevice() + "," + digit + ",DM_DTMF)"});
                TTSAPI* ct = driver();
                const int rc = ct ? ct->TMediaGenerateDigit(call->CTCallID, operatorDevice(),
                                                            static_cast<uint8_t>(key), 2)
                                  : -1;
                GP_LogFields({kName, "TMediaGenerateDigit - " + actionError(rc)});
            }
            return;
        }
    }

    if (typed) {
        setDialingText(dialingText() + char(key));
        callModelLinks().SetupToolButtonState();
        (void)displayObject;
        // The timer is switched off before it is switched on again, so that with AutoDial its wait
        // begins anew after the latest character.
        stopDialTimer();
        if (s.AutoDial) {
            if (TAppTimer* timer = appTimer())
                timer->SetDialTimerActive(true);
            GP_LogFields({kName, "G_AppTimer.DialTimerOn:Yes"});
        } else {
            GP_LogFields({kName, "Not set. G_AppTimer.DialTimerOn:No"});
        }
        return;
    }

    // First pass of a blind transfer. For "201" with a connected call, the number goes to the
    // timer, the flag is set and nothing is transferred yet. The next call with a number finds the
    // flag set, skips this block and reaches transfer. A consultation goes straight on.
    if (call != nullptr && !consultation && state != nullptr && !state->WaitForBlindXFer) {
        state->WaitForBlindXFer = true;
        stopDialTimer();
        if (TAppTimer* timer = appTimer()) {
            timer->SetConsultTransferDestination(inNo);
            timer->SetConsultTransferTimer(true);
        }
        GP_LogFields({kName, "G_AppTimer.BlindXFerTimerOn:Yes"});
        return;
    }

    const std::string text = dialingText();
    const std::string lookup = ReturnNumericOnlyString(GP_Trim(text));
    TContactDetails* contact =
        context().G_ContactList ? context().G_ContactList->FindContactByNumber(lookup) : nullptr;
    // A true result stops the dialling. The waiting flag is cleared with the timer, since
    // otherwise the next number would skip the first pass and be transferred at once.
    if (GP_DisplayPresenceWarning(call, contact)) {
        GP_LogFields({kName, "Presence Warning"});
        stopConsultTimer();
        if (state != nullptr)
            state->WaitForBlindXFer = false;
        return;
    }
    TDestination d;
    // Set before classify, which may clear or replace them for park devices and queues.
    if (contact != nullptr) {
        d.name = contact->GetListName();
        d.email = contact->Value(ContactField::EMAIL);
    }
    classify(d, lookup, call);
    const std::string dialString = ReturnNumericOnlyString(text, "#*");
    // Kept without the external prefix and suffix.
    if (state != nullptr)
        state->LastDialledNumber = dialString;

    // The checks above leave either no call or a connected one. For an external number the prefix
    // and suffix are added on both branches: access number "9", dialled "5551234" and an empty
    // suffix give "95551234".
    if (call != nullptr && call->CallStatus == kCallStatusConnected)
        transfer(*call, d, lookup, dialString, consultation, campon, reEstablish);
    else
        makeCall(d, d.prefix + dialString + d.suffix);

    // Read again because the box may by now show a status text instead of the number, and then the
    // focus is left alone. The calls:: qualifier is needed, as the local variable text hides the
    // function of that name.
    const std::string shown = dialingText();
    if (shown != calls::text("Busy") && shown != calls::text("Failed") &&
        shown != calls::text("Invalid Destination"))
        focusDialingBox();
    stopDialTimer();
    GP_LogFields({kName, "G_AppTimer.DialTimerOn:No"});
}

} // namespace

// Refuses to run while an earlier key is being handled or a blind transfer is active. Without a
// window there is no running flag, and only the second guard applies.
void ProcessDialKey(TObject* displayObject, int key, TShiftState shift, const std::string& inNo,
                    bool consultation, bool campon, bool reEstablish) {
    TCallWindow* window = callWindow();
    TDialKeyState* state = window ? &window->DialKey : nullptr;
    try {
        if (state != nullptr && state->ProcessingDialKey) {
            GP_LogFields({kName, "Already Processing - exiting"});
            return;
        }
        if (callEvents().BlindTransferActive) {
            GP_LogFields({kName, "Already performing blind transfer - exiting"});
            return;
        }
        if (state != nullptr)
            state->ProcessingDialKey = true;
        dialKey(window, displayObject, key, shift, inNo, consultation, campon, reEstablish);
        // All the early returns in dialKey end up here. The handler below clears the flag too,
        // since a flag left set would block every later key.
        if (state != nullptr)
            state->ProcessingDialKey = false;
    } catch (const std::exception& e) {
        if (state != nullptr)
            state->ProcessingDialKey = false;
        EXCEPTION(kName, e.what());
    }
}

// Returns the first conference controller in list order, whatever is selected. Without one it
// returns the selected call, which may be null.
TCallObject* GetConfController() {
    const TLineList& lines = context().CurrentCallList;
    for (int i = 0; i < lines.Count(); ++i)
        if (const auto* line = AsCallLine(lines.Line(i));
            line && line->Call && line->Call->ConferenceController)
            return line->Call;
    return selectedCurrentCall();
}

// Acts on space and backspace (8) and just logs other keys. Space gives up the last dialled
// device's failed call, and backspace shortens the number.
void KP_ProcessDialingBoxCharKey(int key) {
    constexpr const char* kBox = "KP_ProcessDialingBoxCharKey";
    try {
        GP_LogFields({kBox, "Key:" + GetKey(key)});
        if (key == ' ') {
            focusDialingBox();
            stopDialTimer();
            // classify sets this pointer when an internal device is dialled. While it is null,
            // space only moves the focus, stops the dial timer and refreshes the buttons.
            if (TDialledDevice* device = callEvents().LastDialledDevice) {
                const std::string& ext = settings().UserExt;
                const int32_t failed = device->FailedCallID;
                if (settings().ServerBasedCallControl) {
                    TInvokeIDs& ids = consoleInvokeIDs();
                    GP_LogFields({"KP_ProcessDialingBoxKey",
                                  "G_OperatorOBJ.ClearCall(" + ext + "," + std::to_string(failed) + ")"});
                    // Recorded before the request, so that the call ID is known when the answer
                    // comes.
                    ids.CallControlCallID = failed;
                    const int32_t rc = request(
                        [&](agent::TQDXAgent& a) { return a.ClearCall(ids.ClearCallInvoke(), ext, failed); });
                    GP_LogFields({"KP_ProcessDialingBoxKey",
                                  "G_OperatorOBJ.ClearCall - " + ReturnCodeName(rc),
                                  "Invoke: " + std::to_string(ids.ClearCallInvoke())});
                } else {
                    GP_LogFields({kBox, "TClearCall(" + std::to_string(failed) + "," + ext + ")"});
                    TTSAPI* ct = driver();
                    const int rc = ct ? ct->TClearCall(failed, ext) : -1;
                    GP_LogFields({kBox, "TClearCall - " + actionError(rc)});
                }
            }
            callModelLinks().SetupToolButtonState();
        } else if (key == 8) {
            std::string text = dialingText();
            // pop_back on an empty string is undefined, so backspace in an empty box leaves the
            // text as it is.
            if (!text.empty())
                text.pop_back();
            setDialingText(text);
            callModelLinks().SetupToolButtonState();
        }
    } catch (const std::exception& e) {
        EXCEPTION(kBox, e.what());
    }
}

} // namespace console
