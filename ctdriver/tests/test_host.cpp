// The CT driver as a host sees it: loaded by path, five callbacks, login and logout with their
// events, the device walk over the simulated switch's lines, naming, versions and failures.
#include "driver_host.h"

#include <atomic>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi.h"
#include "platform/tapi_control.h"

using namespace hosttest;

namespace {

// Returns the simulator's log as one string per request, oldest first. An empty log gives an empty
// vector, so callers using front() rely on at least one request having been made.
std::vector<std::string> requestLog() {
    // The first call only asks for the length; the extra byte takes the terminator, which is cut
    // off again after the second call.
    std::string text(tapisim_log(nullptr, 0) + 1, '\0');
    tapisim_log(text.data(), text.size());
    text.resize(text.size() - 1);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The last line may lack a newline. A log that ends in one adds no empty entry, because
        // the loop stops once start reaches the end.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int countRequests(const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, so a name
    // appearing later in a request is not counted.
    for (const std::string& l : requestLog())
        n += l.rfind(prefix, 0) == 0;
    return n;
}

// The simulator's reply is printed on failure. The ASSERT leaves only this function, so the test
// itself continues.
void command(const std::string& text) {
    char reply[256];
    ASSERT_EQ(tapisim_command(text.c_str(), reply, sizeof reply), 0) << text << " -> " << reply;
}

// All tests share one loaded driver, while the simulator, the recorded events and the callbacks
// are renewed for each. Whatever the driver keeps beyond a logout, such as its environment
// property, therefore carries over into later tests.
class DriverHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        driver = new Driver;
        ASSERT_TRUE(driver->load()) << driver->library.error();
    }
    static void TearDownTestSuite() {
        delete driver;
        driver = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(driver, nullptr);
        // Simulator and recorder are emptied before the callbacks are registered, so a test starts
        // without anything left from the one before.
        tapisim_reset();
        g_received.clear();
        registerAll(*driver);
    }
    void TearDown() override {
        // Logging out without a session answers -1, hence the question first. A test that stopped
        // halfway would otherwise leave its session open, and the next login would be refused.
        if (driver->TTAPIIsLoggedIn())
            driver->TTAPILogoutServer();
        registerNone(*driver);
    }
    // Both list calls answer 1 as long as there is a current device. The limit of 100 names ends
    // the walk if the driver never reports the end.
    std::vector<std::string> walk() {
        std::vector<std::string> names;
        for (int more = driver->TTAPISetFirstDeviceInList(); more == 1 && names.size() < 100;
             more = driver->TTAPISetNextDeviceInList()) {
            const char* name = driver->TTAPIGetCurrentDeviceInList();
            // The name is copied before the walk moves on. A null name is recorded as text, so it
            // shows up as a difference in the comparison.
            names.push_back(name ? name : "(null)");
        }
        return names;
    }
    static void addLine(const char* name, std::vector<const char*> addresses, uint32_t media = 0) {
        ASSERT_GE(tapisim_add_line(name, "Simulated Switch", addresses.data(),
                                   static_cast<int>(addresses.size()), media),
                  0);
    }

    static Driver* driver;
    // As a fixture member it is built before SetUp and destroyed after TearDown, so it still
    // exists during the logout there.
    platform::PollLoop loop; // the host thread's loop, through which the line API reaches the driver
};

Driver* DriverHost::driver = nullptr;

TEST_F(DriverHost, ExportsEverythingByName) {
    // The count is exact, so an export gained or lost both show up here.
    EXPECT_EQ(driver->bound, 67);
}

TEST_F(DriverHost, LoginReportsOnceAndRefusesASecondLogin) {
    // A logout without a session is refused and must not raise a logout event.
    EXPECT_EQ(driver->TTAPILogoutServer(), -1);
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 0);
    EXPECT_TRUE(g_received.environment.empty());

    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 1);
    ASSERT_EQ(g_received.environment.size(), 1u);
    // This refers to the element inside the recorder and is read only before the logout adds a
    // second record.
    const CTEnvironmentRecord& on = g_received.environment[0];
    EXPECT_EQ(on.P, SEVT_LOGIN);
    EXPECT_EQ(on.E, EEVT_ON);
    EXPECT_EQ(on.S, 10);
    EXPECT_STREQ(on.D, "");
    EXPECT_STREQ(on.SerialNo, "");
    EXPECT_TRUE(g_received.traced("ENV - D:, P:2, E:10, S:10", 2));
    EXPECT_NE(requestLog().front().find("app=\"Vel TAPI\""), std::string::npos);

    // The refused login leaves the running session alone: it stays logged in, there is no second
    // event, and the line API is not initialised again.
    EXPECT_EQ(login(*driver), -1);
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 1);
    EXPECT_EQ(g_received.environment.size(), 1u);
    EXPECT_EQ(countRequests("lineInitializeExA"), 1);

    ASSERT_EQ(driver->TTAPILogoutServer(), 0);
    ASSERT_EQ(g_received.environment.size(), 2u);
    EXPECT_EQ(g_received.environment[1].P, SEVT_LOGIN);
    EXPECT_EQ(g_received.environment[1].E, EEVT_OFF);
    EXPECT_EQ(g_received.environment[1].S, 11);
    // Only the presence of each text is checked, not the order in which they were traced.
    for (const char* t :
         {"CTAPILogoutServer()", "CTAPIStopMonitorAll>'STARTING'", "CTAPIStopMonitorAll>'COMPLETED'",
          "Line Cleardown>'STARTING'", "Calls Cleardown>'COMPLETED'", "CTAPILogoutServer=0h"})
        EXPECT_TRUE(g_received.traced(t)) << t;
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 0);
    EXPECT_EQ(driver->TTAPILogoutServer(), -1);
    // The second logout was refused before reaching the line API, so the count stays at one.
    EXPECT_EQ(countRequests("lineShutdown"), 1);
}

TEST_F(DriverHost, WalksTheAddressesOfAllLinesInOrder) {
    addLine("First", {"1000", "1001"});
    addLine("Second", {"2000"});
    EXPECT_EQ(driver->TTAPIGetCurrentDeviceInList(), nullptr);
    ASSERT_EQ(login(*driver), 0);
    EXPECT_TRUE(g_received.traced("Line Count = =2h"));
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000", "1001", "2000"}));
    // Stepping past the last device answers 0 and leaves no current device.
    EXPECT_EQ(driver->TTAPISetNextDeviceInList(), 0);
    EXPECT_EQ(driver->TTAPIGetCurrentDeviceInList(), nullptr);
    EXPECT_EQ(driver->TTAPIDeviceRegisterred("1001"), 1);
    // Names are compared exactly; a trailing space already makes it another device.
    EXPECT_EQ(driver->TTAPIDeviceRegisterred("1001 "), 0);
    EXPECT_EQ(driver->TTAPIDeviceRegisterred(nullptr), 0);
    EXPECT_EQ(driver->TTAPIDeviceMonitored("1001"), 0);
    // Puts the walk back on a device, so that the null after the logout shows the logout itself
    // clearing the position.
    EXPECT_EQ(driver->TTAPISetFirstDeviceInList(), 1);
    ASSERT_EQ(driver->TTAPILogoutServer(), 0);
    EXPECT_EQ(driver->TTAPIGetCurrentDeviceInList(), nullptr);
    EXPECT_EQ(driver->TTAPIDeviceRegisterred("1001"), 0);

    // A line without addresses ends the walk there.
    tapisim_reset();
    addLine("First", {"1000", "1001"});
    addLine("Empty", {});
    addLine("Third", {"3000"});
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000", "1001"}));
}

TEST_F(DriverHost, LoginWithoutLinesHasAnEmptyDeviceList) {
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(driver->TTAPISetFirstDeviceInList(), 0);
    EXPECT_EQ(driver->TTAPIGetCurrentDeviceInList(), nullptr);
}

TEST_F(DriverHost, NamesAddressesByTextLineNameAndIds) {
    // device 0: address text with a tab; the serial number comes from the line name
    addLine("Phone [AB12] 1000", {"10\t01"});
    // device 1: empty texts take the line name
    addLine("Shared", {"", "", ""});
    // device 2: neither text nor line name
    addLine("", {"", "", ""});
    // device 3: the provider offers no address capabilities
    addLine("Unavail", {"3000", "3001"});
    // This error still leaves the line with its addresses, under made-up names. The other error,
    // used for device 5, leaves the line with none.
    tapisim_fail("lineGetAddressCapsA", 3, -1, -1, LINEERR_OPERATIONUNAVAIL);
    // device 4: control characters only
    addLine("Reception", {"4000", "4001", "x"});
    // All three characters are removed from the text, which leaves it empty. The third address
    // therefore takes the line name and its index, "Reception.2".
    ASSERT_EQ(tapisim_set_address_text(4, 2, "\x01\x02\x7f", 3), 0);
    // device 5: every address fails; the line stays without addresses (and ends the walk)
    addLine("Broken", {"5000"});
    tapisim_fail("lineGetAddressCapsA", 5, -1, -1, 0x80000107u);

    ASSERT_EQ(login(*driver), 0) << g_received.dump();
    EXPECT_EQ(walk(),
              (std::vector<std::string>{"1001", "Shared", "Shared.1", "Shared.2", "Line 2", "Line 2.1",
                                        "Line 2.2", "Line 3", "Line 3.1", "4000", "4001", "Reception.2"}));
    // This trace shows the text as the provider gave it, tab included. The name used for the
    // address, "1001", has the tab removed.
    EXPECT_TRUE(g_received.traced("DEVICE > Address=10\t01, SerialNo=AB12"));
    EXPECT_TRUE(g_received.traced(" Vel Address Name = >'1001'"));
    EXPECT_TRUE(g_received.traced(" Vel Line Name = >'Line 3'"));
    EXPECT_TRUE(g_received.traced("lineGetAddressCaps [FAILURE]=80000107h"));
    EXPECT_TRUE(g_received.traced("Line No.=5h"));
    EXPECT_TRUE(g_received.traced("Line Name = >'Phone [AB12] 1000'"));
    EXPECT_TRUE(g_received.traced(" Provider Name = >'Simulated Switch'"));
    EXPECT_TRUE(g_received.traced(" Addresses Count = =3"));
}

TEST_F(DriverHost, DuplicateNamesLeadToTheLaterLine) {
    addLine("First", {"2000"});
    addLine("Second", {"2000"});
    ASSERT_EQ(login(*driver), 0);
    // Both addresses stay in the walk; the name lookup can lead to one of them only. The traces
    // name the line that gained the name and the line that lost it.
    EXPECT_EQ(walk(), (std::vector<std::string>{"2000", "2000"}));
    EXPECT_EQ(g_received.count("TAPIEnvironment - Duplicate Address>'2000'"), 1);
    EXPECT_EQ(g_received.count("TAPIEnvironment - New Line Name>'Second'"), 1);
    EXPECT_EQ(g_received.count("TAPIEnvironment - Old Line Name>'First'"), 1);
    EXPECT_EQ(driver->TTAPIDeviceRegisterred("2000"), 1);
}

TEST_F(DriverHost, SkipsDevicesThatFailNegotiationOrCapabilities) {
    addLine("A", {"1000"});
    addLine("B", {"2000"});
    addLine("C", {"3000"});
    command("line add name=D addresses=4000 ext=0x10000");
    // Devices 0 and 1 each fail one call and drop out. A failed extension negotiation is no such
    // reason: 3000 is listed although that error is traced, next to 4000, whose extension version
    // was accepted.
    tapisim_fail("lineNegotiateAPIVersion", 0, -1, 1, 0x80000102u);
    tapisim_fail("lineGetDevCapsA", 1, -1, 1, 0x80000107u);
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(walk(), (std::vector<std::string>{"3000", "4000"}));
    EXPECT_TRUE(g_received.traced("lineNegotiateAPIVersion [FAILURE]=80000102h"));
    EXPECT_TRUE(g_received.traced("lineGetDevCaps [FAILURE]=80000107h"));
    EXPECT_TRUE(g_received.traced("lineNegotiateExtVersion [FAILURE]=80000049h"));
    EXPECT_TRUE(g_received.traced("lineNegotiateExtVersion=10000h"));
    // The second request is the first version negotiation, right after the initialisation. at()
    // throws if the log is shorter than that.
    EXPECT_NE(requestLog().at(1).find("low=0x10003 high=0x20001"), std::string::npos);
}

TEST_F(DriverHost, ReadsLargeCapabilitiesAfterOneRegrowth) {
    // The name alone exceeds the 1002 bytes offered at first, so the capabilities cannot fit on
    // the first call.
    std::string provider(1500, 'p');
    const char* addresses[] = {"1000"};
    ASSERT_EQ(tapisim_add_line("Big", provider.c_str(), addresses, 1, 0), 0);
    ASSERT_EQ(login(*driver), 0);
    std::vector<std::string> caps;
    for (const std::string& l : requestLog())
        if (l.rfind("lineGetDevCapsA", 0) == 0)
            caps.push_back(l);
    // Exactly two calls: the first with the starting size, the second large enough to hold
    // everything.
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_NE(caps[0].find("size=1002"), std::string::npos);
    EXPECT_EQ(caps[1].find("size=1002"), std::string::npos);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000"}));
}

TEST_F(DriverHost, VoiceLinesAcceptBeforeAlerting) {
    // Each of the three lines produces its own flag value, so each count must be exactly one. The
    // line with media 0x8 shows 0x100000, the plain one 0, and the flags given for the third
    // appear unchanged.
    command("line add name=Voice addresses=2000 media=0x8");
    command("line add name=Desk addresses=1000");
    command("line add name=Route addresses=3000 addrcapflags=0x2100000");
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(g_received.count("  dwAddrCapFlags [LINEADDRCAPFLAGS_]=100000h"), 1);
    EXPECT_EQ(g_received.count("  dwAddrCapFlags [LINEADDRCAPFLAGS_]=0h"), 1);
    EXPECT_EQ(g_received.count("  dwAddrCapFlags [LINEADDRCAPFLAGS_]=2100000h"), 1);
    EXPECT_TRUE(g_received.traced("  dwAvailableMediaModes =8h"));
    EXPECT_TRUE(g_received.traced(" Line Capabilities :"));
}

TEST_F(DriverHost, RetriesWhileTheLineApiAsksForItAndOffersItsVersionNextTime) {
    // The error comes once, for the first structure of 24 bytes; the driver then tries again with
    // 32 bytes and gets in.
    tapisim_fail("lineInitializeExA", -1, -1, 1, LINEERR_STRUCTURETOOSMALL);
    ASSERT_EQ(login(*driver), 0);
    auto log = requestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log[0].find("options=0x1 size=24"), std::string::npos);
    EXPECT_NE(log[1].find("size=32"), std::string::npos);
    ASSERT_EQ(driver->TTAPILogoutServer(), 0);

    tapisim_clear_log();
    // Three answers asking for another attempt are followed by a success, which makes four calls.
    // The log was cleared first, so the calls of the earlier login are not counted.
    tapisim_fail("lineInitializeExA", -1, -1, 3, LINEERR_REINIT);
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(countRequests("lineInitializeExA"), 4);
    // The version the line API reported the first time is what the driver offers now.
    EXPECT_NE(requestLog().front().find("version=0x20002"), std::string::npos);
}

// The hook is a plain function and is given a null context, so it reaches the test's clock through
// this pointer, which must be set before the hook is installed.
platform::ManualClock* g_clock = nullptr;
void advanceOnInitialize(const char* function, void*) {
    // Every initialisation takes 5 seconds on the manual clock, so the time limit is reached
    // without waiting.
    if (std::strcmp(function, "lineInitializeExA") == 0)
        g_clock->advance(5000);
}

TEST_F(DriverHost, GivesUpWhenReinitialisationNeverEnds) {
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    g_clock = &clock;
    tapisim_set_request_hook(advanceOnInitialize, nullptr);
    tapisim_fail("lineInitializeExA", -1, -1, -1, LINEERR_REINIT);
    EXPECT_EQ(login(*driver), -1);
    // The hook has to go before the clock, a local of this test, is destroyed.
    tapisim_set_request_hook(nullptr, nullptr);
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 0);
    EXPECT_TRUE(g_received.traced("lineInitializeEx [FAILURE]=80000052h"));
    // Started measuring after the first answer; gave up once more than 20 s had passed.
    EXPECT_EQ(countRequests("lineInitializeExA"), 6);
    EXPECT_TRUE(g_received.environment.empty());
}

TEST_F(DriverHost, FailedLoginLeavesTheDriverReadyForTheNext) {
    addLine("A", {"1000"});
    // The error is set for a single call. If the driver repeated the call as it does for
    // LINEERR_REINIT, the second attempt would succeed and the login would not answer -1.
    tapisim_fail("lineInitializeExA", -1, -1, 1, 0x80000107u);
    EXPECT_EQ(login(*driver), -1);
    EXPECT_TRUE(g_received.traced("lineInitializeEx [FAILURE]=80000107h"));
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 0);
    EXPECT_TRUE(g_received.environment.empty());
    EXPECT_EQ(login(*driver), 0);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000"}));
}

// Raises a C++ exception in the middle of the login, when the line API is already initialised but
// the devices are not yet read.
void throwOnNegotiation(const char* function, void*) {
    if (std::strcmp(function, "lineNegotiateAPIVersion") == 0)
        throw std::runtime_error("provider fault");
}

TEST_F(DriverHost, LoginThatFailsWithAnExceptionLeavesNoSessionBehind) {
    addLine("A", {"1000"});
    addLine("B", {"2000"});
    tapisim_set_request_hook(throwOnNegotiation, nullptr);
    // The exception must not reach the host; it sees an ordinary failed login.
    EXPECT_EQ(login(*driver), -1);
    tapisim_set_request_hook(nullptr, nullptr);
    bool reported = false;
    for (const auto& [level, text] : g_received.debug)
        reported |= level == 4 && text.rfind("F:TAPIEnvironment: Exception:E0000001 C:0 D:", 0) == 0;
    EXPECT_TRUE(reported) << g_received.dump();
    EXPECT_EQ(driver->TTAPIIsLoggedIn(), 0);
    // The line API had been initialised before the exception, so it must be shut down once, even
    // though no session came about.
    EXPECT_EQ(countRequests("lineShutdown"), 1);
    EXPECT_TRUE(g_received.environment.empty());

    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000", "2000"}));
}

TEST_F(DriverHost, AnswersTheSameWithoutCallbacks) {
    // Takes back the registration made in SetUp. The empty recorder at the end shows that nothing
    // was called back, while the return values are those of a host with callbacks.
    registerNone(*driver);
    addLine("A", {"1000"});
    EXPECT_EQ(driver->TTAPIMakeCall("1000", "2000"), ACTE_NOSESSION);
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(walk(), (std::vector<std::string>{"1000"}));
    EXPECT_EQ(driver->TTAPIStopMonitorAll(), 0);
    EXPECT_EQ(driver->TTAPIConnStatus(), 0);
    EXPECT_EQ(driver->TTAPILogoutServer(), 0);
    EXPECT_TRUE(g_received.debug.empty());
    EXPECT_TRUE(g_received.environment.empty());
}

TEST_F(DriverHost, ExportsOfLaterStagesAnswerByTheirTables) {
    // Types the driver does not offer answer -1. MT_MONITOR, below, gets as far as the session
    // check and reports the missing session.
    for (int32_t type : {0, 3, -1})
        EXPECT_EQ(driver->TTAPIStartMonitor("1000", type), -1) << type;
    EXPECT_EQ(driver->TMedialinePlayFile(1, 2, 3, 4), -1);
    EXPECT_EQ(driver->TTAPIStartMonitor("1000", MT_MONITOR), ACTE_NOSESSION);
    EXPECT_EQ(driver->TTAPIAnswerCall(1, "1000"), ACTE_NOSESSION);
    EXPECT_EQ(driver->TTAPIGetDoNotDisturb("1000"), ACTE_INVALIDPARAM);
    EXPECT_EQ(driver->TTAPIGetMWI(nullptr), ACTE_INVALIDPARAM);

    auto* p = static_cast<CTEnvironmentProperty*>(driver->TTAPIGetEnvironmentProperty());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Mode, 1);
    EXPECT_EQ(p->TrunkDigits, 3);
    EXPECT_EQ(p->TrunkPrefix, 'T');
    EXPECT_EQ(p->FwdNoans, 5);
    EXPECT_EQ(p->AsyncConfirmationMask, 0);
    EXPECT_EQ(p->PrivateService2, -1);
    // Works on a copy, so the driver's settings change only through TTAPISetEnvironmentProperty.
    CTEnvironmentProperty changed = *p;
    changed.Mode = 2;
    changed.AsyncConfirmationMask = 0x3;
    EXPECT_EQ(driver->TTAPISetEnvironmentProperty(&changed), 0);
    // In mode 2 the given mask of 0x3 is not kept; the property reads back with all 31 lower bits
    // set.
    EXPECT_EQ(
        static_cast<CTEnvironmentProperty*>(driver->TTAPIGetEnvironmentProperty())->AsyncConfirmationMask,
        0x7FFFFFFF);
    // An unknown mode is accepted with 0 but stored as mode 1, and there the mask stays as given.
    changed.Mode = 7;
    EXPECT_EQ(driver->TTAPISetEnvironmentProperty(&changed), 0);
    p = static_cast<CTEnvironmentProperty*>(driver->TTAPIGetEnvironmentProperty());
    EXPECT_EQ(p->Mode, 1);
    EXPECT_EQ(p->AsyncConfirmationMask, 0x3);
    // The mask goes back to 0 because the driver is shared by the whole suite. The monitor calls
    // below also expect a plain 0 as their answer.
    changed.AsyncConfirmationMask = 0;
    EXPECT_EQ(driver->TTAPISetEnvironmentProperty(&changed), 0);
    EXPECT_EQ(driver->TTAPISetEnvironmentProperty(nullptr), ACTE_INVALIDPARAM);

    addLine("A", {"1000"});
    ASSERT_EQ(login(*driver), 0);
    EXPECT_EQ(driver->TTAPIStartMonitor("1000", MT_MONITOR), 0);
    EXPECT_EQ(driver->TTAPIDeviceMonitored("1000"), 1);
    EXPECT_EQ(driver->TTAPIGetDoNotDisturb("1000"), -1);
    void* services = nullptr;
    EXPECT_EQ(driver->TTAPIGetEnvironmentServices(&services), 0);
    ASSERT_NE(services, nullptr);
    // The services are read as nine consecutive 16-bit values, each of which must be 1.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(static_cast<const int16_t*>(services)[i], 1) << i;
    EXPECT_EQ(driver->TTAPIStopMonitor("1000"), 0);
    EXPECT_EQ(driver->TTAPIDeviceMonitored("1000"), 0);
    // Ending the monitoring does not take the address out of the device list.
    EXPECT_EQ(driver->TTAPIDeviceRegisterred("1000"), 1);
}

} // namespace
