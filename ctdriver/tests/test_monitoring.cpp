// Device monitoring through the simulated switch: the line opened with the type's privileges, the
// status messages asked for, the provider requests by extension version, a second address joining
// an open line, and stopping (one address, all) with the events and calls it ends.
#include "control_fixture.h"

using namespace ctdriver;
using namespace fixture;

namespace {

// Picks the monitoring events out of the received ones as pairs of event and monitor type. Others,
// such as the service state reported after a start, arrive in between and would upset an exact
// comparison.
std::vector<std::pair<int32_t, int32_t>> monitorEvents() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& r : g_received.environmentEvents)
        if (r.P == SEVT_MONITOR)
            out.emplace_back(r.E, r.S);
    return out;
}

using Events = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(DriverOnSwitch, StartAndStopOpenAndCloseTheLine) {
    command("line add name=A addresses=1000");
    // The session is checked before the device, so even a known address is refused until login.
    // None of these refusals may get as far as opening the line.
    EXPECT_EQ(env.CTAPIStartMonitor("1000", MT_MONITOR), ACTE_NOSESSION);
    login();
    EXPECT_EQ(env.CTAPIStartMonitor("9999", MT_MONITOR), ACTE_INVALIDDEVICE);
    EXPECT_EQ(env.CTAPIStartMonitor(nullptr, MT_MONITOR), ACTE_INVALIDDEVICE);
    EXPECT_EQ(env.CTAPIStartMonitor("1000", 3), ACTE_INVALIDPARAM);
    EXPECT_TRUE(requests("lineOpenA").empty());

    for (int32_t type : {MT_MONITOR, MT_CONTROL}) {
        g_received.clear();
        tapisim_clear_log();
        ASSERT_EQ(env.CTAPIStartMonitor("1000", type), 0) << type;
        EXPECT_EQ(monitorEvents(), (Events{{EEVT_ON, type}}));
        ASSERT_EQ(requests("lineOpenA").size(), 1u);
        // Monitoring asks for the monitor privilege alone, 0x2; control adds the owner privilege,
        // 0x4, which makes 0x6. The space at the end of the pattern keeps 0x2 from matching a
        // longer number.
        EXPECT_NE(requests("lineOpenA")[0].find(type == MT_MONITOR ? "privileges=0x2 " : "privileges=0x6 "),
                  std::string::npos);
        EXPECT_EQ(requests("lineSetStatusMessages").size(), 1u);
        EXPECT_NE(requests("lineSetStatusMessages")[0].find("states=0x13E01FD address=0x1C3"),
                  std::string::npos);
        EXPECT_EQ(env.lines.first()->addresses.first()->monitored, 1);
        // The line's service state is reported at once.
        ASSERT_FALSE(g_received.environmentEvents.empty());
        EXPECT_EQ(g_received.environmentEvents.back().E, EEVT_INSERVICE);

        g_received.clear();
        EXPECT_EQ(env.CTAPIStartMonitor("1000", type), ACTE_INVALIDDEVICESTATE);
        EXPECT_TRUE(g_received.environmentEvents.empty());

        // The event for the stop carries MT_CONTROL in both rounds, also when the address was
        // started with MT_MONITOR.
        EXPECT_EQ(env.CTAPIStopMonitor("1000"), 0);
        EXPECT_EQ(monitorEvents(), (Events{{EEVT_OFF, MT_CONTROL}}));
        EXPECT_EQ(requests("lineClose").size(), 1u);
        EXPECT_EQ(env.lines.first()->lineHandle, 0u);
        // The address stays known after its line is closed, so a second stop is a wrong state,
        // whereas an unknown name is a wrong device.
        EXPECT_EQ(env.CTAPIStopMonitor("1000"), ACTE_INVALIDDEVICESTATE);
        EXPECT_EQ(env.CTAPIStopMonitor("9999"), ACTE_INVALIDDEVICE);
    }
}

TEST_F(DriverOnSwitch, SecondAddressJoinsTheOpenLineAndLeavesItOpen) {
    command("line add name=A addresses=1000,1001 ext=0x00030000");
    login();
    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    g_received.clear();
    tapisim_clear_log();

    // The line keeps its privileges: the event carries its type, not the one asked for.
    ASSERT_EQ(env.CTAPIStartMonitor("1001", MT_MONITOR), 0);
    EXPECT_EQ(monitorEvents(), (Events{{EEVT_ON, MT_CONTROL}}));
    // The log was cleared after the first start, so any of these requests would come from the
    // second address, which has to use the line as it is already open.
    for (const char* request : {"lineOpenA", "lineSetStatusMessages", "lineDevSpecific", "lineNegotiate"})
        EXPECT_TRUE(requests(request).empty()) << request;

    // Stopping one address of a line that stays open is a success with its event.
    g_received.clear();
    EXPECT_EQ(env.CTAPIStopMonitor("1001"), 0);
    EXPECT_EQ(monitorEvents(), (Events{{EEVT_OFF, MT_CONTROL}}));
    EXPECT_TRUE(requests("lineClose").empty());
    TLineObjNode* line = env.lines.first();
    EXPECT_NE(line->lineHandle, 0u);
    EXPECT_EQ(line->addresses.first()->monitored, 1);
    EXPECT_EQ(env.CTAPIStopMonitor("1001"), ACTE_INVALIDDEVICESTATE);

    // This was the last monitored address of the line, so now the line itself is closed and its
    // handle reset.
    EXPECT_EQ(env.CTAPIStopMonitor("1000"), 0);
    EXPECT_EQ(requests("lineClose").size(), 1u);
    EXPECT_EQ(line->lineHandle, 0u);
}

TEST_F(DriverOnSwitch, ProviderRequestsFollowTheExtensionVersionAndPrivateServices) {
    struct Case {
        const char* options;
        int32_t privateService1;
        int32_t result;
        std::vector<std::string> data; // of the lineDevSpecific requests, in order
    } cases[] = {
        {"ext=0x00030000", 0, 0, {"0400000001000000"}},
        {"ext=0x00050000", 0, 0, {"0400000003000000"}},
        {"ext=0x00010003", 0, 0, {}},
        {"ext=0", 0x8, ACTE_NOSERVICE, {}},
        // Payload negotiation gives the extension its bit 31 and the stream-control request.
        {"ext=0x00050000 media=12", 0x4, 0, {"03000000FFFFFFFFFFFFFFFF00000000", "0400000003000000"}},
        // A route point gets neither.
        {"ext=0x00050000 media=12 addrcapflags=0x02000000", 0x4, 0, {"0400000003000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " ps1=" + std::to_string(c.privateService1));
        // The cases share one environment, so each begins with an empty switch and a new login and
        // ends with a logout.
        tapisim_reset();
        command(std::string("line add name=A addresses=1000 ") + c.options);
        login();
        setProperties(0, c.privateService1);
        // Cleared after the login, so that the log holds only what the start of monitoring asks
        // for.
        tapisim_clear_log();
        EXPECT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), c.result);
        std::vector<std::string> data;
        for (const std::string& r : requests("lineDevSpecific"))
            data.push_back(r.substr(r.find("data=") + 5));
        EXPECT_EQ(data, c.data);
        // A refusal has to come before the line is opened, so that there is nothing to close
        // again.
        if (c.result != 0) {
            EXPECT_TRUE(requests("lineOpenA").empty());
        }
        bool negotiated = !requests("lineNegotiateExtVersion").empty();
        EXPECT_EQ(negotiated, c.privateService1 == 0x4 && !std::strstr(c.options, "addrcapflags"));
        // The log shows only the first 16 bytes of the data, 32 hex digits, so the full size of
        // the longer request is checked separately.
        if (c.data.size() == 2) {
            EXPECT_NE(requests("lineDevSpecific")[0].find("size=276"), std::string::npos);
        }
        env.CTAPILogoutServer();
    }
}

TEST_F(DriverOnSwitch, StoppingReportsEveryCallGoneAndStopAllEndsEachLine) {
    command("line add name=A addresses=1000");
    command("line add name=B addresses=2000");
    login();
    // With nothing monitored, stopping everything succeeds and reports no event.
    EXPECT_EQ(env.CTAPIStopMonitorAll(), 0);
    EXPECT_TRUE(g_received.environmentEvents.empty());

    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    ASSERT_EQ(env.CTAPIStartMonitor("2000", MT_MONITOR), 0);
    for (int i = 0; i < 3; ++i)
        offeredCall("1000");
    TAddrObjNode* a = env.lines.addressByName("1000");
    ASSERT_EQ(a->connections.Count(), 3);
    g_received.clear();
    tapisim_clear_log();

    // Each of the three offered calls is reported as ended, removed from the address and
    // deallocated at the switch.
    EXPECT_EQ(env.CTAPIStopMonitor("1000"), 0);
    EXPECT_EQ(lineEventTypes(), (std::vector<int32_t>{ONHOOK, ONHOOK, ONHOOK}));
    for (const auto& r : g_received.lineEvents)
        EXPECT_EQ(r.EC, 1);
    EXPECT_EQ(a->connections.Count(), 0);
    EXPECT_EQ(requests("lineDeallocateCall").size(), 3u);

    // Monitoring 1000 again gives the last step two open lines to end.
    ASSERT_EQ(env.CTAPIStartMonitor("1000", MT_CONTROL), 0);
    g_received.clear();
    EXPECT_EQ(env.CTAPIStopMonitorAll(), 0);
    EXPECT_EQ(monitorEvents(), (Events{{EEVT_OFF, MT_CONTROL}, {EEVT_OFF, MT_CONTROL}}));
    // The log has not been cleared since the single stop, so one close belongs to that and two to
    // the stop of both lines.
    EXPECT_EQ(requests("lineClose").size(), 3u);
    EXPECT_EQ(env.lines.addressByName("2000")->monitored, 0);
}

} // namespace
