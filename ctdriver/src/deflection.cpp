// Deflection: a call moves away from the device where it is without being answered (by the
// provider's redirect request or lineRedirectA), also with forced authorisation and client matter
// codes; and calls offered on a queue device taken to another device and answered there.
#include <cstring>
#include <string>

#include "call_requests.h"
#include "operations.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// These three index an address's services array. answerAndTransfer and CTAPIAnswerCallFromQueue
// read them as yes/no flags before they start the matching operation.
constexpr int kAnswerService = 6;
constexpr int kBlindTransferService = 8;
constexpr int kDeflectService = 17;
// The provider's requests hold at most this many characters of a destination; a longer one
// would reach another number, so it is refused.
constexpr size_t kProviderDestinationMax = 25;
// Both codes have a field of this size and the fields adjoin: the first starts at 53 and 53 + 17 =
// 70, where the second starts. The destination field takes the 49 bytes from 4 up to 53. Changing
// one offset or size means changing its neighbours too.
constexpr size_t kCodeField = 17;
constexpr size_t kDestinationOffset = 4;
constexpr size_t kFacOffset = 53;
constexpr size_t kCmcOffset = 70;

// Exactly 25 characters pass and 26 are refused. A null destination counts as not too long, so
// callers that need a destination test for null themselves.
bool tooLongForProvider(const char* destination) {
    return destination && std::strlen(destination) > kProviderDestinationMax;
}

// Writes `text` (at most `room` characters, NUL-padded) into a request at `offset`.
void putText(TDevSpecificRequest& request, size_t offset, size_t field, size_t room, const char* text) {
    // The request buffers live in the address object and are used again for later calls, so the
    // whole field is cleared first. Without this, "1234" written over "567890" would go out as
    // "123490".
    std::memset(request.data() + offset, 0, field);
    // A null text leaves the field all zero, which is how an omitted code is sent. strnlen stops
    // at room, so the copy stays inside the field even when the text is longer.
    if (text)
        std::memcpy(request.data() + offset, text, strnlen(text, room));
}

// Sends a provider request with destination and codes on a call; the raw result.
uint32_t sendWithCodes(TAddrObjNode* a, TDevSpecificRequest& q, uint32_t hCall, const char* destination,
                       const char* fac, const char* cmc, const char* sentLabel, const char* closingLabel) {
    takeOwnership(hCall);
    // putText would silently cut a longer destination to 25 characters, and no length is tested
    // here: both callers refuse such a destination before they come this far.
    putText(q, kDestinationOffset, kFacOffset - kDestinationOffset, kProviderDestinationMax, destination);
    putText(q, kFacOffset, kCodeField, kCodeField, fac);
    putText(q, kCmcOffset, kCodeField, kCodeField, cmc);
    // The result stays in the line API's form: a positive request number when the request was
    // accepted for asynchronous completion, a negative LINEERR code when it was not. The callers
    // hand it unchanged to CompleteRequest.
    uint32_t r = tapi::lineDevSpecific(a->line->lineHandle, static_cast<uint32_t>(a->addressId), hCall,
                                       q.data(), q.size());
    trace::hex(sentLabel, r);
    trace::hh(closingLabel, "Handle", hCall, "Invoke", r);
    return r;
}

// The call's connection on the device where it is now.
TConnection* ownConnection(const TCallObj* call) {
    // The callee's number names the device that has the call now, so this finds the local end of
    // the call. The result is null when no node matches, and also when the node carries no
    // connection.
    TConnNode* n = call->connections.findByDevice(call->parties[pCallee].number);
    return n ? n->connection : nullptr;
}

// An offered call may be deflected; any other only while connected on its own device.
int32_t deflectionState(const TCallObj* call, const char* operation, bool versionTest) {
    // A ringing call passes here without its connection or the extension version being looked at,
    // which is why findDeflection looks for the connection again afterwards.
    if (call->state == CALLST_RINGING)
        return 0;
    TConnection* c = ownConnection(call);
    if (!c || !c->address)
        return ACTE_INVALIDCALLSTATE;
    // The call-state processing keeps no media-bridge value: it reads as none.
    const int32_t mediaBridge = 0;
    if (c->state != DEVST_CONNECTED || mediaBridge == 3) {
        std::string label = std::string(operation) + " - ACTE_INVALIDCALLSTATE - ";
        trace::dec((label + "State").c_str(), c->state);
        trace::dec((label + "MediaBridge").c_str(), mediaBridge);
        return ACTE_INVALIDCALLSTATE;
    }
    // The version is read from the connection's address, hence the null test on that address
    // above. For a connected call 0x00020001 is the lowest version that passes; 0x00020000 is
    // refused. Only CTAPIDeflectCall asks for this test.
    const uint32_t version = extensionVersion(c->address);
    if (versionTest && version < 0x00020001) {
        trace::hex("CTAPIDeflectCall - ACTE_INVALIDCALLSTATE - eApiVersion", version);
        return ACTE_INVALIDCALLSTATE;
    }
    return 0;
}

// The checks the deflections share after the destination: the call, its state, its connection
// and its address.
int32_t findDeflection(TVelTAPIEnvironment& env, int32_t callId, const char* operation, bool versionTest,
                       TCallObj*& call, TConnection*& connection, TAddrObjNode*& address) {
    // The three output parameters are filled one after another as the checks pass, so a caller may
    // use them only when the result is 0. After an error some of them may still be unset.
    call = env.calls.byCallId(callId);
    if (!call)
        return ACTE_INVALIDACTIVECALL;
    if (int32_t r = deflectionState(call, operation, versionTest))
        return r;
    connection = ownConnection(call);
    if (!connection)
        return ACTE_INVALIDACTIVECALL;
    // Having a connection is not enough: the request is sent through the address object, so the
    // callee's number must also be found among the environment's devices.
    address = findDevice(env, call->parties[pCallee].number);
    return address ? 0 : ACTE_INVALIDDEVICE;
}

// Redirects the call; with `married`, the destination's marriage record is written once the
// request is on its way, so a refused request leaves no record behind.
int32_t deflect(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a, uint32_t hCall,
                const char* destination, const TCallObj* married) {
    trace::text("CITAPIDeflectCall");
    trace::hex("CITAPIDeflectCall - hCall", hCall);
    // The line API lets only an owner of a call redirect it, so this comes before either kind of
    // request. CICiscoRedirectCall does not do it itself.
    takeOwnership(hCall);
    uint32_t r;
    // The choice is made when the program is built, but this is not a template, so both branches
    // must compile in either build.
    if constexpr (kTapi14) {
        // The line API's redirect; the provider's requests are not there.
        r = tapi::lineRedirectA(hCall, destination, 0);
        trace::Kept kept;
        trace::hh("CITAPIDeflectCall - lineRedirect", "Handle", hCall, "Invoke", r);
    } else {
        r = CICiscoRedirectCall(env, a, hCall, destination);
        trace::hex("CITAPIDeflectCall - CICiscoRedirectCall", r);
    }
    // LINEERR codes have the top bit set and turn negative when read as signed, while an accepted
    // request gives a positive number. Callers that pass null for married get no record in either
    // case.
    if (married && static_cast<int32_t>(r) >= 0) {
        // A destination that is not one of the environment's devices, such as an outside number,
        // is redirected just the same but gets no record.
        if (TAddrObjNode* target = findDevice(env, destination)) {
            marry(target, married, "", married->parties[pCallee].number);
            trace::dec("CTAPIDeflectCall - MANUAL_REDIRECT_ASSIGN_PROCESSING",
                       static_cast<int32_t>(target->marriage.tick));
        }
    }
    return env.CompleteRequest(step, r, kConfirmDeflect);
}

// Answers the call where it is and, once connected, blind-transfers it on (the alternative to a
// deflection that the address cannot do).
int32_t answerAndTransfer(TVelTAPIEnvironment& env, TAddrObjNode* a, int32_t callId, uint32_t hCall,
                          const char* destination) {
    // A missing answer service becomes ACTE_FAILURE, so the single test below ends the operation
    // both for that and for a failed answer.
    int32_t r = a->services[kAnswerService] ? env.CITAPIAnswerCall(nullptr, hCall) : ACTE_FAILURE;
    if (r != 0)
        return r;
    // Answering may have changed what the device holds, so its last call is compared with the
    // requested id again. Otherwise the transfer could go ahead although the device has moved on
    // to another call.
    if (!a->lastCall || a->lastCall->CallID != callId)
        return ACTE_INVALIDACTIVECALL;
    if (a->lastCall->state != CALLST_CONNECTED)
        return ACTE_INVALIDCALLSTATE;
    return a->services[kBlindTransferService] ? CITAPIBlindTransfer(env, a, hCall, destination) : 0;
}

} // namespace

uint32_t CICiscoRedirectCall(TVelTAPIEnvironment& env, TAddrObjNode* a, uint32_t hCall,
                             const char* destination) {
    trace::text("CICiscoRedirectCall");
    trace::hex("CICiscoRedirectCall - hCall", hCall);
    trace::str("CICiscoRedirectCall - Device", a->name);
    trace::str("CICiscoRedirectCall - Destination", destination);
    const uint32_t version = extensionVersion(a);
    const uint32_t ps1 = static_cast<uint32_t>(env.properties.PrivateService1);
    uint32_t r;
    const char* label;
    // The provider's request needs a version above 0x00020002 as well as the kPsRedirect bit:
    // 0x00020003 with the bit set uses it, while 0x00020002 falls back to lineRedirectA.
    if (version > 0x00020002 && (ps1 & kPsRedirect)) {
        label = "CICiscoRedirectCall - lineDevSpecific";
        // Only this branch has the length limit; lineRedirectA gets the destination as it is. The
        // refusal is given as a LINEERR code, so callers treat it like a request that the line API
        // turned down.
        if (tooLongForProvider(destination)) {
            r = LINEERR_INVALADDRESS;
        } else {
            // The destination field here runs from offset 4 to the end of the request, since this
            // request carries no codes. The four bytes before it are left as they were already
            // set.
            putText(a->redirectReset, kDestinationOffset, a->redirectReset.size() - kDestinationOffset,
                    kProviderDestinationMax, destination);
            r = tapi::lineDevSpecific(a->line->lineHandle, static_cast<uint32_t>(a->addressId), hCall,
                                      a->redirectReset.data(), a->redirectReset.size());
            trace::hex("CICiscoRedirectCall - lineDevSpecific(SLDST_REDIRECT_RESET_ORIG_CALLED)", r);
        }
    } else {
        label = "CICiscoRedirectCall - lineRedirect";
        r = tapi::lineRedirectA(hCall, destination, 0);
        trace::hex(label, r);
    }
    trace::hh(label, "Handle", hCall, "Invoke", r);
    return r;
}

// Runs deflect for a caller that already has the address and call handle, so no session, state or
// capability is checked here. The step is passed through to CompleteRequest, and no marriage
// record is written.
int32_t CITAPIDeflectCall(TVelTAPIEnvironment& env, OnLineEventNode* step, TAddrObjNode* a, uint32_t hCall,
                          const char* destination) {
    return guardedOperation(env, "CITAPIDeflectCall",
                            [&] { return deflect(env, step, a, hCall, destination, nullptr); });
}

// Checks session, destination, call state and redirect capability in that order, and sends nothing
// until all have passed. It is the one entry here that hands the call to deflect as married, so a
// known destination gets a marriage record.
int32_t CTAPIDeflectCall(TVelTAPIEnvironment& env, int32_t callId, const char* destination) {
    return guardedOperation(env, "CTAPIDeflectCall", [&]() -> int32_t {
        trace::text("CTAPIDeflectCall");
        trace::dec("CTAPIDeflectCall - CallID", callId);
        trace::str("CTAPIDeflectCall - Destination", destination);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!destination)
            return ACTE_INVALIDDEST;
        TCallObj* call;
        TConnection* c;
        TAddrObjNode* a;
        if (int32_t r = findDeflection(env, callId, "CTAPIDeflectCall", true, call, c, a))
            return r;
        if (!(a->caps.dwCallFeatures & LINECALLFEATURE_REDIRECT))
            return ACTE_NOSERVICE;
        return deflect(env, nullptr, a, c->callHandle, destination, call);
    });
}

int32_t CTAPICiscoRedirectCallFACCMC(TVelTAPIEnvironment& env, int32_t callId, const char* destination,
                                     const char* fac, const char* cmc) {
    return guardedOperation(env, "CTAPICiscoRedirectCallFACCMC", [&]() -> int32_t {
        trace::text("CTAPICiscoRedirectCallFACCMC");
        trace::dec("CTAPICiscoRedirectCallFACCMC - CallID", callId);
        trace::str("CTAPICiscoRedirectCallFACCMC - Device To", destination);
        trace::str("CTAPICiscoRedirectCallFACCMC - FAC", fac);
        trace::str("CTAPICiscoRedirectCallFACCMC - CMC", cmc);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        // The length is tested up front because sendWithCodes has no fallback to lineRedirectA and
        // would shorten the number.
        if (!destination || tooLongForProvider(destination))
            return ACTE_INVALIDDEST;
        TCallObj* call;
        TConnection* c;
        TAddrObjNode* a;
        if (int32_t r = findDeflection(env, callId, "CTAPICiscoRedirectCallFACCMC", false, call, c, a))
            return r;
        if (!(a->caps.dwCallFeatures & LINECALLFEATURE_REDIRECT))
            return ACTE_NOSERVICE;
        uint32_t r = sendWithCodes(a, a->redirectFacCmc, c->callHandle, destination, fac, cmc,
                                   "CTAPICiscoRedirectCallFACCMC - lineDevSpecific(SLDST_REDIRECT_FAC_CMC)",
                                   "CTAPICiscoRedirectCallFACCMC - lineDevSpecific");
        return env.CompleteRequest(nullptr, r, kConfirmDeflect);
    });
}

// Unlike the deflections, this takes the device from the caller instead of the callee's number,
// because either end of a call may transfer it. FindHostCall supplies the address and handle in t,
// which count only when it returns 0.
int32_t CTAPICiscoBlindTransferFACCMC(TVelTAPIEnvironment& env, int32_t callId, const char* device,
                                      const char* destination, const char* fac, const char* cmc) {
    return guardedOperation(env, "CITCiscoBlindTransferFACCMC", [&]() -> int32_t {
        trace::text("CTAPICiscoBlindTransferFACCMC");
        trace::dec("CTAPICiscoBlindTransferFACCMC - CallID", callId);
        trace::str("CTAPICiscoBlindTransferFACCMC - Active Device", device);
        trace::str("CTAPICiscoBlindTransferFACCMC - Device To", destination);
        trace::str("CTAPICiscoBlindTransferFACCMC - FAC", fac);
        trace::str("CTAPICiscoBlindTransferFACCMC - CMC", cmc);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!device)
            return ACTE_INVALIDDEVICE;
        if (!destination || tooLongForProvider(destination))
            return ACTE_INVALIDDEST;
        TVelTAPIEnvironment::CallTarget t;
        if (int32_t r = env.FindHostCall(callId, device, ACTE_INVALIDDEVICE, connectedOrHeld, false, -1, t))
            return r;
        TAddrObjNode* a = t.address;
        if (!(a->caps.dwCallFeatures & LINECALLFEATURE_BLINDTRANSFER))
            return ACTE_NOSERVICE;
        uint32_t r =
            sendWithCodes(a, a->blindTransferFacCmc, t.hCall, destination, fac, cmc,
                          "CITCiscoBlindTransferFACCMC - lineDevSpecific(SLDST_BLIND_TRANSFER_FAC_CMC)",
                          "CITCiscoBlindTransferFACCMC - lineDevSpecific");
        return env.CompleteRequest(nullptr, r, kConfirmBlindTransfer);
    });
}

// Moves a call that is still ringing. A redirect is preferred; a nonzero alternative allows the
// call to be answered here and transferred instead when the address cannot redirect.
int32_t CTAPIDeflectCallFromQueue(TVelTAPIEnvironment& env, int32_t callId, const char* destination,
                                  int32_t alternative) {
    return guardedOperation(env, "CTAPIDeflectCallFromQueue", [&]() -> int32_t {
        trace::text("CTAPIDeflectCallFromQueue");
        trace::dec("CTAPIDeflectCallFromQueue - CallID", callId);
        trace::str("CTAPIDeflectCallFromQueue - Destination", destination);
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!destination)
            return ACTE_INVALIDPARAM;
        TCallObj* call = env.calls.byCallId(callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        if (call->state != CALLST_RINGING)
            return ACTE_INVALIDCALLSTATE;
        // The call is already at the destination, so this is a success with no request sent. At
        // most kNameSize - 1 characters are compared; names that differ only beyond that count as
        // equal.
        if (std::strncmp(destination, call->parties[pCallee].number, kNameSize - 1) == 0)
            return 0;
        TConnection* c = ownConnection(call);
        if (!c)
            return ACTE_INVALIDACTIVECALL;
        TAddrObjNode* a = findDevice(env, call->parties[pCallee].number);
        if (!a)
            return ACTE_INVALIDDEVICE;
        if (a->caps.dwCallFeatures & LINECALLFEATURE_REDIRECT)
            return deflect(env, nullptr, a, c->callHandle, destination, nullptr);
        if (!alternative)
            return ACTE_NOSERVICE;
        trace::hex("CTAPIDeflectCallFromQueue - Remote Transfer", 0);
        return answerAndTransfer(env, a, callId, c->callHandle, destination);
    });
}

// Works in two stages: the call is first moved to the remote device by deflection or by answer and
// transfer, then looked up afresh and answered there. When both names lead to the same device, the
// first stage is skipped.
int32_t CTAPIAnswerCallFromQueue(TVelTAPIEnvironment& env, int32_t callId, const char* remoteDevice,
                                 int32_t alternative) {
    return guardedOperation(env, "AnswerCallFromQueue", [&]() -> int32_t {
        trace::text("CTAPIAnswerCallFromQueue");
        trace::dec("CTAPIAnswerCallFromQueue - CallID", callId);
        trace::str("CTAPIAnswerCallFromQueue - RemoteDevice", remoteDevice);
        trace::str("CTAPIAnswerCallFromQueue - AltTx", alternative ? "TRUE" : "FALSE");
        if (!env.loggedIn)
            return ACTE_NOSESSION;
        if (!remoteDevice)
            return ACTE_INVALIDPARAM;
        TCallObj* call = env.calls.byCallId(callId);
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        if (call->state != CALLST_RINGING)
            return ACTE_INVALIDCALLSTATE;
        TConnection* c = ownConnection(call);
        if (!c)
            return ACTE_INVALIDACTIVECALL;
        TAddrObjNode* a = findDevice(env, call->parties[pCallee].number);
        if (!a)
            return ACTE_INVALIDDEVICE;
        // A plain deflection may go to any number, but here the call must also be answered at its
        // new place, so the remote device has to be one the environment knows.
        TAddrObjNode* remote = findDevice(env, remoteDevice);
        if (!remote)
            return ACTE_INVALIDDEST;
        if (remote == a) {
            trace::text("CTAPIAnswerCallFromQueue - Local Device Processing");
            if (!a->services[kAnswerService])
                return ACTE_NOSERVICE;
            return env.CITAPIAnswerCall(nullptr, c->callHandle);
        }
        trace::text("CTAPIAnswerCallFromQueue - Remote Device Processing");
        int32_t r;
        if (a->services[kDeflectService]) {
            r = deflect(env, nullptr, a, c->callHandle, remoteDevice, nullptr);
        } else if (alternative) {
            trace::text("CTAPIAnswerCallFromQueue - Remote Device Transfer");
            r = answerAndTransfer(env, a, callId, c->callHandle, remoteDevice);
        } else {
            r = ACTE_FAILURE;
        }
        // Only a result of 0 leads on to the second stage; after any other result no answer is
        // tried at the remote device.
        if (r != 0)
            return r;
        // The call has been offered at the remote device meanwhile: answer it there. It may have
        // arrived there as a call of its own while its old end has not gone yet.
        call = env.calls.byCallId(callId);
        // For example, call 7 may still exist with only its old end while the remote device's last
        // call is 9; then call 9 is taken. If the remote device has no last call, call 7 is kept,
        // and the checks below refuse it for lack of a connection there.
        if ((!call || !connectionOn(call, remote)) && remote->lastCall)
            call = env.calls.byCallId(remote->lastCall->CallID);
        // From here on the move has already been made, so an error does not mean that the call is
        // still waiting at the queue device.
        if (!call)
            return ACTE_INVALIDACTIVECALL;
        if (call->state != CALLST_RINGING)
            return ACTE_INVALIDCALLSTATE;
        // The handle must come from the connection on the remote device. The one in c belongs to
        // the end that the call has left.
        TConnection* there = connectionOn(call, remote);
        if (!there)
            return ACTE_INVALIDACTIVECALL;
        if (!remote->services[kAnswerService])
            return ACTE_NOSERVICE;
        return env.CITAPIAnswerCall(nullptr, there->callHandle);
    });
}

} // namespace ctdriver
