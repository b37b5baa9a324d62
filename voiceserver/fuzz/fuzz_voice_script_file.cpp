// Feeds arbitrary bytes to the script-file reader as a file on disk. Whatever it reads, every box
// it made must be listed under its own name, and the starting box must be one of them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/registry.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/settings.h"

namespace {

// Members are built in declaration order: the folder path first, then the directory and registry
// inside it, then the settings that use the registry.
struct Fixture {
    Fixture()
        : folder(std::filesystem::temp_directory_path() / ("fuzz_script." + std::to_string(getpid()))),
          registry((std::filesystem::create_directories(folder), folder / "registry.txt")),
          settings(registry) {
        settings.ReadSettings();
        // Set after ReadSettings, so that the read cannot replace the temporary folder.
        settings.ScriptsLocation = folder.string() + "/";
        for (const char* ref : {"MSG000001", "MSG000002"}) {
            auto m = std::make_unique<voiceserver::TVoiceMessage>();
            m->UniqueRef = ref;
            messages.Add(ref, std::move(m));
        }
        sources.Messages = &messages;
        sources.Settings = &settings;
    }
    ~Fixture() {
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    platform::Registry registry;
    voiceserver::TApplicationSettings settings;
    voiceserver::TVoiceMessageList messages;
    voiceserver::TScriptSources sources;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for later ones; only the script file changes between runs.
    static Fixture fixture;
    {
        // The inner block closes the stream, so the bytes are written out before the load;
        // truncation drops the tail of a longer earlier input.
        std::ofstream out(fixture.folder / "000001.scp", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    voiceserver::TScript script(&fixture.sources);
    // The reference without its first three characters names the file: SCR000001 gives 000001.scp.
    script.SetScriptUniqueRef("SCR000001");
    const bool ok = script.LoadScriptFile();
    // A refused file is a valid outcome, and the box checks below still run on whatever was made.
    if (ok != script.Loaded)
        std::abort();
    // A script with no starting box passes.
    bool startFound = script.StartingBox == nullptr;
    for (int i = 0; i < script.Boxes.Count(); ++i) {
        voiceserver::TScriptBox* box = script.Boxes.Item(i);
        if (script.Box(box->Name) == nullptr)
            std::abort();
        // Compared by address, so a box that merely shares the name does not count.
        startFound = startFound || box == script.StartingBox;
    }
    if (!startFound)
        std::abort();
    return 0;
}
