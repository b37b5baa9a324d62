// A test host: loads libvstapi2x.so from $CALLPLEXA_LIBDIR by absolute path, binds the exports
// it uses by name and records what the five callbacks deliver.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ctdriver/ctdriver_api.h"
#include "platform/dynlib.h"

namespace hosttest {

// Points the driver at the build's library folder unless the environment already does.
inline const bool g_environmentSet = [] {
#ifdef CTDRIVER_TEST_LIBDIR
    setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
#endif
#ifdef CTDRIVER_TEST_NO_LIBRARY
    setenv("CALLPLEXA_TAPI_LIBRARY", CTDRIVER_TEST_NO_LIBRARY, 0);
#endif
    return true;
}();

struct Driver {
    platform::DynamicLibrary library;
#define HOSTTEST_POINTER(result, name, args) PFN_##name name = nullptr;
    CTDRIVER_EXPORTS_COMMON(HOSTTEST_POINTER)
    CTDRIVER_EXPORTS_2X(HOSTTEST_POINTER)
#undef HOSTTEST_POINTER
    int bound = 0;

    bool load() {
        const char* dir = std::getenv("CALLPLEXA_LIBDIR");
        if (!dir || !library.load(std::string(dir) + "/libvstapi2x.so"))
            return false;
#define HOSTTEST_BIND(result, n, args)                                                                       \
    n = library.function<PFN_##n>(#n);                                                                       \
    bound += n != nullptr;
        CTDRIVER_EXPORTS_COMMON(HOSTTEST_BIND)
        CTDRIVER_EXPORTS_2X(HOSTTEST_BIND)
#undef HOSTTEST_BIND
        return true;
    }
};

// What the callbacks received since the last clear().
struct Received {
    std::vector<CTEnvironmentRecord> environment;
    std::vector<std::pair<int32_t, std::string>> debug;
    int line = 0, confirmation = 0, media = 0;

    void clear() { *this = Received{}; }
    bool traced(const std::string& text, int32_t level = 3) const {
        for (const auto& [l, t] : debug)
            if (l == level && t == text)
                return true;
        return false;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& d : debug)
            n += d.second == text;
        return n;
    }
    std::string dump() const {
        std::string out;
        for (const auto& [l, t] : debug)
            out += std::to_string(l) + " " + t + "\n";
        return out;
    }
};

inline Received g_received;

inline void onEnvironment(const void* record) {
    g_received.environment.push_back(*static_cast<const CTEnvironmentRecord*>(record));
}
inline void onDebug(int32_t level, const char* text) {
    g_received.debug.emplace_back(level, text ? text : "");
}
inline void onLine(const void*) {
    ++g_received.line;
}
inline void onConfirmation(const void*) {
    ++g_received.confirmation;
}
inline void onMedia(const void*) {
    ++g_received.media;
}

inline void registerAll(Driver& d) {
    EXPECT_EQ(d.TTAPISetDebugCBProc(onDebug), 0);
    EXPECT_EQ(d.TTAPISetLineEventCBProc(onLine), 0);
    EXPECT_EQ(d.TTAPISetEnvironmentEventCBProc(onEnvironment), 0);
    EXPECT_EQ(d.TTAPISetConfirmationEventCBProc(onConfirmation), 0);
    EXPECT_EQ(d.TTAPISetMediaEventCBProc(onMedia), 0);
}

inline void registerNone(Driver& d) {
    d.TTAPISetDebugCBProc(nullptr);
    d.TTAPISetLineEventCBProc(nullptr);
    d.TTAPISetEnvironmentEventCBProc(nullptr);
    d.TTAPISetConfirmationEventCBProc(nullptr);
    d.TTAPISetMediaEventCBProc(nullptr);
}

inline int32_t login(Driver& d) {
    return d.TTAPILoginServer(0, "user", "host", "VEL CTI; TAPI 2.x Driver Interface", "pw");
}

} // namespace hosttest
