// A message from the server walked by the wallboard's session into its lists: configuration
// rows (users, queues, user options), call delivery into the sum-up rows, and the invoke slots.
// Whatever the bytes say, the lists must stay consistent: every record listed once in its main
// list and once in one sub-list.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/loop.h"
#include "wallboard/context.h"

using namespace wallboard;

namespace {

// The settings store and the logs go to one folder of the user's, the same for every run, so
// that runs do not leave folders behind.
std::filesystem::path scratchFolder() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("callplexa-fuzz-wallboard-" + std::to_string(::getuid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    ::setenv("CALLPLEXA_ROOT", dir.c_str(), 1);
    return dir;
}

int subCount(const TQInfoList& q) {
    return q.ACDQueues.Count() + q.ConsoleQueues.Count() + q.VoiceQueues.Count() + q.DataQueues.Count() +
           q.AppQueues.Count();
}

int subCount(const TAgentInfoList& u) {
    return u.ACDAgents.Count() + u.ConsoleAgents.Count() + u.WallboardAgents.Count() + u.WebAgents.Count();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static const std::filesystem::path dir = scratchFolder(); // before the context: it reads the store
    static TWallboardContext* context = [] {
        auto* c = new TWallboardContext(TWallboardPaths{dir / "registry.txt", dir / "wb_excp.txt"});
        c->LoginReference = "U1";
        c->Session().SetOnQDXClientEvent(
            [c](serverlink::TQDXVelMultiSession&, int32_t event) { c->ApplySessionEvent(event); });
        return c;
    }();
    static unsigned runs = 0;
    context->Session().ReceiveMessage(reinterpret_cast<const char*>(data), size);
    for (TApplicationSettings* s : {&context->MainSettings(), &context->FullSettings()}) {
        if (subCount(s->QueueList) != s->QueueList.Count() || subCount(s->UserList) != s->UserList.Count())
            std::abort();
        if (++runs % 1000 == 0) {
            s->QueueList.ClearAll();
            s->UserList.ClearAll();
        }
    }
    return 0;
}
