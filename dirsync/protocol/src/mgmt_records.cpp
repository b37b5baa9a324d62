/*
 * Builds and parses the records of the sync management protocol, and splits a received message
 * into such records. A build function starts a TRecordBuilder with type, sub type and number,
 * appends its fields and calls Finish; its Read counterpart takes the same fields in the same
 * order through TRecordFields, so the two must be changed together. WalkRequests and WalkAnswers
 * share one loop and differ in the table that says whether a type is stepped over as a bare header
 * or by its size field. No state is kept between calls.
 */
#include "dirsync/protocol/mgmt_records.h"

#include <algorithm>
#include <cctype>

namespace dirsync::mgmt {

using serverlink::TRecordError;

THeader ReadHeader(std::string_view record) {
    return serverlink::mgmt::ReadMgmtHeader<THeader>(record);
}

TRecordBuilder& TRecordBuilder::U8(uint8_t v) {
    w_.appendU8(v);
    return *this;
}
// A one-byte length goes ahead of the text, so "ADMSOURCE" is written as the byte 9 and nine
// characters. One byte can state no length above 255.
TRecordBuilder& TRecordBuilder::ShortText(std::string_view v) {
    w_.appendCounted(1, v);
    return *this;
}

// The result is a string of its own, so it stays valid after the record's buffer is gone.
std::string TRecordFields::ShortText() {
    return std::string(c_.counted(1));
}

namespace {

// Steps of the walk: a fixed 12 bytes, the size field, or the end of the walk.
enum class Step { Header, SizeField, Unknown };

// Hands over the records in message order, header included, as views into message: a handler that
// keeps the bytes longer than the message lives must copy them. Records passed on before a fault
// are not taken back. A 15-byte registration followed by 11 stray bytes gives one call, Records 1
// and Fault set.
TWalkResult walk(std::string_view message, const TRecordHandler& onRecord, Step (*stepOf)(uint16_t)) {
    TWalkResult result;
    size_t at = 0;
    while (at < message.size()) {
        const size_t left = message.size() - at;
        // Checked before the header is read, since a rest of 1 to 11 bytes cannot hold one. An
        // empty message never enters the loop and is no fault.
        if (left < kHeaderSize) {
            result.Fault = true;
            break;
        }
        const THeader h = ReadHeader(message.substr(at, kHeaderSize));
        const Step step = stepOf(h.Type);
        // The length of an unknown type cannot be told, so no next record can be found. The
        // handler gets the whole rest of the message, and the record is not counted in Records.
        if (step == Step::Unknown) {
            result.Unknown = true;
            onRecord(h, message.substr(at));
            break;
        }
        size_t length = kHeaderSize;
        if (step == Step::SizeField) {
            // A size below the header's would stall the walk; one past the message would read
            // beyond it.
            if (h.Size < static_cast<int32_t>(kHeaderSize) || static_cast<size_t>(h.Size) > left) {
                result.Fault = true;
                break;
            }
            // Between 12 and left at this point, so the cast cannot wrap and at never passes the
            // end of the message.
            length = static_cast<size_t>(h.Size);
        }
        onRecord(h, message.substr(at, length));
        ++result.Records;
        at += length;
    }
    return result;
}

// Realtime and configuration requests are bare headers, while the answers of the same types carry
// data. That is why the two directions need separate tables. For a Header type the size field is
// ignored, even if it says 500.
Step requestStep(uint16_t type) {
    switch (type) {
    case TCPIP_KEEPALIVE:
    case TCPIP_REALTIME:
    case TCPIP_CONFIGURATION:
        return Step::Header;
    case TCPIP_REGISTER:
    case TCPIP_DEBUG:
    case TCPIP_PROPERTY:
        return Step::SizeField;
    default:
        return Step::Unknown;
    }
}

// Confirmations and failures have to step by the fixed 12 bytes: their size field is zero, and
// going by it would end the walk with a fault.
Step answerStep(uint16_t type) {
    switch (type) {
    case TCPIP_CONFIRMATION:
    case TCPIP_FAILURE:
    case TCPIP_KEEPALIVE:
        return Step::Header;
    case TCPIP_REGISTER:
    case TCPIP_DEBUG:
    case TCPIP_PROPERTY:
    case TCPIP_REALTIME:
    case TCPIP_CONFIGURATION:
        return Step::SizeField;
    default:
        return Step::Unknown;
    }
}

// The lambda takes unsigned char because std::isspace is undefined for negative char values. "
// why  " first loses its front blanks, then base() turns the last non-blank into the start of the
// tail to erase. A text of blanks is already empty after the first erase.
std::string trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

} // namespace

TWalkResult WalkRequests(std::string_view message, const TRecordHandler& onRecord) {
    return walk(message, onRecord, requestStep);
}

TWalkResult WalkAnswers(std::string_view message, const TRecordHandler& onRecord) {
    return walk(message, onRecord, answerStep);
}

// HeaderOnly fills in a size, and the replace overwrites those first four bytes with zeros. The
// record stays 12 bytes long.
std::string Confirmation(int32_t number) {
    return HeaderOnly(TCPIP_CONFIRMATION, 0, number).replace(0, 4, 4, '\0');
}

std::string Failure(int32_t number, TFailureReason reason) {
    return HeaderOnly(TCPIP_FAILURE, reason, number).replace(0, 4, 4, '\0');
}

std::string KeepAlive(uint16_t subType, int32_t number) {
    return HeaderOnly(TCPIP_KEEPALIVE, subType, number);
}

std::string HeaderOnly(uint16_t type, uint16_t subType, int32_t number) {
    return TRecordBuilder(type, subType, number).Finish();
}

// The name goes out as given, and the reader does not trim it either, so outer blanks survive the
// trip.
std::string RegisterRequest(uint16_t subType, int32_t number, std::string_view applicationName) {
    return TRecordBuilder(TCPIP_REGISTER, subType, number).LongText(applicationName).Finish();
}

std::string ReadRegisterRequest(std::string_view record) {
    return TRecordFields(record).LongText();
}

// Takes 15 bytes: the 12 of the header, one for the flag and two for the client type.
std::string RegistrationInfo(int32_t eventNumber, const TRegistrationInfo& info) {
    return TRecordBuilder(TCPIP_REGISTER, kRegistrationInfo, eventNumber)
        .U8(info.Registered ? 1 : 0)
        .U16(info.ClientType)
        .Finish();
}

TRegistrationInfo ReadRegistrationInfo(std::string_view record) {
    TRecordFields f(record);
    TRegistrationInfo info;
    // Just the value 1 means registered; any other byte reads as false.
    info.Registered = f.U8() == 1;
    info.ClientType = f.U16();
    return info;
}

std::string DebugRequest(uint16_t subType, int32_t number, const TDebugRequest& request) {
    return TRecordBuilder(TCPIP_DEBUG, subType, number).I32(request.Value).LongText(request.Data).Finish();
}

// Unlike the other readers this one trims its text, so blanks around Data are not given back.
TDebugRequest ReadDebugRequest(std::string_view record) {
    TRecordFields f(record);
    TDebugRequest r;
    r.Value = f.I32();
    r.Data = trimmed(f.LongText());
    return r;
}

std::string DebugReport(const std::vector<std::string>& lines) {
    TRecordBuilder b(TCPIP_DEBUG, 0, 0);
    b.I32(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines)
        b.LongText(line);
    return b.Finish();
}

std::vector<std::string> ReadDebugReport(std::string_view record) {
    TRecordFields f(record);
    // Four bytes is the least a line takes, being the length of an empty text. The count has to be
    // read before any line, as it comes first in the record.
    std::vector<std::string> lines(static_cast<size_t>(f.Count(4)));
    for (std::string& line : lines)
        line = f.LongText();
    return lines;
}

// An empty text still takes its place in the record, so leaving out the value for a read request
// does not shift the other fields.
std::string Property(uint16_t subType, int32_t number, const TProperty& p) {
    return TRecordBuilder(TCPIP_PROPERTY, subType, number)
        .LongText(p.Key)
        .LongText(p.SubKey)
        .LongText(p.ValueName)
        .LongText(p.Value)
        .Finish();
}

TProperty ReadProperty(std::string_view record) {
    TRecordFields f(record);
    TProperty p;
    // One statement per field keeps the reads in record order; as arguments of a single call they
    // could be evaluated in any order.
    p.Key = f.LongText();
    p.SubKey = f.LongText();
    p.ValueName = f.LongText();
    p.Value = f.LongText();
    return p;
}

// The layout is fixed at 82 bytes: header to 11, the two flags at 12 and 13, the link state at 14,
// nine counters from 18 and seven totals from 54, the last one at 78.
std::string GlobalStats(int32_t number, const TGlobalStats& s) {
    TRecordBuilder b(TCPIP_REALTIME, REALTIME_GLOBALSTATS, number);
    b.U8(s.StaticConnected ? 1 : 0).U8(s.DynamicConnected ? 1 : 0).I32(s.CTLinkState);
    for (int32_t c : s.Counters)
        b.I32(c);
    b.I32(s.ActiveConnectedSources)
        .I32(s.SynchronisingSources)
        .I32(s.MSITimedEvents)
        .I32(s.MSIPendingRequests)
        .I32(s.DatabaseTimedEvents)
        .I32(s.ExternalTimedEvents)
        .I32(s.ExternalTransactions);
    return b.Finish();
}

TGlobalStats ReadGlobalStats(std::string_view record) {
    TRecordFields f(record);
    TGlobalStats s;
    s.StaticConnected = f.U8() == 1;
    s.DynamicConnected = f.U8() == 1;
    s.CTLinkState = f.I32();
    for (int32_t& c : s.Counters)
        c = f.I32();
    s.ActiveConnectedSources = f.I32();
    s.SynchronisingSources = f.I32();
    s.MSITimedEvents = f.I32();
    s.MSIPendingRequests = f.I32();
    s.DatabaseTimedEvents = f.I32();
    s.ExternalTimedEvents = f.I32();
    s.ExternalTransactions = f.I32();
    return s;
}

// A source takes 37 bytes plus its name, so a record with just "ADMSOURCE" is 12 + 4 + 46 = 62
// bytes.
std::string SourceStats(int32_t number, const std::vector<TSourceStats>& sources) {
    TRecordBuilder b(TCPIP_REALTIME, REALTIME_SOURCESTATS, number);
    b.I32(static_cast<int32_t>(sources.size()));
    for (const TSourceStats& s : sources) {
        b.ShortText(s.Name);
        for (int32_t c : s.Counters)
            b.I32(c);
    }
    return b.Finish();
}

std::vector<TSourceStats> ReadSourceStats(std::string_view record) {
    TRecordFields f(record);
    // The least a source can take is 37 bytes: one for the length of an empty name and nine
    // counters of four.
    std::vector<TSourceStats> sources(static_cast<size_t>(f.Count(1 + 4 * kStatCounters)));
    for (TSourceStats& s : sources) {
        s.Name = f.ShortText();
        for (int32_t& c : s.Counters)
            c = f.I32();
    }
    return sources;
}

std::string VersionInfo(int32_t number, std::string_view version) {
    return TRecordBuilder(TCPIP_REALTIME, REALTIME_VERSIONINFO, number).LongText(version).Finish();
}

std::string ReadVersionInfo(std::string_view record) {
    return TRecordFields(record).LongText();
}

std::string SourceHeaders(int32_t number, const std::vector<TSourceHeader>& headers) {
    TRecordBuilder b(TCPIP_CONFIGURATION, CFG_SOURCEHEADER, number);
    b.I32(static_cast<int32_t>(headers.size()));
    for (const TSourceHeader& h : headers)
        b.ShortText(h.Reference).ShortText(h.Description).ShortText(h.DataAccess).ShortText(h.Active);
    return b.Finish();
}

std::vector<TSourceHeader> ReadSourceHeaders(std::string_view record) {
    TRecordFields f(record);
    // Four here stands for four one-byte lengths, the size of a header whose texts are all empty.
    std::vector<TSourceHeader> headers(static_cast<size_t>(f.Count(4)));
    for (TSourceHeader& h : headers) {
        h.Reference = f.ShortText();
        h.Description = f.ShortText();
        h.DataAccess = f.ShortText();
        h.Active = f.ShortText();
    }
    return headers;
}

std::string SourceProperties(int32_t number, const std::vector<TSourceProperty>& properties) {
    TRecordBuilder b(TCPIP_CONFIGURATION, CFG_SOURCEPROPERTY, number);
    b.I32(static_cast<int32_t>(properties.size()));
    for (const TSourceProperty& p : properties)
        b.ShortText(p.Reference).ShortText(p.Name).ShortText(p.Value);
    return b.Finish();
}

std::vector<TSourceProperty> ReadSourceProperties(std::string_view record) {
    TRecordFields f(record);
    // Three short texts, so at least three bytes for a property.
    std::vector<TSourceProperty> properties(static_cast<size_t>(f.Count(3)));
    for (TSourceProperty& p : properties) {
        p.Reference = f.ShortText();
        p.Name = f.ShortText();
        p.Value = f.ShortText();
    }
    return properties;
}

// Matches the word anywhere in the name, whatever its case: "Bind_Password_Old" is secret, "PASS"
// is not. The upper-casing works on a copy and goes through unsigned char, because std::toupper is
// undefined for negative values.
bool IsSecretName(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("PASSWORD") != std::string::npos;
}

} // namespace dirsync::mgmt
