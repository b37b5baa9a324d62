// The setting of the call routine tests: the call model's test setting with the fake call window
// as the main window, the pending-request table, the queues, and the agent logged in to the
// simulated server (whose received requests the tests read).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call_model_fixture.h"
#include "cdssim/simulator.h"
#include "console/model/call_events.h"
#include "console/model/invoke_ids.h"
#include "console/model/request_answers.h"
#include "fake_call_window.h"
#include "simulated_server.h"

namespace console::testing {

class CallWindowTest : public CallModelTest {
protected:
    void SetUp() override {
        CallModelTest::SetUp();
        context.Services.window = &host;
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context.CallEvents = std::make_unique<TCallEvents>();
        context.G_Operator_Registry->UserExt = "2000";
        context.G_Operator_Registry->ServerBasedCallControl = true;
        ASSERT_NO_FATAL_FAILURE(server.Start(context, loop, [this](int32_t number) {
            ++counts[number];
            // The server's answers clear the slots of the requests they answer.
            if (number == 2)
                EVT_Process_Confirmation();
            else if (number == 3)
                EVT_Process_Failure();
        }));
        sim = server.sim.get();
        sim->ClearReceived();
    }
    void TearDown() override {
        server.Stop();
        host.TakePosted();
        GP_CLClearList(WindowList::CallList);
        GP_CLClearList(WindowList::CurrentCallList);
        context.CallEvents.reset();
        context.G_InvokeIDs.reset();
        context.Services.window = &window;
        CallModelTest::TearDown();
    }

    bool until(const std::function<bool()>& done) { return SimulatedServer::Until(done); }
    // Serves the loop for a while: what was posted runs, and what the server answers arrives.
    void runPending() {
        platform::EventLoop::waitServing([] { return false; }, std::chrono::milliseconds(50));
    }
    // The codes the server received since the login, in order.
    std::vector<uint16_t> receivedCodes() {
        std::vector<uint16_t> codes;
        for (const cdssim::TReceivedRequest& r : sim->Received())
            codes.push_back(r.Code);
        return codes;
    }
    std::vector<cdssim::TReceivedRequest> received(uint16_t code) {
        std::vector<cdssim::TReceivedRequest> out;
        for (const cdssim::TReceivedRequest& r : sim->Received())
            if (r.Code == code)
                out.push_back(r);
        return out;
    }
    bool loggedStart(const std::string& start) {
        for (const std::string& l : logLines())
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // The labels of the attached packets, in the order they arrived.
    std::vector<std::string> attachedLabels(const std::vector<std::string>& known) {
        std::vector<std::string> labels;
        for (const cdssim::TReceivedRequest& r : received(100))
            for (const std::string& label : known)
                if (r.Bytes.find(label) != std::string::npos) {
                    labels.push_back(label);
                    break;
                }
        return labels;
    }

    FakeCallWindow host;
    SimulatedServer server;
    cdssim::TSimulator* sim = nullptr;
    std::map<int32_t, int> counts;
};

} // namespace console::testing
