#include "environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "operations.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

TVelTAPIEnvironment* g_current = nullptr;

// A line API that keeps asking for a larger parameter structure without needing more is given
// up on instead of being asked for ever.
[[maybe_unused]] constexpr int kMaxStructureRetries = 8; // not used by the 1.4 build

} // namespace

TVelTAPIEnvironment::TVelTAPIEnvironment() {
    properties.Mode = 1;
    properties.TrunkDigits = 3;
    properties.TrunkPrefix = 'T';
    properties.FwdNoans = 5;
    properties.BlindTransferType = 0;
    properties.ConsultationTransferType = 0;
    properties.AsyncConfirmationMask = 0;
    properties.PrivateService1 = 0;
    properties.PrivateService2 = static_cast<int32_t>(0xFFFFFFFFu);
    g_current = this;
}

TVelTAPIEnvironment::~TVelTAPIEnvironment() {
    try {
        if (usageHandle != 0 && loggedIn) {
            trace::text("TVelTAPIEnvironment::~TVelTAPIEnvironment");
            CTAPILogoutServer();
        }
        lines.Clear();
        calls.Clear();
    } catch (...) {
    }
    if (g_current == this)
        g_current = nullptr;
}

TVelTAPIEnvironment* TVelTAPIEnvironment::current() {
    return g_current;
}

void TVelTAPIEnvironment::SetApplicationName(const char* name) {
    if (name)
        copyName(appName, name);
}

// ---------------------------------------------------------------- login

void TVelTAPIEnvironment::pumpAndSleep(uint64_t ms) {
    if (platform::EventLoop* loop = platform::EventLoop::current())
        loop->processPendingOnce(platform::tickCount());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

#ifndef CTDRIVER_TAPI14
uint32_t TVelTAPIEnvironment::initializeSession() {
    uint32_t size = sizeof(LINEINITIALIZEEXPARAMS);
    LineBuffer<LINEINITIALIZEEXPARAMS> params(static_cast<LINEINITIALIZEEXPARAMS*>(std::calloc(1, size)));
    if (!params) {
        loggedIn = 0;
        return LINEERR_NOMEM;
    }
    params->dwTotalSize = size;
    params->dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
    bool retrying = false;
    uint64_t retryStart = 0;
    int structureRetries = 0;
    uint32_t numDevs = 0;
    while (true) {
        uint32_t r = tapi::lineInitializeExA(&usageHandle, nullptr, &TVelTAPIEnvironment::LineCallBackProc,
                                             appName, &numDevs, &apiVersion, params.get());
        if (r == LINEERR_STRUCTURETOOSMALL && ++structureRetries <= kMaxStructureRetries) {
            if (params->dwNeededSize > params->dwTotalSize) {
                uint32_t needed = params->dwNeededSize;
                params.reset(static_cast<LINEINITIALIZEEXPARAMS*>(std::calloc(1, needed)));
                if (!params) {
                    loggedIn = 0;
                    return LINEERR_NOMEM;
                }
                params->dwTotalSize = needed;
                params->dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
            }
            continue;
        }
        if (r == LINEERR_REINIT) {
            pumpAndSleep(kReinitSleepMs);
            uint64_t now = platform::tickCount();
            if (!retrying) {
                retrying = true;
                retryStart = now;
            } else if (now - retryStart > kReinitRetryPeriodMs) {
                loggedIn = 0;
                usageHandle = 0;
                trace::hex("lineInitializeEx [FAILURE]", LINEERR_REINIT);
                return LINEERR_REINIT;
            }
            continue;
        }
        if (r != 0) {
            loggedIn = 0;
            usageHandle = 0;
            trace::hex("lineInitializeEx [FAILURE]", r);
            return r;
        }
        trace::hex("Line Count = ", numDevs);
        for (uint32_t d = 0; d < numDevs; ++d) {
            if (DiscoverLine(d) == LINEERR_NOMEM)
                return LINEERR_NOMEM;
        }
        return 0;
    }
}
#endif

int64_t TVelTAPIEnvironment::CTAPILoginServer() {
    try {
        if (loggedIn)
            return -1;
        loggedIn = 1;
        uint32_t r = initializeSession();
        if (r != 0) {
            endFailedLogin();
            return r;
        }
        loggedIn = 1;
        CreateEnvironmentEvent(nullptr, SEVT_LOGIN, EEVT_ON, EEVT_ON);
        return 0;
    } catch (...) {
        noteException();
        CreateExceptionEvent(0, "TAPIEnvironment", nullptr);
        // A failed login leaves nothing behind: no session, no lines, not logged in.
        try {
            endFailedLogin();
        } catch (...) {
        }
        return -1;
    }
}

void TVelTAPIEnvironment::endFailedLogin() {
    if (usageHandle != 0) {
        tapi::lineShutdown(usageHandle);
        usageHandle = 0;
    }
    walkCursor = nullptr;
    pending.ForgetObjects();
    lines.Clear();
    calls.Clear();
    loggedIn = 0;
}

// ---------------------------------------------------------------- logout

int32_t TVelTAPIEnvironment::CTAPIStopMonitorAll() {
    return guardedResult<int32_t>("CTAPIStopMonitorAll", -1, [&]() -> int32_t {
        trace::text("CTAPIStopMonitorAll");
        for (TLineObjNode* l = lines.first(); l; l = TLineList::nextOf(l))
            for (TAddrObjNode* a = l->addresses.first(); a; a = TAddrList::nextOf(a))
                if (a->monitored == 1)
                    CITAPIStopMonitor(a);
        return 0;
    });
}

int32_t TVelTAPIEnvironment::CTAPILogoutServer() {
    return guardedResult<int32_t>("CTAPILogoutServer", -1, [&]() -> int32_t {
        if (!loggedIn)
            return -1;
        trace::text("CTAPILogoutServer()");
        if (usageHandle == 0) {
            trace::hex("CTAPILogoutServer", 0xFFFFFFFFu);
            return -1;
        }
        trace::str("CTAPIStopMonitorAll", "STARTING");
        CTAPIStopMonitorAll();
        trace::str("CTAPIStopMonitorAll", "COMPLETED");
        uint32_t r = tapi::lineShutdown(usageHandle);
        if (static_cast<int32_t>(r) < 0) {
            trace::hex("CTAPILogoutServer", r);
            return -1;
        }
        loggedIn = 0;
        trace::str("Line Cleardown", "STARTING");
        lines.Clear();
        trace::str("Line Cleardown", "COMPLETED");
        trace::str("Calls Cleardown", "STARTING");
        pending.ForgetObjects();
        calls.Clear();
        trace::str("Calls Cleardown", "COMPLETED");
        walkCursor = nullptr;
        CreateEnvironmentEvent(nullptr, SEVT_LOGIN, EEVT_OFF, EEVT_OFF);
        trace::hex("CTAPILogoutServer", 0);
        usageHandle = 0;
        return 0;
    });
}

// ---------------------------------------------------------------- device walk

int32_t TVelTAPIEnvironment::SetFirstDeviceInList() {
    TLineObjNode* line = lines.first();
    if (!line) {
        walkCursor = nullptr;
        return 0;
    }
    walkCursor = line->addresses.first();
    return walkCursor ? 1 : 0;
}

int32_t TVelTAPIEnvironment::SetNextDeviceInList() {
    if (!walkCursor)
        return 0;
    if (TAddrObjNode* next = TAddrList::nextOf(walkCursor)) {
        walkCursor = next;
        return 1;
    }
    TLineObjNode* line = TLineList::nextOf(walkCursor->line);
    walkCursor = line ? line->addresses.first() : nullptr;
    return walkCursor ? 1 : 0;
}

const char* TVelTAPIEnvironment::GetCurrentDeviceInList() const {
    return walkCursor ? walkCursor->name : nullptr;
}

// ---------------------------------------------------------------- properties

void TVelTAPIEnvironment::SetEnvironmentProperty(const CTEnvironmentProperty& p) {
    guarded("CTAPISetEnvironmentProperty", [&] {
        properties.Mode = p.Mode == 2 ? 2 : 1;
        properties.TrunkPrefix = p.TrunkPrefix & 0xFF;
        properties.TrunkDigits = p.TrunkDigits;
        properties.FwdNoans = p.FwdNoans;
        trace::hex("Trunk Digits : ", static_cast<uint32_t>(properties.TrunkDigits));
        trace::hex("TrunkPrefix : ", static_cast<uint32_t>(properties.TrunkPrefix));
        trace::hex("FwdNoans : ", static_cast<uint32_t>(properties.FwdNoans));

        struct BlindOrder {
            int32_t methods[3];
            const char* text;
        };
        static constexpr BlindOrder kBlind[6] = {
            {{2, 1, 4}, "bttSETUP, bttHOLD, bttBLIND"}, {{2, 4, 1}, "bttSETUP, bttBLIND, bttHOLD"},
            {{1, 2, 4}, "bttHOLD, bttSETUP, bttBLIND"}, {{1, 4, 2}, "bttHOLD, bttBLIND, bttSETUP"},
            {{4, 2, 1}, "bttBLIND, bttSETUP, bttHOLD"}, {{4, 1, 2}, "bttBLIND, bttHOLD, bttSETUP"}};
        properties.BlindTransferType = p.BlindTransferType;
        bool known = p.BlindTransferType >= 0 && p.BlindTransferType <= 5;
        const BlindOrder& b = kBlind[known ? p.BlindTransferType : 2];
        std::memcpy(blindTransferOrder, b.methods, sizeof blindTransferOrder);
        trace::str(known ? "Default Blind Tranfer Type" : "Undefined Blind Tranfer Type", b.text);

        properties.ConsultationTransferType = p.ConsultationTransferType;
        if (p.ConsultationTransferType == 0) {
            consultationTransferOrder[0] = 2;
            consultationTransferOrder[1] = 1;
            trace::str("Default Consultation Tranfer Type", "cttSETUP, cttHOLD");
        } else {
            consultationTransferOrder[0] = 1;
            consultationTransferOrder[1] = 2;
            trace::str(p.ConsultationTransferType == 1 ? "Default Consultation Tranfer Type"
                                                       : "Undefined Consultation Tranfer Type",
                       "cttHOLD, cttSETUP");
        }
        if (properties.Mode != 2)
            asyncMaskSet_ = p.AsyncConfirmationMask;
        properties.PrivateService1 = p.PrivateService1;
        properties.PrivateService2 = p.PrivateService2;
        trace::hh("Default Private Service", "PrivateService1", static_cast<uint32_t>(p.PrivateService1),
                  "PrivateService2", static_cast<uint32_t>(p.PrivateService2));
    });
}

CTEnvironmentProperty* TVelTAPIEnvironment::GetEnvironmentProperty() {
    properties.AsyncConfirmationMask = properties.Mode == 2 ? 0x7FFFFFFF : asyncMaskSet_;
    return &properties;
}

// ---------------------------------------------------------------- events

void TVelTAPIEnvironment::CreateEnvironmentEvent(const TAddrObjNode* address, int32_t systemType,
                                                 int32_t event, int32_t status) {
    CTRecordCallback cb = environmentCallback;
    if (!cb)
        return;
    CTEnvironmentRecord record;
    std::memset(&record, 0, sizeof record);
    record.P = systemType;
    record.E = event;
    record.S = status;
    if (address) {
        copyName(record.D, address->name);
        if (address->line)
            copyName(record.SerialNo, address->line->SerialNo);
    }
    if (debugCallback) {
        char text[200];
        std::snprintf(text, sizeof text, "ENV - D:%s, P:%ld, E:%ld, S:%ld", record.D,
                      static_cast<long>(record.P), static_cast<long>(record.E), static_cast<long>(record.S));
        trace::send(trace::kLevelEvent, text);
    }
    cb(&record);
}

void TVelTAPIEnvironment::CreateExceptionEvent(int32_t number, const char* routine, const char* text) {
    CTDebugCallback cb = debugCallback;
    if (!cb)
        return;
    try {
        platform::DateTimeParts t = platform::localParts(platform::wallNow());
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "F:%s: Exception:%X C:%d D:%02d/%02d/%d T:%02d:%02d P:%s",
                      routine ? routine : "", lastException, number, t.day, t.month, t.year, t.hour, t.minute,
                      text ? text : "");
        cb(trace::kLevelError, buffer);
    } catch (...) {
        cb(trace::kLevelError, "CreateExceptionEvent");
    }
}

void TVelTAPIEnvironment::reportException(const char* routine, const TExceptionText* text) {
    noteException();
    if (!text) {
        CreateExceptionEvent(0, routine, nullptr);
        return;
    }
    char buffer[200];
    const uint32_t* v = text->values;
    std::snprintf(buffer, sizeof buffer, text->format, v[0], v[1], v[2], v[3], v[4], v[5]);
    CreateExceptionEvent(text->number ? *text->number : 0, routine, buffer);
}

void TVelTAPIEnvironment::noteException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        lastException = kExceptionNoMemory;
    } catch (...) {
        lastException = kExceptionGeneral;
    }
}

} // namespace ctdriver
