// A driver logged in to the simulated switch with one line per device, every line opened by
// hand and its address monitored; calls played through the switch's control API, and the call
// states a request causes delivered before its reply.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "operations.h"
#include "tapi_binding.h"

namespace fixture {

// The call features the addresses get unless a test says otherwise.
constexpr uint32_t kAllCallFeatures = LINECALLFEATURE_ANSWER | LINECALLFEATURE_DROP | LINECALLFEATURE_HOLD |
                                      LINECALLFEATURE_UNHOLD | LINECALLFEATURE_DIAL |
                                      LINECALLFEATURE_BLINDTRANSFER | LINECALLFEATURE_SETUPTRANSFER |
                                      LINECALLFEATURE_COMPLETETRANSF | LINECALLFEATURE_ADDTOCONF |
                                      LINECALLFEATURE_SWAPHOLD | LINECALLFEATURE_REDIRECT;

class SwitchFixture : public DriverOnSwitch {
protected:
    // Devices "1000", "2000", ... one line each; `unmonitored` names one left unmonitored.
    void start(int devices, const char* unmonitored = nullptr) {
        DriverOnSwitch::SetUp();
        for (int i = 0; i < devices; ++i) {
            std::string name = std::to_string((i + 1) * 1000);
            command("line add name=\"Phone [SN" + name + "]\" addresses=" + name);
        }
        command("switch statesfirst on");
        login();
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
    void confirmBits(uint32_t mask) { setProperties(static_cast<int32_t>(mask)); }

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
        EXPECT_EQ(env.CITAPIAnswerCall(nullptr, handle(id, to)), 0);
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

    // The line-API requests since the log was cleared, in order (names only; queries and ownership
    // left out).
    std::vector<std::string> sent(bool all = false) {
        std::vector<std::string> out;
        std::string log(tapisim_log(nullptr, 0) + 1, '\0');
        tapisim_log(log.data(), log.size());
        size_t start = 0;
        while (start < log.size() && log[start]) {
            size_t end = log.find('\n', start);
            std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string name = line.substr(0, line.find(' '));
            if (all || (name != "lineGetCallInfoA" && name != "lineSetCallPrivilege" &&
                        name != "lineGetLineDevStatus" && name != "lineDeallocateCall" &&
                        name != "lineGetCallStatus"))
                out.push_back(all ? line : name);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return out;
    }
    std::string logLine(const std::string& function) {
        for (const std::string& l : sent(true))
            if (l.rfind(function + " ", 0) == 0)
                return l;
        return {};
    }
};

} // namespace fixture
