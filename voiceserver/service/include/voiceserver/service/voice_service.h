// The voice server as a service: its program-wide state, the main service object and the
// service handlers with their start and stop sequences.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/service.h"
#include "voiceserver/service/main_service.h"
#include "voiceserver/service/service_log.h"

namespace voiceserver {

inline constexpr const char* kServiceName = "VoiceService";
inline constexpr const char* kServiceDisplayName = "Vel Plexa Voice Server";

// The program-wide state of voicehub, built by main.
struct VoiceHubContext {
    TServiceLog ServiceLog; // in the program folder
    // Where the management server lives: the service's thread (a test's loop in tests).
    platform::EventLoop* CommsLoop = nullptr;
    std::unique_ptr<TMainServiceObject> MainServiceObject;
    // Why the last start could not serve (empty when it could): the manager that started it is told.
    std::string StartFailure;
};

// The start sequence: true when the main service object exists. Every exception goes to the
// run-error log with the sub-code "ServiceStart".
bool ServiceStart(VoiceHubContext& ctx);
// The stop sequence; exceptions go to the run-error log with "ServiceStop".
void ServiceStop(VoiceHubContext& ctx);

// Where the CT driver lies for a program at `executable` when CALLPLEXA_LIBDIR names no folder:
// beside it (an installation's one folder), else in the "lib" folder one to three levels up
// (an installation's bin/../lib, the build's voiceserver/service/../../lib). Empty when none holds it.
std::filesystem::path FindLibraryFolder(const std::filesystem::path& executable);

class TVoiceService : public platform::Service {
public:
    explicit TVoiceService(VoiceHubContext& ctx) : ctx_(ctx) {}

    void ServiceCreate();
    void ServiceDestroy();
    // A start that produced no main service object is reported as failed, not as started.
    bool ServiceStart();
    void ServiceExecute(platform::ServiceContext& sc);
    bool ServiceStop();
    void ServiceShutdown();
    bool Running() const { return running_; }

    void onCreate(platform::ServiceContext&) override { ServiceCreate(); }
    bool onStart(platform::ServiceContext& sc) override {
        ctx_.CommsLoop = &sc.loop();
        const bool started = ServiceStart();
        if (!started && !ctx_.StartFailure.empty())
            sc.setStartFault(ctx_.StartFailure);
        return started;
    }
    void onExecute(platform::ServiceContext& sc) override { ServiceExecute(sc); }
    bool onStop(platform::ServiceContext&) override { return ServiceStop(); }
    // The process ends here however the execute handler ended, so a stop that never came
    // is made up for as a shutdown.
    void onDestroy(platform::ServiceContext&) override {
        ServiceShutdown();
        ServiceDestroy();
    }

private:
    VoiceHubContext& ctx_;
    bool running_ = false;
};

// main() of voicehub.
int VoiceHubMain(int argc, const char* const* argv);

} // namespace voiceserver
