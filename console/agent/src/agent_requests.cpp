/*
 * Turns typed arguments into the byte strings the agent sends. Some builders fill a record
 * structure and pass it to encodeRequest; the others start with head, which writes the header
 * bytes, then place fields at fixed offsets and hand the bytes over with take. Records of varying
 * length append their tail after the fixed part and then go back to store its length. No state is
 * kept between calls, so the caller supplies the invoke ID, and the offsets and sizes are the
 * record layout itself.
 */
#include "console/agent/agent_requests.h"

#include <cstring>

#include "serverlink/records/qdx_header.h"
#include "serverlink/records/qdx_requests.h"
#include "serverlink/records/record_writer.h"

namespace console::agent {

using serverlink::TQDXHeader;
using serverlink::TRecordWriter;
namespace q = serverlink::qdxrequest;

namespace {

// The size covers the whole fixed part, header included: two 16-bit codes and a 32-bit invoke ID
// fill bytes 0 to 7, so the builders' own fields begin at 8.
TRecordWriter head(uint16_t code, int32_t invokeID, size_t size,
                   uint16_t subCode = serverlink::kSubCodeRequest) {
    TRecordWriter w(size);
    TQDXHeader{code, subCode, invokeID}.write(w);
    return w;
}

// The limit handed on is one less than the field's room: a 10-byte field is given 9 and a 41-byte
// field 40. The room must be at least 1, since size_t wraps below zero.
void text(TRecordWriter& w, size_t off, size_t room, const std::string& s) {
    w.text(off, room, room - 1, s);
}

} // namespace

// Values outside 1 to 3 fall back to 1: 3 stays 3, while 0, 4 and -1 become 1. The login call
// remembers this corrected value as well, so it matches what was sent.
int32_t correctedAgentType(int32_t agentType) {
    return agentType >= 1 && agentType <= 3 ? agentType : 1;
}

std::string buildLogin(int32_t invokeID, const std::string& loginName, const std::string& password,
                       uint8_t flag, const std::string& extension, int32_t agentType) {
    serverlink::TConsoleLoginReq r;
    r.LoginName = loginName;
    r.Password.assign(password);
    r.Flag = flag;
    r.Extension = extension;
    r.AgentType = correctedAgentType(agentType);
    return serverlink::encodeRequest(q::ConsoleLogin, invokeID, r);
}

std::string buildHeaderOnly(uint16_t code, int32_t invokeID) {
    return head(code, invokeID, 8).take();
}

std::string buildReadyState(uint16_t code, int32_t invokeID, const std::string& reason) {
    auto w = head(code, invokeID, 20);
    text(w, 8, 10, reason);
    return w.take();
}

std::string buildContactDetails(int32_t invokeID, const std::string& contactRef, int32_t contactType,
                                const std::string& userRef, const std::string& sourceRef,
                                const std::string& sourceIdentifier, const std::string& category,
                                const std::string& ruleRef) {
    // The braces fill the structure by position, so the order must follow its members; a swap
    // between two strings would still compile.
    serverlink::TAmendContactHeaderReq r{contactRef,       contactType, userRef, sourceRef,
                                         sourceIdentifier, category,    ruleRef};
    return serverlink::encodeRequest(q::AmendContactHeader, invokeID, r);
}

std::string buildReference(uint16_t code, int32_t invokeID, const std::string& reference) {
    // Only the total length depends on the code; the reference sits at offset 8 in each case. A
    // code not named here gets 20 bytes, so a request with a longer record needs its own branch.
    size_t size = 20;
    if (code == q::DeleteContactItem || code == request::DeleteSpeedDials ||
        code == request::DeleteContactStatus)
        size = 28;
    else if (code == request::RecallXMLMessage)
        size = 264;
    auto w = head(code, invokeID, size);
    text(w, 8, 10, reference);
    return w.take();
}

std::string buildContactNumber(int32_t invokeID, const std::string& numberRef, const std::string& contactRef,
                               int32_t deviceType, const std::string& deviceNumber,
                               const std::string& sourceType) {
    serverlink::TAmendContactNumberReq r{numberRef, contactRef, deviceType, deviceNumber, sourceType};
    return serverlink::encodeRequest(q::AmendContactNumber, invokeID, r);
}

std::string buildContactInformation(int32_t invokeID, const std::string& infoRef,
                                    const std::string& contactRef, const std::string& absentMessage,
                                    const std::string& information) {
    serverlink::TAmendContactInfoReq r;
    r.InformationReference = infoRef;
    r.ContactReference = contactRef;
    r.AbsenceMessage = absentMessage;
    r.InformationText = information;
    return serverlink::encodeRequest(q::AmendContactInfo, invokeID, r);
}

std::string buildConfiguration(int32_t invokeID, int32_t tableType, const std::string& startRef,
                               int32_t count) {
    serverlink::TConfigurationReq r{tableType, startRef, count};
    return serverlink::encodeRequest(q::Configuration, invokeID, r);
}

std::string buildDataPacket(uint16_t code, int32_t invokeID, const std::string& queueRef,
                            const std::string& device, int32_t callID, int32_t packetType,
                            const std::string& label, const std::string& data) {
    auto w = head(code, invokeID, 72);
    text(w, 8, 10, queueRef);
    text(w, 18, 41, device);
    w.i32(60, callID);
    w.i32(64, 1);
    w.appendI32(packetType);
    w.appendI32(static_cast<int32_t>(label.size()));
    w.appendBytes(label);
    w.appendI32(static_cast<int32_t>(data.size()));
    w.appendBytes(data);
    // Written last because the size is known only after the appends. It counts the bytes past the
    // fixed 72: a 4-byte label with 10 bytes of data gives 4 + 4 + 4 + 4 + 10 = 26.
    w.i32(68, static_cast<int32_t>(w.size() - 72));
    return w.take();
}

std::string buildCallRecord(uint16_t code, int32_t invokeID, const TCallRecordFields& f) {
    auto w = head(code, invokeID, 132);
    // The reference ends at byte 17 and the next field starts at 20, which keeps the integers on
    // multiples of four. Callers set just the fields their request needs.
    text(w, 8, 10, f.QueueRef);
    w.i32(20, f.CallID);
    w.i32(24, f.Type);
    text(w, 28, 41, f.Device);
    text(w, 69, 41, f.SecondDevice);
    text(w, 110, 10, f.ClientRef);
    text(w, 120, 10, f.SecondRef);
    return w.take();
}

std::string buildDirectoryGroupNumber(int32_t invokeID, const std::string& entryRef,
                                      const std::string& groupRef, const std::string& numberRef,
                                      bool busyLamp) {
    serverlink::TAmendDirectoryGroupNumberReq r;
    r.GroupNumberReference = entryRef;
    r.NumberReference = numberRef;
    r.GroupReference = groupRef;
    r.BusyLamp = busyLamp ? 'Y' : 'N';
    return serverlink::encodeRequest(q::AmendDirectoryGroupNumber, invokeID, r);
}

std::string buildAgentCallState(int32_t invokeID, int32_t callID, int32_t state, int32_t reason,
                                const std::string& extension) {
    auto w = head(request::AssignAgentCallState, invokeID, 64);
    w.i32(8, callID);
    w.i32(12, state);
    w.i32(16, reason);
    text(w, 20, 41, extension);
    return w.take();
}

std::string buildContactItem(int32_t invokeID, const std::string& itemRef, const std::string& contactRef,
                             const std::string& propertyRef, const std::string& propertyData,
                             int32_t sequence) {
    serverlink::TAmendContactItemReq r{itemRef, contactRef, propertyRef, propertyData, sequence};
    return serverlink::encodeRequest(q::AmendContactItem, invokeID, r);
}

std::string buildSpeedDial(int32_t invokeID, const std::string& speedDialRef, const std::string& owner,
                           const std::string& number, const std::string& name, const std::string& company) {
    auto w = head(request::AmendSpeedDials, invokeID, 184);
    text(w, 8, 10, speedDialRef);
    text(w, 18, 10, owner);
    text(w, 28, 51, number);
    text(w, 79, 51, name);
    text(w, 130, 51, company);
    return w.take();
}

std::string buildCallControl(int32_t invokeID, const std::string& device, int32_t operation, int32_t extra,
                             int32_t primaryCall, int32_t secondaryCall, const std::string& number) {
    auto w = head(request::CallControl, invokeID, 120);
    text(w, 8, 41, device);
    w.i32(52, operation);
    w.i32(56, extra);
    w.i32(60, primaryCall);
    w.i32(64, secondaryCall);
    // kNoNumber marks a request that carries no number; it goes out as flag 0 with length -1, and
    // the text field is left unwritten.
    if (number == kNoNumber) {
        w.u8(68, 0);
        w.i32(72, -1);
    } else {
        w.u8(68, 1);
        // Capped at 40 to agree with the limit of the 41-byte field below: a 45-character number
        // is announced as 40.
        w.i32(72, static_cast<int32_t>(number.size() < 40 ? number.size() : 40));
        text(w, 76, 41, number);
    }
    return w.take();
}

std::string buildModuleVersion(int32_t invokeID, const std::string& moduleName, const std::string& version,
                               uint16_t subCode) {
    auto w = head(request::ModuleVersion, invokeID, 12, subCode);
    w.appendCounted(2, moduleName);
    w.appendCounted(2, version);
    // Set after both strings are in, and counted from byte 12 so that the fixed part is left out.
    w.u16(8, static_cast<uint16_t>(w.size() - 12));
    return w.take();
}

std::string buildPageMessage(int32_t invokeID, const TPageMessageFields& f) {
    auto w = head(request::SendXMLMessage, invokeID, 1416);
    text(w, 8, 10, f.MessageRef);
    text(w, 18, 10, f.QueueRef);
    w.i32(28, f.CallID);
    // The blocks start at 32, 288, 544 and 800 and end at 1056, where the recipient begins. Line1
    // is not among them; it closes the record, from 1160 to 1416.
    for (size_t i = 0; i < 4; ++i)
        text(w, 32 + 256 * i, 256, f.Lines2to5[i]);
    text(w, 1056, 41, f.Recipient);
    text(w, 1097, 51, f.PageGroupRef);
    w.u8(1148, f.Flag);
    w.i32(1152, f.Value1);
    w.i32(1156, f.Value2);
    text(w, 1160, 256, f.Line1);
    return w.take();
}

std::string buildContactStatus(int32_t invokeID, const std::string& statusRef, const std::string& contactRef,
                               const std::string& presenceRef, const std::string& notes, double expiry,
                               const std::string& alternateNumber) {
    auto w = head(request::AmendContactStatus, invokeID, 360);
    text(w, 8, 10, statusRef);
    text(w, 18, 10, contactRef);
    text(w, 28, 10, presenceRef);
    text(w, 44, 256, notes);
    // The double travels as its raw 64-bit pattern. memcpy keeps the bits, where a cast to an
    // integer would convert the number and drop its fraction.
    uint64_t bits = 0;
    std::memcpy(&bits, &expiry, sizeof bits);
    w.u64(304, bits);
    text(w, 312, 48, alternateNumber);
    return w.take();
}

std::string buildQueueEmergency(int32_t invokeID, const std::string& queueRef, bool emergency) {
    auto w = head(request::SetQueueEmergencyStatus, invokeID, 20);
    text(w, 8, 10, queueRef);
    w.u8(18, emergency ? 1 : 0);
    return w.take();
}

} // namespace console::agent
