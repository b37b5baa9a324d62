// The bytes of every request the operator console sends to the call-distribution server. Each
// builder returns one whole record (header with sub-code 0 and the given invoke ID); texts are
// cut to their room and NUL-terminated, every byte not set is zero. The layouts the console
// shares with other clients come from serverlink's request classes. Thread safe (no state).
#pragma once

#include <cstdint>
#include <string>

namespace console::agent {

// Request codes of the console that serverlink's request list does not name.
namespace request {
inline constexpr uint16_t AgentReady = 12;
inline constexpr uint16_t AgentNotReady = 13;
inline constexpr uint16_t QueuedCallAttachDataPacket = 94;
inline constexpr uint16_t RouteCall = 95;
inline constexpr uint16_t AcceptQueueCall = 98;
inline constexpr uint16_t DevicePickupCall = 99;
inline constexpr uint16_t AttachDataPacket = 100;
inline constexpr uint16_t DeviceDeallocateCall = 120;
inline constexpr uint16_t RequestMoveCall = 121;
inline constexpr uint16_t CallCompletion = 123;
inline constexpr uint16_t QueuedCallDeleteDataPacket = 124;
inline constexpr uint16_t DeleteDataPacket = 125;
inline constexpr uint16_t RequestParkCall = 126;
inline constexpr uint16_t AssignAgentCallState = 135;
inline constexpr uint16_t AmendSpeedDials = 190;
inline constexpr uint16_t DeleteSpeedDials = 191;
inline constexpr uint16_t CallControl = 223;
inline constexpr uint16_t ModuleVersion = 241;
inline constexpr uint16_t SendXMLMessage = 301;
inline constexpr uint16_t DeleteQueuedDataCall = 302;
inline constexpr uint16_t RecallXMLMessage = 304;
inline constexpr uint16_t AmendContactStatus = 321;
inline constexpr uint16_t DeleteContactStatus = 322;
inline constexpr uint16_t SetQueueEmergencyStatus = 606;
} // namespace request

// Call-control operations of record 223.
namespace callop {
inline constexpr int32_t Answer = 0, Clear = 1, Retrieve = 3, Make = 5, DirectTransfer = 7,
                         ConsultationTransfer = 8, BlindTransfer = 9, Conference = 10, Alternate = 11,
                         Record = 15, ConferenceTransfer = 17, GenerateDigit = 20, DialFAC = 26, DialCMC = 27;
} // namespace callop

// The text a caller passes for "no number".
inline constexpr const char* kNoNumber = "NULL";

// Code 3, 120 bytes. Agent types outside 1..3 go out as 1.
std::string buildLogin(int32_t invokeID, const std::string& loginName, const std::string& password,
                       uint8_t flag, const std::string& extension, int32_t agentType);
int32_t correctedAgentType(int32_t agentType);
// Header-only records: 4 logout, 20 server information, 256 keep-alive.
std::string buildHeaderOnly(uint16_t code, int32_t invokeID);
// 12 and 13, 20 bytes.
std::string buildReadyState(uint16_t code, int32_t invokeID, const std::string& reason);
// 54, 316 bytes.
std::string buildContactDetails(int32_t invokeID, const std::string& contactRef, int32_t contactType,
                                const std::string& userRef, const std::string& sourceRef,
                                const std::string& sourceIdentifier, const std::string& category,
                                const std::string& ruleRef);
// 55, 57, 59 (20 bytes), 173, 191, 322 (28 bytes), 304 (264 bytes): one reference at 8.
std::string buildReference(uint16_t code, int32_t invokeID, const std::string& reference);
// 56, 80 bytes.
std::string buildContactNumber(int32_t invokeID, const std::string& numberRef, const std::string& contactRef,
                               int32_t deviceType, const std::string& deviceNumber,
                               const std::string& sourceType);
// 58, 8032 bytes.
std::string buildContactInformation(int32_t invokeID, const std::string& infoRef,
                                    const std::string& contactRef, const std::string& absentMessage,
                                    const std::string& information);
// 60, 28 bytes.
std::string buildConfiguration(int32_t invokeID, int32_t tableType, const std::string& startRef,
                               int32_t count);
// 94, 100, 124, 125: 72-byte head and one packet. `device` is the own extension for 100 and 125.
std::string buildDataPacket(uint16_t code, int32_t invokeID, const std::string& queueRef,
                            const std::string& device, int32_t callID, int32_t packetType,
                            const std::string& label, const std::string& data);
// 95, 98, 99, 120, 121, 123, 126, 302: the 132-byte call record.
struct TCallRecordFields {
    std::string QueueRef;
    int32_t CallID = 0;
    int32_t Type = 0;
    std::string Device, SecondDevice, ClientRef, SecondRef;
};
std::string buildCallRecord(uint16_t code, int32_t invokeID, const TCallRecordFields& f);
// 111, 40 bytes.
std::string buildDirectoryGroupNumber(int32_t invokeID, const std::string& entryRef,
                                      const std::string& groupRef, const std::string& numberRef,
                                      bool busyLamp);
// 135, 64 bytes.
std::string buildAgentCallState(int32_t invokeID, int32_t callID, int32_t state, int32_t reason,
                                const std::string& extension);
// 172, 300 bytes.
std::string buildContactItem(int32_t invokeID, const std::string& itemRef, const std::string& contactRef,
                             const std::string& propertyRef, const std::string& propertyData,
                             int32_t sequence);
// 190, 184 bytes.
std::string buildSpeedDial(int32_t invokeID, const std::string& speedDialRef, const std::string& owner,
                           const std::string& number, const std::string& name, const std::string& company);
// 223, 120 bytes. `number` == kNoNumber means none.
std::string buildCallControl(int32_t invokeID, const std::string& device, int32_t operation, int32_t extra,
                             int32_t primaryCall, int32_t secondaryCall, const std::string& number);
// 241, 12 + n bytes (sub-code 0 for the request, 1 for the server's reply).
std::string buildModuleVersion(int32_t invokeID, const std::string& moduleName, const std::string& version,
                               uint16_t subCode = 0);
// 301, 1416 bytes.
struct TPageMessageFields {
    std::string MessageRef, QueueRef;
    int32_t CallID = 0;
    std::string Lines2to5[4];
    std::string Recipient, PageGroupRef;
    uint8_t Flag = 0;
    int32_t Value1 = -1, Value2 = -1;
    std::string Line1;
};
std::string buildPageMessage(int32_t invokeID, const TPageMessageFields& f);
// 321, 360 bytes. `expiry` in day units, 0 for none.
std::string buildContactStatus(int32_t invokeID, const std::string& statusRef, const std::string& contactRef,
                               const std::string& presenceRef, const std::string& notes, double expiry,
                               const std::string& alternateNumber);
// 606, 20 bytes.
std::string buildQueueEmergency(int32_t invokeID, const std::string& queueRef, bool emergency);

} // namespace console::agent
