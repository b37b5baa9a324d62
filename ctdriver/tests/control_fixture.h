// A driver environment logged in to the simulated switch, on the injected clock, with what the
// host callbacks receive recorded and the switch's request log at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"

namespace fixture {

constexpr int32_t ONHOOK = DEVT_ONHOOK, OFFHOOK = DEVT_OFFHOOK, RINGINGIN = DEVT_RINGINGIN,
                  RINGINGOUT = DEVT_RINGINGOUT, CONNECTED = DEVT_CONNECTED, ONHOLD = DEVT_ONHOLD;

class DriverOnSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        tapisim_reset();
        g_received.clear();
    }
    void TearDown() override {
        env.CTAPILogoutServer();
        tapisim_reset();
    }
    // Runs a switch command; its reply text.
    static std::string command(const std::string& text) {
        char reply[256] = {};
        EXPECT_EQ(tapisim_command(text.c_str(), reply, sizeof reply), 0) << text << " -> " << reply;
        std::string r = reply;
        return r.size() > 3 ? r.substr(3) : std::string();
    }
    void login() {
        env.SetApplicationName("switch test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        g_received.clear();
    }
    // A line "A" with `addresses` (and further `line add` options), logged in and `device`
    // monitored for control.
    void monitored(const std::string& addresses = "1000", const std::string& options = "",
                   const char* device = "1000") {
        command("line add name=A addresses=" + addresses + " " + options);
        login();
        ASSERT_EQ(env.CTAPIStartMonitor(device, MT_CONTROL), 0);
        settle();
        g_received.clear();
    }
    template <typename F> bool pumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 5);
        return done();
    }
    void settle() {
        for (int i = 0; i < 20; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
    }
    // The request log lines that start with `prefix`.
    static std::vector<std::string> requests(const std::string& prefix) {
        std::string text(tapisim_log(nullptr, 0) + 1, '\0');
        tapisim_log(text.data(), text.size());
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return out;
    }
    void setProperties(int32_t mask, int32_t privateService1 = 0) {
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.AsyncConfirmationMask = mask;
        p.PrivateService1 = privateService1;
        env.SetEnvironmentProperty(p);
    }
    // The event types of the line events received so far.
    static std::vector<int32_t> lineEventTypes() {
        std::vector<int32_t> out;
        for (const auto& r : g_received.lineEvents)
            out.push_back(r.ET);
        return out;
    }
    // An incoming call to `device`, offered to the driver: its CallID (and the switch's call id).
    int32_t offeredCall(const char* device = "1000", int* switchId = nullptr) {
        size_t before = g_received.lineEvents.size();
        int id = tapisim_incoming_call("0123", device, 0);
        EXPECT_GE(id, 0);
        if (switchId)
            *switchId = id;
        EXPECT_TRUE(pumpUntil([&] { return g_received.lineEvents.size() > before; }));
        return g_received.lineEvents.empty() ? -1 : g_received.lineEvents.back().CID;
    }
    // An incoming call answered by the driver.
    int32_t connectedCall(const char* device = "1000", int* switchId = nullptr) {
        int32_t id = offeredCall(device, switchId);
        EXPECT_EQ(env.CTAPIAnswerCall(id, device), 0);
        settle();
        return id;
    }

    // The far end of the connected call `id` hangs up busy, as the driver sees it before the
    // switch clears the line (docs/hang_ups.md): the CallID of the cleared call the host is shown
    // in its place, which stays until the idle message.
    int32_t clearedCall(int32_t id, const char* device = "1000") {
        g_received.lineEvents.clear();
        const ctdriver::TCallObj* call = env.calls.byCallId(id);
        EXPECT_NE(call, nullptr);
        if (call)
            tapisim_post_message(call->callHandleOn(device), LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED,
                                 LINEDISCONNECTMODE_BUSY, 0);
        EXPECT_TRUE(pumpUntil(
            [] { return !g_received.lineEvents.empty() && g_received.lineEvents.back().ET == 11; }));
        return g_received.lineEvents.empty() ? -1 : g_received.lineEvents.back().CID;
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    platform::PollLoop loop;
    ctdriver::TVelTAPIEnvironment env;
};

} // namespace fixture
