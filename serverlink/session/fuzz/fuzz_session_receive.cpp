// A message from the server fed to the multi-session client's receive walk. Whatever the bytes
// say, the walk must stay inside the message; every announced event reads the properties and
// the event object so that a bad read would show.
#include <cstddef>
#include <cstdint>

#include "platform/loop.h"
#include "serverlink/session/vel_multi_session.h"

using namespace serverlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static TQDXVelMultiSession* session = [] {
        auto* s = new TQDXVelMultiSession(&loop);
        s->SetOnQDXDebugEvent([](const std::string& t) { (void)t.size(); });
        s->SetOnQDXClientEvent([](TQDXVelMultiSession& m, int32_t n) {
            size_t sum = static_cast<size_t>(n) + m.EventUniqueRef().size() + m.EventName().size() +
                         m.Call().CallCLI.size() + m.Records().SessionInformation.FullName.size();
            if (m.EventObject() == &m.Records().ContactDetails)
                sum += m.Records().ContactDetails.SourceIdentifier.size();
            if (sum == 0xFFFFFFFF)
                throw std::runtime_error("owner fault"); // the walk must survive it
        });
        return s;
    }();
    session->ReceiveMessage(reinterpret_cast<const char*>(data), size);
    return 0;
}
