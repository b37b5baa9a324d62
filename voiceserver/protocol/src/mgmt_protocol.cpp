/*
 * Turns settings, port lists, statistics and status into management records and back.
 * TFrameAssembler gathers received bytes into whole payloads, WalkRecords can split a payload into
 * records, and the Read functions decode single records. TRecordBuilder appends body fields behind
 * a header and TRecordFields reads them front to back. Nothing in a body labels its fields, so a
 * builder and its reader must name the same ones in the same order. The settings share a layout
 * template for both directions; the other records repeat their order by hand in two functions.
 */
#include "voiceserver/protocol/mgmt_protocol.h"

#include <cstring>

#include "voiceserver/data/settings.h"

namespace voiceserver::mgmt {

using serverlink::TRecordError;

TRecordBuilder& TRecordBuilder::Byte(bool v) {
    w_.appendU8(v ? 1 : 0);
    return *this;
}
// Copies the bit pattern instead of converting the number, so fractions and special values arrive
// unchanged.
TRecordBuilder& TRecordBuilder::Double(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    w_.appendU64(bits);
    return *this;
}

double TRecordFields::Double() {
    // Low word first, and each read moves the reader on, so the order counts. For 1.0 the bits are
    // 0x3FF0000000000000: lo is 0 and hi is 0x3FF00000.
    const uint32_t lo = c_.u32(), hi = c_.u32();
    const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

THeader ReadHeader(std::string_view record) {
    return serverlink::mgmt::ReadMgmtHeader<THeader>(record);
}

// Records handed to onRecord before a fault stay delivered; Fault only tells that the rest of the
// payload was given up. An empty payload yields no records and no fault.
TWalkResult WalkRecords(std::string_view payload,
                        const std::function<void(const THeader&, std::string_view record)>& onRecord) {
    TWalkResult result;
    size_t at = 0;
    while (at < payload.size()) {
        const size_t left = payload.size() - at;
        if (left < kHeaderSize) {
            result.Fault = true;
            break;
        }
        const THeader h = ReadHeader(payload.substr(at, kHeaderSize));
        // Length counts the header as well. A length below the header size would let the loop
        // stand still or step back, and the signed comparison catches negative values before the
        // cast to size_t.
        if (h.Length < static_cast<int32_t>(kHeaderSize) || static_cast<size_t>(h.Length) > left) {
            result.Fault = true;
            break;
        }
        onRecord(h, payload.substr(at, static_cast<size_t>(h.Length)));
        ++result.Records;
        at += static_cast<size_t>(h.Length);
    }
    return result;
}

// Input may end anywhere, even inside a size prefix; the unfinished part waits in buffer_ for the
// next call. The view given to onPayload points into buffer_, so it is good only during the
// callback, and the callback must not feed the same assembler.
bool TFrameAssembler::Feed(std::string_view bytes, const std::function<void(std::string_view)>& onPayload,
                           uint64_t* tooLarge) {
    buffer_.append(bytes);
    size_t at = 0;
    bool ok = true;
    while (buffer_.size() - at >= 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + at);
        // Little-endian prefix that does not count itself: 05 00 00 00 means 5 payload bytes, 9
        // bytes in all.
        const uint32_t size = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        // Tested before waiting for the payload, so an oversized frame is refused from its prefix
        // alone rather than collected first.
        if (size > max_) {
            if (tooLarge)
                *tooLarge = size;
            ok = false;
            break;
        }
        if (buffer_.size() - at - 4 < size)
            break;
        // An empty frame is consumed without a callback.
        if (size > 0)
            onPayload(std::string_view(buffer_).substr(at + 4, size));
        at += 4 + size;
    }
    // After a refusal everything buffered is dropped, so the next bytes fed are taken to begin
    // with a size prefix. Otherwise only the finished frames go, in one erase after the loop.
    if (!ok)
        buffer_.clear();
    else
        buffer_.erase(0, at);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Settings: one description per layout, read and written by the same code.

namespace {

// Writing side of the layout templates. It has the same method names as In, which lets one
// template body serve both directions. Port numbers travel as 16 bits, so only 0 to 65535 come
// back unchanged.
struct Out {
    TRecordBuilder& b;
    void text(const std::string& v) { b.Text(v); }
    void port(const int32_t& v) { b.U16(static_cast<uint16_t>(v)); }
    void byte(const bool& v) { b.Byte(v); }
    void i32(const int32_t& v) { b.I32(v); }
};

// Reading side: each call overwrites the referenced field with the next value of the record.
struct In {
    TRecordFields& f;
    void text(std::string& v) { v = f.Text(); }
    void port(int32_t& v) { v = f.U16(); }
    void byte(bool& v) { v = f.Byte(); }
    void i32(int32_t& v) { v = f.I32(); }
};

// The fields both layouts carry in the same order: the folders, the switches and the trace.
template <class IO, class Set> void commonFields(IO& io, Set& s) {
    // The call order is the wire order. Moving a line here changes both the settings reply and the
    // settings write.
    io.text(s.DatabaseLocation);
    io.text(s.DefaultPhrasesLocation);
    io.text(s.UserPhrasesLocation);
    io.text(s.SystemPhrasesLocation);
    io.text(s.ScriptsLocation);
    io.byte(s.IncludeEATSystemPhrases);
    io.byte(s.LoggingOn);
    io.text(s.LogFileName);
    io.byte(s.LogTapiWave);
    io.byte(s.LogDB);
    io.byte(s.LogDigit);
    io.byte(s.LogComms);
    io.byte(s.LogVoice);
    io.byte(s.LogCT);
}

// `Set` is const when writing.
template <class IO, class Set> void replyLayout(IO& io, Set& s, int32_t& totalPorts) {
    // totalPorts is passed beside the settings because it is no member of them. It is a plain
    // reference even when writing, so the writer has to supply a variable.
    io.text(s.VoiceServerName);
    io.port(s.ServicePortNo);
    io.text(s.PortSetupType);
    io.text(s.DatabaseName);
    commonFields(io, s);
    io.i32(s.MaximumLogLines);
    io.i32(s.MaximumLogFiles);
    io.i32(totalPorts);
    io.text(s.PortAllocation);
    io.i32(s.AutoRestartDelay);
    io.i32(s.AutoStartDelay);
    io.byte(s.AutoRestart);
    io.byte(s.AutoStart);
}

// Carries fewer fields than the reply: no port setup type, database name, port total or port
// allocation. The log limits come last here, but straight after the common block in the reply,
// which is why they are outside commonFields.
template <class IO, class Set> void writeLayout(IO& io, Set& s) {
    io.text(s.VoiceServerName);
    io.port(s.ServicePortNo);
    commonFields(io, s);
    io.i32(s.AutoRestartDelay);
    io.i32(s.AutoStartDelay);
    io.byte(s.AutoRestart);
    io.byte(s.AutoStart);
    io.i32(s.MaximumLogLines);
    io.i32(s.MaximumLogFiles);
}

// Both settings records use this type; the subtype, kRegistryRead or kRegistryWrite, tells them
// apart.
constexpr auto kRegistry = static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_REGISTRY);

// The smallest entries: texts take their count, flags a byte.
constexpr size_t kPortEntry = 4 + 4 + 1 + 1;
// Three empty texts at 4 bytes each and the 4-byte state code make 16 bytes.
constexpr size_t kPortStatsEntry = 3 * 4 + 4;
constexpr size_t kClientEntry = 3 * 4;
constexpr size_t kTextEntry = 4;

void portFields(TRecordBuilder& b, const std::vector<TPortInfo>& ports) {
    b.I32(static_cast<int32_t>(ports.size()));
    for (const TPortInfo& p : ports)
        b.Text(p.PortNo).Text(p.PortID).Byte(p.InService).Byte(p.Monitored);
}

// The vector gets its full size before the first entry is read, so Count is given the smallest
// size an entry can have.
std::vector<TPortInfo> readPortFields(TRecordFields& f) {
    std::vector<TPortInfo> ports(static_cast<size_t>(f.Count(kPortEntry)));
    for (TPortInfo& p : ports) {
        p.PortNo = f.Text();
        p.PortID = f.Text();
        p.InService = f.Byte();
        p.Monitored = f.Byte();
    }
    return ports;
}

} // namespace

std::string SettingsReply(const TApplicationSettings& s, int32_t invokeId) {
    TRecordBuilder b(kRegistry, kRegistryRead, invokeId);
    Out out{b};
    int32_t totalPorts = 0; // the server sends none
    replyLayout(out, s, totalPorts);
    return b.Finish();
}

// totalPorts may be null. The number is read from the record all the same, since the fields behind
// it would shift otherwise.
void ReadSettingsReply(std::string_view record, TApplicationSettings& s, int32_t* totalPorts) {
    TRecordFields f(record);
    In in{f};
    int32_t total = 0;
    replyLayout(in, s, total);
    if (totalPorts)
        *totalPorts = total;
}

std::string SettingsWrite(const TApplicationSettings& s, int32_t invokeId) {
    TRecordBuilder b(kRegistry, kRegistryWrite, invokeId);
    Out out{b};
    writeLayout(out, s);
    return b.Finish();
}

// Fields that the write layout does not carry keep the value they had in s, so s can be filled
// with the current settings beforehand.
void ReadSettingsWrite(std::string_view record, TApplicationSettings& s) {
    TRecordFields f(record);
    In in{f};
    writeLayout(in, s);
}

std::string Confirmation(int32_t invokeId) {
    return TRecordBuilder(SRV_EVENT_CONFIRMATION, 1, invokeId).U16(0).U16(0).Finish();
}

TConfirmationData ReadConfirmation(std::string_view record) {
    TConfirmationData d;
    // Anything shorter than 20 bytes gives the default result. The second number selects the kind
    // of value: 0 takes the rest of the record from byte 20 as text, without a length; 1 is a
    // number and 2 a flag.
    if (record.size() < 17)
        return d;
    TRecordFields f(record);
    f.I32(); // not read by the managers
    if (record.size() < 20)
        return d;
    switch (f.I32()) {
    case 0:
        d.Text = std::string(record.substr(20));
        break;
    case 1:
        d.Int = f.I32();
        break;
    case 2:
        d.Bool = f.Byte();
        break;
    default:
        break;
    }
    return d;
}

// The reason and the zero behind it are two 16-bit halves, which ReadFailure takes back as one
// 32-bit number.
std::string Failure(int32_t invokeId, TSCErrorCode reason) {
    return TRecordBuilder(SRV_EVENT_FAILURE, 1, invokeId).U16(static_cast<uint16_t>(reason)).U16(0).Finish();
}

TSCErrorCode ReadFailure(std::string_view record) {
    TRecordFields f(record);
    return static_cast<TSCErrorCode>(f.I32());
}

// The status travels as the header's subtype, not in the body. Only the low 16 bits of the reason
// are sent, so -1 would be read back as 65535.
std::string ServerStatus(uint8_t status, int32_t reason, platform::TDateTime restartTime) {
    return TRecordBuilder(SRV_EVENT_SERVERSTATUS, status, 0)
        .U16(static_cast<uint16_t>(reason & 0xFFFF))
        .U16(0)
        .Double(restartTime)
        .Finish();
}

TServerStatus ReadServerStatus(std::string_view record) {
    TRecordFields f(record);
    TServerStatus st;
    st.Status = ReadHeader(record).SubType;
    st.Reason = f.I32();
    st.RestartTime = f.Double();
    return st;
}

std::string PortInformation(int32_t invokeId, const std::vector<TPortInfo>& ports) {
    TRecordBuilder b(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VOICE_PORT_INFO), 0, invokeId);
    portFields(b, ports);
    return b.Finish();
}

std::vector<TPortInfo> ReadPortInformation(std::string_view record) {
    TRecordFields f(record);
    return readPortFields(f);
}

// The caller chooses the record type; the body is the same for each. PortID is not sent, so
// ReadStatistics leaves it at its default.
std::string StatisticsRecord(TServiceEventKind type, int32_t invokeId, const TServiceStatistics& st) {
    TRecordBuilder b(static_cast<uint16_t>(type), 0, invokeId);
    b.I32(st.ActivePorts).I32(st.ReadyPorts).I32(static_cast<int32_t>(st.PortStats.size()));
    for (const TVPStatsItem& i : st.PortStats)
        b.Text(i.PortNo).Text(i.AllocatedTo).Text(i.StateText).I32(i.StateCode);
    b.I32(st.RegisteredClients).I32(st.ConnectedClients).I32(static_cast<int32_t>(st.VoiceConns.size()));
    for (const TVoiceConn& c : st.VoiceConns)
        b.Text(c.Key).Text(c.Name).Text(c.State);
    return b.Finish();
}

TServiceStatistics ReadStatistics(std::string_view record) {
    TRecordFields f(record);
    TServiceStatistics st;
    st.ActivePorts = f.I32();
    st.ReadyPorts = f.I32();
    st.PortStats.resize(static_cast<size_t>(f.Count(kPortStatsEntry)));
    for (TVPStatsItem& i : st.PortStats) {
        i.PortNo = f.Text();
        i.AllocatedTo = f.Text();
        i.StateText = f.Text();
        i.StateCode = f.I32();
    }
    st.RegisteredClients = f.I32();
    st.ConnectedClients = f.I32();
    st.VoiceConns.resize(static_cast<size_t>(f.Count(kClientEntry)));
    for (TVoiceConn& c : st.VoiceConns) {
        c.Key = f.Text();
        c.Name = f.Text();
        c.State = f.Text();
    }
    return st;
}

// Shares its type with PortConfigurationWrite and differs by subtype. This one carries the full
// port entries and the device list, the write only number and ID pairs.
std::string PortConfiguration(int32_t invokeId, const std::string& portAllocation,
                              const std::vector<TPortInfo>& ports, const std::vector<std::string>& devices) {
    TRecordBuilder b(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VOICE_PORT_CFG), kPortConfigRead,
                     invokeId);
    b.Text(portAllocation);
    portFields(b, ports);
    b.I32(static_cast<int32_t>(devices.size()));
    for (const std::string& d : devices)
        b.Text(d);
    return b.Finish();
}

TPortConfiguration ReadPortConfiguration(std::string_view record) {
    TRecordFields f(record);
    TPortConfiguration cfg;
    cfg.PortAllocation = f.Text();
    cfg.Ports = readPortFields(f);
    cfg.Devices.resize(static_cast<size_t>(f.Count(kTextEntry)));
    for (std::string& d : cfg.Devices)
        d = f.Text();
    return cfg;
}

std::string PortConfigurationWrite(int32_t invokeId, const TPortConfigWrite& w) {
    TRecordBuilder b(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VOICE_PORT_CFG), kPortConfigWrite,
                     invokeId);
    b.Text(w.PortAllocation).I32(static_cast<int32_t>(w.Ports.size()));
    for (const auto& [no, id] : w.Ports)
        b.Text(no).Text(id);
    return b.Finish();
}

TPortConfigWrite ReadPortConfigurationWrite(std::string_view record) {
    TRecordFields f(record);
    TPortConfigWrite w;
    w.PortAllocation = f.Text();
    // The smallest pair is two empty texts, 8 bytes.
    const int32_t count = f.Count(2 * kTextEntry);
    for (int32_t i = 0; i < count; ++i) {
        std::string no = f.Text();
        std::string id = f.Text();
        w.Ports.emplace_back(std::move(no), std::move(id));
    }
    return w;
}

// The counter takes the header place where other records carry the invoke ID.
std::string ActivePort(int32_t notificationCounter, const std::string& device) {
    return TRecordBuilder(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_ACTIVE_PORT), 0,
                          notificationCounter)
        .Text(device)
        .Finish();
}

std::string VersionInfo(int32_t invokeId, const std::string& version) {
    return TRecordBuilder(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_VERINFO), 0, invokeId)
        .Text(version)
        .Finish();
}

// Reads the first text of a body, which fits records holding a single text, such as ActivePort and
// VersionInfo.
std::string ReadRecordText(std::string_view record) {
    return TRecordFields(record).Text();
}

// The field order differs from a port entry in the statistics: the ID is included, the state text
// precedes AllocatedTo, and the state code is not sent.
std::string DynamicPortStatus(const TVPStatsItem& item) {
    return TRecordBuilder(static_cast<uint16_t>(TServiceEventKind::SRV_EVENT_DYNAMIC_PORT_STATUS), 0, 0)
        .Text(item.PortNo)
        .Text(item.PortID)
        .Text(item.StateText)
        .Text(item.AllocatedTo)
        .Finish();
}

TVPStatsItem ReadDynamicPortStatus(std::string_view record) {
    TRecordFields f(record);
    TVPStatsItem item;
    item.PortNo = f.Text();
    item.PortID = f.Text();
    item.StateText = f.Text();
    item.AllocatedTo = f.Text();
    return item;
}

} // namespace voiceserver::mgmt
