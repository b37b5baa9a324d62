// A template file read into window models as the main window does it: the window count, then
// for each window its reference, a queue, sum-up or user window for it and the window's block
// read into that model; then the layout written again. Whatever the bytes say, every model
// keeps one shown flag and one place per panel, and a template written and read back gives
// the same file again.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/loop.h"
#include "wallboard/context.h"

using namespace wallboard;

namespace {

// The process's own folder, removed as it ends: the template written is compared with the one
// written after it, so two runs at once (fuzz jobs, two checks on one machine) must not share it.
std::filesystem::path scratchFolder() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                             ("callplexa-fuzz-wallboard-template-" +
                                              std::to_string(::getuid()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    ::setenv("CALLPLEXA_ROOT", dir.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::PollLoop loop;
    static const std::filesystem::path dir = scratchFolder();
    static TWallboardContext* context = [] {
        auto* c = new TWallboardContext(TWallboardPaths{dir / "registry.txt", dir / "wb_excp.txt"});
        TApplicationSettings& s = c->MainSettings();
        for (int i = 1; i <= 3; ++i) {
            serverlink::TQDXQueueDetails d;
            d.QueueReference = "Q" + std::to_string(i);
            d.QueueName = "Queue " + std::to_string(i);
            d.FirstQueueValue = i == 3 ? 3 : 1;
            s.QueueList.AddQueue(d);
        }
        serverlink::TQDXAgentDetails a;
        a.AgentReference = "A1";
        a.FullName = "Anne";
        s.UserList.AddAgent(a);
        return c;
    }();
    TApplicationSettings& settings = context->MainSettings();
    TTemplateSettings& tpl = context->Template();
    const std::filesystem::path in = dir / "in.tpl", out = dir / "out.tpl", again = dir / "again.tpl";
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int total = std::min(tpl.GetTotalTemplateWindows(in), 12);
    for (int n = 1; n <= total; ++n) {
        const std::string ref = tpl.GetQueueRef(in, n);
        std::unique_ptr<TWindowProperties> model;
        if (TDefaultQueueInfo* q = settings.QueueList.GetDefaultInfoFromRef(ref))
            model = std::make_unique<TQueueProperties>(*q, context->Alarms(), settings, context->Services());
        else if (TDefaultAgent* a = settings.UserList.FindAgent(ref))
            model = std::make_unique<TAgentProperties>(*a, context->Alarms(), settings, context->Services());
        else
            continue;
        TWindowProperties& m = tpl.AddNewChild(std::move(model));
        m.ShownItems.assign(static_cast<size_t>(m.Panels()), false);
        tpl.LoadTemplate(in, m, n, settings);
        if (static_cast<int>(m.ShownItems.size()) != m.Panels() ||
            static_cast<int>(m.Placements.size()) != m.Panels())
            std::abort();
        for (int i = 0; i < m.Panels(); ++i)
            m.Panel(i).SetVisibility(m.ShownItems[static_cast<size_t>(i)]);
    }
    if (tpl.Windows.Count() > 0) {
        // Written, read back into the same models and written again: the same file.
        if (tpl.SaveTemplate(out, settings, settings.FocusedWindow)) {
            const int written = tpl.GetTotalTemplateWindows(out);
            if (written != tpl.Windows.Count())
                std::abort();
            for (int n = 1; n <= written; ++n) {
                TWindowProperties& m = tpl.Window(written - n);
                m.ShownItems.assign(static_cast<size_t>(m.Panels()), false);
                tpl.LoadTemplate(out, m, n, settings);
                for (int i = 0; i < m.Panels(); ++i)
                    m.Panel(i).SetVisibility(m.ShownItems[static_cast<size_t>(i)]);
            }
            if (tpl.SaveTemplate(again, settings, settings.FocusedWindow) && slurp(out) != slurp(again))
                std::abort();
        }
    }
    while (tpl.Windows.Count() > 0)
        tpl.RemoveChildFromList(&tpl.Window(0));
    tpl.Clear();
    return 0;
}
