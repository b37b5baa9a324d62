#include "voiceserver/service/voice_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "common/ctbinding/tsapi.h"
#include "platform/db_install.h"
#include "platform/log_text.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/data/voice_database.h"

namespace voiceserver {

namespace {
// How long the stop sequence waits for the service-event thread to stop the engine and end.
constexpr std::chrono::milliseconds kServiceStopTimeout{60'000};

// Said to whoever started it and kept in the service log: a server without its settings or its
// ports would run deaf.
void SayCannotServe(TServiceLog& log, const std::string& why, const char* outcome) {
    log.WriteServiceLog(why + "; " + outcome);
    std::cerr << "voicehub: " << why << "; " << outcome << std::endl;
}

// The folders of the settings the server writes in (recordings as user or as system phrases, and
// scripts), and the prompts' folder.
struct SettingsFolder {
    const char* setting; // under Defaults
    std::string TApplicationSettings::*member;
    bool stores; // a store writes its file there
};
constexpr SettingsFolder kSettingsFolders[] = {
    {"User Phrases Location", &TApplicationSettings::UserPhrasesLocation, true},
    {"System Phrases Location", &TApplicationSettings::SystemPhrasesLocation, true},
    {"Scripts Location", &TApplicationSettings::ScriptsLocation, true},
    {"Default Phrases Location", &TApplicationSettings::DefaultPhrasesLocation, false},
};

// The settings' folders as the server maps them, read without writing the registry (root reads
// them on another account's data root): what an install by root gives the server's account.
std::vector<std::string> SettingsFolders() {
    std::vector<std::string> folders;
    try {
        platform::Registry reg;
        const bool open = reg.openKey(std::string(kSettingsKey) + "\\Defaults", false);
        for (const SettingsFolder& f : kSettingsFolders) {
            std::optional<std::string> value;
            try {
                value = open ? reg.readString(f.setting) : std::nullopt;
            } catch (const platform::RegistryError&) {
                // Not a text: the server keeps the default, the data root.
            }
            const std::string folder = platform::normalisePath(value.value_or("")).string();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    } catch (const std::exception&) {
        // Settings it cannot read: the start says why, and ends.
    }
    return folders;
}

// Said at the start on standard error and in the service log: a folder a store writes in that this
// account cannot write, where every store would be refused. The database's folder is one: SQLite
// writes the journal of every change beside the file, so the file's own mode does not suffice.
void SayUnwritableStoreFolders(TServiceLog& log, const TApplicationSettings& settings) {
    std::string user = std::to_string(::geteuid()), unknown;
    if (const auto account = platform::serviceAccount(user, unknown))
        user = account->name;
    const auto say = [&](const std::string& what, const std::filesystem::path& folder, const char* outcome) {
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
            return;
        const std::string why = what + " (" + platform::logEscape(folder.string()) +
                                ") cannot be written by " + user + ": " + std::strerror(errno) + "; " +
                                outcome;
        log.WriteServiceLog(why);
        std::cerr << "voicehub: " << why << std::endl;
    };
    for (const SettingsFolder& f : kSettingsFolders)
        if (f.stores)
            say(std::string("the folder of \"") + f.setting + "\"",
                platform::normalisePath(settings.*f.member),
                "what is stored there is refused until it can be");
    const std::filesystem::path database = TDBInfo::DatabaseFile(settings);
    say("the folder of the database " + platform::logEscape(database.filename().string()),
        database.parent_path(),
        "SQLite keeps the journal of every change there, so every store is refused until it can be");
}
} // namespace

bool ServiceStart(VoiceHubContext& ctx) {
    TServiceLog& log = ctx.ServiceLog;
    ctx.StartFailure.clear();
    try {
        log.WriteServiceLog("Calling ServiceStart()");
        try {
            platform::Registry().keyExists(kSettingsKey);
        } catch (const platform::RegistryError& e) {
            throw TCannotServe(e.what());
        }
        ctx.MainServiceObject = std::make_unique<TMainServiceObject>(log, ctx.CommsLoop);
        TMainServiceObject& main = *ctx.MainServiceObject;
        // Set before a manager can start the engine (the management port opens next).
        main.VoiceServer->OnVoiceListening = [](uint16_t port) {
            std::cout << "voicehub: voice-processing port " << port << std::endl;
        };
        main.InitialiseServiceObject();
        const TApplicationSettings& settings = main.VoiceServer->Settings();
        // Where to reach it and where it writes, for whoever started it (the system picks a
        // port set to 0); the voice-processing port follows once the engine listens.
        const std::filesystem::path root = platform::programFolder();
        if (main.CommsServer)
            std::cout << "voicehub: management port " << main.CommsServer->LocalPort() << "\n";
        const std::string trace = main.VoiceServer->TraceFilePath();
        std::cout << "voicehub: data root " << root.string() << "\nvoicehub: service log "
                  << (root / kServiceLogFile).string() << ", trace "
                  << (trace.empty() ? std::string("none") : trace) << ", run errors "
                  << RunErrorLogFile({}).string() << std::endl;
        const TDBInfo* db = main.VoiceServer->Database();
        // Its managers are still served; the engine is not started on it (main_service.cpp).
        if (const std::string why = main.DatabaseFault(); !why.empty())
            SayCannotServe(
                log, why,
                "no voice-processing port is served until it is mended and the service started again");
        SayUnwritableStoreFolders(log, settings);
        if (settings.AutoStart && db && db->VoicePorts.Count() > 0) {
            log.WriteServiceLog("Server AutoStarting");
            auto start = std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_START_SERVER);
            start->DueTime = AddMilliseconds(settings.AutoStartDelay, start->DueTime);
            main.RestartTime = start->DueTime;
            main.Events.Add(std::move(start));
        }
        main.Active = true;
        log.WriteServiceLog("service is running");
    } catch (const TCannotServe& e) {
        SayCannotServe(log, e.what(), "the service does not start");
        ctx.StartFailure = std::string(e.what()) + "; the service does not start";
        ctx.MainServiceObject.reset();
    } catch (const std::exception& e) {
        LogException(e, "ServiceStart", "");
    }
    if (!ctx.MainServiceObject)
        log.WriteServiceLog("service failed to start. Service stopped");
    log.WriteServiceLog("Returned from ServiceStart()");
    return ctx.MainServiceObject != nullptr;
}

void ServiceStop(VoiceHubContext& ctx) {
    TServiceLog& log = ctx.ServiceLog;
    try {
        log.WriteServiceLog("Calling ServiceStop()");
        if (ctx.MainServiceObject) {
            log.WriteServiceLog("service is stopping");
            TMainServiceObject& main = *ctx.MainServiceObject;
            // The stop goes through the queue: it stops the engine, then ends the service-event thread.
            main.Events.Add(std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_STOP_SERVER,
                                                                kStopForServiceStop));
            platform::EventLoop::waitServing([&main] { return !main.ServiceThread->LoopRunning(); },
                                             kServiceStopTimeout);
            log.WriteServiceLog("ServiceStop(Service Thread Stopped)");
            if (!main.Active)
                ctx.MainServiceObject.reset();
            log.WriteServiceLog("ServiceStop(Service Control Free)");
        } else {
            log.WriteServiceLog(" service stopped. Service reported shutdown failure");
        }
        log.WriteServiceLog("Returned from ServiceStop()");
    } catch (const std::exception& e) {
        LogException(e, "ServiceStop", "");
    }
}

void TVoiceService::ServiceCreate() {
    try {
        ctx_.ServiceLog.OpenServiceLog(platform::programFolder() / kServiceLogFile);
    } catch (const std::exception&) {
        // Without a service log nothing is logged; nothing else changes.
    }
}

void TVoiceService::ServiceDestroy() {
    ctx_.ServiceLog.CloseServiceLog();
}

bool TVoiceService::ServiceStart() {
    running_ = voiceserver::ServiceStart(ctx_);
    return running_;
}

void TVoiceService::ServiceExecute(platform::ServiceContext& sc) {
    while (!sc.terminated()) {
        sc.processRequests(100);
        // Its own start of the engine could not listen on the voice-processing port.
        if (ctx_.MainServiceObject)
            if (const std::optional<std::string> why = ctx_.MainServiceObject->CannotServe()) {
                SayCannotServe(ctx_.ServiceLog, *why, "the service ends");
                throw TCannotServe(*why); // the shell ends the service with 1
            }
    }
}

bool TVoiceService::ServiceStop() {
    ServiceShutdown(); // the same sequence, at most once
    return true;
}

void TVoiceService::ServiceShutdown() {
    if (running_) {
        voiceserver::ServiceStop(ctx_);
        running_ = false;
    }
}

std::filesystem::path FindLibraryFolder(const std::filesystem::path& executable) {
    namespace fs = std::filesystem;
    const fs::path folder = executable.parent_path();
    fs::path up = folder;
    std::vector<fs::path> candidates{folder};
    for (int level = 0; level < 3 && up.has_relative_path(); ++level) {
        up = up.parent_path();
        candidates.push_back(up / "lib");
    }
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_regular_file(c / console::kDriverFile2x, ec))
            return fs::weakly_canonical(c, ec);
    return {};
}

int VoiceHubMain(int argc, const char* const* argv) {
    // Named before anything loads a library, so the CT driver, the line API it loads and the
    // unit -INSTALL writes all use the same folder.
    if (const char* set = std::getenv("CALLPLEXA_LIBDIR"); !set || !*set)
        if (const std::filesystem::path found = FindLibraryFolder(platform::executablePath()); !found.empty())
            ::setenv("CALLPLEXA_LIBDIR", found.c_str(), 1);
    VoiceHubContext ctx;
    TVoiceService service(ctx);
    platform::ServiceOptions options;
    options.log = [&ctx](const std::string& text) {
        if (ctx.ServiceLog.ServiceLogOpen())
            ctx.ServiceLog.WriteServiceLog(text);
        else
            std::cerr << platform::logTimeStamp() << "->" << text << std::endl;
    };
    // What the server writes in its data root, and the folders its settings name: an install by
    // root for another account gives it that.
    const platform::ServiceInfo info{kServiceName,
                                     kServiceDisplayName,
                                     {},
                                     {"registry.txt", "registry.txt.lock", kServiceLogFile, "Log", "odbc.ini",
                                      platform::db::databaseFilePath(kVoiceDatabaseFile)},
                                     SettingsFolders};
    return platform::runService(argc, argv, info, service, options);
}

} // namespace voiceserver
