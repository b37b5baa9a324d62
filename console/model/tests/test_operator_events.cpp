/*
 * Checks how an event number, together with an event type, selects the routine to run.
 * DispatchOperatorEvent reports its choice twice, through the sink's Run and as its return value,
 * and the two must agree. An unknown number yields None and leaves the sink untouched.
 */
#include "console/model/operator_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace console {
namespace {

// Keeps every run in order, so a test can tell one run from none or from a repeated one.
struct RecordingSink : OperatorEventSink {
    std::vector<OperatorEventRoutine> runs;
    void Run(OperatorEventRoutine routine) override { runs.push_back(routine); }
};

TEST(OperatorEvents, EventNumbersRunTheirRoutines) {
    using E = OperatorEventRoutine;
    struct Case {
        int event, eventType;
        E routine;
    };
    // Event 17 is the one number listed with several types: 100 starts a configuration, 101 ends
    // it, and another value such as 63 is taken as an ordinary configuration item.
    const std::vector<Case> cases = {
        {1, 0, E::EVT_Process_Connection},
        {2, 0, E::EVT_Process_Confirmation},
        {3, 0, E::EVT_Process_Failure},
        {4, 0, E::EVT_Process_Login},
        {5, 0, E::EVT_Process_Agent_Call},
        {6, 0, E::EVT_Process_Agent_Queue},
        {7, 0, E::EVT_Process_Agent_Status},
        {8, 0, E::EVT_Process_QDX_Queue},
        {10, 0, E::EVT_Process_ANR_Codes},
        {11, 0, E::EVT_Process_Colleague},
        {13, 0, E::EVT_ProcessWallboard},
        {17, 100, E::EVT_Process_ConfigurationStart},
        {17, 101, E::EVT_Process_ConfigurationEnd},
        {17, 63, E::EVT_Process_Configuration},
        {18, 0, E::EVT_Process_Device_SnapShot},
        {19, 0, E::EVT_Process_CallDevice_SnapShot},
        {20, 0, E::EVT_Process_Contact},
        {21, 0, E::EVT_Process_Broadcast},
        {22, 0, E::EVT_Process_Directory_Group},
        {25, 0, E::EVT_ServiceStatus},
        {26, 0, E::EVT_ProcessRecordChangeEvent},
        {35, 0, E::EVT_ClientVersion},
        {36, 0, E::EVT_Process_MessageDevice_SnapShot},
        {256, 0, E::KeepAliveReply},
        {257, 0, E::EVT_ProcessNewConnection},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(DispatchOperatorEvent(c.event, c.eventType, sink), c.routine) << c.event;
        ASSERT_EQ(sink.runs.size(), 1u) << c.event;
        EXPECT_EQ(sink.runs[0], c.routine);
    }
    // These are gaps between known numbers, such as 9 and 12, and values just outside the ranges,
    // such as 0, 255 and 258.
    for (int unknown : {0, 9, 12, 14, 23, 24, 27, 37, 255, 258, -1}) {
        RecordingSink sink;
        EXPECT_EQ(DispatchOperatorEvent(unknown, 0, sink), E::None) << unknown;
        EXPECT_TRUE(sink.runs.empty());
    }
    EXPECT_EQ(OperatorEventRoutineName(E::EVT_Process_Login), "EVT_Process_Login");
}

} // namespace
} // namespace console
