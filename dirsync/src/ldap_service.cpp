#include "dirsync/ldap_service.h"

#include <iostream>

#include "dirsync/general_procedures.h"
#include "platform/clock.h"
#include "platform/log_text.h"

namespace dirsync {

void TLDAPService::LogServiceError(const char* subCode, const std::exception& e) {
    WriteRunLog("5000", subCode, platform::logEscape(ExceptionText(e)), std::to_string(step_.load()),
                ctx_.Folder);
}

void TLDAPService::onCreate(platform::ServiceContext& sc) {
    try {
        if (!ctx_.Registry)
            ctx_.Registry = std::make_unique<platform::Registry>();
        ctx_.SynchManager =
            std::make_unique<TVELSynchManager>(*ctx_.Registry, sc.loop(), ctx_.Folder, ctx_.Components.get());
    } catch (const std::exception& e) {
        LogServiceError("120", e);
    }
}

bool TLDAPService::onStart(platform::ServiceContext& sc) {
    started_ = false;
    try {
        if (!ctx_.SynchManager)
            throw std::runtime_error("the synchronisation manager was not created");
        TVELSynchManager& m = *ctx_.SynchManager;
        // Said to whoever started it (the run log has it already): a service without its
        // settings or its management port would run deaf.
        auto cannotServe = [&] {
            sc.log(m.StartFailure() + "; the service does not start");
            return false;
        };
        step_ = 2000;
        m.ReadRegistry();
        if (!m.StartFailure().empty())
            return cannotServe();
        step_ = 2100;
        m.StartTraceLogging();
        step_ = 2200;
        m.InitializeManager();
        if (!m.StartFailure().empty()) {
            m.ShutDownManager();
            m.StopTraceLogging();
            return cannotServe();
        }
        // It goes on without a database it could not use, or a configuration it could not read;
        // whoever started it is told why.
        for (const std::string& fault : m.DatabaseFaults())
            sc.log(fault);
        step_ = 2300;
        started_ = true;
        step_ = 2400;
    } catch (const std::exception& e) {
        started_ = false;
        LogServiceError("140", e);
    }
    return started_;
}

void TLDAPService::onExecute(platform::ServiceContext& sc) {
    try {
        step_ = 2000;
        // A stop that arrived during the start is handled here, by the first pass.
        while (!sc.terminated())
            sc.processRequests(5);
        step_ = 2200;
        ctx_.SynchManager->ShutDownManager();
        sc.processRequests(0);
        step_ = 2400;
        ctx_.SynchManager->StopTraceLogging();
        sc.processRequests(0);
        step_ = 2600;
    } catch (const std::exception& e) {
        LogServiceError("170", e);
    }
}

bool TLDAPService::onStop(platform::ServiceContext&) {
    try {
        step_ = 2000;
        step_ = 2100;
    } catch (const std::exception& e) {
        LogServiceError("150", e);
    }
    return true;
}

void TLDAPService::onDestroy(platform::ServiceContext&) {
    try {
        ctx_.SynchManager.reset();
    } catch (const std::exception& e) {
        LogServiceError("130", e);
    }
}

int VelLDAPMain(int argc, const char* const* argv) {
    VelLDAPContext ctx;
    TLDAPService service(ctx);
    platform::ServiceOptions options;
    options.log = [](const std::string& text) { std::cerr << LogTimeStamp() << "->" << text << std::endl; };
    // What the service writes in its data root (dirsync/README.md): an install by root for another
    // account gives it that.
    const platform::ServiceInfo info{kServiceName,
                                     kServiceName,
                                     {},
                                     {"registry.txt", "registry.txt.lock", "Log", "Trace", "odbc.ini",
                                      "VelSyncConfig.db", "VelSyncLog.db"}};
    return platform::runService(argc, argv, info, service, options);
}

} // namespace dirsync
