#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/agent/agent_requests.h"
#include "serverlink/message_frame.h"
#include "serverlink/scramble.h"

namespace console::agent {
namespace {

std::string le16(uint16_t v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
std::string le32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

TEST(AgentRequests, LoginIsTheFixed120ByteRecordAndItsFrameStartsWithItsLength) {
    const std::string r = buildLogin(0x70000001, "op1", "pw", 2, "2001", 2);
    std::string expected(120, '\0');
    expected.replace(0, 8, le16(3) + le16(0) + le32(0x70000001));
    expected.replace(8, 2, le16(4));
    expected.replace(10, 3, "op1");
    const std::string scrambled = serverlink::ScrambleText("pw");
    expected.replace(51, scrambled.size(), scrambled);
    expected[72] = 2;
    expected.replace(73, 4, "2001");
    expected.replace(116, 4, le32(2));
    EXPECT_EQ(r, expected);
    EXPECT_NE(r.find("pw"), 51u) << "the password travels scrambled";

    std::string frame;
    ASSERT_TRUE(
        serverlink::appendFrame(frame, serverlink::TMessageFormatType::mftDWORD, 4, r.data(), r.size()));
    EXPECT_EQ(frame.substr(0, 4), std::string("\x78\x00\x00\x00", 4));
    EXPECT_EQ(frame.size(), 124u);
}

TEST(AgentRequests, LoginCorrectsAgentTypeAndCutsNames) {
    for (int32_t t : {0, 4, -1, 99})
        EXPECT_EQ(buildLogin(1, "a", "b", 0, "c", t).substr(116, 4), le32(1)) << t;
    for (int32_t t : {1, 2, 3})
        EXPECT_EQ(buildLogin(1, "a", "b", 0, "c", t).substr(116, 4), le32(t)) << t;
    const std::string name(50, 'N');
    const std::string r = buildLogin(1, name, "pw", 0, std::string(45, '7'), 1);
    EXPECT_EQ(r.substr(10, 41), std::string(40, 'N') + '\0');
    EXPECT_EQ(r.substr(73, 41), std::string(40, '7') + '\0');
    EXPECT_EQ(r.size(), 120u);
}

TEST(AgentRequests, CallControlNumberRules) {
    const std::string make = buildCallControl(5, "2001", callop::Make, 0, -1, -1, std::string(45, '9'));
    ASSERT_EQ(make.size(), 120u);
    EXPECT_EQ(make.substr(52, 4), le32(5));
    EXPECT_EQ(make[68], 1);
    EXPECT_EQ(make.substr(72, 4), le32(40));
    EXPECT_EQ(make.substr(76, 41), std::string(40, '9') + '\0');

    const std::string answer = buildCallControl(6, "2001", callop::Answer, 0, 77, -1, kNoNumber);
    EXPECT_EQ(answer[68], 0);
    EXPECT_EQ(answer.substr(72, 4), le32(-1));
    EXPECT_EQ(answer.substr(64, 4), le32(-1));
    EXPECT_EQ(answer[76], 0);
}

TEST(AgentRequests, VariableRecordsStateTheirLength) {
    const std::string p = buildDataPacket(100, 9, "", "2001", 42, 0, "LBL", "DATA!");
    ASSERT_EQ(p.size(), 72u + 4 + 4 + 3 + 4 + 5);
    EXPECT_EQ(p.substr(64, 4), le32(1));
    EXPECT_EQ(p.substr(68, 4), le32(static_cast<int32_t>(p.size() - 72)));
    EXPECT_EQ(p.substr(72), le32(0) + le32(3) + "LBL" + le32(5) + "DATA!");

    const std::string v = buildModuleVersion(3, "CONSOLE", "1.2");
    EXPECT_EQ(v.substr(8, 2), le16(2 + 7 + 2 + 3));
    EXPECT_EQ(v.substr(12), le16(7) + "CONSOLE" + le16(3) + "1.2");
}

TEST(AgentRequests, ContactStatusKeepsItsSizeAndCutsTheAlternateNumber) {
    const std::string r = buildContactStatus(1, "S", "C", "P", "notes", 45000.5, std::string(60, '5'));
    ASSERT_EQ(r.size(), 360u);
    EXPECT_EQ(r.substr(0, 2), le16(0x0141));
    EXPECT_EQ(r.substr(312, 48), std::string(47, '5') + '\0');
    double d = 0;
    std::memcpy(&d, r.data() + 304, 8);
    EXPECT_EQ(d, 45000.5);
}

} // namespace
} // namespace console::agent
