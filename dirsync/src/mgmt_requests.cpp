#include "dirsync/mgmt_requests.h"

#include <algorithm>
#include <stdexcept>

#include "dirsync/ct_connection.h"
#include "dirsync/external_source.h"
#include "dirsync/general_procedures.h"
#include "dirsync/synch_manager.h"
#include "platform/log_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "serverlink/trace_log.h"

namespace dirsync {

using serverlink::TraceFields;
namespace m = mgmt;

const TManagedValue kManagedValues[] = {
    {"Defaults", "", "Server Name"},
    {"Defaults", "", "Server Port No."},
    {"Defaults", "", "Delete Obsolete Contact Properties"},
    {"Runtime Logging", "", "Management Level"},
    {"Runtime Logging", "", "MSI Server Level"},
    {"Runtime Logging", "", "Network Level"},
    {"Runtime Logging", "", "Vel Source Level"},
    {"Runtime Logging", "", "External Source Level"},
    {"Runtime Logging", "", "Logging File Name"},
    {"Runtime Logging", "", "No. of Logging Files"},
    {"Runtime Logging", "", "Lines Per File"},
    {"CT Connection", "", "Response Timeout Delay"},
    {"CT Connection", "Primary", "Automatic Server Start Delay"},
    {"CT Connection", "Primary", "Connection Interval"},
    {"CT Connection", "Primary", "Connection Retries"},
    {"CT Connection", "Primary", "Keep Alive Interval"},
    {"CT Connection", "Primary", "Keep Alive Retries"},
    {"CT Connection", "Primary", "Server Name"},
    {"CT Connection", "Primary", "Server Port No."},
    {},
};

bool IsManagedValue(std::string_view key, std::string_view subKey, std::string_view valueName) {
    for (const TManagedValue* v = kManagedValues; !v->ValueName.empty(); ++v)
        if (v->Key == key && v->SubKey == subKey && v->ValueName == valueName)
            return true;
    return false;
}

namespace {

constexpr const char* kAdminSource = "ADMSOURCE";

std::string shownValue(const std::string& name, const std::string& value) {
    return m::IsSecretName(name) ? m::kMaskedValue : value;
}

// A 64-bit integer text, trimmed; false when it is none or does not fit 32 bits.
bool toInteger(std::string_view text, int32_t& out) {
    const std::string t(platform::trim(text));
    if (t.empty())
        return false;
    size_t used = 0;
    try {
        const long long v = std::stoll(t, &used);
        if (used != t.size() || v < INT32_MIN || v > UINT32_MAX)
            return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

const directory::TStaticConfigDetails* staticConfiguration(const TVELSynchManager& manager) {
    const auto db = manager.Databases();
    return db ? db->StaticConfiguration() : nullptr;
}

} // namespace

std::string TMgmtRequests::connText(uint32_t clientId) const {
    TLDAPClientConnList& list = manager_.Realtime().Connections;
    platform::Locker hold(list.Lock());
    const TLDAPClientConn* conn = list.Find(clientId);
    if (!conn)
        return TraceFields({"ClientConnData=nil"});
    std::string text;
    for (const std::string& f : conn->ClientConnText())
        text += "," + TraceFields({platform::logEscape(f)});
    return text.substr(1);
}

void TMgmtRequests::log(int above, int bit, const std::string& text) const {
    if (manager_.Settings().Management.Writes(static_cast<uint32_t>(above), bit))
        manager_.LogEvent(TLogSender::Manager, text);
}

void TMgmtRequests::send(uint32_t clientId, const std::string& data) {
    if (auto server = manager_.ManagementServer())
        server->SendData(clientId, data);
}

void TMgmtRequests::confirm(uint32_t clientId, int32_t number) {
    if (auto server = manager_.ManagementServer())
        server->SendConfirmation(clientId, number);
}

void TMgmtRequests::fail(uint32_t clientId, int32_t number, m::TFailureReason reason) {
    if (auto server = manager_.ManagementServer())
        server->SendFailure(clientId, number, reason);
}

void TMgmtRequests::Connected(uint32_t clientId, const std::string& address, const std::string& hostName,
                              uint16_t port) {
    try {
        auto conn = std::make_unique<TLDAPClientConn>(clientId);
        conn->SetLogFields({"MName:" + hostName, "MAddr:" + address, "MPort:" + std::to_string(port)});
        log(1, ProcessInd,
            TraceFields({"SRVCommCEvent", "CType:0", "ConFlag:YES", "LogFlag:NO", "MAddr:" + address,
                         "MName:" + platform::logEscape(hostName), "MPort:" + std::to_string(port)}));
        manager_.Realtime().Connections.Add(std::move(conn));
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "200", platform::logEscape(ExceptionText(e)), "");
    }
}

void TMgmtRequests::Disconnected(uint32_t clientId) {
    try {
        log(1, ProcessInd, TraceFields({"SRVCommDCEvent", "Id:" + std::to_string(clientId)}));
        manager_.Realtime().Connections.Remove(clientId);
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "210", platform::logEscape(ExceptionText(e)), "");
    }
}

void TMgmtRequests::Request(uint32_t clientId, std::string_view record) {
    const m::THeader h = m::ReadHeader(record);
    log(0, RequestInd,
        TraceFields(
            {"SRVCReqNEvt", "CRNEvt", "RT:" + std::to_string(h.Type), "TN:" + std::to_string(h.Number)}));
    try {
        switch (h.Type) {
        case m::TCPIP_REGISTER:
            registerRequest(clientId, h, record);
            break;
        case m::TCPIP_DEBUG:
            debugRequest(clientId, h, record);
            break;
        case m::TCPIP_PROPERTY:
            propertyRequest(clientId, h, record);
            break;
        case m::TCPIP_REALTIME:
            realtimeRequest(clientId, h);
            break;
        case m::TCPIP_CONFIGURATION:
            configurationRequest(clientId, h);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "230", platform::logEscape(ExceptionText(e)), "");
    }
}

void TMgmtRequests::registerRequest(uint32_t clientId, const m::THeader& h, std::string_view record) {
    const std::string name = m::ReadRegisterRequest(record);
    log(1, RequestInd,
        TraceFields({"SRVRUEvt", "ES:" + std::to_string(h.Size), "ET:4", "EST:" + std::to_string(h.SubType),
                     "ETNo:" + std::to_string(h.Number), "AppName:" + platform::logEscape(name)}) +
            "," + connText(clientId));
    TLDAPClientConnList& list = manager_.Realtime().Connections;
    platform::Locker hold(list.Lock());
    TLDAPClientConn* conn = list.Find(clientId);
    auto server = manager_.ManagementServer();
    if (!conn || !server)
        return;
    if (h.SubType == m::kRegister) {
        if (conn->Registered())
            return fail(clientId, h.Number, m::frInProgress);
        if (platform::upperCase(platform::trim(name)) != m::kMasterClientName ||
            list.CountRegistered(m::kMasterClientType) > 0)
            return fail(clientId, h.Number, m::frNotMaster);
        conn->Register(m::kMasterClientType, name);
        server->SendConfirmation(clientId, h.Number);
        server->SendRegistrationInfo(clientId, true, m::kMasterClientType);
    } else if (h.SubType == m::kUnregister) {
        if (!conn->Registered())
            return fail(clientId, h.Number, m::frInProgress);
        conn->SetRegistered(false);
        server->SendConfirmation(clientId, h.Number);
        server->SendRegistrationInfo(clientId, false, conn->ClientType());
    }
    // Any other sub-type gets no answer.
}

bool TMgmtRequests::checkMaster(uint32_t clientId, const m::THeader& h) {
    TLDAPClientConnList& list = manager_.Realtime().Connections;
    platform::Locker hold(list.Lock());
    const TLDAPClientConn* conn = list.Find(clientId);
    if (!conn || !conn->Registered()) {
        fail(clientId, h.Number, m::frNotRegistered);
        return false;
    }
    if (conn->ClientType() != m::kMasterClientType) {
        fail(clientId, h.Number, m::frNotMaster);
        return false;
    }
    return true;
}

std::string TMgmtRequests::effectiveValue(const m::TProperty& p) const {
    const TConfigurationDetails& s = manager_.Settings();
    const std::string& n = p.ValueName;
    if (p.Key == "Defaults")
        return n == "Server Port No." ? std::to_string(s.ManagementPort) : "";
    if (p.Key == "Runtime Logging") {
        const std::pair<const char*, uint32_t> levels[] = {{"Management Level", s.ManagementLogValue},
                                                           {"MSI Server Level", s.MSIServerLogValue},
                                                           {"Network Level", s.NetworkLogValue},
                                                           {"Vel Source Level", s.VelSourceLogValue},
                                                           {"External Source Level", s.ExtSourceLogValue}};
        for (const auto& [name, value] : levels)
            if (n == name)
                return std::to_string(static_cast<int32_t>(value));
        if (n == "No. of Logging Files")
            return std::to_string(s.TraceFiles);
        if (n == "Lines Per File")
            return std::to_string(s.LinesPerFile);
        return "";
    }
    if (p.SubKey.empty())
        return std::to_string(s.ResponseTimeout);
    const TCTConnectionInfo& ct = s.CTConnection;
    if (n == "Automatic Server Start Delay")
        return std::to_string(ct.FirstConnectDelay);
    if (n == "Connection Interval")
        return std::to_string(ct.ConnectionInterval);
    if (n == "Connection Retries")
        return std::to_string(ct.ConnectionRetries);
    if (n == "Keep Alive Interval")
        return std::to_string(ct.KeepAliveInterval);
    if (n == "Keep Alive Retries")
        return std::to_string(ct.KeepAliveRetries);
    return std::to_string(ct.ServerPort);
}

void TMgmtRequests::propertyRequest(uint32_t clientId, const m::THeader& h, std::string_view record) {
    if (!checkMaster(clientId, h))
        return;
    m::TProperty p = m::ReadProperty(record);
    log(1, RequestInd,
        TraceFields({"SRVSPEvt", "ES:" + std::to_string(h.Size), "ET:6", "EST:" + std::to_string(h.SubType),
                     "ETNo:" + std::to_string(h.Number), "PT:" + platform::logEscape(p.Key),
                     "PST:" + platform::logEscape(p.SubKey), "PN:" + platform::logEscape(p.ValueName),
                     "PV:" + platform::logEscape(p.Value)}) +
            "," + connText(clientId));
    if (h.SubType != m::kPropertyRead && h.SubType != m::kPropertyWrite)
        return fail(clientId, h.Number, m::frNotValid);
    const int type = PropertyValueType(p.ValueName);
    if (type == 0)
        return fail(clientId, h.Number, m::frRegistry);
    const std::string key(platform::trim(p.Key)), subKey(platform::trim(p.SubKey)),
        name(platform::trim(p.ValueName));
    // Only the fixed triples reach the registry.
    if (!IsManagedValue(key, subKey, name))
        return fail(clientId, h.Number, h.SubType == m::kPropertyRead ? m::frRegistry : m::frNotValid);
    p.Key = key;
    p.SubKey = subKey;
    p.ValueName = name;
    const std::string path = ServiceRegPath(key, subKey);

    if (h.SubType == m::kPropertyRead) {
        m::TProperty reply = p;
        if (type == 1) {
            if (!ReadRegString(registry_, path, name, reply.Value))
                return fail(clientId, h.Number, m::frRegistry);
        } else {
            int32_t v = 0;
            // An absent value is the one the service works with (a fresh installation has none).
            reply.Value = ReadRegInteger(registry_, path, name, v) ? std::to_string(v) : effectiveValue(p);
        }
        log(1, ProcessInd,
            TraceFields({"BRegStream", "ET:TCPIP_PROPERTY", "EST:0", "PT:" + key, "PST:" + subKey,
                         "PN:" + name, "PV:" + platform::logEscape(reply.Value)}));
        send(clientId, m::Property(0, 0, reply));
        return confirm(clientId, h.Number);
    }

    // Write: everything is checked before the registry is touched.
    int32_t number = 0;
    if (type == 2 && !toInteger(p.Value, number)) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "270",
                            "not an integer: " + platform::logEscape(p.Value), "");
        return;
    }
    std::string value = p.Value;
    if (name == "Logging File Name" && !platform::trim(value).empty()) {
        const auto confined =
            platform::confinePath(LogFolder(manager_.Folder()), std::string(platform::trim(value)));
        if (!confined)
            return fail(clientId, h.Number, m::frNotValid);
        value = confined->string();
    }
    const bool written = type == 1 ? WriteRegString(registry_, path, name, value)
                                   : WriteRegInteger(registry_, path, name, number);
    if (!written)
        return fail(clientId, h.Number, m::frRegistry);
    const TPropertyAnswer answer = manager_.ApplyPropertyChange(clientId, h.Number, key, subKey, name,
                                                                type == 2 ? std::to_string(number) : value);
    if (answer.kind == TPropertyAnswer::Confirmation)
        confirm(clientId, h.Number);
    else if (answer.kind == TPropertyAnswer::Failure)
        fail(clientId, h.Number, static_cast<m::TFailureReason>(answer.reason));
    // Later: the CT-connection manager's result answers it.
}

m::TGlobalStats TMgmtRequests::globalStats() const {
    m::TGlobalStats g;
    if (auto db = manager_.Databases()) {
        g.StaticConnected = db->StaticConnected();
        g.DynamicConnected = db->DynamicConnected();
        g.DatabaseTimedEvents = static_cast<int32_t>(db->StatusSnapshot().Triggers.size());
    }
    const auto msi = manager_.MSIServer();
    const TVelMSIServer::TStatusSnapshot ct = msi ? msi->StatusSnapshot() : TVelMSIServer::TStatusSnapshot{};
    if (ct.Available) {
        if (!ct.Found || platform::trim(ct.ServerName).empty())
            g.CTLinkState = 2;
        else if (ct.ConnState != ccsConnected)
            g.CTLinkState = 3;
        else if (ct.RegisterState != crsRegistered)
            g.CTLinkState = 4;
        else
            g.CTLinkState = 1;
        g.MSITimedEvents = static_cast<int32_t>(ct.Triggers.size());
        g.MSIPendingRequests = static_cast<int32_t>(ct.Transactions.size());
    } else if (msi && msi->Get_IsRegisteredClient())
        g.CTLinkState = 1;
    else if (platform::trim(manager_.Settings().CTConnection.ServerName).empty() || !msi)
        g.CTLinkState = 2;
    else
        g.CTLinkState = 3;
    if (const auto ext = manager_.ExternalServer()) {
        const TExternalServer::TStatusSnapshot x = ext->StatusSnapshot();
        g.ExternalTimedEvents = static_cast<int32_t>(x.Triggers.size());
        g.ExternalTransactions = static_cast<int32_t>(x.Transactions.size());
        for (const TExternalServer::TSourceRuntime& r : x.Sources)
            g.ActiveConnectedSources += !r.Administration && r.Active && r.SessionStatus == ext::ssConnected;
    }
    TRealtimeSourceList& sources = manager_.Realtime().Sources;
    platform::Locker hold(sources.Lock());
    for (int i = 0; i < sources.Count(); ++i) {
        const TRealtimeSourceStats* st = sources.GetObjectAt(i);
        if (!st || sources.GetKeyAt(i) == kAdminSource)
            continue;
        for (size_t c = 0; c < m::kStatCounters; ++c)
            g.Counters[c] += st->Value(static_cast<TRealtimeSourceStats::Counter>(c));
        if (st->Source && st->Source->SourceState() == essSynchState)
            ++g.SynchronisingSources;
    }
    return g;
}

std::vector<m::TSourceStats> TMgmtRequests::sourceStats() const {
    std::vector<m::TSourceStats> out;
    TRealtimeSourceList& sources = manager_.Realtime().Sources;
    platform::Locker hold(sources.Lock());
    for (int i = 0; i < sources.Count(); ++i) {
        const TRealtimeSourceStats* st = sources.GetObjectAt(i);
        if (!st)
            continue;
        m::TSourceStats s;
        s.Name = sources.GetKeyAt(i);
        for (size_t c = 0; c < m::kStatCounters; ++c)
            s.Counters[c] = st->Value(static_cast<TRealtimeSourceStats::Counter>(c));
        out.push_back(std::move(s));
    }
    return out;
}

void TMgmtRequests::realtimeRequest(uint32_t clientId, const m::THeader& h) {
    if (!checkMaster(clientId, h))
        return;
    try {
        switch (h.SubType) {
        case m::REALTIME_GLOBALSTATS: {
            const std::string rec = m::GlobalStats(h.Number, globalStats());
            confirm(clientId, h.Number);
            send(clientId, rec);
            break;
        }
        case m::REALTIME_SOURCESTATS: {
            const std::vector<m::TSourceStats> stats = sourceStats();
            confirm(clientId, h.Number);
            if (!stats.empty())
                send(clientId, m::SourceStats(h.Number, stats));
            break;
        }
        case m::REALTIME_VERSIONINFO: {
            const std::string version = GetFileVersionText();
            log(1, ProcessInd,
                TraceFields(
                    {"BRTVerStream", "ET:TCPIP_REALTIME", "EST:REALTIME_VERSIONINFO", "Version:" + version}));
            confirm(clientId, h.Number);
            send(clientId, m::VersionInfo(h.Number, version));
            break;
        }
        default:
            fail(clientId, h.Number, m::frNotValid);
        }
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "500", platform::logEscape(ExceptionText(e)), "");
    }
}

std::string TMgmtRequests::configurationAnswer(int32_t number) const {
    std::string message = m::HeaderOnly(m::TCPIP_CONFIGURATION, m::CFG_START, number);
    const directory::TStaticConfigDetails* config = staticConfiguration(manager_);
    if (config && config->Sources.Count() > 0) {
        std::vector<m::TSourceHeader> headers;
        std::vector<m::TSourceProperty> properties;
        platform::Locker hold(config->Sources.Lock());
        for (int i = 0; i < config->Sources.Count(); ++i) {
            const directory::TExtSourceHeader* s = config->Sources.GetObjectAt(i);
            headers.push_back(
                {s->Source_Unique_Ref, s->Source_Description, s->Source_Data_Access, s->Source_Active});
            for (int j = 0; j < s->Properties.Count(); ++j) {
                const directory::TExtSourceProperty* p = s->Properties.GetObjectAt(j);
                properties.push_back(
                    {p->Source_Unique_Ref, p->Property_Name, shownValue(p->Property_Name, p->Property_Data)});
            }
        }
        log(1, ProcessInd,
            TraceFields({"BCFGSourceHeaderStream", "ET:TCPIP_CONFIGURATION", "EST:CFG_SOURCEHEADER"}));
        log(1, ProcessInd,
            TraceFields({"BCFGSourcePropStream", "ET:TCPIP_CONFIGURATION", "EST:CFG_SOURCEPROPERTY"}));
        message += m::SourceHeaders(number, headers);
        message += m::SourceProperties(number, properties);
    }
    return message + m::HeaderOnly(m::TCPIP_CONFIGURATION, m::CFG_END, number);
}

void TMgmtRequests::configurationRequest(uint32_t clientId, const m::THeader& h) {
    if (!checkMaster(clientId, h))
        return;
    try {
        log(1, RequestInd,
            TraceFields({"SRVCFGIEvt", "ES:" + std::to_string(h.Size), "ET:8",
                         "EST:" + std::to_string(h.SubType), "ETNo:" + std::to_string(h.Number)}) +
                "," + connText(clientId));
        if (h.SubType != m::CFG_SOURCEHEADER && h.SubType != m::CFG_SOURCEPROPERTY)
            return fail(clientId, h.Number, m::frNotValid);
        const std::string message = configurationAnswer(h.Number);
        confirm(clientId, h.Number);
        send(clientId, message);
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "570", platform::logEscape(ExceptionText(e)), "");
    }
}

void TMgmtRequests::debugRequest(uint32_t clientId, const m::THeader& h, std::string_view record) {
    if (!checkMaster(clientId, h))
        return;
    try {
        const m::TDebugRequest r = m::ReadDebugRequest(record);
        log(1, RequestInd,
            TraceFields({"SRVBDGIEvt", "ES:" + std::to_string(h.Size), "ET:5",
                         "EST:" + std::to_string(h.SubType), "ETNo:" + std::to_string(h.Number),
                         "DST:" + std::to_string(r.Value), "DD:" + platform::logEscape(r.Data)}) +
                "," + connText(clientId));
        if (h.SubType > m::kDebugVelSourceStatus)
            return fail(clientId, h.Number, m::frNotValid);
        const std::vector<std::string> lines = ReportLines(h.SubType);
        confirm(clientId, h.Number);
        if (!lines.empty())
            send(clientId, m::DebugReport(lines));
    } catch (const std::exception& e) {
        manager_.ErrorEvent(TLogSender::Manager, "4000", "360", platform::logEscape(ExceptionText(e)), "");
    }
}

} // namespace dirsync
