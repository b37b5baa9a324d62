#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "environment.h"

namespace ctdriver::trace {

namespace {

int g_kept = 0;

CTDebugCallback callback() {
    TVelTAPIEnvironment* env = TVelTAPIEnvironment::current();
    return env ? env->debugCallback : nullptr;
}

bool writes(int32_t level) {
    if (kFullTrace || level >= kLevelError)
        return true;
    return level == kLevelTrace && g_kept > 0;
}

const char* orNull(const char* s) {
    return s ? s : "NULL";
}

template <size_t Room> void formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

template <size_t Room> void formatted(const char* fmt, ...) {
    CTDebugCallback cb = callback();
    if (!cb || !writes(kLevelTrace))
        return;
    char buffer[Room + 1];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    cb(kLevelTrace, buffer);
}

// A text inside a structure returned by the line API, or "" when it is absent or out of bounds.
std::string varText(const LINECALLINFO* info, uint32_t size, uint32_t offset) {
    if (size == 0 || offset < sizeof(LINECALLINFO) || offset > info->dwTotalSize ||
        size > info->dwTotalSize - offset)
        return {};
    const char* p = reinterpret_cast<const char*>(info) + offset;
    return std::string(p, strnlen(p, size));
}

} // namespace

Kept::Kept() {
    ++g_kept;
}

Kept::~Kept() {
    --g_kept;
}

bool enabled() {
    return callback() != nullptr && writes(kLevelTrace);
}

void send(int32_t level, const char* text) {
    if (!writes(level))
        return;
    if (CTDebugCallback cb = callback())
        cb(level, orNull(text));
}

void text(const char* t) {
    send(kLevelTrace, t);
}

void str(const char* label, const char* value) {
    formatted<199>("%s>'%s'", orNull(label), orNull(value));
}
void hex(const char* label, uint32_t value) {
    formatted<199>("%s=%Xh", orNull(label), value);
}
void dec(const char* label, int32_t value) {
    formatted<199>("%s=%d", orNull(label), value);
}

void ipPort(const char* label, uint32_t a, uint32_t port) {
    formatted<199>("%s : IPA=%d.%d.%d.%d, IPP=%d [0x%X]", orNull(label), a & 0xFF, (a >> 8) & 0xFF,
                   (a >> 16) & 0xFF, (a >> 24) & 0xFF, port, port);
}

void dd(const char* label, const char* l1, int32_t v1, const char* l2, int32_t v2) {
    formatted<299>("%s > %s=%d, %s=%d", orNull(label), orNull(l1), v1, orNull(l2), v2);
}

void hh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2) {
    formatted<299>("%s > %s=%Xh, %s=%Xh", orNull(label), orNull(l1), v1, orNull(l2), v2);
}

void hhh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2, const char* l3,
         uint32_t v3) {
    formatted<299>("%s > %s=%Xh, %s=%Xh, %s=%Xh", orNull(label), orNull(l1), v1, orNull(l2), v2, orNull(l3),
                   v3);
}

void dh(const char* label, const char* l1, int32_t v1, const char* l2, uint32_t v2) {
    formatted<299>("%s > %s=%d, %s=%Xh", orNull(label), orNull(l1), v1, orNull(l2), v2);
}

void hdhd(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2) {
    formatted<299>("%s > %s=%Xh [%d], %s=%Xh [%d]", orNull(label), orNull(l1), v1, static_cast<int32_t>(v1),
                   orNull(l2), v2, static_cast<int32_t>(v2));
}

void sh(const char* label, const char* l1, const char* v1, const char* l2, uint32_t v2) {
    formatted<399>("%s > %s=%s, %s=%Xh", orNull(label), orNull(l1), orNull(v1), orNull(l2), v2);
}

void sd(const char* label, const char* l1, const char* v1, const char* l2, int32_t v2) {
    formatted<399>("%s > %s=%s, %s=%d", orNull(label), orNull(l1), orNull(v1), orNull(l2), v2);
}

void ss(const char* label, const char* l1, const char* v1, const char* l2, const char* v2) {
    formatted<399>("%s > %s=%s, %s=%s", orNull(label), orNull(l1), orNull(v1), orNull(l2), orNull(v2));
}

void dddd(const char* label, const char* l1, int32_t v1, const char* l2, int32_t v2, const char* l3,
          int32_t v3, const char* l4, int32_t v4) {
    formatted<399>("%s > %s=%d, %s=%d, %s=%d, %s=%d", orNull(label), orNull(l1), v1, orNull(l2), v2,
                   orNull(l3), v3, orNull(l4), v4);
}

void hhhh(const char* label, const char* l1, uint32_t v1, const char* l2, uint32_t v2, const char* l3,
          uint32_t v3, const char* l4, uint32_t v4) {
    formatted<399>("%s > %s=%Xh, %s=%Xh, %s=%Xh, %s=%Xh", orNull(label), orNull(l1), v1, orNull(l2), v2,
                   orNull(l3), v3, orNull(l4), v4);
}

void OutputCallInfo(const LINECALLINFO* info) {
    TVelTAPIEnvironment* env = TVelTAPIEnvironment::current();
    if (!env || !info || !enabled())
        return;
    TLineObjNode* line = env->lines.lineByHandle(info->hLine);
    TAddrObjNode* address = line ? line->addressById(info->dwAddressID) : nullptr;
    if (line && address && std::strcmp(address->name, line->name) != 0)
        ss("Call", "AN", address->name, "DN", line->name);
    else
        str("DN", line ? line->name : "Unknown");
    hhh("Call", "hLine", info->hLine, "dwLineDeviceID", info->dwLineDeviceID, "dwAddressID",
        info->dwAddressID);
    hhhh("Call", "dwBearerMode", info->dwBearerMode, "dwRate(bps)", info->dwRate, "dwMediaMode",
         info->dwMediaMode, "dwCallParamFlags", info->dwCallParamFlags);
    hdhd("Call", "dwCallID", info->dwCallID, "dwRelatedCallID", info->dwRelatedCallID);
    hhhh("Call", "CallStates", info->dwCallStates, "Origin", info->dwOrigin, "Reason", info->dwReason,
         "Trunk", info->dwTrunk);
    if (info->dwReason & LINECALLREASON_CALLCOMPLETION)
        hex("CompletionID", info->dwCompletionID);
    struct Party {
        const char* name;
        uint32_t flags, size, offset, nameSize, nameOffset;
    } parties[] = {
        {"Caller", info->dwCallerIDFlags, info->dwCallerIDSize, info->dwCallerIDOffset,
         info->dwCallerIDNameSize, info->dwCallerIDNameOffset},
        {"Called", info->dwCalledIDFlags, info->dwCalledIDSize, info->dwCalledIDOffset,
         info->dwCalledIDNameSize, info->dwCalledIDNameOffset},
        {"Connected", info->dwConnectedIDFlags, info->dwConnectedIDSize, info->dwConnectedIDOffset,
         info->dwConnectedIDNameSize, info->dwConnectedIDNameOffset},
        {"Redirection", info->dwRedirectionIDFlags, info->dwRedirectionIDSize, info->dwRedirectionIDOffset,
         info->dwRedirectionIDNameSize, info->dwRedirectionIDNameOffset},
        {"Redirecting", info->dwRedirectingIDFlags, info->dwRedirectingIDSize, info->dwRedirectingIDOffset,
         info->dwRedirectingIDNameSize, info->dwRedirectingIDNameOffset},
    };
    for (const Party& p : parties) {
        if (p.flags == LINECALLPARTYID_UNKNOWN || p.flags == LINECALLPARTYID_UNAVAIL)
            continue;
        std::string id = varText(info, p.size, p.offset);
        std::string name = varText(info, p.nameSize, p.nameOffset);
        int vsz = static_cast<int>(p.size), nsz = static_cast<int>(p.nameSize);
        if (vsz > 0 && nsz > 0)
            formatted<511>("%s > %s, %s=%Xh, %s=%d, %s=%s, %s=%d, %s=%s", "Call", p.name, "Flags", p.flags,
                           "VSz", vsz, "V", id.c_str(), "NSz", nsz, "N", name.c_str());
        else if (vsz > 0)
            formatted<511>("%s > %s, %s=%Xh, %s=%d, %s=%s, %s=%d", "Call", p.name, "Flags", p.flags, "VSz",
                           vsz, "V", id.c_str(), "NSz", nsz);
        else if (nsz > 0)
            formatted<511>("%s > %s, %s=%Xh, %s=%d, %s=%d, %s=%s", "Call", p.name, "Flags", p.flags, "VSz",
                           vsz, "NSz", nsz, "N", name.c_str());
        else
            formatted<511>("%s > %s, %s=%Xh, %s=%d, %s=%d", "Call", p.name, "Flags", p.flags, "VSz", vsz,
                           "NSz", nsz);
    }
    struct Text {
        const char* label;
        uint32_t size, offset;
    } texts[] = {{"DisplayInfo", info->dwDisplaySize, info->dwDisplayOffset},
                 {"DisplayAddrInfo", info->dwDisplayableAddressSize, info->dwDisplayableAddressOffset},
                 {"UserInfo", info->dwUserUserInfoSize, info->dwUserUserInfoOffset},
                 {"Comment", info->dwCommentSize, info->dwCommentOffset}};
    for (const Text& t : texts)
        if (t.size > 0)
            str(t.label, varText(info, t.size, t.offset).c_str());
    text("");
}

} // namespace ctdriver::trace
