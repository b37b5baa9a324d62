// The provider's own notices (media streams started and stopped, a call waiting for a feature
// access or client matter code) and changes of a call's information.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr int32_t kConferencedFlag = 0x20;
constexpr int32_t kConferenceOriginFlag = 0x10;

void heading(const char* h, const char* name, uint32_t hLine) {
    char text[300];
    std::snprintf(text, sizeof text, "%s > %s=%s, %s=%Xh", h, "Address", name, "hLine", hLine);
    trace::text(text);
}

void streamTrace(const TAddrObjNode* a, uintptr_t p1, uintptr_t p2, uintptr_t p3, bool transmission) {
    char text[300];
    std::snprintf(text, sizeof text, "%s > %s=%s, %s=%s", " > Line", "Address", a->name, "Device",
                  a->line ? a->line->name : "");
    trace::text(text);
    uint32_t ip = static_cast<uint32_t>(p2), port = static_cast<uint32_t>(p3) >> 16;
    std::snprintf(text, sizeof text, "%s : IPA=%d.%d.%d.%d, IPP=%d [0x%X]", " > IP", ip & 0xFF,
                  (ip >> 8) & 0xFF, (ip >> 16) & 0xFF, ip >> 24, port, port);
    trace::text(text);
    uint32_t v = static_cast<uint32_t>(p1);
    std::snprintf(text, sizeof text, "%s > %s=%d, %s=%d, %s=%d, %s=%d", "", "C", (v >> 8) & 0xFF, "S",
                  (v >> 16) & 1, "G", (v >> 17) & 3, "Sz", static_cast<uint32_t>(p3) & 0xFFFF);
    trace::text(text);
    if (transmission) {
        std::snprintf(text, sizeof text, "%s > %s=%d, %s=%d", "", "FPP", (v >> 19) & 0xFF, "P",
                      (v >> 27) & 7);
        trace::text(text);
    }
    trace::text("");
}

} // namespace

int32_t TVelTAPIEnvironment::TransmissionStartProcessing(TAddrObjNode* a, uintptr_t p1, uintptr_t p2,
                                                         uintptr_t p3) {
    streamTrace(a, p1, p2, p3, true);
    return 0;
}

int32_t TVelTAPIEnvironment::ReceptionStartProcessing(TAddrObjNode* a, uintptr_t p1, uintptr_t p2,
                                                      uintptr_t p3) {
    streamTrace(a, p1, p2, p3, false);
    return 0;
}

int32_t TVelTAPIEnvironment::ProcessDeviceSpecific(uint32_t hDevice, uintptr_t p1, uintptr_t p2,
                                                   uintptr_t p3) {
    if constexpr (kTapi14)
        return ProcessDeviceSpecific14(hDevice, p1);
    LineBuffer<LINECALLINFO> info;
    uint32_t type = static_cast<uint32_t>(p1) & 0xFF;
    TLineObjNode* line = lines.lineByHandle(hDevice);
    if (!line) {
        trace::hh("LINE_DEVSPECIFIC(No Line Event, Try for Call)", "hLine", hDevice, "MType", type);
        info = CTAPIGetCallInfo(hDevice);
        if (!info) {
            trace::hh("LINE_DEVSPECIFIC(No Line Event, No Call Event)", "hCall", hDevice, "MType", type);
            return -13;
        }
        line = lines.lineByHandle(info->hLine);
        if (!line) {
            trace::hh("LINE_DEVSPECIFIC(No Line Found)", "hLine", info->hLine, "MType", type);
            return -13;
        }
    }
    TAddrObjNode* a = line->addressById(0);
    if (!a) {
        trace::hh("LINE_DEVSPECIFIC.Error(ACTE_INVALIDDEVICE)", "Address", hDevice, "MType", type);
        return -13;
    }
    switch (type) {
    case 1:
    case 3: {
        const bool tx = type == 1;
        const uint32_t bit = tx ? 0x1 : 0x2;
        const char* h =
            tx ? "LINE_DEVSPECIFIC.SLDSMT_START_TRANSMISION" : "LINE_DEVSPECIFIC.SLDSMT_START_RECEPTION";
        heading(h, a->name, line->lineHandle);
        if (a->mediaStreamState & bit) {
            heading(tx ? "LINE_DEVSPECIFIC.SLDSMT_START_TRANSMISION.Error(ACTE_INVALIDACTIVECALL)"
                       : "LINE_DEVSPECIFIC.SLDSMT_START_RECEPTION.Error(ACTE_INVALIDACTIVECALL)",
                    a->name, line->lineHandle);
            return -14;
        }
        a->mediaStreamState |= bit;
        if (tx)
            TransmissionStartProcessing(a, p1, p2, p3);
        else
            ReceptionStartProcessing(a, p1, p2, p3);
        if (a->mediaStreamState != 3) {
            heading(tx ? "LINE_DEVSPECIFIC.SLDSMT_START_TRANSMISION.Awaiting"
                       : "LINE_DEVSPECIFIC.SLDSMT_START_RECEPTION.Awaiting",
                    a->name, line->lineHandle);
            return 0;
        }
        if (properties.PrivateService1 & 0x80)
            return 0;
        for (TConnNode* n = a->connections.first(); n; n = TConnNodeList::nextOf(n)) {
            TConnection* c = n->connection;
            if (!c || !c->call || c->state != DEVST_CONNECTED)
                continue;
            if (c->conferenceFlags & kConferenceOriginFlag)
                c->call->pendingCause = 17;
            else if (c->conferenceFlags & kConferencedFlag)
                c->call->pendingCause = 38;
            CreateLineEvent(a, c->call, PEVT_NORMAL_STATE, DEVT_CONNECTED, 0);
        }
        return 0;
    }
    case 2:
    case 4: {
        const bool tx = type == 2;
        const uint32_t bit = tx ? 0x1 : 0x2;
        heading(tx ? "LINE_DEVSPECIFIC.SLDSMT_STOP_TRANSMISION" : "LINE_DEVSPECIFIC.SLDSMT_STOP_RECEPTION",
                a->name, line->lineHandle);
        if (!(a->mediaStreamState & bit)) {
            heading(tx ? "LINE_DEVSPECIFIC.SLDSMT_STOP_TRANSMISION.Error(ACTE_INVALIDDEVICESTATE)"
                       : "LINE_DEVSPECIFIC.SLDSMT_STOP_RECEPTION.Error(ACTE_INVALIDDEVICESTATE)",
                    a->name, line->lineHandle);
            return -17;
        }
        a->mediaStreamState &= ~static_cast<int32_t>(bit);
        return 0;
    }
    case 5:
        heading("LINE_DEVSPECIFIC.SLDST_LINE_EXISTING_CALL", a->name, hDevice);
        return 0;
    case 6:
        heading("LINE_DEVSPECIFIC.SLDST_OPEN_LOGICAL_CHANNEL", a->name, hDevice);
        return 0;
    case 8:
        heading("LINE_DEVSPECIFIC.SLDSMT_NUM_TYPE", a->name, hDevice);
        return 0;
    case 7:
        if (p2 != 0x31) {
            trace::hex("LINE_DEVSPECIFIC.SLDST_CALL_TONE_CHANGED.INVALIDCALLTONE - hCall", hDevice);
        } else if (p3 & 0x1) {
            trace::hex("LINE_DEVSPECIFIC.SLDST_CALL_TONE_CHANGED.CZIPZIP_FACREQUIRED - hCall", hDevice);
            ProcessLineCallStateCallToneChange(hDevice, info.get(), line, a, static_cast<uint32_t>(p3));
        } else if (p3 & 0x2) {
            trace::hex("LINE_DEVSPECIFIC.SLDST_CALL_TONE_CHANGED.CZIPZIP_CMCREQUIRED - hCall", hDevice);
            ProcessLineCallStateCallToneChange(hDevice, info.get(), line, a, static_cast<uint32_t>(p3));
        } else {
            trace::hex("LINE_DEVSPECIFIC.SLDST_CALL_TONE_CHANGED.INVALIDZIPZIP - hCall", hDevice);
        }
        return 0;
    default:
        trace::hh("LINE_DEVSPECIFIC.SLDSMT_UNKNOWN.Error(ACTE_INVALIDPARAM)", "hLine", hDevice, "MType",
                  type);
        return -4;
    }
}

int32_t TVelTAPIEnvironment::ProcessLineCallStateCallToneChange(uint32_t hCall, LINECALLINFO* info,
                                                                TLineObjNode* line, TAddrObjNode* address,
                                                                uint32_t flags) {
    if (!info) {
        trace::hex("SLDSMT_CALL_TONE_CHANGED(lpCallInfo==NULL) - hCall", hCall);
        return -14;
    }
    if (!line) {
        trace::hex("SLDSMT_CALL_TONE_CHANGED(Line==NULL) - hCall", hCall);
        return -13;
    }
    if (!address) {
        trace::hex("SLDSMT_CALL_TONE_CHANGED(Address==NULL) - hCall", hCall);
        return -13;
    }
    if (!address->monitored)
        return -17;
    info->dwAppSpecific = LINECALLSTATE_DIALING;
    TConnNode* n = address->connections.findByCallHandle(hCall);
    TCallObj* call = n && n->connection ? n->connection->call : nullptr;
    CTAPIAddCallToQueue(call, address, info);
    if (call) {
        address->deviceCallState = DEVST_CALLTONECHANGED;
        ChangeCallState(address, call, CALLST_CALLTONECHANGED);
        if (flags & 0x1)
            call->pendingCause = 39;
        else if (flags & 0x2)
            call->pendingCause = 40;
        CreateLineEvent(address, call, PEVT_NORMAL_STATE, DEVT_CALLTONECHANGED, 0);
        TConnection* c = AddLineConnection(address, hCall, call->CallID, DEVST_CALLTONECHANGED, nullptr);
        AddCallConnection(call, address, hCall, c);
    }
    trace::OutputCallInfo(info);
    return 0;
}

} // namespace ctdriver
