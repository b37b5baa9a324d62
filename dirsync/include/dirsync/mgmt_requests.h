// The sync manager's answers to the sync manager program: the register and property requests,
// the realtime statistics and version, the five text reports and the configuration answer.
//
// A property request may name only the (key, sub-key, value name) triples of kManagedValues:
// anything else is refused before the registry is touched, and a refused write writes nothing.
// A read of an absent integer answers the value the service works with. Source properties
// whose name holds PASSWORD are shown as "********" in every report and answer.
//
// Comms loop only (the management server raises its events there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dirsync/protocol/mgmt_records.h"
#include "platform/registry.h"

namespace dirsync {

class TVELSynchManager;
class TLDAPClientConn;

struct TManagedValue {
    std::string_view Key, SubKey, ValueName;
};
// Every registry value the program may read or write.
extern const TManagedValue kManagedValues[];
bool IsManagedValue(std::string_view key, std::string_view subKey, std::string_view valueName);

class TMgmtRequests {
public:
    TMgmtRequests(TVELSynchManager& manager, platform::Registry& registry)
        : manager_(manager), registry_(registry) {}

    void Connected(uint32_t clientId, const std::string& address, const std::string& hostName, uint16_t port);
    void Disconnected(uint32_t clientId);
    void Request(uint32_t clientId, std::string_view record);

    // The reports' lines (debug sub-types 0 to 4), as sent.
    std::vector<std::string> ReportLines(uint16_t debugSubType) const;

private:
    void registerRequest(uint32_t clientId, const mgmt::THeader& h, std::string_view record);
    void propertyRequest(uint32_t clientId, const mgmt::THeader& h, std::string_view record);
    void debugRequest(uint32_t clientId, const mgmt::THeader& h, std::string_view record);
    void realtimeRequest(uint32_t clientId, const mgmt::THeader& h);
    void configurationRequest(uint32_t clientId, const mgmt::THeader& h);
    // The registered master client's checks: false when a failure was sent.
    bool checkMaster(uint32_t clientId, const mgmt::THeader& h);
    // The value the service works with for a managed integer value.
    std::string effectiveValue(const mgmt::TProperty& p) const;
    mgmt::TGlobalStats globalStats() const;
    std::vector<mgmt::TSourceStats> sourceStats() const;
    std::string configurationAnswer(int32_t number) const;
    // The connection's log text as trace fields ("ClientConnData=nil" when it is gone).
    std::string connText(uint32_t clientId) const;
    void log(int above, int bit, const std::string& text) const;
    void send(uint32_t clientId, const std::string& data);
    void confirm(uint32_t clientId, int32_t number);
    void fail(uint32_t clientId, int32_t number, mgmt::TFailureReason reason);

    TVELSynchManager& manager_;
    platform::Registry& registry_;
};

} // namespace dirsync
