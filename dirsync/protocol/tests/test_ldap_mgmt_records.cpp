// The sync management records on their own: laid out as both sides read them, read back as
// built, refused when cut short, and the two walks that cannot be made to stall or read past a
// message.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dirsync/protocol/mgmt_records.h"

using namespace dirsync::mgmt;

namespace {

// Reads four bytes, low byte first, without checking that off + 3 is inside the string. The bytes
// pass through uint8_t so that a signed char does not spread its sign, and the top one is widened
// to uint32_t so that the shift by 24 cannot overflow an int.
int32_t i32At(const std::string& b, size_t off) {
    return static_cast<int32_t>(static_cast<uint8_t>(b[off]) | static_cast<uint8_t>(b[off + 1]) << 8 |
                                static_cast<uint8_t>(b[off + 2]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(b[off + 3])) << 24);
}

// Makes a 12-byte record whose size field says whatever the test wants, true or not. 500 becomes
// the bytes F4 01 00 00, and -12 becomes F4 FF FF FF.
std::string header(int32_t size, uint16_t type, uint16_t sub, int32_t number) {
    std::string h = HeaderOnly(type, sub, number);
    h[0] = static_cast<char>(size & 0xFF);
    h[1] = static_cast<char>((size >> 8) & 0xFF);
    h[2] = static_cast<char>((size >> 16) & 0xFF);
    h[3] = static_cast<char>((size >> 24) & 0xFF);
    return h;
}

// Lists the types in the order the handler saw them. An unknown type that ends the walk is in the
// list too, because the handler is called for it.
std::vector<uint16_t> typesWalked(const std::string& message, TWalkResult* result = nullptr,
                                  bool requests = true) {
    std::vector<uint16_t> types;
    const auto onRecord = [&](const THeader& h, std::string_view) { types.push_back(h.Type); };
    const TWalkResult r = requests ? WalkRequests(message, onRecord) : WalkAnswers(message, onRecord);
    if (result)
        *result = r;
    return types;
}

// Offsets are checked as plain numbers and not just through the readers, so a field moved in a
// builder and its reader alike still fails here.
TEST(LdapMgmtRecords, FixedLayoutsAreAsTheProgramReadsThem) {
    const std::string c = Confirmation(77), f = Failure(78, frNotRegistered);
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(i32At(c, 0), 0); // answers carry no size
    EXPECT_EQ(ReadHeader(c).Type, TCPIP_CONFIRMATION);
    EXPECT_EQ(ReadHeader(c).Number, 77);
    EXPECT_EQ(i32At(f, 0), 0);
    EXPECT_EQ(ReadHeader(f).SubType, frNotRegistered);

    // 12 bytes of header, one of flag and two of client type make the 15, and the flag is the
    // first byte after the header.
    const std::string reg = RegistrationInfo(3, {true, 1});
    ASSERT_EQ(reg.size(), 15u);
    EXPECT_EQ(i32At(reg, 0), 15);
    EXPECT_EQ(ReadHeader(reg).SubType, kRegistrationInfo);
    EXPECT_EQ(ReadHeader(reg).Number, 3);
    EXPECT_EQ(reg[12], 1);

    TGlobalStats g;
    g.StaticConnected = true;
    g.CTLinkState = 3;
    // Every counter gets a different value, its index plus one, so a swapped or skipped counter
    // shows. Counter 8 lies at 18 + 32 = 50 and must read 9.
    for (size_t i = 0; i < kStatCounters; ++i)
        g.Counters[i] = static_cast<int32_t>(i + 1);
    g.ExternalTransactions = 42;
    const std::string gs = GlobalStats(9, g);
    ASSERT_EQ(gs.size(), kGlobalStatsSize);
    EXPECT_EQ(i32At(gs, 0), 82);
    EXPECT_EQ(gs[12], 1);
    EXPECT_EQ(gs[13], 0);
    EXPECT_EQ(i32At(gs, 14), 3);
    EXPECT_EQ(i32At(gs, 18), 1);
    EXPECT_EQ(i32At(gs, 18 + 4 * 8), 9);
    // The nine counters end at 54 and six totals of four bytes come before this one, which gives
    // 78.
    EXPECT_EQ(i32At(gs, 78), 42);
    const TGlobalStats back = ReadGlobalStats(gs);
    EXPECT_EQ(back.CTLinkState, 3);
    EXPECT_EQ(back.Counters[8], 9);
    EXPECT_EQ(back.ExternalTransactions, 42);

    // 37 bytes and the name per source.
    TSourceStats s;
    s.Name = "ADMSOURCE";
    s.Counters[0] = 5;
    const std::string ss = SourceStats(4, {s});
    EXPECT_EQ(ss.size(), 12u + 4 + 37 + 9);
    EXPECT_EQ(i32At(ss, 12), 1);
    // The count fills bytes 12 to 15, so 16 is the length byte of the first name.
    EXPECT_EQ(ss[16], 9);
    const auto sources = ReadSourceStats(ss);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].Name, "ADMSOURCE");
    EXPECT_EQ(sources[0].Counters[0], 5);

    // An empty properties record still has its count and a size of 16.
    EXPECT_EQ(i32At(SourceProperties(1, {}), 0), 16);
}

TEST(LdapMgmtRecords, TextRecordsReadBackAsBuilt) {
    // The outer blanks are part of the check: the register reader must leave them alone.
    EXPECT_EQ(ReadRegisterRequest(RegisterRequest(kRegister, 1, " master ldap client ")),
              " master ldap client ");
    const TProperty p{"CT Connection", "Primary", "Connection Interval", "2500"};
    const TProperty q = ReadProperty(Property(kPropertyWrite, 5, p));
    EXPECT_EQ(q.Key, p.Key);
    EXPECT_EQ(q.SubKey, p.SubKey);
    EXPECT_EQ(q.ValueName, p.ValueName);
    EXPECT_EQ(q.Value, p.Value);
    // Here the blanks must go, as the debug request is the record whose reader trims.
    const TDebugRequest d = ReadDebugRequest(DebugRequest(2, 3, {7, "  why  "}));
    EXPECT_EQ(d.Value, 7);
    EXPECT_EQ(d.Data, "why");
    // A blank line and an empty one must both come back unchanged; trimming in the report reader,
    // or dropping empty lines, would fail this.
    const std::vector<std::string> lines{" ", "Registery Information ..................", ""};
    EXPECT_EQ(ReadDebugReport(DebugReport(lines)), lines);
    EXPECT_EQ(ReadVersionInfo(VersionInfo(1, "4.0.0.1")), "4.0.0.1");
    const auto headers = ReadSourceHeaders(SourceHeaders(2, {{"1", "Corporate", "LDAP", "Y"}}));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].Description, "Corporate");
    const auto props = ReadSourceProperties(SourceProperties(2, {{"1", "HOST_NAME", "dir1"}}));
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].Value, "dir1");
}

TEST(LdapMgmtRecords, CutOrImpossibleRecordsAreRefused) {
    const std::string records[] = {RegisterRequest(kRegister, 1, "MASTER LDAP CLIENT"),
                                   Property(kPropertyRead, 1, {"Defaults", "", "Server Name", ""}),
                                   DebugReport({"a", "b"}),
                                   SourceStats(1, {TSourceStats{"SRC", {}}}),
                                   SourceHeaders(1, {{"1", "d", "a", "Y"}}),
                                   GlobalStats(1, {})};
    // Every cut from the bare header up to one byte short of the full record has to throw. Cuts
    // start at 12 because ReadHeader needs a whole header to choose the reader. A reader that
    // returned half-filled data for a single length would be named with its type and cut.
    for (const std::string& r : records)
        for (size_t cut = 12; cut < r.size(); ++cut) {
            const std::string part = r.substr(0, cut);
            EXPECT_ANY_THROW({
                switch (ReadHeader(part).Type) {
                case TCPIP_REGISTER:
                    ReadRegisterRequest(part);
                    break;
                case TCPIP_PROPERTY:
                    ReadProperty(part);
                    break;
                case TCPIP_DEBUG:
                    ReadDebugReport(part);
                    break;
                case TCPIP_REALTIME:
                    // Both statistics records have the type TCPIP_REALTIME, so the sub type has to
                    // choose the reader.
                    if (ReadHeader(part).SubType == REALTIME_GLOBALSTATS)
                        ReadGlobalStats(part);
                    else
                        ReadSourceStats(part);
                    break;
                default:
                    ReadSourceHeaders(part);
                }
            }) << ReadHeader(r).Type
               << " cut at " << cut;
        }
    // A count that the bytes cannot hold.
    std::string lies = DebugReport({});
    // Byte 12 is the low byte of the count, so the empty report now claims 127 lines with no bytes
    // behind them.
    lies[12] = '\x7f';
    EXPECT_THROW(ReadDebugReport(lies), serverlink::TRecordError);
}

// Each case gives a message, the types the handler must see and how the walk must end. Headers
// with false sizes are mixed with a well-formed registration, which shows whether the walk went on
// after a bad record.
TEST(LdapMgmtRecords, TheRequestWalkStepsAsTheServiceDoes) {
    const std::string reg = RegisterRequest(kRegister, 1, "MASTER LDAP CLIENT");
    const struct {
        const char* what;
        std::string message;
        // Written as numbers, so that a renumbered constant fails the test: 3 is keep-alive, 4
        // register, 6 property, 7 realtime and 8 configuration.
        std::vector<uint16_t> types;
        // The two never come together, since the walk stops at whichever it meets first.
        bool fault, unknown;
    } cases[] = {
        {"keep-alive, realtime and configuration are 12 bytes whatever their size says",
         header(500, TCPIP_KEEPALIVE, 1, 1) + header(0, TCPIP_REALTIME, 1, 2) +
             header(3, TCPIP_CONFIGURATION, 3, 3),
         {3, 7, 8},
         false,
         false},
        {"register, debug and property step by their size",
         reg + Property(1, 2, {}) + header(0, TCPIP_REALTIME, 1, 3),
         {4, 6, 7},
         false,
         false},
        {"an unknown type ends the walk",
         header(12, 99, 0, 1) + header(0, TCPIP_REALTIME, 1, 2),
         {99},
         false,
         true},
        {"a size below the header's cannot stall it", header(0, TCPIP_REGISTER, 1, 1) + reg, {}, true, false},
        {"a negative size", header(-12, TCPIP_PROPERTY, 1, 1), {}, true, false},
        {"a size past the message",
         header(0, TCPIP_REALTIME, 1, 1) + reg.substr(0, reg.size() - 1),
         {7},
         true,
         false},
        {"a rest shorter than a header", reg + std::string(11, '\x03'), {4}, true, false},
        {"an empty message", "", {}, false, false},
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so no flag carries over from the one before.
        TWalkResult r;
        EXPECT_EQ(typesWalked(c.message, &r), c.types) << c.what;
        EXPECT_EQ(r.Fault, c.fault) << c.what;
        EXPECT_EQ(r.Unknown, c.unknown) << c.what;
    }
}

// Puts both ways of stepping into one message. The confirmation and the failure have a zero size
// and are passed by their fixed 12 bytes; the rest go by size, including the start and end marks,
// whose size is 12 because HeaderOnly fills it in.
TEST(LdapMgmtRecords, TheAnswerWalkStepsOverConfirmationsAndFailures) {
    const std::string message = Confirmation(1) + Failure(2, frRegistry) + RegistrationInfo(1, {true, 1}) +
                                GlobalStats(3, {}) + HeaderOnly(TCPIP_CONFIGURATION, CFG_START, 4) +
                                SourceProperties(4, {}) + HeaderOnly(TCPIP_CONFIGURATION, CFG_END, 4);
    TWalkResult r;
    // The false selects the answer walk. A wrong step anywhere would read the next header from the
    // wrong place, so the full list of seven types also proves the lengths.
    EXPECT_EQ(typesWalked(message, &r, false), (std::vector<uint16_t>{1, 2, 4, 7, 8, 8, 8}));
    EXPECT_FALSE(r.Fault);
}

TEST(LdapMgmtRecords, PasswordNamesAreSecretInAnyCase) {
    // The names have the word alone, in lower case, in the middle and at the end. The second list
    // has its two halves, which must not match by themselves.
    for (const char* name : {"PASSWORD", "password", "Bind_Password_Old", "LDAP_PASSWORD"})
        EXPECT_TRUE(IsSecretName(name)) << name;
    for (const char* name : {"HOST_NAME", "PASS", "WORD"})
        EXPECT_FALSE(IsSecretName(name)) << name;
}

} // namespace
