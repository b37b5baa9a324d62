// The simulated call-distribution server on its own loop thread and the console's agent logged
// in to it as operator "op1" at extension 2000, for the tests that take events the whole road
// from the server. The agent's events reach `onEvent` on the test's loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "cdssim/call_scenario.h"
#include "cdssim/simulator.h"
#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"
#include "platform/loop.h"
#include "platform/testing/wait_while_moving.h"

namespace console::testing {

class SimulatedServer {
public:
    static constexpr const char* kSite = R"({
            "users": [{"name": "op1", "password": "pw", "reference": "C1", "fullName": "Operator One"}],
            "queues": [{"reference": "Q01", "name": "Sales"}]
        })";

    // Starts the server, connects the agent through `loop` and logs in; the context's agent is
    // the new one until Stop. Call under ASSERT_NO_FATAL_FAILURE.
    // The site is `site` when given (it needs the user "op1" with the password "pw").
    void Start(TConsoleContext& context, platform::EventLoop& loop, std::function<void(int32_t)> onEvent,
               cdssim::TSite* site = nullptr) {
        context_ = &context;
        sim = std::make_unique<cdssim::TSimulator>(site ? std::move(*site) : cdssim::parseSite(kSite),
                                                   &simThread.loop());
        ASSERT_TRUE(sim->Start(0));
        agent = std::make_unique<agent::TQDXAgent>(&loop);
        context.G_OperatorOBJ = agent.get();
        agent->SetOnQDXAgentEvent(
            [onEvent = std::move(onEvent)](const void*, int32_t number) { onEvent(number); });
        ASSERT_EQ(agent->QDXConnect(agent::IPCT_ADDRESS, "127.0.0.1", sim->Port()), 0);
        ASSERT_TRUE(Until([&] { return agent->Connected() && !sim->Sessions().empty(); }));
        int32_t id = 0;
        ASSERT_EQ(agent->ConsoleAgentLoginEx(id, "op1", "pw", "2000", 2), 0);
        ASSERT_TRUE(Until([&] { return agent->LoggedIn(); }));
    }
    void Stop() {
        if (context_)
            context_->G_OperatorOBJ = nullptr;
        agent.reset();
        sim.reset();
    }
    ~SimulatedServer() { Stop(); }

    // Waits until `done()` holds, for as long as the server's thread (or any other of this
    // process) still works; serves the calling thread's loop meanwhile.
    static bool Until(const std::function<bool()>& done) { return platform::testing::waitWhileWorking(done); }
    // Pushes a call event to the operator's session.
    bool Push(const cdssim::TSimCallEvent& e) {
        return sim->Push(sim->Sessions().front(), cdssim::encodeCallEvent(e));
    }

    platform::LoopThread simThread{"cdssim-road"};
    std::unique_ptr<cdssim::TSimulator> sim;
    std::unique_ptr<agent::TQDXAgent> agent;

private:
    TConsoleContext* context_ = nullptr;
};

} // namespace console::testing
