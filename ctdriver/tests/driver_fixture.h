// A driver environment with lines and addresses made by hand, and the host callbacks recorded.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "environment.h"

namespace fixture {

struct Received {
    std::vector<CTLineEventRecord> lineEvents;
    std::vector<CTEnvironmentRecord> environmentEvents;
    std::vector<CTConfirmationRecord> confirmations;
    std::vector<CTMediaRecord> mediaEvents;
    std::vector<std::pair<int, std::string>> texts;
    void clear() { *this = Received{}; }
    int count(int level, const std::string& prefix) const {
        int n = 0;
        for (const auto& [l, t] : texts)
            n += l == level && t.rfind(prefix, 0) == 0;
        return n;
    }
};

inline Received g_received;

inline void onLine(const void* r) {
    g_received.lineEvents.push_back(*static_cast<const CTLineEventRecord*>(r));
}
inline void onEnvironment(const void* r) {
    g_received.environmentEvents.push_back(*static_cast<const CTEnvironmentRecord*>(r));
}
inline void onConfirmation(const void* r) {
    g_received.confirmations.push_back(*static_cast<const CTConfirmationRecord*>(r));
}
inline void onMedia(const void* r) {
    g_received.mediaEvents.push_back(*static_cast<const CTMediaRecord*>(r));
}
inline void onDebug(int32_t level, const char* text) {
    g_received.texts.emplace_back(level, text);
}

inline void registerAll(ctdriver::TVelTAPIEnvironment& env) {
    env.lineCallback = onLine;
    env.environmentCallback = onEnvironment;
    env.confirmationCallback = onConfirmation;
    env.mediaCallback = onMedia;
    env.debugCallback = onDebug;
}

// Adds a line with one address per name to the environment; returns the addresses.
inline std::vector<ctdriver::TAddrObjNode*> addLine(ctdriver::TVelTAPIEnvironment& env, int32_t id,
                                                    const char* lineName, std::vector<const char*> names,
                                                    uint32_t lineHandle = 0) {
    using namespace ctdriver;
    auto* line = new TLineObjNode(id);
    copyName(line->name, lineName);
    line->lineHandle = lineHandle;
    std::vector<TAddrObjNode*> out;
    int32_t a = 0;
    for (const char* n : names) {
        auto* address = new TAddrObjNode(line, a++);
        copyName(address->name, n);
        env.lines.addressNames.Insert(address->name, address);
        line->addresses.append(address);
        out.push_back(address);
    }
    env.lines.append(line);
    if (lineHandle)
        env.lines.LineHandles.Insert(lineHandle, line);
    return out;
}

// A call information buffer with texts placed after the fixed part.
class CallInfo {
public:
    explicit CallInfo(uint32_t state) : bytes_(1074, 0) {
        info()->dwTotalSize = static_cast<uint32_t>(bytes_.size());
        info()->dwAppSpecific = state;
        info()->dwTrunk = 0xFFFFFFFFu;
        used_ = sizeof(LINECALLINFO);
    }
    LINECALLINFO* info() { return reinterpret_cast<LINECALLINFO*>(bytes_.data()); }
    const LINECALLINFO* operator->() const { return reinterpret_cast<const LINECALLINFO*>(bytes_.data()); }
    LINECALLINFO* operator->() { return info(); }
    CallInfo& caller(const char* t, uint32_t flags = LINECALLPARTYID_ADDRESS) {
        put(t, info()->dwCallerIDSize, info()->dwCallerIDOffset);
        info()->dwCallerIDFlags = flags;
        return *this;
    }
    CallInfo& called(const char* t, uint32_t flags = LINECALLPARTYID_ADDRESS) {
        put(t, info()->dwCalledIDSize, info()->dwCalledIDOffset);
        info()->dwCalledIDFlags = flags;
        return *this;
    }
    CallInfo& connected(const char* t, uint32_t flags = LINECALLPARTYID_ADDRESS) {
        put(t, info()->dwConnectedIDSize, info()->dwConnectedIDOffset);
        info()->dwConnectedIDFlags = flags;
        return *this;
    }
    CallInfo& redirecting(const char* t, uint32_t flags = LINECALLPARTYID_ADDRESS) {
        put(t, info()->dwRedirectingIDSize, info()->dwRedirectingIDOffset);
        info()->dwRedirectingIDFlags = flags;
        return *this;
    }

private:
    void put(const char* t, uint32_t& size, uint32_t& offset) {
        size_t n = std::strlen(t) + 1;
        std::memcpy(bytes_.data() + used_, t, n);
        offset = used_;
        size = static_cast<uint32_t>(n);
        used_ += static_cast<uint32_t>(n);
    }
    std::vector<uint8_t> bytes_;
    uint32_t used_;
};

} // namespace fixture
