// The management protocol between the voice server and its managers: the record header, the
// record types and failure reasons, the layouts of the records both sides build, a reader for
// every record the server sends and for the managers' writes, and the walk that cuts a received
// payload into records.
//
// A frame on the wire is a 32-bit little-endian byte count and that many bytes of payload; a
// payload holds one or more records back to back. A record starts with a 12-byte header
// (length with the header, type, sub-type, invoke identifier), all little-endian. Texts are an
// int32 byte count and the bytes, with no terminator; a count of 0 or less is an empty text.
//
// Every decoder reads through the bounds-checked cursor of serverlink's records and throws
// serverlink::TRecordError on a record that is too short or a count that cannot be true.
// Thread safe (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "serverlink/records/mgmt_record.h"

namespace voiceserver {

class TApplicationSettings;

// Kinds of service event (the management record types that the service-event thread handles).
enum class TServiceEventKind : int32_t {
    SRV_EVENT_REGISTRY = 3,
    SRV_EVENT_INFOTEXT = 4,
    SRV_EVENT_START_SERVER = 5,
    SRV_EVENT_STOP_SERVER = 6,
    SRV_EVENT_VOICE_PORT_INFO = 8,
    SRV_EVENT_STATISTICS = 9,
    SRV_EVENT_VOICE_PORT_CFG = 10,
    SRV_EVENT_ACTIVE_PORT = 11,
    SRV_EVENT_RESTART_CT = 12,
    SRV_EVENT_TERMINATE = 13,
    SRV_EVENT_DEBUG_FLAG = 14,
    SRV_EVENT_VERINFO = 15,
    SRV_EVENT_PORTS_CHANGE_STATISTICS = 22,
    SRV_EVENT_DYNAMIC_PORT_STATUS = 23,
};

// One statistics line of a voice port.
struct TVPStatsItem {
    std::string PortNo;
    std::string AllocatedTo = "None";
    std::string StateText = "Not Monitored";
    int32_t StateCode = 2; // 0 ready, 1 active, 2 any other state
    std::string PortID;    // the dynamic-port-status event only
};

// A voice-protocol client as managers see it.
struct TVoiceConn {
    std::string Key;   // the client ID
    std::string State; // "Connected", "Registered" or empty
    std::string Name;
};

// What managers are shown, copied under the statistics lock.
struct TServiceStatistics {
    std::vector<TVoiceConn> VoiceConns;
    int32_t RegisteredClients = 0, ConnectedClients = 0;
    std::vector<TVPStatsItem> PortStats;
    int32_t ActivePorts = 0, ReadyPorts = 0;
};

namespace mgmt {

inline constexpr size_t kHeaderSize = serverlink::mgmt::kMgmtHeaderSize;
// The largest frame a manager may send; a longer one ends its connection.
inline constexpr size_t kMaxFrameSize = 64 * 1024;

// Record types of the server's own records; the request types are the service-event kinds.
inline constexpr uint16_t SRV_EVENT_CONFIRMATION = 1;
inline constexpr uint16_t SRV_EVENT_FAILURE = 2;
inline constexpr uint16_t SRV_EVENT_SERVERSTATUS = 7;

// Failure reasons.
enum class TSCErrorCode : uint16_t {
    SCEC_NONE = 0,
    SCEC_INVALID_EVENT_TYPE = 1,
    SCEC_INVALID_EVENT_SUBTYPE = 2,
    SCEC_REGISTRY_ERROR = 4,
    SCEC_CTS_INACTIVE = 5,
};

// Sub-types of the settings and port-configuration records.
inline constexpr int32_t kRegistryRead = 3;
inline constexpr int32_t kRegistryWrite = 4;
inline constexpr int32_t kPortConfigRead = 3;
inline constexpr int32_t kPortConfigWrite = 4;
inline constexpr int32_t kPortConfigInitialise = 5;
inline constexpr int32_t kPortConfigShutdown = 6;

struct THeader {
    int32_t Length = 0;
    uint16_t Type = 0;
    uint16_t SubType = 0;
    int32_t InvokeID = 0;
};

// Builds one record: the header, then the body field by field; Finish fills in the length.
class TRecordBuilder : public serverlink::mgmt::TMgmtRecordBuilder<TRecordBuilder> {
public:
    using TMgmtRecordBuilder::TMgmtRecordBuilder;
    TRecordBuilder& Byte(bool v);
    TRecordBuilder& Double(double v);
    TRecordBuilder& Text(std::string_view v) { return LongText(v); }
};

// Reads a record's body field by field (after the header). The bytes must outlive it.
class TRecordFields : public serverlink::mgmt::TMgmtRecordFields {
public:
    using TMgmtRecordFields::TMgmtRecordFields;
    bool Byte() { return c_.u8() != 0; }
    double Double();
    std::string Text() { return LongText(); }
};

// The header of a record of at least kHeaderSize bytes.
THeader ReadHeader(std::string_view record);

struct TWalkResult {
    size_t Records = 0;
    // A length below the header's size or past the end of the payload: the walk stopped there.
    bool Fault = false;
};
// Hands on each record of `payload` in order (header and the record's whole bytes).
TWalkResult WalkRecords(std::string_view payload,
                        const std::function<void(const THeader&, std::string_view record)>& onRecord);

// Cuts a connection's byte stream into frame payloads, however the bytes arrive.
class TFrameAssembler {
public:
    explicit TFrameAssembler(size_t maxFrame = kMaxFrameSize) : max_(maxFrame) {}
    // Takes the bytes of one read and hands on every payload they complete. False, with the
    // announced size in `tooLarge`, when a frame is longer than the limit: the stream cannot be
    // framed any more and the bytes after it are not looked at.
    bool Feed(std::string_view bytes, const std::function<void(std::string_view payload)>& onPayload,
              uint64_t* tooLarge = nullptr);
    size_t Buffered() const { return buffer_.size(); }

private:
    size_t max_;
    std::string buffer_;
};

// "Byte" is 1 for "Yes", 0 for "No". The protocol's two fixed layouts of the settings.
std::string SettingsReply(const TApplicationSettings& s, int32_t invokeId);
// `totalPorts`, when given, takes the reply's "Total Ports" field.
void ReadSettingsReply(std::string_view record, TApplicationSettings& s, int32_t* totalPorts = nullptr);
std::string SettingsWrite(const TApplicationSettings& s, int32_t invokeId);
// Decodes every field of the write into `s`, "Voice Server Name" and "Service Port No." too.
void ReadSettingsWrite(std::string_view record, TApplicationSettings& s);

// The header alone says what a confirmation confirms (its invoke ID).
std::string Confirmation(int32_t invokeId);
// The typed data a confirmation may carry after its header: an int32 kind at offset 16 (0 a
// text filling the rest, 1 an int32, 2 a byte) when the record is at least 17 bytes long. The
// server's own confirmations carry none.
struct TConfirmationData {
    std::string Text;
    int32_t Int = 0;
    bool Bool = false;
};
TConfirmationData ReadConfirmation(std::string_view record);
std::string Failure(int32_t invokeId, TSCErrorCode reason);
TSCErrorCode ReadFailure(std::string_view record);
// `restartTime` 0 when nothing is scheduled.
std::string ServerStatus(uint8_t status, int32_t reason, platform::TDateTime restartTime);

struct TServerStatus {
    uint16_t Status = 0; // the sub-type
    int32_t Reason = 0;
    platform::TDateTime RestartTime = 0;
};
TServerStatus ReadServerStatus(std::string_view record);

// A voice port as the port information and configuration show it.
struct TPortInfo {
    std::string PortNo, PortID;
    bool InService = false, Monitored = false;
};
std::string PortInformation(int32_t invokeId, const std::vector<TPortInfo>& ports);
std::vector<TPortInfo> ReadPortInformation(std::string_view record);
// `type` is SRV_EVENT_STATISTICS for an answer, SRV_EVENT_PORTS_CHANGE_STATISTICS for the broadcast.
std::string StatisticsRecord(TServiceEventKind type, int32_t invokeId, const TServiceStatistics& st);
// Either type.
TServiceStatistics ReadStatistics(std::string_view record);
std::string PortConfiguration(int32_t invokeId, const std::string& portAllocation,
                              const std::vector<TPortInfo>& ports, const std::vector<std::string>& devices);

// The answer to a configuration read: the configured ports, then the devices that may be added.
struct TPortConfiguration {
    std::string PortAllocation;
    std::vector<TPortInfo> Ports;
    std::vector<std::string> Devices;
};
TPortConfiguration ReadPortConfiguration(std::string_view record);

struct TPortConfigWrite {
    std::string PortAllocation;
    std::vector<std::pair<std::string, std::string>> Ports; // port number, port ID
};
std::string PortConfigurationWrite(int32_t invokeId, const TPortConfigWrite& w);
TPortConfigWrite ReadPortConfigurationWrite(std::string_view record);

std::string ActivePort(int32_t notificationCounter, const std::string& device);
std::string VersionInfo(int32_t invokeId, const std::string& version);
// The one text of an active-port, version or info-text record (the server sends an info text on
// as a manager sent it).
std::string ReadRecordText(std::string_view record);
std::string DynamicPortStatus(const TVPStatsItem& item);
// Port number, port ID, state text and attached client; the state code is not carried.
TVPStatsItem ReadDynamicPortStatus(std::string_view record);

} // namespace mgmt
} // namespace voiceserver
