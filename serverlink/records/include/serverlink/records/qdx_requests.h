// The records clients send to the call-distribution server: the multi-session client's
// directory writes, keep-alive and enable/disable, the logins and logouts, the server
// information and configuration requests. Each class lists its fixed layout once; the same
// layout builds the bytes (clients) and reads them back (the simulated server).
// Texts are cut to their room and NUL-terminated; uncovered bytes are zero. Thread safe (no
// shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "serverlink/records/field_io.h"
#include "serverlink/records/qdx_header.h"
#include "serverlink/records/secure_text.h"

namespace serverlink {

// Request codes (the client's direction).
namespace qdxrequest {
inline constexpr uint16_t ConsoleLogin = 3;
inline constexpr uint16_t ConsoleLogout = 4;
inline constexpr uint16_t ServerInformation = 20;
inline constexpr uint16_t ClientLogin = 27;
inline constexpr uint16_t ClientLogout = 28;
inline constexpr uint16_t AmendContactHeader = 54;
inline constexpr uint16_t DeleteContactHeader = 55;
inline constexpr uint16_t AmendContactNumber = 56;
inline constexpr uint16_t DeleteContactNumber = 57;
inline constexpr uint16_t AmendContactInfo = 58;
inline constexpr uint16_t DeleteContactInfo = 59;
inline constexpr uint16_t Configuration = 60;
inline constexpr uint16_t AmendDirectoryGroupNumber = 111;
inline constexpr uint16_t DeleteDirectoryGroupNumber = 112;
inline constexpr uint16_t AmendContactItem = 172;
inline constexpr uint16_t DeleteContactItem = 173;
inline constexpr uint16_t KeepAlive = 256;
inline constexpr uint16_t Req600 = 600;
inline constexpr uint16_t EnableDisable = 604;
} // namespace qdxrequest

// The size of a request with `code`, or 0 for a code no client sends.
size_t requestSize(uint16_t code);
// A short name for logs and dumps ("AmendContactHeader"), or "Unknown(n)".
std::string requestName(uint16_t code);

// Code 54, 316 bytes.
struct TAmendContactHeaderReq {
    std::string ContactReference;
    int32_t ContactType = 0;
    std::string UserReference, SourceReference, SourceIdentifier, ContactCategory, RuleReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, ContactReference);
        io.i32(20, ContactType);
        io.text(24, 10, UserReference);
        io.text(34, 10, SourceReference);
        io.text(44, 256, SourceIdentifier);
        io.text(300, 6, ContactCategory);
        io.text(306, 10, RuleReference);
    }
};

// Codes 55, 57, 59, 112 (20 bytes) and 173 (28 bytes): the reference of the row to delete.
struct TDeleteReq {
    std::string Reference;
    template <class IO> void layout(IO& io) { io.text(8, 10, Reference); }
};

// Code 56, 80 bytes.
struct TAmendContactNumberReq {
    std::string NumberReference, ContactReference;
    int32_t DeviceType = 0;
    std::string DeviceNumber, Code; // the code: up to five characters
    template <class IO> void layout(IO& io) {
        io.text(8, 10, NumberReference);
        io.text(18, 10, ContactReference);
        io.i32(28, DeviceType);
        io.text(32, 41, DeviceNumber);
        io.text(73, 6, Code);
    }
};

// Code 58, 8032 bytes: the absence message travels before the information text.
struct TAmendContactInfoReq {
    std::string InformationReference, ContactReference, InformationText, AbsenceMessage;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, InformationReference);
        io.text(18, 10, ContactReference);
        io.text(28, 4001, AbsenceMessage);
        io.text(4029, 4001, InformationText);
    }
};

// Code 111, 40 bytes: the number reference travels before the group reference.
struct TAmendDirectoryGroupNumberReq {
    std::string GroupNumberReference, NumberReference, GroupReference;
    int32_t BusyLamp = 0; // the character 'Y' or 'N'
    template <class IO> void layout(IO& io) {
        io.text(8, 10, GroupNumberReference);
        io.text(18, 10, NumberReference);
        io.text(28, 10, GroupReference);
        io.u8(38, BusyLamp);
    }
};

// Code 172, 300 bytes.
struct TAmendContactItemReq {
    std::string ItemReference, ContactReference, PropertyReference, PropertyData;
    int32_t Sequence = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, ItemReference);
        io.text(18, 10, ContactReference);
        io.text(28, 10, PropertyReference);
        io.text(38, 256, PropertyData);
        io.i32(296, Sequence);
    }
};

// Code 604, 12 bytes: 1 enables, 0 disables.
struct TEnableDisableReq {
    int32_t Mode = 0;
    template <class IO> void layout(IO& io) { io.u8(8, Mode); }
};

// Code 3, 120 bytes: the console's login; the password scrambled on the wire.
struct TConsoleLoginReq {
    int32_t Version = 4;
    std::string LoginName;
    TSecureText Password;
    int32_t Flag = 0;
    std::string Extension;
    int32_t AgentType = 1;
    template <class IO> void layout(IO& io) {
        io.u16(8, Version);
        io.text(10, 41, LoginName);
        io.password(51, 21, Password);
        io.u8(72, Flag);
        io.text(73, 41, Extension);
        io.i32(116, AgentType);
    }
};

// Code 27, 128 bytes: a client's login; the password scrambled on the wire.
struct TClientLoginReq {
    int32_t ClientKind = 2;
    std::string Reference;
    TSecureText Password;
    std::string SecondText;
    int32_t Flag = 0;
    int32_t Type = 1;
    std::string UserName;
    template <class IO> void layout(IO& io) {
        io.u16(8, ClientKind);
        io.text(10, 10, Reference);
        io.password(20, 21, Password);
        io.text(41, 41, SecondText);
        io.u8(82, Flag);
        io.u16(84, Type);
        io.text(86, 41, UserName);
    }
};

// Code 28, 64 bytes.
struct TClientLogoutReq {
    int32_t ClientKind = 10;
    std::string Reference, UserName;
    template <class IO> void layout(IO& io) {
        io.u16(8, ClientKind);
        io.text(10, 10, Reference);
        io.text(20, 41, UserName);
    }
};

// The configuration tables a client asks for (TConfigurationReq::TableType).
namespace qdxctr {
inline constexpr int32_t QDXCTR_AGENT = 1;
inline constexpr int32_t QDXCTR_QUEUE = 2;
inline constexpr int32_t QDXCTR_FILTERITEM = 4;
inline constexpr int32_t QDXCTR_SKILL = 5;
inline constexpr int32_t QDXCTR_HUNTDEVICE = 8;
inline constexpr int32_t QDXCTR_CONTACTDETAILS = 11;
inline constexpr int32_t QDXCTR_CONTACTNUMBERS = 12;
inline constexpr int32_t QDXCTR_CONTACTINFO = 13;
inline constexpr int32_t QDXCTR_DIRECTORYGROUP_DETAILS = 16;
inline constexpr int32_t QDXCTR_DIRECTORYGROUP_NUMBERS = 17;
inline constexpr int32_t QDXCTR_DIRECTORYGROUP_ALLOCATIONS = 18;
inline constexpr int32_t QDXCTR_CONTACTNUMBERSINT = 19;
inline constexpr int32_t QDXCTR_CONTACTNUMBERSEXT = 20;
inline constexpr int32_t QDXCTR_ENVIRONMENTPROPERTY = 29;
inline constexpr int32_t QDXCTR_CONTACTPROPERTY = 34;
inline constexpr int32_t QDXCTR_CONTACTITEM = 35;
inline constexpr int32_t QDXCTR_DIRECTORYREGION = 36;
inline constexpr int32_t QDXCTR_EXTSOURCEDETAILS = 40;
inline constexpr int32_t QDXCTR_EXTSOURCEMAPPING = 41;
inline constexpr int32_t QDXCTR_NOTESKEYWORD = 44;
inline constexpr int32_t QDXCTR_SPEEDDIALS = 45;
inline constexpr int32_t QDXCTR_MESSAGEGROUPS = 49;
inline constexpr int32_t QDXCTR_EXCHMEETINGS = 52;
inline constexpr int32_t QDXCTR_EXCHPROFILE_MEETINGS = 53;
inline constexpr int32_t QDXCTR_EXCHPROFILE_DETAILS = 54;
inline constexpr int32_t QDXCTR_PRESENCESTATUS = 55;
inline constexpr int32_t QDXCTR_CONTACTSTATUS = 56;
} // namespace qdxctr

// Code 60, 28 bytes: one page of a configuration table.
struct TConfigurationReq {
    int32_t TableType = 0;
    std::string StartReference; // empty: from the first row
    int32_t Count = 0;
    template <class IO> void layout(IO& io) {
        io.i32(8, TableType);
        io.text(12, 10, StartReference);
        io.i32(24, Count);
    }
};

// Code 600, 12 bytes.
struct TReq600 {
    int32_t Value = 0;
    template <class IO> void layout(IO& io) { io.i32(8, Value); }
};

// One request record: the header (sub-code 0) and the body laid out by `body`.
template <class T> std::string encodeRequest(uint16_t code, int32_t invokeID, const T& body) {
    TRecordWriter w(requestSize(code));
    TQDXHeader{code, kSubCodeRequest, invokeID}.write(w);
    writeFixed(w, body);
    return w.take();
}
// A header-only request (4, 20, 256).
std::string encodeHeaderRequest(uint16_t code, int32_t invokeID);

// One request of a received message, for the simulated server.
struct TRequestView {
    TQDXHeader Header;
    TRecordReader Bytes; // the whole request, header included
};
// Walks the requests of one message: each code's fixed size; an unknown code or a request
// that runs past the end stops the walk (traced). Returns the number of requests handed on.
size_t walkRequests(std::string_view message, const std::function<void(const TRequestView&)>& onRequest,
                    const std::function<void(const std::string&)>& trace = {});

} // namespace serverlink
