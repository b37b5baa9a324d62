#include "dirsync/synch_manager.h"

#include <unistd.h>

#include "dirsync/general_procedures.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "serverlink/scramble.h"

namespace dirsync {

using serverlink::TraceFields;

namespace {

constexpr const char* kDatabaseKeys[] = {"\\Software\\Vel Systems\\Call Plexa\\Configuration Database",
                                         "\\Software\\Vel Systems\\Call Plexa\\Logging Database"};

std::string computerName() {
    char name[513] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// The value, or `fallback` when it is absent or of the other type.
uint32_t dwordOr(platform::Registry& reg, const char* name, uint32_t fallback) {
    try {
        return reg.readDword(name).value_or(fallback);
    } catch (const platform::RegistryError&) {
        return fallback;
    }
}

std::string stringOr(platform::Registry& reg, const char* name, const std::string& fallback) {
    try {
        return reg.readString(name).value_or(fallback);
    } catch (const platform::RegistryError&) {
        return fallback;
    }
}

std::string sourceText(const TSynchRecordRequest& r) {
    return r.HasSource ? "ExtSource:" + platform::logEscape(r.SourceName) : "ExtSource:nil";
}

} // namespace

const char* SystemStateName(TSystemState s) {
    switch (s) {
    case TSystemState::issUnknown:
        return "issUnknown";
    case TSystemState::issInitializing:
        return "issInitializing";
    case TSystemState::issRunning:
        return "issRunning";
    case TSystemState::issShutdown:
        return "issShutdown";
    case TSystemState::issStopped:
        return "issStopped";
    }
    return "";
}

TVELSynchManager::TVELSynchManager(platform::Registry& registry, platform::EventLoop& commsLoop,
                                   std::filesystem::path folder)
    : registry_(registry), commsLoop_(commsLoop), folder_(std::move(folder)) {}

TVELSynchManager::~TVELSynchManager() = default;

void TVELSynchManager::managerLog(const std::string& text) {
    if (settings_.Management.Writes(0))
        LogEvent(TLogSender::Manager, text);
}

// Exception texts can carry what a directory sent (names, DNs): they go into the quoted field
// escaped.
void TVELSynchManager::managerError(const std::string& subCode, const std::string& description) {
    ErrorEvent(TLogSender::Manager, "4000", subCode, platform::logEscape(description),
               std::to_string(step_.load()));
}

void TVELSynchManager::ReadRegistry() {
    try {
        readRegistrySettings();
    } catch (const std::exception& e) {
        managerError("40", ExceptionText(e));
    }
}

void TVELSynchManager::readRegistrySettings() {
    TConfigurationDetails& s = settings_;
    try {
        if (registry_.openKey(ServiceRegPath("Defaults", ""), true)) {
            s.DefaultServerName = stringOr(registry_, "Server Name", "");
            s.ManagementPort = static_cast<uint16_t>(dwordOr(registry_, "Server Port No.", 1862));
            s.DeleteObsoleteContactProperties =
                YesToBool(stringOr(registry_, "Delete Obsolete Contact Properties", ""));
        }
        if (registry_.openKey(ServiceRegPath("Runtime Logging", ""), true)) {
            s.ManagementLogValue = dwordOr(registry_, "Management Level", 0);
            s.MSIServerLogValue = dwordOr(registry_, "MSI Server Level", 0);
            s.NetworkLogValue = dwordOr(registry_, "Network Level", 0);
            s.VelSourceLogValue = dwordOr(registry_, "Vel Source Level", 0);
            s.ExtSourceLogValue = dwordOr(registry_, "External Source Level", 0);
            s.TraceFileName = stringOr(registry_, "Logging File Name", "");
            s.TraceFiles = static_cast<uint16_t>(dwordOr(registry_, "No. of Logging Files", 10));
            s.LinesPerFile = static_cast<int32_t>(dwordOr(registry_, "Lines Per File", 10000));
        }
        registry_.openKey(ServiceRegPath("Communications", ""), true);
        if (registry_.openKey(ServiceRegPath("CT Connection", ""), true))
            s.ResponseTimeout = static_cast<int32_t>(dwordOr(registry_, "Response Timeout Delay", 15000));
        if (registry_.openKey(ServiceRegPath("CT Connection", "Primary"), true)) {
            TCTConnectionInfo& ct = s.CTConnection;
            ct.FirstConnectDelay =
                static_cast<int32_t>(dwordOr(registry_, "Automatic Server Start Delay", 60000));
            ct.ConnectionInterval = static_cast<int32_t>(dwordOr(registry_, "Connection Interval", 10000));
            ct.ConnectionRetries = static_cast<int32_t>(dwordOr(registry_, "Connection Retries", 3));
            ct.KeepAliveInterval = static_cast<int32_t>(dwordOr(registry_, "Keep Alive Interval", 30000));
            ct.KeepAliveRetries = static_cast<int32_t>(dwordOr(registry_, "Keep Alive Retries", 3));
            ct.ServerName = stringOr(registry_, "Server Name", "");
            ct.ServerPort = static_cast<uint16_t>(dwordOr(registry_, "Server Port No.", 1859));
        }
        TDatabaseInstance* instances[] = {&s.Databases.Configuration, &s.Databases.Logging};
        for (int i = 0; i < 2; ++i) {
            // Shared with the administration program, which writes them: only read here.
            if (!registry_.openKey(kDatabaseKeys[i], false))
                continue;
            TDatabaseInstance& db = *instances[i];
            db.Open = stringOr(registry_, "Status", "") == "Open";
            db.Server = stringOr(registry_, "Server", "");
            db.Driver = stringOr(registry_, "Driver", "");
            db.Database = stringOr(registry_, "Database", "");
            db.Login = stringOr(registry_, "Login", "");
            db.Password = serverlink::ScrambleText(stringOr(registry_, "Password", ""));
            db.DataSourceName = stringOr(registry_, "ODBC Data Source Name", "");
        }
        registry_.closeKey();
    } catch (const std::exception& e) {
        registry_.closeKey();
        ErrorEvent(TLogSender::Manager, "4000", "50", ExceptionText(e), std::to_string(step_.load()));
    }
}

void TVELSynchManager::StartTraceLogging() {
    try {
        const std::string name(platform::trim(settings_.TraceFileName));
        if (name.empty())
            return;
        const size_t cut = name.find_last_of("/\\");
        trace_.SetFileName(cut == std::string::npos ? name : name.substr(cut + 1));
        trace_.SetFolder(cut == std::string::npos ? std::string() : name.substr(0, cut + 1));
        trace_.SetMaxFiles(settings_.TraceFiles);
        trace_.SetLinesPerFile(static_cast<uint32_t>(settings_.LinesPerFile));
        trace_.HeaderLine = GetVersionInfoValue("FileDescription") + ", Machine " + computerName() +
                            ", Build " + GetVersionInfoValue("FileVersion");
        trace_.StartLogging();
    } catch (const std::exception& e) {
        managerError("80", ExceptionText(e));
    }
}

void TVELSynchManager::StopTraceLogging() {
    try {
        if (trace_.Running())
            trace_.StopLogging();
    } catch (const std::exception& e) {
        managerError("90", ExceptionText(e));
    }
}

void TVELSynchManager::InitializeManager() {
    try {
        step_ = 10;
        settings_.DecodeLogLevels();
        step_ = 20;
        managerLog(TraceFields({"InitializeManager", "Initialize", "Started"}));
        state_ = TSystemState::issInitializing;

        step_ = 30;
        databases_ = std::make_unique<TQDXDatabases>(
            settings_.Databases,
            [this](const TSynchRecordRequest& r, int32_t result) { DBSynchResEvent(r, result); });
        managerLog(TraceFields({"QDXDatabase", "Initialise", "Success"}));
        int32_t code = 0;
        databases_->ConnectDynamicDatabase(code);
        managerLog(TraceFields({"InitializeManager", "ConnectDynamicDatabase", "Dynamic Database Connect",
                                code == 0 ? "Success" : "Failure"}));

        step_ = 40;
        startVelMSIServer();

        step_ = 50;
        databases_->ConnectStaticDatabase(code);
        managerLog(TraceFields({"InitializeManager", "ConnectStaticDatabase",
                                "Configuration Database Connect", code == 0 ? "Success" : "Failure"}));

        step_ = 60;
        databases_->FetchConfiguration(code);
        managerLog(TraceFields(
            {"InitializeManager", "Initialise", "Configuration Fetch", code == 0 ? "Success" : "Failure"}));

        step_ = 70;
        startExternalServer();
        step_ = 80;
        startVelLDAPServer();

        step_ = 90;
        state_ = TSystemState::issRunning;
        managerLog(TraceFields({"InitializeManager", "Initialize", "Finished"}));
        step_ = 100;
    } catch (const std::exception& e) {
        managerError("30", ExceptionText(e));
    }
}

void TVELSynchManager::startVelMSIServer() {
    try {
        msiServer_ = std::make_unique<TVelMSIServer>(settings_.CTConnection);
        msiServer_->InitMSIServer();
        managerLog(TraceFields({"VelMSIServer", "StartVelMSIServer", "Success"}));
    } catch (const std::exception& e) {
        managerLog(
            TraceFields({"VelMSIServer", "StartVelMSIServer", "Exception", platform::logEscape(e.what())}));
        managerError("130", ExceptionText(e));
    }
}

void TVELSynchManager::startExternalServer() {
    try {
        externalServer_ = std::make_unique<TExternalServer>();
        externalServer_->InitExternalServer();
        managerLog(TraceFields({"ExternalServer", "StartExternalServer", "Success"}));
    } catch (const std::exception& e) {
        managerLog(TraceFields(
            {"ExternalServer", "StartExternalServer", "Exception", platform::logEscape(e.what())}));
        managerError("100", ExceptionText(e));
    }
}

void TVELSynchManager::startVelLDAPServer() {
    try {
        managementServer_ = std::make_unique<TVelLDAPServer>(commsLoop_);
        managementServer_->StartServer(settings_.ManagementPort);
        managerLog(TraceFields({"VelLDAPServer", "StartVelLDAPServer", "Success"}));
    } catch (const std::exception& e) {
        managerLog(
            TraceFields({"VelLDAPServer", "StartVelLDAPServer", "Exception", platform::logEscape(e.what())}));
        managerError("190", ExceptionText(e));
    }
}

template <class Component, class Stop>
void TVELSynchManager::shutDownStep(std::unique_ptr<Component>& component, const char* subCode,
                                    std::vector<std::string> fields, Stop stop) {
    // The success line names the routine and its action; a failure also names the service
    // ("DataBaseServices") when the routine's lines do.
    const std::string routine = fields[0], action = fields[1];
    try {
        if (component)
            stop(*component);
        component.reset();
        managerLog(TraceFields({routine, action, "Success"}));
    } catch (const std::exception& e) {
        std::string line;
        fields.push_back("Exception");
        fields.push_back(platform::logEscape(e.what()));
        for (const std::string& f : fields)
            line += (line.empty() ? "" : ",") + TraceFields({f});
        managerLog(line);
        managerError(subCode, ExceptionText(e));
    }
}

void TVELSynchManager::ShutDownManager() {
    try {
        managerLog(TraceFields({"ShutDownManager", "Started", "issShutdown"}));
        state_ = TSystemState::issShutdown;

        step_ = 10;
        shutDownStep(externalServer_, "110", {"ExternalServer", "Shutdown"},
                     [](TExternalServer& c) { c.ShutDownExternalServer(); });
        step_ = 20;
        shutDownStep(msiServer_, "120", {"VelMSIServer", "Shutdown"},
                     [](TVelMSIServer& c) { c.ShutDownMSIServer(); });
        step_ = 30;
        shutDownStep(databases_, "60", {"QDXDataBase", "Shutdown", "DataBaseServices"},
                     [](TQDXDatabases& c) { c.ShutDownDatabases(); });
        step_ = 40;
        shutDownStep(managementServer_, "190", {"VelLDAPServer", "ShutDownVelLDAPServer"},
                     [](TVelLDAPServer& c) { c.StopServer(); });

        step_ = 50;
        state_ = TSystemState::issStopped;
        managerLog(TraceFields({"ShutDownManager", "Finished", "issStopped"}));
    } catch (const std::exception& e) {
        managerError("70", ExceptionText(e));
    }
}

void TVELSynchManager::ExtSynchRecordEvent(const TSynchRecordRequest& request) {
    try {
        if (settings_.Management.Writes(4, RequestInd))
            LogEvent(TLogSender::Manager,
                     TraceFields({"ExtSynchRecordEvent", "TransNo:" + std::to_string(request.TransactionNo),
                                  sourceText(request)}));
        if (msiServer_ && msiServer_->Get_IsRegisteredClient())
            return; // online requests come with the CT-connection manager
        if (databases_)
            databases_->PSynchDBReq(request);
    } catch (const std::exception& e) {
        managerError("140", ExceptionText(e));
    }
}

void TVELSynchManager::DBSynchResEvent(const TSynchRecordRequest& request, int32_t result) {
    try {
        if (settings_.Management.Writes(0, DBResponseInd))
            LogEvent(
                TLogSender::Manager,
                TraceFields({"DBSynchResEvent", "TransNo:" + std::to_string(request.TransactionNo),
                             "CRR:" + std::to_string(result), "DT:" + LogTimeStamp(), sourceText(request)}));
    } catch (const std::exception& e) {
        managerError("160", ExceptionText(e));
    }
}

void TVELSynchManager::LogEvent(TLogSender sender, const std::string& text) {
    try {
        if (trace_.Running())
            trace_.WriteTrace(LogTimeStamp() + "|" + SenderTag(sender) + "|" + text);
    } catch (const std::exception& e) {
        WriteRunLog("4000", "10", ExceptionText(e), std::to_string(step_.load()), folder_);
    }
}

void TVELSynchManager::ErrorEvent(TLogSender sender, const std::string& errorCode, const std::string& subCode,
                                  const std::string& description, const std::string& information) {
    WriteRunLog(errorCode, subCode, description, information, folder_);
    try {
        if (trace_.Running())
            trace_.WriteTrace(LogTimeStamp() + "|E|" + SenderTag(sender) + "->" + errorCode + ":" + subCode +
                              ":" + description + ":" + information);
    } catch (const std::exception&) {
        // The run log has the report already.
    }
}

bool TVELSynchManager::reapplyTraceSettings() {
    try {
        if (settings_.TraceFileName != trace_.Folder() + trace_.FileName()) {
            StopTraceLogging();
            StartTraceLogging();
        } else {
            trace_.SetMaxFiles(settings_.TraceFiles);
            trace_.SetLinesPerFile(static_cast<uint32_t>(settings_.LinesPerFile));
        }
        return true;
    } catch (const std::exception& e) {
        managerError("350", ExceptionText(e));
        return false;
    }
}

TPropertyAnswer TVELSynchManager::ApplyPropertyChange(const std::string& key, const std::string& subKey,
                                                      const std::string& valueName,
                                                      const std::string& valueText) {
    commsLoop_.assertLoopThread();
    const TPropertyAnswer unknown{TPropertyAnswer::Failure, 4};
    try {
        auto integer = [&valueText] { return std::stoll(std::string(platform::trim(valueText))); };
        TConfigurationDetails& s = settings_;
        if (key == "Defaults") {
            if (valueName == "Server Port No.")
                s.ManagementPort = static_cast<uint16_t>(integer()); // the listener keeps its port
            else if (valueName == "Server Name")
                s.DefaultServerName = valueText;
            else if (valueName == "Delete Obsolete Contact Properties")
                s.DeleteObsoleteContactProperties = YesToBool(valueText);
            else
                return unknown;
            return {};
        }
        if (key == "Runtime Logging") {
            uint32_t* levels[] = {&s.ManagementLogValue, &s.MSIServerLogValue, &s.NetworkLogValue,
                                  &s.VelSourceLogValue, &s.ExtSourceLogValue};
            const char* names[] = {"Management Level", "MSI Server Level", "Network Level",
                                   "Vel Source Level", "External Source Level"};
            bool known = false;
            for (int i = 0; i < 5; ++i)
                if (valueName == names[i]) {
                    *levels[i] = static_cast<uint32_t>(integer());
                    known = true;
                }
            if (valueName == "Logging File Name") {
                s.TraceFileName = valueText;
                known = true;
            } else if (valueName == "No. of Logging Files") {
                s.TraceFiles = static_cast<uint16_t>(integer());
                known = true;
            } else if (valueName == "Lines Per File") {
                s.LinesPerFile = static_cast<int32_t>(integer());
                known = true;
            }
            if (!known)
                return unknown;
            s.DecodeLogLevels();
            if (!reapplyTraceSettings())
                return {TPropertyAnswer::Failure, 1};
            return {};
        }
        if (key == "CT Connection" && subKey.empty() && valueName == "Response Timeout Delay") {
            s.ResponseTimeout = static_cast<int32_t>(integer());
            return {};
        }
        // "CT Connection\Primary" values wait for the CT-connection manager, which answers them.
        return unknown;
    } catch (const std::exception& e) {
        managerError("290", ExceptionText(e));
        return {TPropertyAnswer::Failure, 1};
    }
}

} // namespace dirsync
