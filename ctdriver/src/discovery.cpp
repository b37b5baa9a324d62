// Turning one line device of the line API into a line with its addresses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "environment.h"
#include "tapi_binding.h"
#include "trace.h"

namespace ctdriver {

namespace {

// A zero-filled capability buffer of the line API, regrown to the size the library needs.
template <typename T> struct CapsBuffer {
    LineBuffer<T> owned;
    T* caps = nullptr;
    bool allocate(uint32_t size) {
        owned = allocateSized<T>(size);
        caps = owned.get();
        return caps != nullptr;
    }
    void release() {
        owned.reset();
        caps = nullptr;
    }
};

// A text inside a capability structure, or "" when absent or out of bounds; at most `max` bytes.
std::string capsText(const void* base, uint32_t total, uint32_t size, uint32_t offset,
                     size_t max = SIZE_MAX) {
    if (size == 0 || offset > total || size > total - offset)
        return {};
    const char* p = static_cast<const char*>(base) + offset;
    size_t n = size < max ? size : max;
    return std::string(p, strnlen(p, n));
}

std::string printable(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 0x20 && *p <= 0x7E)
            out += static_cast<char>(*p);
    return out;
}

} // namespace

int StripCString(const char* source, char (&dest)[kNameSize], char open, char close) {
    dest[0] = '\0';
    if (!source)
        return 0;
    const char* start = std::strchr(source, open);
    if (!start)
        return 0;
    const char* end = std::strchr(start + 1, close);
    if (!end)
        return 0;
    size_t n = static_cast<size_t>(end - start - 1);
    if (n > kNameSize - 1)
        n = kNameSize - 1;
    std::memcpy(dest, start + 1, n);
    dest[n] = '\0';
    return 1;
}

void CTAPIValidateAddress(TAddrObjNode* address) {
    std::string name = printable(address->name);
    if (name.empty()) {
        std::string lineName = printable(address->line->name);
        char buffer[kNameSize * 2];
        if (lineName.empty()) {
            if (address->addressId == 0)
                std::snprintf(buffer, sizeof buffer, "Line %d", address->line->deviceId);
            else
                std::snprintf(buffer, sizeof buffer, "Line %d.%d", address->line->deviceId,
                              address->addressId);
            name = buffer;
        } else if (address->addressId == 0) {
            name = lineName;
        } else {
            std::snprintf(buffer, sizeof buffer, "%s.%d", lineName.c_str(), address->addressId);
            name = buffer;
        }
    }
    copyName(address->name, name.c_str());
}

void DeriveAddressServices(TAddrObjNode* a) {
    const TAddressCaps& c = a->caps;
    const TLineCaps& l = a->line->caps;
    uint16_t* s = a->services;
    auto f = [&](uint32_t bits) -> uint16_t { return (c.dwCallFeatures & bits) ? 1 : 0; };
    auto st = [&](uint32_t bits) -> uint16_t { return (c.dwCallStates & bits) ? 1 : 0; };
    auto fw = [&](uint32_t bits) -> uint16_t { return (c.dwForwardModes & bits) ? 1 : 0; };
    auto af = [&](uint32_t bits) -> uint16_t { return (c.dwAddressFeatures & bits) ? 1 : 0; };
    auto cm = [&](uint32_t bits) -> uint16_t { return (c.dwCallCompletionModes & bits) ? 1 : 0; };
    std::memset(a->services, 0, sizeof a->services);
    for (int i : {0, 1, 2, 3, 4, 22, 31, 33, 40})
        s[i] = 1;
    s[5] = f(LINECALLFEATURE_SWAPHOLD);
    s[6] = f(LINECALLFEATURE_ANSWER);
    s[8] = f(LINECALLFEATURE_BLINDTRANSFER | LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_HOLD);
    s[9] = f(LINECALLFEATURE_COMPLETECALL);
    s[10] = cm(LINECALLCOMPLMODE_CAMPON);
    s[11] = cm(LINECALLCOMPLMODE_CALLBACK);
    s[12] = cm(LINECALLCOMPLMODE_INTRUDE);
    s[13] = f(LINECALLFEATURE_DROP);
    s[15] = (f(LINECALLFEATURE_COMPLETETRANSF) ||
             (f(LINECALLFEATURE_SETUPCONF) && f(LINECALLFEATURE_ADDTOCONF)) ||
             (f(LINECALLFEATURE_PREPAREADDCONF) && f(LINECALLFEATURE_ADDTOCONF)))
                ? 1
                : 0;
    s[16] = f(LINECALLFEATURE_SETUPTRANSFER | LINECALLFEATURE_HOLD);
    s[17] = f(LINECALLFEATURE_REDIRECT);
    s[18] = (f(LINECALLFEATURE_REDIRECT) || (s[6] && s[8])) ? 1 : 0;
    s[19] = f(LINECALLFEATURE_DIAL);
    s[20] = f(LINECALLFEATURE_COMPLETETRANSF);
    s[21] = f(LINECALLFEATURE_HOLD);
    s[23] = (f(LINECALLFEATURE_PARK) || (s[6] && s[8] && s[21])) ? 1 : 0;
    s[25] = f(LINECALLFEATURE_UNHOLD);
    s[24] = (s[25] && s[13]) ? 1 : 0;
    s[26] = (af(LINEADDRFEATURE_UNPARK) || (s[6] && s[8] && s[25])) ? 1 : 0;
    s[27] = af(LINEADDRFEATURE_PICKUP);
    s[28] = st(LINECALLSTATE_CONFERENCED);
    s[29] = st(LINECALLSTATE_CONNECTED);
    s[30] = st(LINECALLSTATE_DIALING);
    s[32] = st(LINECALLSTATE_BUSY | LINECALLSTATE_SPECIALINFO);
    s[34] = st(LINECALLSTATE_DIALTONE);
    s[35] = st(LINECALLSTATE_ONHOLD);
    s[36] = st(LINECALLSTATE_IDLE | LINECALLSTATE_DISCONNECTED);
    s[37] = st(LINECALLSTATE_PROCEEDING);
    s[38] = st(LINECALLSTATE_OFFERING);
    s[39] = st(LINECALLSTATE_RINGBACK);
    s[43] = s[45] = (c.dwAddrCapFlags & LINEADDRCAPFLAGS_FWDSTATUSVALID) ? 1 : 0;
    if (kTapi14) {
        // The 1.4 address features have no forwarding bits: the forward modes tell.
        s[44] = fw(LINEFORWARDMODE_UNCOND | LINEFORWARDMODE_UNCONDINTERNAL | LINEFORWARDMODE_UNCONDEXTERNAL);
        s[46] = fw(LINEFORWARDMODE_UNCOND | LINEFORWARDMODE_UNCONDINTERNAL | LINEFORWARDMODE_UNCONDEXTERNAL |
                   LINEFORWARDMODE_BUSY | LINEFORWARDMODE_BUSYINTERNAL | LINEFORWARDMODE_BUSYEXTERNAL |
                   LINEFORWARDMODE_NOANSW | LINEFORWARDMODE_NOANSWINTERNAL | LINEFORWARDMODE_NOANSWEXTERNAL);
    } else {
        s[44] = af(LINEADDRFEATURE_FORWARDDND | LINEADDRFEATURE_FORWARD);
        s[46] = af(LINEADDRFEATURE_FORWARDFWD | LINEADDRFEATURE_FORWARD);
    }
    s[47] = fw(LINEFORWARDMODE_UNCOND | LINEFORWARDMODE_UNCONDINTERNAL | LINEFORWARDMODE_UNCONDEXTERNAL);
    s[48] = fw(LINEFORWARDMODE_BUSY);
    s[49] = fw(LINEFORWARDMODE_NOANSW);
    s[50] = fw(LINEFORWARDMODE_BUSYINTERNAL);
    s[51] = fw(LINEFORWARDMODE_BUSYEXTERNAL);
    s[52] = fw(LINEFORWARDMODE_NOANSWINTERNAL);
    s[53] = fw(LINEFORWARDMODE_NOANSWEXTERNAL);
    s[58] = l.dwMonitorDigitModes != 0;
    s[59] = l.dwGenerateDigitModes != 0;
    s[61] = l.dwMonitorToneMaxNumFreq != 0;
    s[62] = l.dwGenerateToneModes != 0;
}

void TraceCapabilities(const TAddrObjNode* a) {
    if (!trace::enabled())
        return;
    const TLineObjNode* line = a->line;
    const TLineCaps& l = line->caps;
    const TAddressCaps& c = a->caps;
    trace::text(" Line Capabilities :");
    trace::hex("  dwPermanentLineID", line->dwPermanentLineID);
    trace::hex("  dwBearerModes [LINEBEARERMODE_]", l.dwBearerModes);
    trace::hex("  dwMediaModes [LINEMEDIAMODE_]", l.dwMediaModes);
    trace::hex("  dwMaxRate", l.dwMaxRate);
    trace::hex("  dwGenerateToneModes [LINETONEMODE_]", l.dwGenerateToneModes);
    trace::dec("  dwGenerateToneMaxNumFreq", static_cast<int32_t>(l.dwGenerateToneMaxNumFreq));
    trace::hex("  dwGenerateDigitModes [LINEDIGITMODE_]", l.dwGenerateDigitModes);
    trace::dec("  dwMonitorToneMaxNumEntries", static_cast<int32_t>(l.dwMonitorToneMaxNumEntries));
    trace::dec("  dwMonitorToneMaxNumFreq", static_cast<int32_t>(l.dwMonitorToneMaxNumFreq));
    trace::hex("  dwMonitorDigitModes [LINEDIGITMODE_]", l.dwMonitorDigitModes);
    trace::hex("  dwDevCapFlags [LINEDEVCAPFLAGS_]", l.dwDevCapFlags);
    trace::dec("  dwMaxNumActiveCalls", static_cast<int32_t>(l.dwMaxNumActiveCalls));
    trace::hex("  dwAnswerMode [LINEANSWERMODE_]", l.dwAnswerMode);
    trace::hex("  dwRingModes", l.dwRingModes);
    trace::hex("  dwLineStates [LINEDEVSTATE_]", l.dwLineStates);
    trace::hex("  dwLineFeatures [LINEFEATURE_]", l.dwLineFeatures);
    trace::hex("  dwStringFormat [STRINGFORMAT_]", l.dwStringFormat);
    trace::text(" Address Capabilities :");
    trace::hex("  dwAddressSharing [LINEADDRESSSHARING_]", c.dwAddressSharing);
    trace::hex("  dwAddressStates [LINEADDRESSSTATE_]", c.dwAddressStates);
    trace::hex("  dwCallInfoStates [LINECALLINFOSTATE_]", c.dwCallInfoStates);
    trace::hex("  dwCallStates [LINECALLSTATE_]", c.dwCallStates);
    trace::hex("  dwAddrCapFlags [LINEADDRCAPFLAGS_]", c.dwAddrCapFlags);
    trace::hex("  dwCallFeatures [LINECALLFEATURE_]", c.dwCallFeatures);
    trace::hex("  dwTransferModes [LINETRANSFERMODE_]", c.dwTransferModes);
    trace::hex("  dwParkModes [LINEPARKMODE_]", c.dwParkModes);
    trace::hex("  dwForwardModes [LINEFORWARDMODE_]", c.dwForwardModes);
    trace::dec("  dwMaxForwardEntries", static_cast<int32_t>(c.dwMaxForwardEntries));
    trace::dec("  dwMaxSpecificEntries", static_cast<int32_t>(c.dwMaxSpecificEntries));
    trace::dec("  dwMinFwdNumRings", static_cast<int32_t>(c.dwMinFwdNumRings));
    trace::dec("  dwMaxFwdNumRings", static_cast<int32_t>(c.dwMaxFwdNumRings));
    trace::dec("  dwMaxCallCompletions", static_cast<int32_t>(c.dwMaxCallCompletions));
    trace::hex("  dwCallCompletionConds [LINECALLCOMPLCOND_]", c.dwCallCompletionConds);
    trace::hex("  dwCallCompletionModes [LINECALLCOMPLMODE_]", c.dwCallCompletionModes);
    trace::hex("  dwAddressFeatures [LINEADDRFEATURE_]", c.dwAddressFeatures);
    trace::dec("  dwMaxNumActiveCalls", static_cast<int32_t>(c.dwMaxNumActiveCalls));
    trace::dec("  dwMaxNumOnHoldCalls", static_cast<int32_t>(c.dwMaxNumOnHoldCalls));
    trace::dec("  dwMaxNumOnHoldPendingCalls", static_cast<int32_t>(c.dwMaxNumOnHoldPendingCalls));
    trace::dec("  dwMaxNumConference", static_cast<int32_t>(c.dwMaxNumConference));
    trace::dec("  dwMaxNumTransConf", static_cast<int32_t>(c.dwMaxNumTransConf));
    trace::hex("  dwRemoveFromConfCaps [LINEREMOVEFROMCONF_]", c.dwRemoveFromConfCaps);
    trace::dec("  dwMaxNoAnswerTimeout", static_cast<int32_t>(c.dwMaxNoAnswerTimeout));
    trace::hex("  dwCallFeatures2 [LINECALLFEATURE2_]", c.dwCallFeatures2);
    trace::hex("  dwAvailableMediaModes ", c.dwAvailableMediaModes);
}

void StoreAddressCaps(TAddrObjNode* address, const LINEADDRESSCAPS* caps) {
    const TLineObjNode* line = address->line;
    TAddressCaps& c = address->caps;
    c.dwAddressSharing = caps->dwAddressSharing;
    c.dwAddressStates = caps->dwAddressStates;
    c.dwCallInfoStates = caps->dwCallInfoStates;
    c.dwCallStates = caps->dwCallStates;
    c.dwAddrCapFlags = caps->dwAddrCapFlags;
    c.dwCallFeatures = caps->dwCallFeatures;
    c.dwTransferModes = caps->dwTransferModes;
    c.dwParkModes = caps->dwParkModes;
    c.dwForwardModes = caps->dwForwardModes;
    c.dwMaxForwardEntries = caps->dwMaxForwardEntries;
    c.dwMaxSpecificEntries = caps->dwMaxSpecificEntries;
    c.dwMinFwdNumRings = caps->dwMinFwdNumRings;
    c.dwMaxFwdNumRings = caps->dwMaxFwdNumRings;
    c.dwMaxCallCompletions = caps->dwMaxCallCompletions;
    c.dwCallCompletionConds = caps->dwCallCompletionConds;
    c.dwCallCompletionModes = caps->dwCallCompletionModes;
    c.dwAddressFeatures = caps->dwAddressFeatures;
    // Fields of the 2.x structure only.
    c.dwCallFeatures2 = kTapi14 ? 0 : caps->dwCallFeatures2;
    c.dwAvailableMediaModes = kTapi14 ? 0 : caps->dwAvailableMediaModes;
    c.dwMaxNumActiveCalls = caps->dwMaxNumActiveCalls;
    c.dwMaxNumOnHoldCalls = caps->dwMaxNumOnHoldCalls;
    c.dwMaxNumOnHoldPendingCalls = caps->dwMaxNumOnHoldPendingCalls;
    c.dwMaxNumConference = caps->dwMaxNumConference;
    c.dwMaxNumTransConf = caps->dwMaxNumTransConf;
    c.dwRemoveFromConfCaps = caps->dwRemoveFromConfCaps;
    c.dwMaxNoAnswerTimeout = kTapi14 ? 0 : caps->dwMaxNoAnswerTimeout;
    // Voice lines and route points accept offered calls before they alert (the 1.4 build takes
    // the flags as the provider reports them).
    if (!kTapi14 &&
        ((line->caps.dwMediaModes & LINEMEDIAMODE_AUTOMATEDVOICE) ||
         (c.dwAddrCapFlags & LINEADDRCAPFLAGS_ROUTEPOINT)) &&
        !(c.dwAddrCapFlags & LINEADDRCAPFLAGS_ACCEPTTOALERT))
        c.dwAddrCapFlags |= LINEADDRCAPFLAGS_ACCEPTTOALERT;
}

uint32_t TVelTAPIEnvironment::DiscoverLine(uint32_t d) {
    std::unique_ptr<TLineObjNode> owned(new (std::nothrow) TLineObjNode(static_cast<int32_t>(d)));
    TLineObjNode* line = owned.get();
    if (!line) {
        trace::text("TLineObjNode [LINEERR_NOMEM]");
        return LINEERR_NOMEM;
    }
    LINEEXTENSIONID ext{};
    uint32_t r = tapi::lineNegotiateAPIVersion(usageHandle, d, kLowestLineVersion, kHighestLineVersion,
                                               &line->apiVersion, &ext);
    if (r != 0) {
        trace::hex("lineNegotiateAPIVersion [FAILURE]", r);
        return 0;
    }
    std::memcpy(line->extensionId, &ext, sizeof line->extensionId);
    // The 1.4 build knows no extensions: every line keeps version 0.
    if (!kTapi14) {
        r = tapi::lineNegotiateExtVersion(usageHandle, d, line->apiVersion, 0, kHighestExtVersion,
                                          &line->extVersion);
        if (r != 0) {
            trace::hex("lineNegotiateExtVersion [FAILURE]", r);
            line->extVersion = 0;
        }
        trace::hex("lineNegotiateExtVersion", line->extVersion);
    }

    CapsBuffer<LINEDEVCAPS> buffer;
    if (!buffer.allocate(kDevCapsFirstGuess)) {
        trace::text("lineGetDevCaps [LINEERR_NOMEM]");
        return LINEERR_NOMEM;
    }
    while (true) {
        r = tapi::lineGetDevCapsA(usageHandle, d, line->apiVersion, 0, buffer.caps);
        if (r != 0 && r != LINEERR_STRUCTURETOOSMALL) {
            trace::hex("lineGetDevCaps [FAILURE]", r);
            return 0;
        }
        if (buffer.caps->dwNeededSize <= buffer.caps->dwTotalSize && r == 0)
            break;
        uint32_t needed = buffer.caps->dwNeededSize;
        if (needed <= buffer.caps->dwTotalSize) {
            // Too small by the library's word, yet it names no larger size: nothing to read.
            trace::hex("lineGetDevCaps [FAILURE]", r);
            return 0;
        }
        if (!buffer.allocate(needed)) {
            trace::text("lineGetDevCaps [LINEERR_NOMEM]");
            return LINEERR_NOMEM;
        }
    }
    const LINEDEVCAPS* dc = buffer.caps;
    line->dwPermanentLineID = dc->dwPermanentLineID;
    TLineCaps& lc = line->caps;
    lc.dwBearerModes = dc->dwBearerModes;
    lc.dwMaxRate = dc->dwMaxRate;
    lc.dwGenerateToneModes = dc->dwGenerateToneModes;
    lc.dwGenerateToneMaxNumFreq = dc->dwGenerateToneMaxNumFreq;
    lc.dwGenerateDigitModes = dc->dwGenerateDigitModes;
    lc.dwMonitorToneMaxNumEntries = dc->dwMonitorToneMaxNumEntries;
    lc.dwMonitorToneMaxNumFreq = dc->dwMonitorToneMaxNumFreq;
    lc.dwMonitorDigitModes = dc->dwMonitorDigitModes;
    lc.dwDevCapFlags = dc->dwDevCapFlags;
    lc.dwMaxNumActiveCalls = dc->dwMaxNumActiveCalls;
    lc.dwAnswerMode = dc->dwAnswerMode;
    lc.dwRingModes = dc->dwRingModes;
    lc.dwLineStates = dc->dwLineStates;
    lc.dwLineFeatures = dc->dwLineFeatures;
    lc.dwMediaModes = dc->dwMediaModes;
    lc.dwStringFormat = dc->dwStringFormat;
    if (dc->dwLineNameSize != 0)
        copyName(line->name, capsText(dc, dc->dwTotalSize, dc->dwLineNameSize, dc->dwLineNameOffset).c_str());
    StripCString(line->name, line->SerialNo, '[', ']');
    trace::hex("Line No.", d);
    trace::str("Line Name = ", line->name);
    trace::str(" Provider Name = ",
               capsText(dc, dc->dwTotalSize, dc->dwProviderInfoSize, dc->dwProviderInfoOffset).c_str());
    trace::dec(" Addresses Count = ", static_cast<int32_t>(dc->dwNumAddresses));
    uint32_t numAddresses = dc->dwNumAddresses;
    buffer.release();

    // Until the line is in the list, no name-map entry may outlive it (also on an exception).
    struct Unentered {
        TLineList& lines;
        TLineObjNode* line;
        ~Unentered() {
            if (line)
                lines.forgetLine(line);
        }
    } unentered{lines, line};
    for (uint32_t a = 0; a < numAddresses; ++a) {
        if (discoverAddress(line, a) == LINEERR_NOMEM)
            return LINEERR_NOMEM;
    }
    unentered.line = nullptr;
    lines.append(owned.release());
    return 0;
}

uint32_t TVelTAPIEnvironment::discoverAddress(TLineObjNode* line, uint32_t a) {
    std::unique_ptr<TAddrObjNode> owned(new (std::nothrow) TAddrObjNode(line, static_cast<int32_t>(a)));
    TAddrObjNode* address = owned.get();
    if (!address) {
        trace::text("TAddrObjNode [LINEERR_NOMEM]");
        return LINEERR_NOMEM;
    }
    CapsBuffer<LINEADDRESSCAPS> buffer;
    if (!buffer.allocate(kAddressCapsFirstGuess)) {
        trace::text("lineGetAddressCaps [LINEERR_NOMEM]");
        return LINEERR_NOMEM;
    }
    uint32_t r = 0;
    bool haveCaps = true;
    while (true) {
        r = tapi::lineGetAddressCapsA(usageHandle, static_cast<uint32_t>(line->deviceId), a, line->apiVersion,
                                      0, buffer.caps);
        if (r == LINEERR_OPERATIONUNAVAIL) {
            haveCaps = false;
            break;
        }
        if (r != 0 && r != LINEERR_STRUCTURETOOSMALL) {
            trace::hex("lineGetAddressCaps [FAILURE]", r);
            return 0;
        }
        if (r == 0 && buffer.caps->dwNeededSize <= buffer.caps->dwTotalSize)
            break;
        uint32_t needed = buffer.caps->dwNeededSize;
        if (needed <= buffer.caps->dwTotalSize) {
            trace::hex("lineGetAddressCaps [FAILURE]", r);
            return 0;
        }
        if (!buffer.allocate(needed)) {
            trace::text("lineGetAddressCaps [LINEERR_NOMEM]");
            return LINEERR_NOMEM;
        }
    }

    if (!haveCaps) {
        char name[kNameSize];
        if (a == 0)
            std::snprintf(name, sizeof name, "Line %d", line->deviceId);
        else
            std::snprintf(name, sizeof name, "Line %d.%u", line->deviceId, a);
        copyName(address->name, name);
        trace::str(" Vel Line Name = ", address->name);
    } else {
        const LINEADDRESSCAPS* ac = buffer.caps;
        if (ac->dwAddressSize != 0)
            copyName(
                address->name,
                capsText(ac, ac->dwTotalSize, ac->dwAddressSize, ac->dwAddressOffset, kNameSize - 1).c_str());
        trace::ss("DEVICE", "Address", address->name, "SerialNo", line->SerialNo);
        CTAPIValidateAddress(address);
        StoreAddressCaps(address, ac);
        trace::str(" Vel Address Name = ", address->name);
        DeriveAddressServices(address);
        TraceCapabilities(address);
    }

    // The 1.4 build enters every address under its name, without the chain of duplicates.
    if (auto* old = kTapi14 ? nullptr : lines.addressByName(address->name)) {
        lines.addressNames.RemoveEntry(old->name, old);
        address->olderDuplicate = old;
        old->newerDuplicate = address;
        trace::str("TAPIEnvironment - Duplicate Address", address->name);
        trace::str("TAPIEnvironment - New Line Name", line->name);
        trace::str("TAPIEnvironment - Old Line Name", old->line->name);
    }
    try {
        lines.addressNames.Insert(address->name, address);
    } catch (const std::bad_alloc&) {
        if (address->olderDuplicate) {
            // Give the name back to the address that had it; the map keeps its old storage.
            TAddrObjNode* old = address->olderDuplicate;
            address->unlinkDuplicates();
            lines.addressNames.Insert(old->name, old);
        }
        trace::text("TAddrObjNode [LINEERR_NOMEM]");
        return LINEERR_NOMEM;
    }
    line->addresses.append(owned.release());
    return 0;
}

void TVelTAPIEnvironment::RereadAddressCaps(TAddrObjNode* address) {
    if (!address->line)
        return;
    CapsBuffer<LINEADDRESSCAPS> buffer;
    if (!buffer.allocate(kAddressCapsFirstGuess))
        return;
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint32_t r = tapi::lineGetAddressCapsA(usageHandle, static_cast<uint32_t>(address->line->deviceId),
                                               static_cast<uint32_t>(address->addressId),
                                               address->line->apiVersion, 0, buffer.caps);
        if (r != 0 && r != LINEERR_STRUCTURETOOSMALL)
            return;
        if (r == 0 && buffer.caps->dwNeededSize <= buffer.caps->dwTotalSize) {
            StoreAddressCaps(address, buffer.caps);
            return;
        }
        uint32_t needed = buffer.caps->dwNeededSize;
        if (needed <= buffer.caps->dwTotalSize || !buffer.allocate(needed))
            return;
    }
}

} // namespace ctdriver
