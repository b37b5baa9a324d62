// The decoding of the driver's records and the wave layer's notifications: records are handed to
// the decoders as the driver would, after a real login listed the devices.
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/dynlib.h"
#include "voice_fixture.h"

using namespace voicetest;
using E = CTVError;

namespace {

CTLineEventRecord lineEvent(int32_t code, int32_t state, int32_t callId, const char* device = "2001",
                            const char* cli = "", const char* ddi = "", int32_t cause = -1) {
    CTLineEventRecord r{};
    r.PT = code;
    r.ET = state;
    r.CID = callId;
    std::strncpy(r.D, device, sizeof r.D - 1);
    std::strncpy(r.CLI.Number, cli, sizeof r.CLI.Number - 1);
    std::strncpy(r.DDI.Number, ddi, sizeof r.DDI.Number - 1);
    r.EC = cause;
    return r;
}

CTEnvironmentRecord environmentEvent(int32_t type, int32_t event, const char* device = "") {
    CTEnvironmentRecord r{};
    r.P = type;
    r.E = event;
    std::strncpy(r.D, device, sizeof r.D - 1);
    return r;
}

CTMediaRecord mediaEvent(int32_t event, int32_t callId, int32_t detail, int32_t digit = 0) {
    CTMediaRecord r{};
    r.E = event;
    r.C = callId;
    std::strncpy(r.D, "2001", sizeof r.D - 1);
    r.ED = detail;
    r.Digit = digit;
    return r;
}

class VoiceEventsTest : public VoiceLayerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(voice->Connect("", ""), E::CTVERROR_SUCCESS);
        owner.devices.clear();
    }
    void line(const CTLineEventRecord& r) { voice->CTIDeviceEvent(&r); }
    TCTDevice& port() { return *voice->Devices().Find(kPort); }
};

TEST_F(VoiceEventsTest, ChangedCallStatesRaiseTheirDeviceEventOnce) {
    struct Case {
        int32_t state, cause;
        std::optional<CTVDeviceEvent> kind;
    } cases[] = {
        {2, -1, K::CTVDEVICEEVENT_OFFHOOK},
        {3, -1, K::CTVDEVICEEVENT_RINGINGIN},
        {4, -1, K::CTVDEVICEEVENT_RINGINGOUT},
        {5, -1, K::CTVDEVICEEVENT_CONNECTED},
        {10, -1, K::CTVDEVICEEVENT_HELD},
        {11, 3, K::CTVDEVICEEVENT_BUSY},
        {11, 0, K::CTVDEVICEEVENT_FAIL},
        {11, -1, K::CTVDEVICEEVENT_FAIL},
        {7, -1, std::nullopt},
    };
    int32_t id = 100;
    for (const auto& c : cases) {
        ++id;
        owner.devices.clear();
        line(lineEvent(102, c.state, id, kPort, "0123", "2001", c.cause));
        line(lineEvent(102, c.state, id, kPort, "0123", "2001", c.cause)); // unchanged: nothing more
        ASSERT_NE(call(id), nullptr) << c.state;
        if (!c.kind) {
            EXPECT_TRUE(owner.devices.empty()) << c.state;
            continue;
        }
        ASSERT_EQ(owner.devices.size(), 1u) << c.state;
        const DeviceEvent& e = owner.devices[0];
        EXPECT_EQ(e.kind, *c.kind) << c.state << " cause " << c.cause;
        EXPECT_EQ(e.device, kPort);
        EXPECT_EQ(e.callId, id);
        EXPECT_EQ(e.cli, "0123");
        EXPECT_EQ(e.ddi, "2001");
        EXPECT_TRUE(e.status);
    }

    // An on-hook call that was never seen is made, reported and freed again.
    owner.devices.clear();
    const size_t calls = port().Connections.Count();
    line(lineEvent(102, 1, 999));
    ASSERT_EQ(owner.devices.size(), 1u);
    EXPECT_EQ(owner.devices[0].kind, K::CTVDEVICEEVENT_ONHOOK);
    EXPECT_EQ(port().Connections.Count(), calls);
}

TEST_F(VoiceEventsTest, InformationChangesReplaceTheNumbersTheMaskNames) {
    line(lineEvent(102, 5, 7, kPort, "0123", "2001"));
    owner.devices.clear();
    struct Case {
        int32_t code, mask;
        const char *cli, *ddi;       // in the record
        const char *newCli, *newDdi; // the call's afterwards
        size_t events;
    } cases[] = {
        {110, 0x0C, "0456", "2099", "0456", "2099", 1}, // both, in one event
        {110, 0x08, "0789", "9999", "0789", "2099", 1}, {110, 0x04, "1111", "2222", "0789", "2222", 1},
        {110, 0x01, "3333", "4444", "0789", "2222", 0}, // the caller only: nothing
        {103, 0x0C, "3333", "4444", "0789", "2222", 0}, // another code: nothing
    };
    for (const auto& c : cases) {
        owner.devices.clear();
        line(lineEvent(c.code, c.mask, 7, kPort, c.cli, c.ddi));
        TCTConnection* conn = call(7);
        EXPECT_EQ(conn->CLI, c.newCli) << c.code << " " << c.mask;
        EXPECT_EQ(conn->DDI, c.newDdi) << c.code << " " << c.mask;
        EXPECT_EQ(owner.count(K::CTVDEVICEEVENT_DATA), c.events) << c.code << " " << c.mask;
    }
    EXPECT_EQ(call(7)->State, 5) << "no state change";

    // A device the driver did not list: nothing, and no call.
    owner.devices.clear();
    line(lineEvent(102, 3, 8, "9999"));
    line(lineEvent(110, 0x0C, 8, "9999"));
    EXPECT_TRUE(owner.devices.empty());
    EXPECT_EQ(voice->Devices().Find("9999"), nullptr);
}

TEST_F(VoiceEventsTest, EnvironmentEventsSetTheDeviceFlags) {
    struct Case {
        int32_t type, event;
        CTVDeviceEvent kind;
        bool status;
        bool TCTDevice::*flag;
    } cases[] = {
        {SEVT_MONITOR, EEVT_ON, K::CTVDEVICEEVENT_MONITOR, true, &TCTDevice::Monitored},
        {SEVT_MONITOR, EEVT_OFF, K::CTVDEVICEEVENT_MONITOR, false, &TCTDevice::Monitored},
        {SEVT_DEVICE, EEVT_INSERVICE, K::CTVDEVICEEVENT_SERVICE, true, &TCTDevice::InService},
        {SEVT_DEVICE, EEVT_OUTOFSERVICE, K::CTVDEVICEEVENT_SERVICE, false, &TCTDevice::InService},
        {SEVT_DEVICE, EEVT_CREATED, K::CTVDEVICEEVENT_EXISTS, true, &TCTDevice::Exists},
        {SEVT_DEVICE, EEVT_DELETED, K::CTVDEVICEEVENT_EXISTS, false, &TCTDevice::Exists},
    };
    for (const auto& c : cases) {
        owner.devices.clear();
        port().*c.flag = !c.status;
        const CTEnvironmentRecord r = environmentEvent(c.type, c.event, kPort);
        voice->CTEnvironmentEvent(&r);
        ASSERT_EQ(owner.devices.size(), 1u) << c.type << "/" << c.event;
        EXPECT_EQ(owner.devices[0].kind, c.kind);
        EXPECT_EQ(owner.devices[0].status, c.status);
        EXPECT_EQ(owner.devices[0].callId, -1);
        EXPECT_EQ(port().*c.flag, c.status);
    }
    owner.devices.clear();
    const CTEnvironmentRecord unknown = environmentEvent(SEVT_MONITOR, EEVT_ON, "9999");
    voice->CTEnvironmentEvent(&unknown);
    EXPECT_TRUE(owner.devices.empty());
}

TEST_F(VoiceEventsTest, ASecondLoginEmptiesTheDevicesAndLeavesNoPortLinked) {
    line(lineEvent(102, 5, 7));
    TCTConnection* conn = call(7);
    TVoicePort& out = voice->OutPorts()[0];
    out.Connection = conn;
    conn->OutPort = &out;
    port().Monitored = true;
    owner.devices.clear();
    const CTEnvironmentRecord login = environmentEvent(SEVT_LOGIN, EEVT_ON);
    voice->CTEnvironmentEvent(&login);
    EXPECT_EQ(out.Connection, nullptr);
    EXPECT_EQ(call(7), nullptr);
    EXPECT_FALSE(port().Monitored) << "a new device";
    ASSERT_EQ(owner.devices.size(), 2u);
    EXPECT_EQ(owner.count(K::CTVDEVICEEVENT_NOTIFY), 2u);
}

TEST_F(VoiceEventsTest, MediaAndWaveNotificationsReachOnlyTheirCalls) {
    line(lineEvent(102, 5, 7));
    TCTConnection* conn = call(7);

    const CTMediaRecord generated = mediaEvent(202, 7, 4, '5');
    voice->CTMediaEvent(&generated);
    const CTMediaRecord otherCall = mediaEvent(201, 8, 4, '6');
    voice->CTMediaEvent(&otherCall);
    ASSERT_EQ(owner.digits.size(), 1u);
    EXPECT_EQ(owner.digits[0].kind, CTVDigitEvent::CTVDIGITEVENT_GENERATED);
    EXPECT_EQ(owner.digits[0].digit, '5');

    // A silence while the call plays changes nothing.
    conn->Operation = VoiceOperation::Playing;
    owner.traces.clear();
    const CTMediaRecord silence = mediaEvent(203, 7, kToneSilence, 3000);
    voice->CTMediaEvent(&silence);
    EXPECT_EQ(conn->Operation, VoiceOperation::Playing);
    EXPECT_FALSE(owner.traced("TMediaStopRecord()"));
    EXPECT_TRUE(owner.traced("MEVT_TONE_MON\",\"TT_SILENCE\""));
    conn->Operation = VoiceOperation::None;

    // The end of a play whose call hung up resets the port and raises nothing.
    TVoicePort& out = voice->OutPorts()[0];
    out.MHwnd = 77;
    out.State = VoiceOperation::Playing;
    voiceserver::wave::TMediaEventRecord finished;
    finished.code = static_cast<uint32_t>(voiceserver::wave::MediaCode::PlayFinished);
    finished.MHwnd = 77;
    voice->VoiceEvent(finished);
    EXPECT_EQ(out.MHwnd, kNoMediaHandle);
    EXPECT_EQ(out.State, VoiceOperation::None);
    EXPECT_TRUE(owner.voices.empty());
}

// The login's arguments, as a stand-in driver receives them.
TEST_F(VoiceLayerTest, TheLoginNamesTheApplicationAndTheDriverAndKeepsThePasswordOutOfTheTrace) {
    namespace fs = std::filesystem;
    const fs::path libdir = dir / "lib";
    fs::create_directories(libdir);
    setenv("CALLPLEXA_LIBDIR", libdir.c_str(), 1);
    EXPECT_EQ(voice->Connect("", ""), E::CTVERROR_NOCTLOGIN) << "no driver installed";

    fs::create_symlink(VOICE_FAKE_DRIVER, libdir / "libvstapi2x.so");
    platform::DynamicLibrary fake;
    ASSERT_TRUE(fake.load(VOICE_FAKE_DRIVER));
    auto log = fake.function<const char* (*)()>("fakedriver_log");
    fake.function<void (*)()>("fakedriver_clear")();
    ASSERT_EQ(voice->Connect("operator", "s3cret"), E::CTVERROR_SUCCESS);
    EXPECT_NE(std::string(log()).find(
                  "TTAPILoginServer(0,'operator','CTVoice','VEL CTI; TAPI 2.x Driver Interface','s3cret')"),
              std::string::npos)
        << log();
    EXPECT_TRUE(owner.traced("  Login:\"operator\""));
    for (const auto& t : owner.traces)
        EXPECT_EQ(t.find("s3cret"), std::string::npos) << t;
}

} // namespace
