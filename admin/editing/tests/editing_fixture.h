// A context whose message boxes are recorded, and the queues and agents of a small graph.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/tables/config_graphs.h"

namespace admin::testing {

// Gives the editing tests a context whose dialogs need no user: EditingTest points
// context_.Messages at a recorder that keeps each text in order and answers every question with
// Yes, so a routine that asks goes on as if confirmed. A test runs a routine and then compares
// shown() with the texts it expects. The static helpers fill a graph of whatever type has matching
// Queues or Agents lists.
class RecordedMessages final : public AdminMessages {
public:
    void Information(const std::string& text) override { shown.push_back(text); }
    ModalAnswer ConfirmYesNo(const std::string& text) override {
        shown.push_back(text);
        return ModalAnswer::Yes;
    }
    void SetHourglass(bool on) override { hourglass = on; }
    std::vector<std::string> shown;
    bool hourglass = false;
};

class EditingTest : public ::testing::Test {
protected:
    EditingTest() { context_.Messages = &messages_; }

    template <class Graph>
    static TQDXQueueDetails* addQueue(Graph& graph, const std::string& ref, const std::string& name,
                                      const std::string& type) {
        auto queue = std::make_unique<TQDXQueueDetails>();
        queue->QueueRef = ref;
        queue->QueueName = name;
        queue->QueueType = type;
        // Ownership passes to the graph here; the returned pointer lets a test change the queue in
        // place.
        return graph.Queues.Add(std::move(queue));
    }
    template <class Graph>
    static TQDXAgentDetails* addAgent(Graph& graph, const std::string& ref, const std::string& login,
                                      const std::string& loginType, bool hotdesking) {
        auto agent = std::make_unique<TQDXAgentDetails>();
        agent->AgentRef = ref;
        agent->LoginName = login;
        agent->LoginType = loginType;
        // Options is used without being created, so a new agent must already come with one.
        agent->Options->HotdeskingInd = hotdesking;
        return graph.Agents.Add(std::move(agent));
    }
    // The boxes shown since the last call.
    std::vector<std::string> shown() {
        // The swap empties the record as it returns it, so a text checked once cannot turn up in
        // the next comparison.
        std::vector<std::string> out;
        out.swap(messages_.shown);
        return out;
    }

    TAdminContext context_;
    RecordedMessages messages_;
};

} // namespace admin::testing
