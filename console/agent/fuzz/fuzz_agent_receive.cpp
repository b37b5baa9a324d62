// A message from the server fed to the console agent's receive walk. Whatever the bytes say,
// the walk must stay inside the message; every event reads the properties, and a call event
// reads all of its data packets, so that a bad read would show.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "console/agent/qdx_agent.h"
#include "platform/loop.h"

using namespace console::agent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static TQDXAgent* agent = [] {
        auto* a = new TQDXAgent(&loop);
        a->SetOnDebugEvent([](const void*, const std::string& t) { (void)t.size(); });
        a->SetOnQDXAgentEvent([a](const void*, int32_t n) {
            const auto& p = a->P();
            size_t sum = static_cast<size_t>(n) + p.EventAgentReference.size() + p.EventName.size() +
                         p.EventLocation.size() + p.CallCLI.size() + p.CallResourceGroup.size() +
                         p.FullName.size();
            int32_t type = 0;
            std::string label, packet;
            for (int i = 0; i < 64 && a->GetCallPacket(type, label, packet) == 0; ++i)
                sum += label.size() + packet.size();
            if (sum == 0xFFFFFFFF)
                throw std::runtime_error("owner fault"); // the walk must survive it
        });
        return a;
    }();
    agent->ReceiveMessage(reinterpret_cast<const char*>(data), size);
    return 0;
}
