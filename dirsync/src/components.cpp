#include "dirsync/components.h"

#include "dirsync/ct_connection.h"
#include "dirsync/external_server.h"
#include "dirsync/ldap_source.h"
#include "dirsync/mgmt_server.h"
#include "dirsync/sync_databases.h"

#include <chrono>
#include <stdexcept>

namespace dirsync {

const char* SenderTag(TLogSender s) {
    switch (s) {
    case TLogSender::Manager:
        return "MN";
    case TLogSender::Database:
        return "DB";
    case TLogSender::ExternalServer:
        return "ES";
    case TLogSender::MSIServer:
        return "MS";
    case TLogSender::ManagementServer:
        return "SR";
    }
    return "";
}

platform::WallTime TickToWall(uint64_t tick) {
    const auto now = platform::wallNow();
    const uint64_t ticks = platform::tickCount();
    return tick >= ticks ? now + std::chrono::milliseconds(tick - ticks)
                         : now - std::chrono::milliseconds(ticks - tick);
}

const char* ExtSourceStateName(TExtSourceState s) {
    return s == essSynchState ? "essSynchState" : "essNormal";
}

std::shared_ptr<TQDXDatabases> TSynchComponents::CreateQDXDatabases(const TConfigurationDetails& settings) {
    return std::make_shared<TSyncDatabases>(settings);
}

std::shared_ptr<TVelMSIServer> TSynchComponents::CreateVelMSIServer(const TConfigurationDetails& settings) {
    return std::make_shared<TCTConnectionManager>(settings);
}

std::shared_ptr<TExternalServer>
TSynchComponents::CreateExternalServer(const TConfigurationDetails& settings) {
    return std::make_shared<ext::TExternalSourcesServer>(settings, ext::MakeLDAPSource);
}

std::shared_ptr<TVelLDAPServer> TSynchComponents::CreateVelLDAPServer(platform::EventLoop& loop,
                                                                      const TConfigurationDetails& settings) {
    return std::make_shared<TMgmtServer>(loop, settings);
}

void TUnconnectedMSIServer::ProcSynchRecordReq(TSynchRecordRequest request) {
    // Never registered, so the manager sends nothing online; a request that comes anyway fails.
    if (events_.OnSynchResult)
        events_.OnSynchResult(request.Source, platform::wallNow(), request.TransactionNo, 2,
                              std::move(request.SynchRecord));
}

void TUnconnectedMSIServer::ProcSystemReq(const TSystemRequest& request) {
    if (events_.OnClientResult)
        events_.OnClientResult(request.ClientId, request.RequestNo, request.ConnectionNo == 1 ? -1 : 2);
}

} // namespace dirsync
