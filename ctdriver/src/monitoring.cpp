// Device monitoring: opening the line of a device for its events, asking the line API and the
// provider for the status messages the driver processes, and closing the line again when its last
// monitored address stops.
#include <string>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

constexpr uint32_t kLineStates = 0x013E01FD;
constexpr uint32_t kAddressStates = 0x000001C3;
constexpr uint32_t kDefaultMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_AUTOMATEDVOICE;
constexpr uint32_t kExtVersionBit = 0x80000000u;
constexpr uint32_t kExtVersionMask = 0x0FFFFFFFu;
constexpr uint32_t kStatusMessagesVersion = 0x00020001;
constexpr uint32_t kCallToneVersion = 0x00050000;
constexpr uint32_t kFlagMediaStream = 1;
constexpr uint32_t kFlagMediaStreamAndCallTone = 3;
constexpr char kStreamLabel[] = "CTAPIStartMonitor - lineDevSpecific(SLDST_USER_CRTL_OF_RTP_STREAM)";

// The status-message request goes to every monitored address from this one buffer.
TDevSpecificRequest g_statusMessagesRequest{4, 8};

// The media capabilities offered with the stream-control request: (type, packet size, option).
constexpr uint32_t kMediaCapabilities[6][3] = {{4, 30, 0},  {9, 90, 1},  {9, 90, 2},
                                               {11, 90, 0}, {12, 90, 0}, {15, 90, 0}};

bool streamsControlled(const TAddrObjNode* a) {
    const uint32_t flags = a->caps.dwAddrCapFlags;
    return (flags & LINEADDRCAPFLAGS_ACCEPTTOALERT) && !(flags & LINEADDRCAPFLAGS_ROUTEPOINT);
}

void lineTrace(const TAddrObjNode* a) {
    const TLineObjNode* l = a->line;
    trace::hex("CTAPIStartMonitor - Line Index (Hex)", static_cast<uint32_t>(l->deviceId));
    trace::dec("CTAPIStartMonitor - Line Index (Dec)", l->deviceId);
    trace::str("CTAPIStartMonitor - Line Name", l->name);
    trace::hex("CTAPIStartMonitor - Line Handle", l->lineHandle);
    trace::str("CTAPIStartMonitor - Line Address", a->name);
}

} // namespace

int32_t TVelTAPIEnvironment::CTAPIStartMonitor(const char* device, int32_t monitorType) {
    return guardedResult<int32_t>("CTAPIStartMonitor", -1, [&]() -> int32_t {
        trace::text("CTAPIStartMonitor");
        trace::str("CTAPIStartMonitor - Device", device);
        trace::dec("CTAPIStartMonitor - MonitorType", monitorType);
        if (!loggedIn)
            return ACTE_NOSESSION;
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        if (monitorType != MT_MONITOR && monitorType != MT_CONTROL)
            return ACTE_INVALIDPARAM;
        if (a->monitored)
            return ACTE_INVALIDDEVICESTATE;
        TLineObjNode* line = a->line;
        lineTrace(a);

        if (line->lineHandle != 0) {
            // Another address keeps the line open: this one joins it with the line's privileges.
            trace::hex("CTAPIStartMonitor - Line Already Monitored", line->lineHandle);
            if constexpr (kTapi14) {
                a->monitored = 1;
                CreateEnvironmentEvent(a, SEVT_MONITOR, EEVT_ON, line->monitorType);
                return 0;
            }
            a->resetMonitoringState();
            a->monitored = 1;
            CreateEnvironmentEvent(a, SEVT_MONITOR, EEVT_ON, line->monitorType);
            AssignDeviceStatus(line, a, 1);
            return 0;
        }

        uint32_t mediaModes = a->caps.dwAvailableMediaModes;
        if (mediaModes == 0)
            mediaModes = line->caps.dwMediaModes;
        if (mediaModes == 0)
            mediaModes = kDefaultMediaModes;

        // The 1.4 build has no private services: no media payload negotiation, no stream requests.
        const uint32_t ps1 = kTapi14 ? 0 : static_cast<uint32_t>(properties.PrivateService1);
        if (streamsControlled(a) && (ps1 & kPsMonitorStart1)) {
            trace::text("CTAPIStartMonitor - Media Payload Negotiate");
            uint32_t wanted = line->extVersion | kExtVersionBit, negotiated = 0;
            uint32_t r = tapi::lineNegotiateExtVersion(usageHandle, static_cast<uint32_t>(line->deviceId),
                                                       line->apiVersion, wanted, wanted, &negotiated);
            trace::hex("CTAPIStartMonitor - lineNegotiateExtVersion", r);
            if (r == 0)
                line->extVersion = negotiated;
            trace::hex("CTAPIStartMonitor - eApiVersion", line->extVersion);
        }
        if ((ps1 & kPsMonitorStart2) && (line->extVersion & kExtVersionMask) < kStatusMessagesVersion) {
            trace::hh("CTAPIStartMonitor [FAILURE]", "Error", LINEERR_INVALEXTVERSION, "eApiVersion",
                      line->extVersion);
            return ConvertResult(oesFailed, LINEERR_INVALEXTVERSION);
        }

        const uint32_t privileges = monitorType == MT_MONITOR
                                        ? LINECALLPRIVILEGE_MONITOR
                                        : LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
        HLINE hLine = 0;
        uint32_t r = tapi::lineOpenA(usageHandle, static_cast<uint32_t>(line->deviceId), &hLine,
                                     line->apiVersion, kTapi14 ? kLineOpenExtVersion14 : line->extVersion, 0,
                                     privileges, mediaModes, nullptr);
        trace::hex("CTAPIStartMonitor - lineOpen", r);
        if (r != 0) {
            trace::hex("lineOpen [FAILURE]", r);
            return ConvertResult(oesFailed, r);
        }
        line->lineHandle = hLine;
        lines.LineHandles.Insert(hLine, line);
        trace::hex("CTAPIStartMonitor - LineHandles.Add", hLine);
        trace::str(" Line Name", line->name);
        trace::hex(" Index", static_cast<uint32_t>(line->deviceId));
        trace::hex(" hLine", hLine);
        trace::hex(" lApiVersion", line->apiVersion);
        trace::hex(" eApiVersion", line->extVersion);
        trace::hex(" Privileges", privileges);
        trace::hex(" MediaModes", mediaModes);

        a->monitored = 1;
        line->monitorType = monitorType;
        line->inService = kTapi14 ? 1 : 0;
        CreateEnvironmentEvent(a, SEVT_MONITOR, EEVT_ON, monitorType);

        r = tapi::lineSetStatusMessages(hLine, kLineStates, kAddressStates);
        trace::hex("CTAPIStartMonitor - lineSetStatusMessages", r);
        if (r != 0)
            trace::hex("lineSetStatusMessages [FAILURE]", r);

        // The 1.4 build reports the service state of the new address whether or not it changed.
        AssignDeviceStatus(line, a, kTapi14 ? 1 : 0);

        if (!kTapi14 && streamsControlled(a)) {
            const bool extended = (line->extVersion & kExtVersionBit) != 0;
            if (extended && (ps1 & kPsMonitorStart1)) {
                trace::text("CTAPIStartMonitor - Media Payload Capabilities");
                TDevSpecificRequest& q = a->streamControl;
                q.set(14 * 4, 6);
                for (size_t i = 0; i < 6; ++i)
                    for (size_t w = 0; w < 3; ++w)
                        q.set((15 + 3 * i + w) * 4, kMediaCapabilities[i][w]);
                trace::hex(kStreamLabel, tapi::lineDevSpecific(hLine, static_cast<uint32_t>(a->addressId), 0,
                                                               q.data(), q.size()));
            } else {
                if (!(ps1 & kPsMonitorStart1))
                    trace::hh(kStreamLabel, "Error", LINEERR_INVALFEATURE, "APIService", ps1);
                if (!extended)
                    trace::hh(kStreamLabel, "Error", LINEERR_INVALEXTVERSION, "eApiVersion",
                              line->extVersion);
            }
        }

        const uint32_t v = line->extVersion & kExtVersionMask;
        // The 1.4 build asks for the status messages on every line, with extensions or not.
        if (v < kStatusMessagesVersion && !kTapi14) {
            trace::hh("CTAPIStartMonitor - lineDevSpecific(DEVSPECIFIC_MEDIA_STREAM)", "Error",
                      LINEERR_INVALEXTVERSION, "eApiVersion", line->extVersion);
        } else {
            const bool tones = v >= kCallToneVersion;
            const char* label =
                tones ? "CTAPIStartMonitor - "
                        "lineDevSpecific(DEVSPECIFIC_MEDIA_STREAM+DEVSPECIFIC_CALL_TONE_CHANGED)"
                      : "CTAPIStartMonitor - lineDevSpecific(DEVSPECIFIC_MEDIA_STREAM)";
            g_statusMessagesRequest.set(4, tones ? kFlagMediaStreamAndCallTone : kFlagMediaStream);
            trace::hex(label,
                       tapi::lineDevSpecific(hLine, static_cast<uint32_t>(a->addressId), 0,
                                             g_statusMessagesRequest.data(), g_statusMessagesRequest.size()));
        }
        return 0;
    });
}

int32_t TVelTAPIEnvironment::CITAPIStopMonitor(TAddrObjNode* a) {
    trace::text("CITAPIStopMonitor");
    if (!loggedIn)
        return ACTE_NOSESSION;
    if (!a || !a->monitored)
        return ACTE_INVALIDDEVICESTATE;
    trace::str("CITAPIStopMonitor - Address Name", a->name);
    TLineObjNode* line = a->line;
    if (line->lineHandle == 0) {
        a->resetMonitoringState();
        return ACTE_INVALIDDEVICESTATE;
    }
    // The calls are reported gone while the host still sees the address monitored.
    CTAPIDeallocateCalls(a);
    a->resetMonitoringState();
    if (!line->hasMonitoredAddress()) {
        const HLINE hLine = line->lineHandle;
        uint32_t r = tapi::lineClose(hLine);
        trace::hex("CITAPIStopMonitor - lineClose - hLine", hLine);
        trace::hex("CITAPIStopMonitor - LineHandles.Delete", hLine);
        lines.LineHandles.Remove(hLine);
        line->lineHandle = 0;
        line->monitorType = MT_CONTROL;
        line->deviceCallState = DEVST_IDLE;
        line->lastCall = nullptr;
        line->heldCall = nullptr;
        if (r != 0)
            return ConvertResult(oesFailed, r);
    }
    // Also when the line stays open for another address: this one is no longer monitored.
    CreateEnvironmentEvent(a, SEVT_MONITOR, EEVT_OFF, line->monitorType);
    return 0;
}

int32_t TVelTAPIEnvironment::CTAPIStopMonitor(const char* device) {
    return guardedResult<int32_t>("CTAPIStopMonitor", -1, [&]() -> int32_t {
        trace::text("CTAPIStopMonitor");
        TAddrObjNode* a = lines.addressByName(device);
        if (!a)
            return ACTE_INVALIDDEVICE;
        return CITAPIStopMonitor(a);
    });
}

} // namespace ctdriver
