// A driver logged in to the simulated switch with one line per device, every line opened by
// hand and its address monitored; calls played through the switch's control API.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "operations.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

namespace fixture {

// The call features the addresses get unless a test says otherwise.
constexpr uint32_t kAllCallFeatures = LINECALLFEATURE_ANSWER | LINECALLFEATURE_DROP | LINECALLFEATURE_HOLD |
                                      LINECALLFEATURE_UNHOLD | LINECALLFEATURE_DIAL |
                                      LINECALLFEATURE_BLINDTRANSFER | LINECALLFEATURE_SETUPTRANSFER |
                                      LINECALLFEATURE_COMPLETETRANSF | LINECALLFEATURE_ADDTOCONF |
                                      LINECALLFEATURE_SWAPHOLD | LINECALLFEATURE_REDIRECT;

class SwitchFixture : public ::testing::Test {
protected:
    // Devices "1000", "2000", ... one line each; `unmonitored` names one left unmonitored.
    void start(int devices, const char* unmonitored = nullptr) {
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        tapisim_reset();
        g_received.clear();
        char reply[64];
        for (int i = 0; i < devices; ++i) {
            std::string name = std::to_string((i + 1) * 1000);
            std::string cmd = "line add name=\"Phone [SN" + name + "]\" addresses=" + name;
            ASSERT_EQ(tapisim_command(cmd.c_str(), reply, sizeof reply), 0) << reply;
        }
        ASSERT_EQ(tapisim_command("switch statesfirst on", reply, sizeof reply), 0) << reply;
        env.SetApplicationName("feature test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        for (ctdriver::TLineObjNode* line = env.lines.first(); line;
             line = ctdriver::TLineList::nextOf(line)) {
            HLINE h = 0;
            ASSERT_EQ(ctdriver::tapi::lineOpenA(env.usageHandle, static_cast<uint32_t>(line->deviceId), &h,
                                                line->apiVersion, 0, 0, LINECALLPRIVILEGE_OWNER,
                                                LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                      0u);
            line->lineHandle = h;
            line->extVersion = 0;
            env.lines.LineHandles.Insert(h, line);
            ctdriver::TAddrObjNode* a = line->addresses.first();
            a->monitored = unmonitored && std::strcmp(a->name, unmonitored) == 0 ? 0 : 1;
            features(a->name, kAllCallFeatures);
        }
        tapisim_clear_log();
    }
    void TearDown() override {
        env.CTAPILogoutServer();
        tapisim_reset();
    }

    ctdriver::TAddrObjNode* address(const char* name) { return env.lines.addressByName(name); }
    // Sets the driver's view of a device's call features (and the service flags from them).
    void features(const char* name, uint32_t callFeatures, uint32_t addressFeatures = 0,
                  uint32_t capFlags = 0) {
        ctdriver::TAddrObjNode* a = address(name);
        a->caps.dwCallFeatures = callFeatures;
        a->caps.dwAddressFeatures = addressFeatures;
        a->caps.dwAddrCapFlags = capFlags;
        a->caps.dwCallStates = 0xFFFF;
        ctdriver::DeriveAddressServices(a);
    }
    void confirmBits(uint32_t mask) {
        CTEnvironmentProperty p = *env.GetEnvironmentProperty();
        p.AsyncConfirmationMask = static_cast<int32_t>(mask);
        env.SetEnvironmentProperty(p);
    }

    template <typename F> bool pumpUntil(F done, int rounds = 500) {
        for (int i = 0; i < rounds && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 2);
        return done();
    }
    void settle() {
        for (int i = 0; i < 30; ++i)
            loop.processPendingOnce(platform::tickCount() + 1);
    }

    // An external call offered at `to`; its CallID in the driver.
    int32_t offered(const char* to, const char* from = "5551234") {
        EXPECT_GE(tapisim_incoming_call(from, to, 0), 0);
        settle();
        ctdriver::TAddrObjNode* a = address(to);
        EXPECT_NE(a->lastCall, nullptr);
        return a->lastCall ? a->lastCall->CallID : -1;
    }
    // An external call answered at `to`.
    int32_t connected(const char* to, const char* from = "5551234") {
        int32_t id = offered(to, from);
        EXPECT_EQ(ctdriver::CITAPIAnswerCall(env, nullptr, handle(id, to)), 0);
        settle();
        return id;
    }
    uint32_t handle(int32_t callId, const char* device) {
        ctdriver::TCallObj* c = env.calls.byCallId(callId);
        return c ? c->callHandleOn(device) : 0;
    }
    int32_t state(int32_t callId) {
        ctdriver::TCallObj* c = env.calls.byCallId(callId);
        return c ? c->state : -1;
    }

    // The line-API functions called since the log was cleared, in order (names only).
    std::vector<std::string> requests(bool all = false) {
        std::vector<std::string> out;
        std::string log(tapisim_log(nullptr, 0) + 1, '\0');
        tapisim_log(log.data(), log.size());
        size_t start = 0;
        while (start < log.size() && log[start]) {
            size_t end = log.find('\n', start);
            std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string name = line.substr(0, line.find(' '));
            if (all || (name != "lineGetCallInfoA" && name != "lineSetCallPrivilege" &&
                        name != "lineGetLineDevStatus" && name != "lineDeallocateCall"))
                out.push_back(all ? line : name);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return out;
    }
    std::string logLine(const std::string& function) {
        for (const std::string& l : requests(true))
            if (l.rfind(function + " ", 0) == 0)
                return l;
        return {};
    }

    platform::PollLoop loop;
    ctdriver::TVelTAPIEnvironment env;
};

} // namespace fixture
