/*
 * Starts, runs and stops the voice server as a platform service. VoiceHubMain hands a
 * TVoiceService to the platform's runner, and its callbacks lead to the free ServiceStart and
 * ServiceStop, which create and destroy the main object held in the shared context. Building that
 * object reads the settings and loads the database details; destroying it writes the settings
 * back. The service log is opened before the start and closed last, because both sequences write
 * to it.
 */
#include "voiceserver/voice_service.h"

#include <iostream>

#include "platform/paths.h"
#include "voiceserver/general_procedures.h"

namespace voiceserver {

TMainServiceObject::TMainServiceObject(VoiceHubContext& ctx) {
    Settings.ReadSettings();
    TServiceLog& log = ctx.ServiceLog;
    // The callback keeps a reference to the context's log, so the context must outlive DBInfo.
    // Settings are read beforehand because DBInfo is built from them.
    DBInfo = std::make_unique<TDBInfo>(Settings, [&log](std::string_view routine, std::string_view message) {
        log.WriteServiceLog(std::string(routine) + ": " + std::string(message));
    });
    DBInfo->LoadVoicePortDetails();
    DBInfo->LoadSystemPhraseDetails();
    DBInfo->LoadUserPhraseDetails();
    DBInfo->LoadVoiceMessageDetails();
    DBInfo->LoadScriptDetails();
}

TMainServiceObject::~TMainServiceObject() {
    DBInfo.reset();
    Settings.WriteSettings();
}

bool ServiceStart(VoiceHubContext& ctx) {
    TServiceLog& log = ctx.ServiceLog;
    try {
        log.WriteServiceLog("Calling ServiceStart()");
        ctx.MainServiceObject = std::make_unique<TMainServiceObject>(ctx);
        TMainServiceObject& main = *ctx.MainServiceObject;
        main.InitialiseServiceObject();
        // With no voice ports loaded nothing is scheduled, even if AutoStart is set. A delay of 0
        // makes the restart time the present moment.
        if (main.Settings.AutoStart && main.DBInfo->VoicePorts.Count() > 0) {
            log.WriteServiceLog("Server AutoStarting");
            main.RestartTime = AddMilliseconds(main.Settings.AutoStartDelay, platform::nowDateTime());
        }
        main.Active = true;
        log.WriteServiceLog("service is running");
    } catch (const std::exception& e) {
        LogException(e, "ServiceStart", "");
    }
    // An exception from the constructor leaves the pointer unassigned, so this test tells a failed
    // construction from a finished one.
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
            // Nothing runs beside the service thread yet, so the main object ends its activity here.
            ctx.MainServiceObject->Active = false;
            log.WriteServiceLog("ServiceStop(Service Thread Stopped)");
            // This runs the destructor, which still writes the settings, so the log must stay open
            // until it returns.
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
    while (!sc.terminated())
        sc.processRequests(100);
}

bool TVoiceService::ServiceStop() {
    ServiceShutdown(); // the same sequence, at most once
    return true;
}

void TVoiceService::ServiceShutdown() {
    // Stop and shutdown requests both end up here; clearing the flag makes the second one do
    // nothing, as does a start that returned false.
    if (running_) {
        voiceserver::ServiceStop(ctx_);
        running_ = false;
    }
}

int VoiceHubMain(int argc, const char* const* argv) {
    VoiceHubContext ctx;
    TVoiceService service(ctx);
    platform::ServiceOptions options;
    // Text goes to stderr while the log is closed, for instance when opening it failed.
    options.log = [&ctx](const std::string& text) {
        if (ctx.ServiceLog.ServiceLogOpen())
            ctx.ServiceLog.WriteServiceLog(text);
        else
            std::cerr << platform::logTimeStamp() << "->" << text << std::endl;
    };
    return platform::runService(argc, argv, {kServiceName, kServiceDisplayName}, service, options);
}

} // namespace voiceserver
