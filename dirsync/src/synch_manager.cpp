/*
 * Runs the directory synchronisation service: it loads settings from the registry, starts four
 * components, joins them through callbacks and stops them again. ReadRegistry must come first,
 * then StartTraceLogging, then InitializeManager, since each uses settings_ filled by the one
 * before. Requests from the external server go to the MSI server while its client is registered
 * and otherwise to the databases; both kinds of result meet in synchResult, which counts them and
 * hands the record back. Components sit in slots that handlers read as shared pointers, so a
 * shut-down can empty a slot while a handler still runs. Property changes from the management side
 * alter settings_ in place.
 */
#include "dirsync/synch_manager.h"

#include <unistd.h>

#include <exception>
#include <mutex>
#include <stdexcept>

#include "dirsync/general_procedures.h"
#include "dirsync/mgmt_requests.h"
#include "platform/log_text.h"
#include "platform/text.h"
#include "serverlink/scramble.h"

namespace dirsync {

using serverlink::TraceFields;

namespace {

// The order is fixed: readRegistrySettings pairs entry 0 with the configuration database and entry
// 1 with the logging database by index.
constexpr const char* kDatabaseKeys[] = {"\\Software\\Vel Systems\\Call Plexa\\Configuration Database",
                                         "\\Software\\Vel Systems\\Call Plexa\\Logging Database"};

std::string computerName() {
    char name[513] = {};
    // One byte less than the buffer is offered, so the last byte stays zero and the name is
    // terminated even when the system call cuts a long one short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

// The value, or `fallback` when it is absent or of the other type.
uint32_t dwordOr(platform::Registry& reg, const char* name, uint32_t fallback) {
    try {
        // A stored 0 is a value and comes back as 0; the fallback replaces an absent value only.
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

// Fields given as they stand (names and references from a directory or a peer), each escaped
// into its quotes and joined by commas.
std::string escapedFields(const std::vector<std::string>& fields) {
    std::string text;
    // Each field goes through TraceFields on its own, and the comma is added before every field
    // but the first. Two fields give two quoted parts with one comma between them; an empty list
    // gives an empty text.
    for (const std::string& f : fields)
        text += (text.empty() ? "" : ",") + TraceFields({platform::logEscape(f)});
    return text;
}

// A null source still yields a field, so callers can append the result after a comma without
// testing the pointer first.
std::string sourceFields(const TExternalSource* source) {
    return source ? escapedFields(source->ReturnSourceLog()) : TraceFields({"ExtSource:nil"});
}

// The manager whose ApplicationException an exception nobody caught reaches.
std::atomic<TVELSynchManager*> g_exceptionHandler{nullptr};
// Written once, inside the call_once below, and read when the process is already terminating.
std::terminate_handler g_previousTerminate = nullptr;

// Rethrows the current exception to learn its type, since an exception_ptr cannot be inspected
// directly. When terminate was called with no exception active, for example by destroying a
// joinable thread, nothing is reported. A terminate handler must not return, so abort ends it when
// there is no previous handler or that one comes back.
[[noreturn]] void onTerminate() {
    if (TVELSynchManager* m = g_exceptionHandler.load())
        if (std::exception_ptr e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                m->ApplicationException(ex);
            } catch (...) {
                m->ApplicationException(std::runtime_error("unknown exception"));
            }
        }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void installExceptionHandler(TVELSynchManager* m) {
    static std::once_flag once;
    // set_terminate must run once per process: a second call would return onTerminate as the
    // previous handler, and onTerminate would then call itself without end. A later manager just
    // replaces the pointer below.
    std::call_once(once, [] { g_previousTerminate = std::set_terminate(onTerminate); });
    g_exceptionHandler = m;
}

} // namespace

// The switch has no default, so a compiler can warn when a new state is left out; a value outside
// the enumeration gives an empty text.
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

// The body does nothing: settings come with ReadRegistry and components with InitializeManager. A
// null components argument selects the manager's own defaultComponents_ as the factory.
TVELSynchManager::TVELSynchManager(platform::Registry& registry, platform::EventLoop& commsLoop,
                                   std::filesystem::path folder, TSynchComponents* components)
    : registry_(registry), commsLoop_(commsLoop), folder_(std::move(folder)),
      components_(components ? *components : defaultComponents_) {}

TVELSynchManager::~TVELSynchManager() {
    // The exchange clears the global pointer only if it still names this manager, so destroying an
    // old manager leaves a newer one registered. It needs a local variable because a failed
    // exchange writes the value it found into it.
    TVELSynchManager* self = this;
    g_exceptionHandler.compare_exchange_strong(self, nullptr);
}

// For progress lines that belong to the lowest level of the management log. Errors do not pass
// through here and are reported whatever the level is.
void TVELSynchManager::managerLog(const std::string& text) {
    if (settings_.Management.Writes(0))
        LogEvent(TLogSender::Manager, text);
}

// Exception texts can carry what a directory sent (names, DNs): they go into the quoted field
// escaped.
void TVELSynchManager::managerError(const std::string& subCode, const std::string& description) {
    // The last field is the step reached, which tells apart reports that share a sub-code. A
    // failed connect of the dynamic database at start-up reports sub-code 35 with step 30, the
    // static one the same sub-code with step 50.
    ErrorEvent(TLogSender::Manager, "4000", subCode, platform::logEscape(description),
               std::to_string(step_.load()));
}

void TVELSynchManager::ReadRegistry() {
    try {
        // Every read of a file the registry refuses finds nothing: the service would run on
        // defaults, without its databases and perhaps on another port.
        registry_.keyExists(ServiceRegPath("Defaults", ""));
        // The probe above has to stay ahead of this call. readRegistrySettings catches its own
        // exceptions and reports them as sub-code 50, so a registry error raised inside it does
        // not reach the handler below that sets startFailure_.
        readRegistrySettings();
    } catch (const platform::RegistryError& e) {
        startFailure_ = e.what();
        managerError("40", ExceptionText(e));
    } catch (const std::exception& e) {
        managerError("40", ExceptionText(e));
    }
}

void TVELSynchManager::readRegistrySettings() {
    TConfigurationDetails& s = settings_;
    try {
        // The registry object has one current key, and the reads that follow refer to it, so each
        // group of reads must stay directly behind its openKey. When the key cannot be opened, the
        // group is skipped and its settings keep the values they had.
        if (registry_.openKey(ServiceRegPath("Defaults", ""), true)) {
            s.DefaultServerName = stringOr(registry_, "Server Name", "");
            s.ManagementPort = static_cast<uint16_t>(dwordOr(registry_, "Server Port No.", 1862));
            s.DeleteObsoleteContactProperties =
                YesToBool(stringOr(registry_, "Delete Obsolete Contact Properties", ""));
            s.AllowedAddresses = stringOr(registry_, "Server Allowed Addresses", "");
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
        // The response timeout lies in the "CT Connection" key itself, the other connection values
        // in its "Primary" sub-key. ApplyPropertyChange makes the same split.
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
            // "Server Name" and "Server Port No." also exist under "Defaults", where they mean the
            // management side; which pair is read depends on the key that is open.
            ct.ServerName = stringOr(registry_, "Server Name", "");
            ct.ServerPort = static_cast<uint16_t>(dwordOr(registry_, "Server Port No.", 1859));
        }
        // Same order as kDatabaseKeys, because one index walks both arrays.
        TDatabaseInstance* instances[] = {&s.Databases.Configuration, &s.Databases.Logging};
        for (int i = 0; i < 2; ++i) {
            // Shared with the administration program, which writes them: only read here.
            if (!registry_.openKey(kDatabaseKeys[i], false))
                continue;
            TDatabaseInstance& db = *instances[i];
            // Only the exact text "Open" sets the flag; an absent value, a value of another type
            // or a different spelling leaves it false.
            db.Open = stringOr(registry_, "Status", "") == "Open";
            db.Server = stringOr(registry_, "Server", "");
            db.Driver = stringOr(registry_, "Driver", "");
            db.Database = stringOr(registry_, "Database", "");
            db.Login = stringOr(registry_, "Login", "");
            // The registry text passes through ScrambleText on its way in, so settings_ holds the
            // converted password and not the stored form.
            db.Password = serverlink::ScrambleText(stringOr(registry_, "Password", ""));
            db.DataSourceName = stringOr(registry_, "ODBC Data Source Name", "");
        }
        registry_.closeKey();
    } catch (const std::exception& e) {
        // The key is closed on this path too, since an exception skips the close at the end of the
        // try block.
        registry_.closeKey();
        ErrorEvent(TLogSender::Manager, "4000", "50", ExceptionText(e), std::to_string(step_.load()));
    }
}

void TVELSynchManager::StartTraceLogging() {
    try {
        const std::string name(platform::trim(settings_.TraceFileName));
        // An empty or blank file name means that trace logging is off; the trace is then neither
        // configured nor started.
        if (name.empty())
            return;
        // Splits at the last separator of either style and leaves it with the folder, so folder
        // and name joined give the full path again, which reapplyTraceSettings relies on.
        // "/logs/sync.txt" becomes folder "/logs/" and name "sync.txt"; a bare "sync.txt" gets an
        // empty folder.
        const size_t cut = name.find_last_of("/\\");
        trace_.SetFileName(cut == std::string::npos ? name : name.substr(cut + 1));
        trace_.SetFolder(cut == std::string::npos ? std::string() : name.substr(0, cut + 1));
        trace_.SetMaxFiles(settings_.TraceFiles);
        trace_.SetLinesPerFile(static_cast<uint32_t>(settings_.LinesPerFile));
        // The limits and the header line are set before StartLogging, so they are in place for the
        // first file.
        trace_.HeaderLine = GetVersionInfoValue("FileDescription") + ", Machine " + computerName() +
                            ", Build " + GetVersionInfoValue("FileVersion");
        trace_.StartLogging();
    } catch (const std::exception& e) {
        managerError("80", ExceptionText(e));
    }
}

void TVELSynchManager::StopTraceLogging() {
    try {
        // A trace that was never started, for instance for want of a file name, needs no stop.
        if (trace_.Running())
            trace_.StopLogging();
    } catch (const std::exception& e) {
        managerError("90", ExceptionText(e));
    }
}

// Fills in the two callbacks that all components have in common and tags them with the sender; the
// caller adds those particular to its component. The callbacks hold a plain pointer to the
// manager, so it must outlive any component that can still call them.
template <class Events> Events TVELSynchManager::componentEvents(TLogSender sender) {
    Events e;
    e.OnLog = [this, sender](const std::string& text) { LogEvent(sender, text); };
    e.OnError = [this, sender](const std::string& code, const std::string& sub,
                               const std::string& description, const std::string& information) {
        ErrorEvent(sender, code, sub, description, information);
    };
    return e;
}

// The three start methods catch their own exceptions, so a failure of one is reported and the
// sequence goes on to issRunning. An exception from the database calls, which stand here directly,
// ends the sequence with sub-code 30 and leaves the state at issInitializing.
void TVELSynchManager::InitializeManager() {
    try {
        step_ = 10;
        // Must precede the first managerLog, because the level check there works on the decoded
        // levels and not on the raw registry numbers.
        settings_.DecodeLogLevels();
        step_ = 20;
        managerLog(TraceFields({"InitializeManager", "Initialize", "Started"}));
        installExceptionHandler(this);
        state_ = TSystemState::issInitializing;

        step_ = 30;
        createQDXDatabases();
        int32_t code = 0;
        // Starts a fresh list, so faults from an earlier initialisation are not mixed with those
        // collected below.
        databaseFaults_.clear();
        databases_.Get()->ConnectDynamicDatabase(code);
        managerLog(TraceFields({"InitializeManager", "ConnectDynamicDatabase", "Dynamic Database Connect",
                                code == 0 ? "Success" : "Failure"}));
        databaseFault(code, databases_.Get()->ConnectFault(TQDXDatabases::qdxdtDynamic));

        step_ = 40;
        // The databases are already in their slot at this point. A link status that arrives while
        // the MSI server starts makes CTLinkStatChngEvt connect or disconnect the dynamic
        // database, and without the slot filled that event would be lost.
        startVelMSIServer();

        step_ = 50;
        databases_.Get()->ConnectStaticDatabase(code);
        managerLog(TraceFields({"InitializeManager", "ConnectStaticDatabase",
                                "Configuration Database Connect", code == 0 ? "Success" : "Failure"}));
        databaseFault(code, databases_.Get()->ConnectFault(TQDXDatabases::qdxdtStatic));

        step_ = 60;
        databases_.Get()->FetchConfiguration(code);
        managerLog(TraceFields(
            {"InitializeManager", "Initialise", "Configuration Fetch", code == 0 ? "Success" : "Failure"}));
        databaseFault(code, databases_.Get()->FetchFault());

        step_ = 70;
        // Comes after the databases are created and the configuration fetched, since the external
        // server is given the database object when it starts.
        startExternalServer();
        step_ = 80;
        // Last of the components, so the others have been through their start before a management
        // client can send a change for them.
        startVelLDAPServer();

        step_ = 90;
        state_ = TSystemState::issRunning;
        managerLog(TraceFields({"InitializeManager", "Initialize", "Finished"}));
        step_ = 100;
    } catch (const std::exception& e) {
        managerError("30", ExceptionText(e));
    }
}

void TVELSynchManager::databaseFault(int32_t code, const std::string& fault) {
    // Takes both a nonzero code and a text to record a fault. A code without a text shows up
    // solely as "Failure" in the caller's trace line.
    if (code == 0 || fault.empty())
        return;
    databaseFaults_.push_back(fault);
    managerError("35", fault);
}

// Wires the object completely before it goes into the slot, so a handler that finds it there never
// meets one without callbacks or connection settings. Exceptions are left to InitializeManager.
void TVELSynchManager::createQDXDatabases() {
    std::shared_ptr<TQDXDatabases> db = components_.CreateQDXDatabases(settings_);
    auto events = componentEvents<TQDXDatabases::Events>(TLogSender::Database);
    events.OnTableError = [this](int32_t kind, const std::string& table, int32_t error) {
        DatabaseTableErrorEvent(kind, table, error);
    };
    events.OnStatus = [this](int32_t kind, int32_t status) { DatabaseStatusEvent(kind, status); };
    // Ownership of the record travels through the callback by move: from the databases to
    // DBSynchResEvent and on into the response built by synchResult.
    events.OnSynchResult = [this](TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                                  platform::WallTime time, int32_t transactionNo, int32_t result) {
        DBSynchResEvent(source, std::move(record), time, transactionNo, result);
    };
    db->SetEvents(std::move(events));
    db->SetConnections(settings_.Databases);
    databases_.Set(std::move(db));
    managerLog(TraceFields({"QDXDatabase", "Initialise", "Success"}));
}

void TVELSynchManager::startVelMSIServer() {
    try {
        std::shared_ptr<TVelMSIServer> msi = components_.CreateVelMSIServer(settings_);
        auto events = componentEvents<TVelMSIServer::Events>(TLogSender::MSIServer);
        events.OnLinkStatus = [this](int32_t status) { CTLinkStatChngEvt(status); };
        events.OnSynchResult = [this](TExternalSource* source, platform::WallTime time, int32_t transactionNo,
                                      int32_t result, std::unique_ptr<TSynchRecord> record) {
            MSISynchResEvent(source, time, transactionNo, result, std::move(record));
        };
        events.OnClientResult = [this](uint32_t clientId, int32_t requestNo, int32_t result) {
            MSIClientResEvt(clientId, requestNo, result);
        };
        msi->SetEvents(std::move(events));
        // Published before InitMSIServer, so events raised during the start already find the
        // server through the slot. If the start throws, the object stays there until
        // ShutDownManager takes it out.
        msiServer_.Set(msi);
        msi->InitMSIServer();
        managerLog(TraceFields({"VelMSIServer", "StartVelMSIServer", "Success"}));
    } catch (const std::exception& e) {
        // The failure is written twice on purpose of two readers: a trace line that depends on the
        // log level, and an error report that does not.
        managerLog(
            TraceFields({"VelMSIServer", "StartVelMSIServer", "Exception", platform::logEscape(e.what())}));
        managerError("130", ExceptionText(e));
    }
}

void TVELSynchManager::startExternalServer() {
    try {
        std::shared_ptr<TExternalServer> ext = components_.CreateExternalServer(settings_);
        auto events = componentEvents<TExternalServer::Events>(TLogSender::ExternalServer);
        events.OnSynchRecord = [this](TSynchRecordRequest request) {
            ExtSynchRecordEvent(std::move(request));
        };
        events.OnSynchState = [this](TExternalSource* source) { ExtSynchStateEvent(source); };
        events.OnWarning = [this](const std::string& level, const std::string& text) {
            ExtWarningEvent(level, text);
        };
        ext->SetEvents(std::move(events));
        externalServer_.Set(ext);
        // The external server receives a plain pointer that does not keep the databases alive.
        // That is why ShutDownManager stops the external server before it releases the databases.
        ext->InitExternalServer(databases_.Get().get());
        // Supplies the per-source counters. The event handlers test a source's Stats pointer and
        // count nothing where it is null.
        ext->InitRealtimeStats(realtime_.Sources);
        managerLog(TraceFields({"ExternalServer", "StartExternalServer", "Success"}));
    } catch (const std::exception& e) {
        managerLog(TraceFields(
            {"ExternalServer", "StartExternalServer", "Exception", platform::logEscape(e.what())}));
        managerError("100", ExceptionText(e));
    }
}

void TVELSynchManager::startVelLDAPServer() {
    try {
        std::shared_ptr<TVelLDAPServer> server = components_.CreateVelLDAPServer(commsLoop_, settings_);
        auto events = componentEvents<TVelLDAPServer::Events>(TLogSender::ManagementServer);
        // Must exist before StartServer, because the three callbacks below use requests_ without
        // testing it.
        requests_ = std::make_unique<TMgmtRequests>(*this, registry_);
        events.OnConnect = [this](uint32_t id, const std::string& address, const std::string& host,
                                  uint16_t port) { requests_->Connected(id, address, host, port); };
        events.OnDisconnect = [this](uint32_t id) { requests_->Disconnected(id); };
        events.OnRequest = [this](uint32_t id, std::string_view record) { requests_->Request(id, record); };
        server->SetEvents(std::move(events));
        managementServer_.Set(server);
        server->StartServer(settings_.ManagementPort);
        managerLog(TraceFields({"VelLDAPServer", "StartVelLDAPServer", "Success"}));
    } catch (const std::exception& e) {
        managerLog(
            TraceFields({"VelLDAPServer", "StartVelLDAPServer", "Exception", platform::logEscape(e.what())}));
        managerError("190", ExceptionText(e));
        // Of the three start methods this one alone sets startFailure_; the other two report the
        // error and leave it as it is.
        startFailure_ = e.what();
    }
}

// Stops one component and empties its slot, whether the stop succeeds or throws, so the following
// steps still run. An empty slot, left by a component that was never created, skips the stop and
// is logged as a success. The caller must pass at least two fields.
template <class Component, class Stop>
void TVELSynchManager::shutDownStep(TComponentSlot<Component>& slot, const char* subCode,
                                    std::vector<std::string> fields, Stop stop) {
    // The success line names the routine and its action; a failure also names the service
    // ("DataBaseServices") when the routine's lines do.
    const std::string routine = fields[0], action = fields[1];
    try {
        if (std::shared_ptr<Component> component = slot.Get())
            stop(*component);
        // Freed here unless a handler on another thread still holds it; then when it returns.
        slot.Take().reset();
        managerLog(TraceFields({routine, action, "Success"}));
    } catch (const std::exception& e) {
        // Emptied on failure as well, so later events get a null pointer and not a half-stopped
        // component.
        slot.Take().reset();
        std::string line;
        fields.push_back("Exception");
        fields.push_back(platform::logEscape(e.what()));
        // Every field is wrapped separately and joined by commas. A database failure gives five:
        // "QDXDataBase", "Shutdown", "DataBaseServices", "Exception" and the escaped text.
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
        // The order matters: the external server goes first because it produces the requests and
        // holds a plain pointer to the databases. The MSI server follows, as its link events use
        // the databases, then the databases themselves, and the management listener last.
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

// Chooses the route for one record: online through the MSI server while its client is registered,
// otherwise offline into the databases. The result comes back through MSISynchResEvent or
// DBSynchResEvent accordingly.
void TVELSynchManager::ExtSynchRecordEvent(TSynchRecordRequest request) {
    try {
        if (settings_.Management.Writes(4, RequestInd))
            LogEvent(TLogSender::Manager, TraceFields({"ExtSynchRecordEvent",
                                                       "TransNo:" + std::to_string(request.TransactionNo)}) +
                                              "," + sourceFields(request.Source));
        // The local shared pointer keeps the server alive through the call even if a shut-down
        // empties the slot meanwhile.
        std::shared_ptr<TVelMSIServer> msi = msiServer_.Get();
        if (msi && msi->Get_IsRegisteredClient()) {
            msi->ProcSynchRecordReq(std::move(request));
            // The request has been moved away, so control must not fall through to the database
            // branch with an emptied one.
            return;
        }
        // With neither route available the request is freed when the method returns, and no
        // response is produced.
        if (std::shared_ptr<TQDXDatabases> db = databases_.Get())
            db->PSynchDBReq(std::move(request));
    } catch (const std::exception& e) {
        managerError("140", ExceptionText(e));
    }
}

void TVELSynchManager::MSISynchResEvent(TExternalSource* source, platform::WallTime time,
                                        int32_t transactionNo, int32_t result,
                                        std::unique_ptr<TSynchRecord> record) {
    // The flag true marks an online result, for which synchResult takes -1 as success.
    synchResult("MSISynchResEvent", "150", MSIResponseInd, true, source, std::move(record), time,
                transactionNo, result);
}

void TVELSynchManager::DBSynchResEvent(TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                                       platform::WallTime time, int32_t transactionNo, int32_t result) {
    // The flag false marks an offline result, for which synchResult takes 0 as success.
    synchResult("DBSynchResEvent", "160", DBResponseInd, false, source, std::move(record), time,
                transactionNo, result);
}

// Common end of both routes: logs the result, updates the counters of the source and passes the
// record back to the external server. The online flag decides how the result code is read and
// which counters rise.
void TVELSynchManager::synchResult(const char* routine, const char* subCode, int responseSwitch, bool online,
                                   TExternalSource* source, std::unique_ptr<TSynchRecord> record,
                                   platform::WallTime time, int32_t transactionNo, int32_t result) {
    try {
        if (settings_.Management.Writes(0, responseSwitch))
            LogEvent(TLogSender::Manager,
                     TraceFields({routine, "TransNo:" + std::to_string(transactionNo),
                                  "CRR:" + std::to_string(result), "DT:" + LogTimeStamp(time)}) +
                         "," + sourceFields(source));
        if (!source)
            return; // the record is freed here
        // The pointer is read once into a local, so the test and all the increments use the same
        // counters.
        if (TRealtimeSourceStats* stats = source->Stats) {
            using C = TRealtimeSourceStats;
            // The two routes use different success codes. -1 counts as a success from the MSI
            // server but as an offline failure from the database; 0 is the reverse, a success
            // offline and no success online.
            const bool success = online ? result == -1 : result == 0;
            if (success) {
                stats->Increment(online ? C::OnlineSuccesses : C::OfflineSuccesses);
                // The record can be null. The success is then still counted, but not as a
                // notification or as an added, updated or deleted contact.
                if (record && record->FromNotification)
                    stats->Increment(C::NotificationSuccesses);
                if (record && record->Mode == srmNew)
                    stats->Increment(C::ContactsAdded);
                else if (record && record->Mode == srmUpdate)
                    stats->Increment(C::ContactsUpdated);
                else if (record && record->Mode == srmDelete)
                    stats->Increment(C::ContactsDeleted);
            } else if (!online) {
                stats->Increment(C::OfflineFailures);
            } else if (result == 5) {
                // Of the online failures only code 5 has a counter here; other codes are visible
                // in the trace line and in the response's Reason.
                stats->Increment(C::OnlineTimeouts);
            }
        }
        auto response = std::make_unique<TSynchRecordResponse>();
        response->Source = source;
        // The record is moved here, after the counters have looked at its mode and origin; moved
        // earlier, it would be null for them.
        response->SynchRecord = std::move(record);
        response->Reason = result;
        response->Online = online;
        response->TransactionNo = transactionNo;
        response->Time = time;
        // After the shut-down of the external server nobody takes the response: it is freed.
        if (std::shared_ptr<TExternalServer> ext = externalServer_.Get())
            ext->PSynchResponse(std::move(response));
    } catch (const std::exception& e) {
        managerError(subCode, ExceptionText(e));
    }
}

// Keeps the dynamic database matched to the routing in ExtSynchRecordEvent: it is disconnected
// once the link is registered, when records go online, and connected again when the registration
// is lost. Other status values are logged and change nothing.
void TVELSynchManager::CTLinkStatChngEvt(int32_t status) {
    try {
        if (settings_.Management.Writes(0, MSIResponseInd))
            LogEvent(TLogSender::Manager,
                     TraceFields({"CTLinkStatChngEvt", "CTLink:" + std::to_string(status)}));
        std::shared_ptr<TQDXDatabases> db = databases_.Get();
        if (!db)
            return;
        int32_t code = 0;
        if (status == TVelMSIServer::kRegistered) {
            db->OfflineDisconnectDatabase(TQDXDatabases::qdxdtDynamic, code);
            managerLog(
                TraceFields({"CTLinkStatChngEvt", "DisconnectDynamicDatabase",
                             "Offline Dynamic Database Disconnect", code == 0 ? "Success" : "Failure"}));
        } else if (status == TVelMSIServer::kNotRegistered) {
            db->ConnectDynamicDatabase(code);
            managerLog(TraceFields({"CTLinkStatChngEvt", "ConnectDynamicDatabase", "Dynamic Database Connect",
                                    code == 0 ? "Success" : "Failure"}));
        }
    } catch (const std::exception& e) {
        managerError("170", ExceptionText(e));
    }
}

// Delivers the delayed answer to a property change: applyCTConnectionProperty returned Later, and
// the client and request numbers it passed on come back here with the result.
void TVELSynchManager::MSIClientResEvt(uint32_t clientId, int32_t requestNo, int32_t result) {
    std::string information = std::to_string(step_.load());
    try {
        // The connection stays in the list while its lock is held, so it cannot close under the
        // answer; one that closed before is not found and gets nothing.
        platform::Locker hold(realtime_.Connections.Lock());
        TLDAPClientConn* conn = realtime_.Connections.Find(clientId);
        const std::string connFields =
            conn ? escapedFields(conn->ClientConnText()) : TraceFields({"ClientConnData=nil"});
        // From here on an error report names the connection; before that it carries the step
        // number.
        if (conn)
            information = connFields;
        LogEvent(TLogSender::Manager,
                 TraceFields({"MSIClientResEvt", "TN:" + std::to_string(requestNo)}) +
                     (result == -1 ? "CRR:Success" : "CRR:Failed(" + std::to_string(result) + ")") + "," +
                     connFields);
        // A connection that is gone or not registered gets no answer, though the result has been
        // logged above.
        if (!conn || !conn->Registered())
            return;
        if (std::shared_ptr<TVelLDAPServer> server = managementServer_.Get()) {
            // -1 is the success code here as for online records; any other value is sent to the
            // client as the reason for the failure.
            if (result == -1)
                server->SendConfirmation(clientId, requestNo);
            else
                server->SendFailure(clientId, requestNo, result);
        }
    } catch (const std::exception& e) {
        ErrorEvent(TLogSender::Manager, "4000", "340", platform::logEscape(ExceptionText(e)), information);
    }
}

void TVELSynchManager::ExtSynchStateEvent(TExternalSource* source) {
    try {
        // Without a source the state counts as normal, so the line is still logged and no run is
        // counted.
        const TExtSourceState state = source ? source->SourceState() : essNormal;
        if (settings_.Management.Writes(0, ProcessInd))
            LogEvent(TLogSender::Manager,
                     TraceFields({"ExtSynchStateEvent", std::string("State:") + ExtSourceStateName(state)}) +
                         "," + sourceFields(source));
        // A synchronisation run is counted when the source reports essSynchState; other states
        // pass through to the log alone.
        if (TRealtimeSourceStats* stats = source ? source->Stats.load() : nullptr;
            stats && state == essSynchState)
            stats->Increment(TRealtimeSourceStats::SynchRuns);
    } catch (const std::exception& e) {
        managerError("250", ExceptionText(e));
    }
}

void TVELSynchManager::ExtWarningEvent(const std::string& level, const std::string& text) {
    WriteWarningLog(level, text, folder_);
}

void TVELSynchManager::DatabaseStatusEvent(int32_t kind, int32_t status) {
    // The line carries the database sender, but the Vel source log settings decide whether it is
    // written.
    if (settings_.VelSource.Writes(1, DBActivityInd))
        LogEvent(TLogSender::Database,
                 TraceFields({"DatabaseStatusEvent", "DatabaseType", std::to_string(kind), "DBStatus",
                              std::to_string(status)}));
}

void TVELSynchManager::DatabaseTableErrorEvent(int32_t kind, const std::string& table, int32_t error) {
    // Admits two kinds only, which lets the text below choose between two names without a third
    // case.
    if (kind != TQDXDatabases::qdxdtStatic && kind != TQDXDatabases::qdxdtDynamic)
        return;
    if (settings_.VelSource.Writes(1, DBErrorsInd))
        LogEvent(TLogSender::Database,
                 "DE->" +
                     TraceFields({"DatabaseTableErrorEvent", "Exception",
                                  kind == TQDXDatabases::qdxdtStatic ? "qdxdtStatic" : "qdxdtDynamic",
                                  "Table:" + platform::logEscape(table), "Error:" + std::to_string(error)}));
}

// Called by onTerminate for an exception that nobody caught, shortly before the process ends. It
// goes through ErrorEvent, so the run log receives it even when no trace is running.
void TVELSynchManager::ApplicationException(const std::exception& e) {
    ErrorEvent(TLogSender::Manager, "4000", "20", platform::logEscape(e.what()), "");
}

// Writes one trace line as time, sender tag and text separated by bars. It makes no level check,
// so callers must make their own; without a running trace the line is dropped.
void TVELSynchManager::LogEvent(TLogSender sender, const std::string& text) {
    try {
        if (trace_.Running())
            trace_.WriteTrace(LogTimeStamp() + "|" + SenderTag(sender) + "|" + text);
    } catch (const std::exception& e) {
        // Goes straight to the run log and not through ErrorEvent, which would try the trace that
        // has just failed.
        WriteRunLog("4000", "10", ExceptionText(e), std::to_string(step_.load()), folder_);
    }
}

void TVELSynchManager::ErrorEvent(TLogSender sender, const std::string& errorCode, const std::string& subCode,
                                  const std::string& description, const std::string& information) {
    // The run log comes first and does not depend on the trace, so the report is kept when tracing
    // is off or fails.
    WriteRunLog(errorCode, subCode, description, information, folder_);
    try {
        // The "E" marks an error line. A database fault at step 30 ends in "->4000:35:", its
        // description, a colon and "30".
        if (trace_.Running())
            trace_.WriteTrace(LogTimeStamp() + "|E|" + SenderTag(sender) + "->" + errorCode + ":" + subCode +
                              ":" + description + ":" + information);
    } catch (const std::exception&) {
        // The run log has the report already.
    }
}

bool TVELSynchManager::reapplyTraceSettings() {
    try {
        // A changed file name needs a stop and a new start, while new limits can be set on the
        // running trace. A name changed to empty stops the trace, and StartTraceLogging then
        // returns without starting another.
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

// Stores one value of the CT connection and asks the MSI server to take it up. The outcome is not
// known yet, so the answer is Later and the client hears through MSIClientResEvt. Failure codes
// are 4 for an unknown name, 2 for no MSI server and 1 for an exception.
TPropertyAnswer TVELSynchManager::applyCTConnectionProperty(uint32_t clientId, int32_t requestNo,
                                                            const std::string& valueName,
                                                            const std::string& valueText) {
    try {
        TCTConnectionInfo& ct = settings_.CTConnection;
        // Maps registry value names to fields of the same integer type. The port has another width
        // and the server name is text, so both are handled after the loop.
        const struct {
            const char* name;
            int32_t* field;
        } numbers[] = {{"Automatic Server Start Delay", &ct.FirstConnectDelay},
                       {"Connection Interval", &ct.ConnectionInterval},
                       {"Connection Retries", &ct.ConnectionRetries},
                       {"Keep Alive Interval", &ct.KeepAliveInterval},
                       {"Keep Alive Retries", &ct.KeepAliveRetries}};
        bool known = false;
        for (const auto& n : numbers)
            if (valueName == n.name) {
                *n.field = static_cast<int32_t>(std::stoll(std::string(platform::trim(valueText))));
                known = true;
            }
        if (valueName == "Server Port No.") {
            ct.ServerPort = static_cast<uint16_t>(std::stoll(std::string(platform::trim(valueText))));
            known = true;
        } else if (valueName == "Server Name") {
            ct.ServerName = valueText;
            known = true;
        }
        if (!known)
            return {TPropertyAnswer::Failure, 4};
        std::shared_ptr<TVelMSIServer> msi = msiServer_.Get();
        if (!msi)
            return {TPropertyAnswer::Failure, 2}; // no CT connection to apply it to
        // The request carries just the two numbers needed to route the answer back; the changed
        // value itself stays in settings_.
        TSystemRequest request;
        request.ClientId = clientId;
        request.RequestNo = requestNo;
        msi->ProcSystemReq(request);
        return {TPropertyAnswer::Later, 0};
    } catch (const std::exception& e) {
        managerError("320", ExceptionText(e));
        return {TPropertyAnswer::Failure, 1};
    }
}

// Applies one changed registry value to the running service. The key, sub-key and value name must
// match those used by readRegistrySettings; anything else is answered with failure code 4. Must be
// called on the communications loop's thread, which the first line asserts.
TPropertyAnswer TVELSynchManager::ApplyPropertyChange(uint32_t clientId, int32_t requestNo,
                                                      const std::string& key, const std::string& subKey,
                                                      const std::string& valueName,
                                                      const std::string& valueText) {
    commsLoop_.assertLoopThread();
    const TPropertyAnswer unknown{TPropertyAnswer::Failure, 4};
    try {
        // A lambda, so the text is parsed only in branches that expect a number; a server name
        // such as "alpha" would otherwise throw.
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
            // The inner block gives a bad number in the logging settings its own sub-code, 330,
            // where the outer handler would report 290.
            try {
                // Pointers and names are matched by index, so both arrays must keep the same order
                // and the length the loop uses.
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
                // The raw levels take effect only once decoded. An unknown name has returned
                // before this point, so nothing is decoded for it.
                s.DecodeLogLevels();
            } catch (const std::exception& e) {
                managerError("330", ExceptionText(e));
                return {TPropertyAnswer::Failure, 1};
            }
            // Runs after a level change too; with the file name unchanged it merely sets the same
            // limits again.
            if (!reapplyTraceSettings())
                return {TPropertyAnswer::Failure, 1};
            return {};
        }
        // An empty sub-key selects the timeout, which is applied directly and answered at once;
        // the "Primary" values below go through the MSI server and are answered later.
        if (key == "CT Connection" && subKey.empty()) {
            if (valueName != "Response Timeout Delay")
                return unknown;
            s.ResponseTimeout = static_cast<int32_t>(integer());
            // At once, not only from the next change of the CT connection's settings.
            if (std::shared_ptr<TVelMSIServer> msi = msiServer_.Get())
                msi->SetResponseTimeout(s.ResponseTimeout);
            return {};
        }
        if (key == "CT Connection" && subKey == "Primary")
            return applyCTConnectionProperty(clientId, requestNo, valueName, valueText);
        return unknown;
    } catch (const std::exception& e) {
        managerError("290", ExceptionText(e));
        return {TPropertyAnswer::Failure, 1};
    }
}

} // namespace dirsync
