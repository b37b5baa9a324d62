// The binding against stand-in drivers: which installed files count as drivers, what binds when
// exports are missing, the login's checks, forwarding with its defaults, and the callbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/ctbinding/tsapi.h"
#include "platform/dynlib.h"

using namespace console;
namespace fs = std::filesystem;

namespace {

// The stand-in's own exports, reached through a second handle of the same file.
struct Fake {
    platform::DynamicLibrary library;
    const char* (*log)() = nullptr;
    void (*clear)() = nullptr;
    void (*setResult)(int32_t) = nullptr;
    void (*fire)() = nullptr;

    explicit Fake(const char* path) {
        EXPECT_TRUE(library.load(path)) << library.error();
        log = library.function<const char* (*)()>("fakedriver_log");
        clear = library.function<void (*)()>("fakedriver_clear");
        setResult = library.function<void (*)(int32_t)>("fakedriver_set_result");
        fire = library.function<void (*)()>("fakedriver_fire");
        clear();
    }
    std::string calls() const { return log(); }
};

class TsapiBinding : public ::testing::Test {
protected:
    // Lays out an installation's library folder with `files` (name -> file it links to, or "" for
    // a file that is no library) and points the binding at it.
    void install(const std::vector<std::pair<std::string, std::string>>& files) {
        fs::path dir = fs::path(CTBINDING_TEST_WORKDIR) /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& [name, target] : files) {
            if (target.empty())
                std::ofstream(dir / name) << "not a library\n";
            else
                fs::create_symlink(target, dir / name);
        }
        setenv("CALLPLEXA_LIBDIR", dir.c_str(), 1);
    }
    void TearDown() override { setenv("CALLPLEXA_LIBDIR", CTBINDING_TEST_LIBDIR, 1); }
};

TEST_F(TsapiBinding, EnumServersListsTheFilesThatLoadAndBind) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"only 2.x", {{"libvstapi2x.so", CTBINDING_FAKE_FULL}}, {kDriverDescription2x}},
        {"only 1.4", {{"libvstapi14.so", CTBINDING_FAKE_NO_OPTIONAL}}, {kDriverDescription14}},
        {"both",
         {{"libvstapi2x.so", CTBINDING_FAKE_FULL}, {"libvstapi14.so", CTBINDING_FAKE_FULL}},
         {kDriverDescription14, kDriverDescription2x}},
        {"lacking a required export", {{"libvstapi2x.so", CTBINDING_FAKE_NO_PICKUP}}, {}},
        {"lacking optional exports",
         {{"libvstapi2x.so", CTBINDING_FAKE_NO_OPTIONAL}},
         {kDriverDescription2x}},
        {"no library", {{"libvstapi2x.so", ""}}, {}},
        {"other names",
         {{"vstapi2x.dll", CTBINDING_FAKE_FULL}, {"libvstapi2x.so.1", CTBINDING_FAKE_FULL}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.files);
        TTSAPI api;
        std::vector<std::string> listed;
        EXPECT_EQ(api.TEnumServers(&listed), c.listed.empty() ? -1 : 0);
        EXPECT_EQ(listed, c.listed);
        const bool found14 = api.Found14(), found2x = api.Found2x();
        EXPECT_EQ(found14 || found2x, !c.listed.empty());
        // Without a list the flags come out the same, and the probe leaves no driver loaded.
        EXPECT_EQ(api.TEnumServers(), c.listed.empty() ? -1 : 0);
        EXPECT_EQ(api.Found14(), found14);
        EXPECT_EQ(api.Found2x(), found2x);
        EXPECT_FALSE(DriverLoaded(api.driver()));
        EXPECT_EQ(api.TLogOutServer(), -1);
    }
}

TEST(TsapiLoadDriver, BindsOptionalEntriesWhereTheyExistAndNamesWhatIsMissing) {
    DriverHandle full;
    ASSERT_TRUE(LoadDriver(full, CTBINDING_FAKE_FULL, true));
#define CHECK_BOUND(name, kind) EXPECT_NE(full.name, nullptr) << #name;
    TSAPI_BOUND_EXPORTS(CHECK_BOUND)
#undef CHECK_BOUND

    // One missing message-waiting export leaves the whole group empty; other optional entries
    // are left empty one by one.
    DriverHandle partial;
    ASSERT_TRUE(LoadDriver(partial, CTBINDING_FAKE_NO_OPTIONAL, false));
    EXPECT_EQ(partial.TTAPIGetMWI, nullptr);
    EXPECT_EQ(partial.TTAPIQueryMWI, nullptr);
    EXPECT_EQ(partial.TTAPISetMWI, nullptr);
    EXPECT_EQ(partial.TTAPIDialFAC, nullptr);
    EXPECT_EQ(partial.TTAPIConferenceTransfer, nullptr);
    EXPECT_NE(partial.TTAPIDialCMC, nullptr);
    EXPECT_NE(partial.TTAPIDeflectCallFACCMC, nullptr);
    EXPECT_NE(partial.TTAPIPickupCall, nullptr);

    DriverHandle lacking;
    EXPECT_FALSE(LoadDriver(lacking, CTBINDING_FAKE_NO_PICKUP, false));
    EXPECT_FALSE(DriverLoaded(lacking));
    EXPECT_EQ(lacking.TTAPILoginServer, nullptr);
    try {
        LoadDriver(lacking, CTBINDING_FAKE_NO_PICKUP, true);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot find DLL function TTAPIPickupCall");
    }
    EXPECT_FALSE(DriverLoaded(lacking));

    // A failed load also releases what the handle held before.
    ASSERT_TRUE(LoadDriver(lacking, CTBINDING_FAKE_FULL, false));
    try {
        LoadDriver(lacking, "/no/such/libvstapi2x.so", true);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to load DLL /NO/SUCH/LIBVSTAPI2X.SO");
    }
    EXPECT_FALSE(DriverLoaded(lacking));
    EXPECT_EQ(lacking.TTAPIMakeCall, nullptr);
}

TEST(TsapiUnbound, EveryMethodAnswersItsDefaultAndCallsNothing) {
    TTSAPI api;
    CTEnvironmentProperty property{};
    int32_t wave = 0;
    EXPECT_EQ(api.TLogOutServer(), -1);
    EXPECT_FALSE(api.IsLoggedIn());
    EXPECT_FALSE(api.SetFirstDeviceInList());
    EXPECT_FALSE(api.SetNextDeviceInList());
    EXPECT_EQ(api.GetCurrentDeviceInList(), nullptr);
    EXPECT_FALSE(api.IsDeviceMonitored("1000"));
    EXPECT_EQ(api.MonitorStartDevice("1000", MT_CONTROL), -1);
    EXPECT_EQ(api.MonitorStopDevice("1000"), -1);
    EXPECT_EQ(api.MonitorStopAll(), -1);
    EXPECT_EQ(api.TMakeCall("1000", "2000"), -1);
    EXPECT_EQ(api.TAnswerCall(1, "1000"), -1);
    EXPECT_EQ(api.TRetrieveCall(1, "1000"), -1);
    EXPECT_EQ(api.TClearCall(1, "1000"), -1);
    EXPECT_EQ(api.TAlternateCall(1, 2, "1000"), -1);
    EXPECT_EQ(api.TConsultationTransfer(1, "1000", "2000"), -1);
    EXPECT_EQ(api.TBlindTransfer(1, "1000", "2000"), -1);
    EXPECT_EQ(api.TDirectTransfer(1, 2, "1000"), -1);
    EXPECT_EQ(api.TConferenceCall(1, 2, "1000"), -1);
    EXPECT_EQ(api.TConferenceTransfer(1, "1000", "2000"), -1);
    EXPECT_EQ(api.TSnapshotDeviceState("1000"), -1);
    EXPECT_EQ(api.TMediaGenerateDigit(1, "1000", '5', 0), -1);
    EXPECT_EQ(api.TSetEnvironmentProperty(&property), -1);
    EXPECT_EQ(api.TGetEnvironmentProperty(), nullptr);
    EXPECT_EQ(api.GetCallWaveIdentifier(1, "1000", "wave/out", &wave), -1);
    EXPECT_EQ(api.LineMonitorDigits(1, "1000", 1), -1);
    EXPECT_EQ(api.LineMonitorTone(1, "1000", 1, 100), -1);
    // Handlers set without a driver are only stored.
    api.SetLineEventCBProc([](const CTLineEventRecord*) {});
    api.SetDebugCBProc([](int32_t, const std::string&) {});
    EXPECT_TRUE(api.OnLineEvent);
    EXPECT_TRUE(api.OnDebugEvent);
}

TEST_F(TsapiBinding, LoginChecksTheDescriptionAndRegistersTheHandlersSet) {
    install({{"libvstapi2x.so", CTBINDING_FAKE_FULL}});
    Fake fake(CTBINDING_FAKE_FULL);
    TTSAPI api;
    api.SetDebugCBProc([](int32_t, const std::string&) {});
    api.SetEnvironmentEventCBProc([](const CTEnvironmentRecord*) {});

    for (const char* description :
         {"VEL CTI; TAPI 2.X Driver Interface", "vel cti; tapi 2.x driver interface",
          "VEL CTI; TAPI 2.x Driver Interface ", "", kDriverDescription14}) {
        EXPECT_EQ(api.TLoginServer(0, "", "", description, ""), -1) << description;
        EXPECT_FALSE(DriverLoaded(api.driver())) << description;
    }
    EXPECT_EQ(fake.calls(), "");

    ASSERT_EQ(api.TLoginServer(7, "user", "Console", kDriverDescription2x, "pw"), 0);
    EXPECT_EQ(fake.calls(),
              "TTAPISetDebugCBProc(ptr)\n"
              "TTAPISetEnvironmentEventCBProc(ptr)\n"
              "TTAPILoginServer(7,'user','Console','VEL CTI; TAPI 2.x Driver Interface','pw')\n");

    // Logged in already: refused before any login call.
    fake.clear();
    fake.setResult(1);
    EXPECT_EQ(api.TLoginServer(7, "user", "Console", kDriverDescription2x, "pw"), -1);
    EXPECT_EQ(fake.calls(), "TTAPIIsLoggedIn()\n");

    // A driver that refuses the login.
    TTSAPI second;
    fake.clear();
    fake.setResult(-11);
    EXPECT_EQ(second.TLoginServer(0, "", "", kDriverDescription2x, ""), -1);
    fake.clear();
    fake.setResult(3);
    EXPECT_EQ(second.TLoginServer(0, "", "", kDriverDescription2x, ""), -1);
}

TEST_F(TsapiBinding, MethodsForwardTheirArgumentsInOrder) {
    install({{"libvstapi2x.so", CTBINDING_FAKE_FULL}});
    Fake fake(CTBINDING_FAKE_FULL);
    TTSAPI api;
    ASSERT_EQ(api.TLoginServer(0, "", "", kDriverDescription2x, ""), 0);
    CTEnvironmentProperty property{};
    int32_t wave = 0;

    struct Case {
        std::function<int()> call;
        const char* logged;
    };
    const Case cases[] = {
        {[&] { return api.TLogOutServer(); }, "TTAPILogoutServer()"},
        {[&] { return int(api.IsLoggedIn()); }, "TTAPIIsLoggedIn()"},
        {[&] { return int(api.SetFirstDeviceInList()); }, "TTAPISetFirstDeviceInList()"},
        {[&] { return int(api.SetNextDeviceInList()); }, "TTAPISetNextDeviceInList()"},
        {[&] { return api.GetCurrentDeviceInList() ? 1 : 0; }, "TTAPIGetCurrentDeviceInList()"},
        {[&] { return int(api.IsDeviceMonitored("1000")); }, "TTAPIDeviceMonitored('1000')"},
        {[&] { return api.MonitorStartDevice("1000", MT_CONTROL); }, "TTAPIStartMonitor('1000',2)"},
        {[&] { return api.MonitorStopDevice("1000"); }, "TTAPIStopMonitor('1000')"},
        {[&] { return api.MonitorStopAll(); }, "TTAPIStopMonitorAll()"},
        {[&] { return api.TMakeCall("1000", "2000"); }, "TTAPIMakeCall('1000','2000')"},
        {[&] { return api.TAnswerCall(11, "1000"); }, "TTAPIAnswerCall(11,'1000')"},
        {[&] { return api.TRetrieveCall(11, "1000"); }, "TTAPIRetrieveCall(11,'1000')"},
        {[&] { return api.TClearCall(11, "1000"); }, "TTAPIClearCall(11,'1000')"},
        {[&] { return api.TAlternateCall(11, 12, "1000"); }, "TTAPIAlternateCall(11,12,'1000')"},
        {[&] { return api.TConsultationTransfer(11, "1000", "2000"); },
         "TTAPIConsultationTransfer(11,'1000','2000')"},
        {[&] { return api.TBlindTransfer(11, "1000", "2000"); }, "TTAPIBlindTransfer(11,'1000','2000')"},
        {[&] { return api.TDirectTransfer(11, 12, "1000"); }, "TTAPIDirectTransfer(11,12,'1000')"},
        {[&] { return api.TConferenceCall(11, 12, "1000"); }, "TTAPIConferenceCall(11,12,'1000')"},
        {[&] { return api.TConferenceTransfer(11, "1000", "2000"); },
         "TTAPIConferenceTransfer(11,'1000','2000')"},
        {[&] { return api.TSnapshotDeviceState("1000"); }, "TTAPISnapshotDeviceState('1000')"},
        {[&] { return api.TMediaGenerateDigit(11, "1000", 0xB5, 2); },
         "TTAPILineGenerateDigit(11,'1000',181,2)"},
        {[&] { return api.TSetEnvironmentProperty(&property); }, "TTAPISetEnvironmentProperty(ptr)"},
        {[&] { return api.TGetEnvironmentProperty() ? 1 : 0; }, "TTAPIGetEnvironmentProperty()"},
        {[&] { return api.GetCallWaveIdentifier(11, "1000", "wave/in", &wave); },
         "TTAPIGetCallWaveIdentifier(11,'1000','wave/in',ptr)"},
        {[&] { return api.LineMonitorDigits(11, "1000", 4); }, "TTAPILineMonitorDigits(11,'1000',4)"},
        {[&] { return api.LineMonitorTone(11, "1000", 3, 250); }, "TTAPILineMonitorTone(11,'1000',3,250)"},
    };
    for (const Case& c : cases) {
        fake.clear();
        fake.setResult(0);
        EXPECT_EQ(c.call(), 0) << c.logged;
        EXPECT_EQ(fake.calls(), std::string(c.logged) + "\n");
    }

    // Results pass through as they are, except the snapshot's, which is 0 or -1.
    fake.setResult(42);
    EXPECT_EQ(api.TMakeCall("1000", "2000"), 42);
    EXPECT_EQ(api.MonitorStartDevice("1000", MT_MONITOR), 42);
    EXPECT_TRUE(api.IsLoggedIn());
    EXPECT_EQ(api.TSnapshotDeviceState("1000"), -1);
    fake.setResult(-13);
    EXPECT_EQ(api.TClearCall(1, "1000"), -13);
    EXPECT_EQ(api.TSnapshotDeviceState("1000"), -1);
}

TEST_F(TsapiBinding, ConferenceTransferIsRefusedByADriverWithoutIt) {
    install({{"libvstapi2x.so", CTBINDING_FAKE_NO_OPTIONAL}});
    Fake fake(CTBINDING_FAKE_NO_OPTIONAL);
    TTSAPI api;
    ASSERT_EQ(api.TLoginServer(0, "", "", kDriverDescription2x, ""), 0);
    fake.clear();
    EXPECT_EQ(api.TConferenceTransfer(11, "1000", "2000"), -1);
    EXPECT_EQ(api.TMakeCall("1000", "2000"), 0);
    EXPECT_EQ(fake.calls(), "TTAPIMakeCall('1000','2000')\n");
}

TEST_F(TsapiBinding, CallbacksReachTheHandlersOfTheLastInstance) {
    install({{"libvstapi2x.so", CTBINDING_FAKE_FULL}});
    Fake fake(CTBINDING_FAKE_FULL);
    std::vector<std::string> got;
    auto record = [&got](const char* what) { got.push_back(what); };

    TTSAPI first;
    first.SetLineEventCBProc([&](const CTLineEventRecord*) { record("first line"); });
    ASSERT_EQ(first.TLoginServer(0, "", "", kDriverDescription2x, ""), 0);
    fake.fire();
    EXPECT_EQ(got, std::vector<std::string>{"first line"});

    // Handlers set after the login are registered with the driver at once.
    fake.clear();
    first.SetDebugCBProc([&](int32_t level, const std::string& text) {
        record((std::to_string(level) + " " + text).c_str());
    });
    first.SetEnvironmentEventCBProc([&](const CTEnvironmentRecord*) { record("environment"); });
    first.SetConfirmationEventCBProc(
        [&](const CTConfirmationRecord*) { throw std::runtime_error("handler"); });
    first.SetMediaEventCBProc([&](const CTMediaRecord*) { record("media"); });
    EXPECT_EQ(fake.calls(), "TTAPISetDebugCBProc(ptr)\nTTAPISetEnvironmentEventCBProc(ptr)\n"
                            "TTAPISetConfirmationEventCBProc(ptr)\nTTAPISetMediaEventCBProc(ptr)\n");
    got.clear();
    fake.fire(); // the confirmation handler's exception stays in the callback
    EXPECT_EQ(got, (std::vector<std::string>{"first line", "environment", "media", "2 fake"}));

    // The instance made last receives the callbacks; once it is gone, nobody does.
    got.clear();
    {
        TTSAPI second;
        second.OnLineEvent = [&](const CTLineEventRecord*) { record("second line"); };
        fake.fire();
        EXPECT_EQ(got, std::vector<std::string>{"second line"});
        EXPECT_EQ(TTSAPI::instance(), &second);
    }
    EXPECT_EQ(TTSAPI::instance(), nullptr);
    got.clear();
    fake.fire();
    EXPECT_TRUE(got.empty());
}

} // namespace
