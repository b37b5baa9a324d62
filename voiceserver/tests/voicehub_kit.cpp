#include "voicehub_kit.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "cdssim/announce.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/tapi_control.h"
#include "platform/thread.h"
#include "voicehub_fixture.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/service/voice_service.h"

namespace voicehub_testing {

namespace fs = std::filesystem;
using namespace voiceserver;

struct VoiceHubKit::Parts {
    platform::LoopThread announceLoop{"announce"};
    cdssim::TAnnounceListener announce{&announceLoop.loop()};
};

namespace {

uint16_t freePort() {
    platform::TcpListener l;
    l.listen("127.0.0.1", 0);
    return l.port();
}

// Waits on the program clock, polling `done` every few milliseconds.
bool waitFor(const std::function<bool()>& done, uint64_t ms) {
    const uint64_t end = platform::tickCount() + ms;
    while (!done()) {
        if (platform::tickCount() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

VoiceHubKit::VoiceHubKit(const std::string& root, std::vector<std::string> moreLines)
    : root_(root), parts_(std::make_unique<Parts>()), ctx_(std::make_unique<VoiceHubContext>()) {
    fs::create_directories(root_);
    setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
    setenv("CALLPLEXA_ROOT", root_.c_str(), 1);
    char reply[256] = {};
    tapisim_reset();
    moreLines.insert(moreLines.begin(), {"line add name=\"Voice 1\" addresses=2001",
                                         "line add name=\"Voice 2\" addresses=2002"});
    for (const std::string& line : moreLines)
        if (tapisim_command(line.c_str(), reply, sizeof reply) != 0)
            throw std::runtime_error("tapisim: " + line + ": " + reply);
    createVoiceDatabase(root_ + "/VHB.db");
    auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(root_ + "/VHB.db"));
    db.execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
    db.execute("Insert into Voice_Ports values (?, ?)", {"2002", "V2"});
    if (!parts_->announce.Start(0))
        throw std::runtime_error("the announce listener did not start");
    port_ = freePort();
    platform::Registry reg;
    reg.openKey(std::string(kSettingsKey) + "\\Database", true);
    reg.writeString("Database Location", root_ + "/");
    reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
    reg.writeString("Auto Start", "Yes");
    reg.writeDword("Auto Start Delay", 0);
    reg.writeDword("Port No", port_);
    reg.writeDword("Service Port No.", 0);
    reg.writeDword("Port Allocation Delay Miliseconds", 0);
    reg.writeString("QDX Server Machine Name", "127.0.0.1");
    reg.writeDword("QDX Server Port No", parts_->announce.Port());
    for (const char* sub : {"prompts", "user", "system", "scripts"})
        fs::create_directories(Folder(sub));
    reg.writeString("Default Phrases Location", Folder("prompts"));
    reg.writeString("User Phrases Location", Folder("user"));
    reg.writeString("System Phrases Location", Folder("system"));
    reg.writeString("Scripts Location", Folder("scripts"));
    reg.writeString("Port Allocation", kTerminalAllocation); // V1, device 2001, each time
    ctx_->ServiceLog.OpenServiceLog(root_ + "/ServiceLog.txt");
}

VoiceHubKit::~VoiceHubKit() {
    Stop();
    ctx_->ServiceLog.CloseServiceLog();
    tapisim_reset();
    unsetenv("CALLPLEXA_ROOT");
}

bool VoiceHubKit::Start() {
    if (!ServiceStart(*ctx_))
        return false;
    if (!waitFor([&] { return ctx_->MainServiceObject->Status() == TEngineStatus::vhbssRunning; }, 20000))
        return false;
    TProcessThread* engine = ctx_->MainServiceObject->VoiceServer->Engine();
    return waitFor(
        [&] {
            return OnEngine([engine](TDBInfo& db) {
                return engine->Server() && engine->Server()->Listening() &&
                       db.VoicePorts.MonitoredCount() == 2;
            });
        },
        20000);
}

void VoiceHubKit::Stop() {
    if (ctx_->MainServiceObject)
        ServiceStop(*ctx_);
}

bool VoiceHubKit::OnEngine(const std::function<bool(TDBInfo&)>& f) {
    if (!ctx_->MainServiceObject || !ctx_->MainServiceObject->VoiceServer)
        return false;
    TProcessThread* engine = ctx_->MainServiceObject->VoiceServer->Engine();
    platform::EventLoop* loop = engine ? engine->Loop() : nullptr;
    TDBInfo* db = ctx_->MainServiceObject->VoiceServer->Database();
    if (!loop || !db)
        return false;
    bool result = false;
    loop->invoke([&] { result = f(*db); }, std::chrono::seconds(20));
    return result;
}

} // namespace voicehub_testing
