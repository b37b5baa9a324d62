// The management protocol between the directory sync service and the sync manager program: the
// record header, the types, sub-types and failure reasons, builders and readers of every record
// both sides send, and the two walks that cut a received message into records.
//
// A frame is a 32-bit little-endian byte count and that many bytes; it carries one or more
// records back to back. A record starts with a 12-byte header (size, type, sub-type, number),
// little-endian. Long texts are an int32 count and the bytes (a count below 1 is empty); short
// texts a byte count and the bytes.
//
// Every reader goes through serverlink's bounds-checked cursor and throws
// serverlink::TRecordError on a record that is too short or a count that cannot be true.
// Thread safe (no state). See docs/dirsync.md "The management protocol".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "serverlink/records/mgmt_record.h"

namespace dirsync::mgmt {

inline constexpr size_t kHeaderSize = serverlink::mgmt::kMgmtHeaderSize;
// The largest frame the service takes from a manager.
inline constexpr size_t kMaxFrameSize = 64 * 1024;

enum TRecordType : uint16_t {
    TCPIP_CONFIRMATION = 1,
    TCPIP_FAILURE = 2,
    TCPIP_KEEPALIVE = 3,
    TCPIP_REGISTER = 4,
    TCPIP_DEBUG = 5,
    TCPIP_PROPERTY = 6,
    TCPIP_REALTIME = 7,
    TCPIP_CONFIGURATION = 8,
};

// Sub-types.
inline constexpr uint16_t TCPIP_REQUEST = 1, TCPIP_RESPONSE = 2; // keep-alive
inline constexpr uint16_t kRegister = 1, kUnregister = 2;        // register request
inline constexpr uint16_t kRegistrationInfo = 2;                 // from the service
inline constexpr uint16_t kPropertyRead = 1, kPropertyWrite = 2; // property request
inline constexpr uint16_t REALTIME_GLOBALSTATS = 1, REALTIME_SOURCESTATS = 2, REALTIME_VERSIONINFO = 3;
inline constexpr uint16_t CFG_START = 1, CFG_END = 2, CFG_SOURCEHEADER = 3, CFG_SOURCEPROPERTY = 4;
inline constexpr uint16_t kDebugServerStatus = 0, kDebugExtSourceStatus = 1, kDebugRegistry = 2,
                          kDebugMSIStatus = 3, kDebugVelSourceStatus = 4;

inline constexpr const char* kMasterClientName = "MASTER LDAP CLIENT";
inline constexpr uint16_t kMasterClientType = 1;

// Sub-types of a failure record.
enum TFailureReason : uint16_t {
    frNotApplied = 1,
    frNoSuchConnection = 2,
    frNotValid = 4,
    frRegistry = 6,
    frNotMaster = 7,
    frNotRegistered = 8,
    frInProgress = 9,
};

struct THeader {
    int32_t Size = 0;
    uint16_t Type = 0;
    uint16_t SubType = 0;
    int32_t Number = 0;
};
// The header of a record of at least kHeaderSize bytes.
THeader ReadHeader(std::string_view record);

// Builds one record: the header, then the body field by field; Finish fills in the size.
class TRecordBuilder : public serverlink::mgmt::TMgmtRecordBuilder<TRecordBuilder> {
public:
    using TMgmtRecordBuilder::TMgmtRecordBuilder;
    TRecordBuilder& U8(uint8_t v);
    // At most 255 bytes are sent.
    TRecordBuilder& ShortText(std::string_view v);
};

// Reads a record's body field by field (after the header). The bytes must outlive it.
class TRecordFields : public serverlink::mgmt::TMgmtRecordFields {
public:
    using TMgmtRecordFields::TMgmtRecordFields;
    uint8_t U8() { return c_.u8(); }
    std::string ShortText();
};

struct TWalkResult {
    size_t Records = 0;
    // A rest shorter than a header, or a size field below the header's or past the message:
    // the walk stopped there.
    bool Fault = false;
    // A record of a type the walk does not know: the rest of the message was skipped.
    bool Unknown = false;
};
using TRecordHandler = std::function<void(const THeader&, std::string_view record)>;

// The service's walk of a manager's message. Keep-alive, realtime and configuration requests
// are 12 bytes whatever their size field says; register, debug and property requests step by
// their size field. A record of another type is handed on with the rest of the message and ends
// the walk.
TWalkResult WalkRequests(std::string_view message, const TRecordHandler& onRecord);
// The manager's walk of the service's message: confirmations, failures and keep-alives are 12
// bytes (their size field is 0), every other record steps by its size field.
TWalkResult WalkAnswers(std::string_view message, const TRecordHandler& onRecord);

// --- records of both sides ---

std::string Confirmation(int32_t number);
std::string Failure(int32_t number, TFailureReason reason);
std::string KeepAlive(uint16_t subType, int32_t number);
// Header only: realtime (type 7) and configuration (type 8) requests, and the configuration
// answer's start and end markers.
std::string HeaderOnly(uint16_t type, uint16_t subType, int32_t number);

std::string RegisterRequest(uint16_t subType, int32_t number, std::string_view applicationName);
std::string ReadRegisterRequest(std::string_view record);

struct TRegistrationInfo {
    bool Registered = false;
    uint16_t ClientType = 0;
};
std::string RegistrationInfo(int32_t eventNumber, const TRegistrationInfo& info);
TRegistrationInfo ReadRegistrationInfo(std::string_view record);

struct TDebugRequest {
    int32_t Value = 0;
    std::string Data;
};
std::string DebugRequest(uint16_t subType, int32_t number, const TDebugRequest& request);
// The data trimmed.
TDebugRequest ReadDebugRequest(std::string_view record);
std::string DebugReport(const std::vector<std::string>& lines);
std::vector<std::string> ReadDebugReport(std::string_view record);

struct TProperty {
    std::string Key, SubKey, ValueName, Value;
};
// A request (sub-type 1 read, 2 write) or, with sub-type 0 and number 0, the service's reply.
std::string Property(uint16_t subType, int32_t number, const TProperty& property);
TProperty ReadProperty(std::string_view record);

// --- realtime answers ---

inline constexpr size_t kStatCounters = 9;
struct TGlobalStats {
    bool StaticConnected = false, DynamicConnected = false;
    int32_t CTLinkState =
        2; // 1 registered, 2 no connection or server name, 3 not connected, 4 not registered
    int32_t Counters[kStatCounters] = {};
    int32_t ActiveConnectedSources = 0, SynchronisingSources = 0;
    int32_t MSITimedEvents = 0, MSIPendingRequests = 0, DatabaseTimedEvents = 0, ExternalTimedEvents = 0,
            ExternalTransactions = 0;
};
inline constexpr size_t kGlobalStatsSize = 82;
std::string GlobalStats(int32_t number, const TGlobalStats& stats);
TGlobalStats ReadGlobalStats(std::string_view record);

struct TSourceStats {
    std::string Name; // the source's reference, "ADMSOURCE" for the administration source
    int32_t Counters[kStatCounters] = {};
};
std::string SourceStats(int32_t number, const std::vector<TSourceStats>& sources);
std::vector<TSourceStats> ReadSourceStats(std::string_view record);

std::string VersionInfo(int32_t number, std::string_view version);
std::string ReadVersionInfo(std::string_view record);

// --- configuration answer ---

struct TSourceHeader {
    std::string Reference, Description, DataAccess, Active;
};
std::string SourceHeaders(int32_t number, const std::vector<TSourceHeader>& headers);
std::vector<TSourceHeader> ReadSourceHeaders(std::string_view record);

struct TSourceProperty {
    std::string Reference, Name, Value;
};
std::string SourceProperties(int32_t number, const std::vector<TSourceProperty>& properties);
std::vector<TSourceProperty> ReadSourceProperties(std::string_view record);

// A property whose name holds PASSWORD (any case): its value is shown as "********".
bool IsSecretName(std::string_view name);
inline constexpr const char* kMaskedValue = "********";

} // namespace dirsync::mgmt
