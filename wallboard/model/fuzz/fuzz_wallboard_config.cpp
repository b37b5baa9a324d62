// A message from the server walked by the wallboard's session into its lists and windows:
// configuration rows (users, queues, user options), call delivery into the sum-up rows and the
// panels of open queue, sum-up and user windows, call handling into user windows, the start and
// finish markers, user messages, and the invoke slots; then the alarm engine runs what is due.
// Whatever the bytes say, the lists must stay consistent (every record listed once in its main
// list and once in one sub-list) and every panel must show a count or a time.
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
    TApplicationSettings& main = context->MainSettings();
    TTemplateSettings& windows = context->Template();
    if (windows.Windows.Count() == 0)
        for (int i = 0; i < context->SumUps().Count(); ++i) {
            auto& row = *static_cast<TConsolidatedCallDeliveryDetails*>(context->SumUps().Line(i));
            TWindowProperties& w = windows.AddNewChild(
                std::make_unique<TQueueProperties>(row, context->Alarms(), main, context->Services()));
            for (int slot = 0; slot < w.Panels(); ++slot) {
                w.Panel(slot).SetVisibility(true);
                w.Panel(slot).PanelAlarmSettings = {0, kClRed, slot, true, slot % 2 == 0, {}};
            }
        }
    context->Session().ReceiveMessage(reinterpret_cast<const char*>(data), size);
    // Windows for the first queues and users listed, as a template would open them.
    auto opened = [&](const void* record) {
        for (int i = 0; i < windows.Windows.Count(); ++i) {
            TWindowProperties& w = windows.Window(i);
            const void* shown = w.Kind() == TWindowProperties::TKind::Queue
                                    ? static_cast<const void*>(static_cast<TQueueProperties&>(w).QueueInfo)
                                    : static_cast<const void*>(static_cast<TAgentProperties&>(w).AgentInfo);
            if (shown == record && !w.Closing)
                return true;
        }
        return false;
    };
    for (int i = 0; i < main.QueueList.Count() && i < 3; ++i)
        if (auto* q = main.QueueList.ObjectAs<TDefaultQueueInfo>(i); q && !opened(q))
            windows
                .AddNewChild(
                    std::make_unique<TQueueProperties>(*q, context->Alarms(), main, context->Services()))
                .Panel(0)
                .SetVisibility(true);
    for (int i = 0; i < main.UserList.Count() && i < 2; ++i)
        if (auto* a = main.UserList.ObjectAs<TDefaultAgent>(i); a && !opened(a))
            windows
                .AddNewChild(
                    std::make_unique<TAgentProperties>(*a, context->Alarms(), main, context->Services()))
                .Panel(0)
                .SetVisibility(true);
    context->Alarms().RunDueEvents(platform::wallNow());
    for (int i = 0; i < windows.Windows.Count(); ++i) {
        const TWindowProperties& w = windows.Window(i);
        for (int slot = 0; slot < w.Panels(); ++slot)
            (void)TQStatItem::ValueOf(w.Panel(slot).ItemValue()); // throws (and fails the run) for no number
    }
    for (TApplicationSettings* s : {&context->MainSettings(), &context->FullSettings()}) {
        if (subCount(s->QueueList) != s->QueueList.Count() || subCount(s->UserList) != s->UserList.Count())
            std::abort();
    }
    if (++runs % 1000 == 0) {
        // As a roll-back does: the windows go first, then the records they show.
        for (int i = 0; i < windows.Windows.Count(); ++i) {
            windows.Window(i).Closing = true;
            windows.Window(i).CreateDestroyEvent();
        }
        context->Alarms().RunDueEvents(platform::wallNow());
        for (TApplicationSettings* s : {&context->MainSettings(), &context->FullSettings()}) {
            s->QueueList.ClearAll();
            s->UserList.ClearAll();
        }
        main.UserMessages.clear();
    }
    return 0;
}
