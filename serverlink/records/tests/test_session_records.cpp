// Session, call and state records: each layout from bytes to object and back.
#include "layout_cases.h"

using namespace serverlink;
using namespace recordtest;

namespace {

Bytes loginReply(uint16_t code, uint16_t result) {
    Bytes b(code, 2, 0x70000001, 392);
    b.u16(8, result).s(10, "AG0000001").s(20, result == 2 ? "2001" : "Agent already logged in");
    b.s(61, "Ann Operator").s(112, "01234 567000").s(153, "01234 567001");
    if (code == 4)
        return b;
    b.u16(194, 3).u16(196, 4).s(198, "9").s(239, "0800 100100").u16(280, 2).u16(282, 1).u8(284, 1);
    b.u16(286, 15).s(288, "BR1").s(298, "DP1").s(308, "DOMAIN\\ann").s(339, "2001");
    b.u32(380, (1u << 0) | (1u << 2) | (1u << 10) | (1u << 16));
    return b;
}

} // namespace

TEST(SessionRecords, AnswersLoginAndEvents) {
    runLayoutCases({
        {"confirmation", Bytes(1, 1, 0x70000005, 12), [](const TQDXRecordSet&) {},
         [](const TQDXRecordSet&, const TQDXHeader& h) { return encodeConfirmation(h); }},
        {"failure", Bytes(2, 1, 0x70000006, 12).u16(8, 11),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.Failure.ReasonCode, 11); },
         fixedWriter(&TQDXRecordSet::Failure)},
        {"online confirmation", Bytes(33, 1, 5, 20).s(8, "REF12345678"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.OnlineConfirmation.UniqueRef, "REF12345678"); },
         fixedWriter(&TQDXRecordSet::OnlineConfirmation)},
        {"item location", Bytes(107, 1, 5, 56).i32(8, 3).s(12, "Main building"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ItemLocation.ItemType, 3);
             EXPECT_EQ(s.ItemLocation.Location, "Main building");
         },
         fixedWriter(&TQDXRecordSet::ItemLocation)},
        {"login reply, success", loginReply(3, 2),
         [](const TQDXRecordSet& s) {
             const auto& r = s.LoginReply;
             EXPECT_TRUE(r.LoggedIn());
             EXPECT_EQ(r.AgentReference, "AG0000001");
             EXPECT_EQ(r.Extension, "2001");
             EXPECT_EQ(r.FullName, "Ann Operator");
             EXPECT_EQ(r.DDI, "01234 567000");
             EXPECT_EQ(r.VirtualDDI, "01234 567001");
             EXPECT_EQ(r.Security, 3);
             EXPECT_EQ(r.InternalDeviceDigits, 4);
             EXPECT_EQ(r.ExternalPrefix, "9");
             EXPECT_EQ(r.RemoteAccessNo, "0800 100100");
             EXPECT_EQ(r.DeviceConfiguration, 2);
             EXPECT_EQ(r.CallDeliveryMode, 1);
             EXPECT_TRUE(r.RemoteProcessing);
             EXPECT_EQ(r.DefaultForwardNoAnswerDelay, 15);
             EXPECT_EQ(r.WebDirDefaultBranch, "BR1");
             EXPECT_EQ(r.WebDirDefaultDept, "DP1");
             EXPECT_EQ(r.WebDirWindowsLogin, "DOMAIN\\ann");
             EXPECT_EQ(r.WebDirExtension, "2001");
             EXPECT_TRUE(r.feature(TQDXFeature::QDXInd));
             EXPECT_FALSE(r.feature(TQDXFeature::HotDeskingInd));
             EXPECT_TRUE(r.feature(TQDXFeature::WEBInd));
             EXPECT_TRUE(r.feature(TQDXFeature::ConsoleInd));
             EXPECT_TRUE(r.feature(TQDXFeature::BespokeAppInd));
             EXPECT_TRUE(s.SessionInformation.LoginFlag);
             EXPECT_EQ(s.SessionInformation.Result, 2);
             EXPECT_EQ(s.SessionInformation.RefusalText, "");
             EXPECT_EQ(s.SessionInformation.FullName, "Ann Operator");
         },
         fixedWriter(&TQDXRecordSet::LoginReply)},
        {"login reply, refused", loginReply(3, 3),
         [](const TQDXRecordSet& s) {
             EXPECT_FALSE(s.LoginReply.LoggedIn());
             EXPECT_EQ(s.SessionInformation.Result, 3);
             EXPECT_EQ(s.SessionInformation.RefusalText, "Agent already logged in");
         },
         fixedWriter(&TQDXRecordSet::LoginReply)},
        {"logout reply",
         loginReply(4, 2),
         [](const TQDXRecordSet& s) {
             EXPECT_TRUE(s.LogoutReply.LoggedOut());
             EXPECT_FALSE(s.SessionInformation.LoginFlag);
             EXPECT_EQ(s.SessionInformation.AgentReference, "AG0000001");
             EXPECT_EQ(s.SessionInformation.FullName, "Ann Operator");
         },
         // Only the head of the logout reply is written; the fixture's DDIs are not part of it.
         {}},
        {"queue event",
         Bytes(7, 2, 1, 60)
             .s(8, "Q1")
             .s(18, "Sales")
             .u8(49, 4)
             .u16(50, 0xFFFE)
             .u16(52, 3)
             .u16(54, 5)
             .u16(56, 9),
         [](const TQDXRecordSet& s) {
             const auto& e = s.QueueEvent;
             EXPECT_EQ(e.QueueReference, "Q1");
             EXPECT_EQ(e.QueueName, "Sales");
             EXPECT_EQ(e.StatusCode, 4);
             EXPECT_EQ(e.Instigator, -2);
             EXPECT_EQ(e.DataState, 3);
             EXPECT_EQ(e.ItemType, 5);
             EXPECT_EQ(e.Priority, 9);
         },
         fixedWriter(&TQDXRecordSet::QueueEvent)},
        {"queue completion set-up",
         Bytes(8, 2, 1, 140)
             .s(8, "Q2")
             .s(18, "Support")
             .s(49, "Leeds")
             .u16(90, 6)
             .u8(92, 1)
             .i32(96, 30)
             .u8(100, 1)
             .s(101, "CG1")
             .u8(111, 0)
             .s(112, "CG2")
             .u8(122, 1)
             .s(123, "CG3")
             .u8(136, 2)
             .u8(138, 3)
             .u8(139, 4),
         [](const TQDXRecordSet& s) {
             const auto& e = s.QueueCompletionSetup;
             EXPECT_EQ(e.QueueLocation, "Leeds");
             EXPECT_EQ(e.StatusCode, 6);
             EXPECT_TRUE(e.Completion_Ind);
             EXPECT_EQ(e.Completion_Timeout, 30);
             EXPECT_TRUE(e.Completion_Required_1);
             EXPECT_EQ(e.Completion_Group_1, "CG1");
             EXPECT_FALSE(e.Completion_Required_2);
             EXPECT_EQ(e.Completion_Group_3, "CG3");
             EXPECT_EQ(e.ItemType, 2);
             EXPECT_EQ(e.DataState, 3);
             EXPECT_EQ(e.Instigator, 4);
         },
         fixedWriter(&TQDXRecordSet::QueueCompletionSetup)},
        {"client event", Bytes(9, 2, 1, 112).s(8, "CL1").s(18, "Reception desk").s(69, "Floor 2"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ClientEvent.ClientReference, "CL1");
             EXPECT_EQ(s.ClientEvent.Name, "Reception desk");
             EXPECT_EQ(s.ClientEvent.Location, "Floor 2");
         },
         fixedWriter(&TQDXRecordSet::ClientEvent)},
        {"agent call information",
         Bytes(10, 2, 1, 116).s(8, "AG1").s(18, "Bob").s(69, "2002").u16(110, 7).u8(112, 1).u16(114, 2),
         [](const TQDXRecordSet& s) {
             const auto& e = s.AgentCallInformation;
             EXPECT_EQ(e.Extension, "2002");
             EXPECT_EQ(e.StatusCode, 7);
             EXPECT_TRUE(e.Indicator);
             EXPECT_EQ(e.ItemType, 2);
         },
         fixedWriter(&TQDXRecordSet::AgentCallInformation)},
        {"agent call queue information", Bytes(11, 2, 1, 32).s(8, "AG1").s(18, "Q9").u16(28, 3).u16(30, 1),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.AgentCallQueueInformation.QueueReference, "Q9");
             EXPECT_EQ(s.AgentCallQueueInformation.StatusCode, 3);
             EXPECT_EQ(s.AgentCallQueueInformation.ItemType, 1);
         },
         fixedWriter(&TQDXRecordSet::AgentCallQueueInformation)},
        {"agent state, reference filling its ten bytes",
         Bytes(14, 2, 1, 24).u16(8, 2).u16(10, 1).s(12, "0123456789"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.AgentState.StatusCode, 2);
             EXPECT_EQ(s.AgentState.Instigator, 1);
             EXPECT_EQ(s.AgentState.UniqueReference, "0123456789");
         },
         fixedWriter(&TQDXRecordSet::AgentState)},
        {"not-ready reason change", Bytes(18, 2, 1, 72).s(8, "AG1").s(18, std::string(51, 'x')).u16(70, 2),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.NotReadyReasonChange.Description, std::string(51, 'x'));
             EXPECT_EQ(s.NotReadyReasonChange.DataState, 2);
         },
         fixedWriter(&TQDXRecordSet::NotReadyReasonChange)},
        {"agent forwarding information",
         Bytes(24, 2, 1, 152)
             .s(8, "AG1")
             .s(18, "AG2")
             .s(28, "07700 900000")
             .s(69, "Mobile")
             .u16(100, 1)
             .u16(102, 2)
             .u16(104, 3)
             .s(106, "2003")
             .u8(147, 1)
             .u16(148, 5)
             .u16(150, 6),
         [](const TQDXRecordSet& s) {
             const auto& f = s.AgentForwarding;
             EXPECT_EQ(f.SecondReference, "AG2");
             EXPECT_EQ(f.FirstForwardingText, "07700 900000");
             EXPECT_EQ(f.SecondForwardingText, "Mobile");
             EXPECT_EQ(f.ForwardingType3, 3);
             EXPECT_EQ(f.ThirdForwardingText, "2003");
             EXPECT_TRUE(f.Flag);
             EXPECT_EQ(f.Instigator, 5);
             EXPECT_EQ(f.DataState, 6);
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeAgentForwardingInformation(h, s.AgentForwarding);
         }},
        {"agent wallboard information",
         Bytes(90, 2, 1, 40)
             .s(8, "Q1")
             .u16(18, 1)
             .i32(20, 70000)
             .u16(24, 3)
             .u16(26, 4)
             .i32(28, 5)
             .i32(32, 6)
             .i32(36, 7),
         [](const TQDXRecordSet& s) {
             const auto& w = s.AgentWallboardQueue;
             EXPECT_EQ(w.QueueReference, "Q1");
             EXPECT_EQ(w.Counter1, 1);
             EXPECT_EQ(w.Counter2, 70000);
             EXPECT_EQ(w.Counter3, 3);
             EXPECT_EQ(w.Counter4, 4);
         },
         {}}, // the session keeps four of the seven counters, so it cannot write the record back
        {"wallboard information",
         Bytes(87, 2, 1, 64)
             .s(8, "Q1")
             .u16(18, 1)
             .i32(20, 2)
             .u16(24, 3)
             .u16(26, 4)
             .u16(28, 5)
             .i32(32, 10)
             .i32(60, 17),
         [](const TQDXRecordSet& s) {
             const auto& w = s.WallboardQueue;
             EXPECT_EQ(w.Value5, 5);
             EXPECT_EQ(w.Counters[0], 10);
             EXPECT_EQ(w.Counters[7], 17);
         },
         fixedWriter(&TQDXRecordSet::WallboardQueue)},
        {"broadcast queue agent handling",
         Bytes(605, 2, 1, 128).u8(8, 2).s(9, "Q1").s(19, "AG1").u8(29, 1).i32(32, -1).i32(124, 24),
         [](const TQDXRecordSet& s) {
             const auto& q = s.QueueAgentHandling;
             EXPECT_EQ(q.Kind, 2);
             EXPECT_EQ(q.FirstReference, "Q1");
             EXPECT_EQ(q.SecondReference, "AG1");
             EXPECT_TRUE(q.Flag);
             EXPECT_EQ(q.Values[0], -1);
             EXPECT_EQ(q.Values[23], 24);
         },
         fixedWriter(&TQDXRecordSet::QueueAgentHandling)},
        {"ping reply", Bytes(19, 2, 1, 44).s(8, "127.0.0.1").u16(42, 5000),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.PingReply.ServerAddress, "127.0.0.1");
             EXPECT_EQ(s.PingReply.Port, 5000);
         },
         fixedWriter(&TQDXRecordSet::PingReply)},
        {"user text message",
         Bytes(26, 2, 1, 20)
             .s(8, "MSG1")
             .u16(18, 3)
             .raw(Stream("TQDXUsrTxtMsg", "UserMessage").str("Call me").end().bytes()),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.UserMessage.MessageReference, "MSG1");
             EXPECT_EQ(s.UserMessage.MessageValue, 3);
             EXPECT_EQ(s.UserMessage.Text, "Call me");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) { return encodeUserMessage(h, s.UserMessage); }},
    });
}

TEST(SessionRecords, FailureReasonReadsTheSameAs32Bits) {
    const std::string rec = encodeFixed(TQDXHeader{2, 1, 7}, TQDXFailure{0xFFFE});
    ASSERT_EQ(rec.size(), 12u);
    EXPECT_EQ(TRecordReader(rec).i32(8), 0xFFFE);
}

TEST(SessionRecords, StatusAndStatistics) {
    runLayoutCases({
        {"device status", Bytes(83, 0, 1, 56).s(8, "2001").i32(52, 3),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DeviceStatus.Device, "2001");
             EXPECT_EQ(s.DeviceStatus.Status, 3);
         },
         fixedWriter(&TQDXRecordSet::DeviceStatus)},
        {"queue status", Bytes(82, 2, 1, 28).s(8, "Q1").u16(18, 1).u16(20, 2).u16(22, 3).u16(24, 4),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.QueueStatus.Counters, (std::array<int32_t, 4>{1, 2, 3, 4}));
         },
         fixedWriter(&TQDXRecordSet::QueueStatus)},
        {"call details",
         Bytes(84, 1, 1, 348)
             .s(8, "CALLKEY0000000001")
             .i32(28, 1)
             .u8(32, 2)
             .u8(33, 3)
             .i32(36, 4)
             .s(40, "R1")
             .s(50, "R2")
             .s(60, "R3")
             .i32(72, 5)
             .i32(76, 6)
             .s(80, "T1")
             .s(121, "T2")
             .s(152, "T3")
             .s(203, "T4")
             .s(244, "T5")
             .s(275, "T6")
             .s(306, "R4")
             .s(316, "R5")
             .s(326, "R6")
             .s(336, "R7"),
         [](const TQDXRecordSet& s) {
             const auto& d = s.CallDetails;
             EXPECT_EQ(d.CallKey, "CALLKEY000000000"); // char[17] keeps 16
             EXPECT_EQ(d.Flag2, 3);
             EXPECT_EQ(d.Value2, 4);
             EXPECT_EQ(d.Reference3, "R3");
             EXPECT_EQ(d.Value4, 6);
             EXPECT_EQ(d.Text6, "T6");
             EXPECT_EQ(d.Reference7, "R7");
         },
         {}}, // the fixture's call key fills its room, which a writer never does
        {"call handling details",
         Bytes(86, 2, 1, 188)
             .u16(8, 1)
             .s(10, "Q1")
             .u8(20, 1)
             .i32(24, 2)
             .s(28, "Text")
             .u8(69, 1)
             .u8(70, 0)
             .i32(72, 100)
             .i32(156, 122)
             .s(160, "KEY")
             .s(177, "R2"),
         [](const TQDXRecordSet& s) {
             const auto& d = s.CallHandlingDetails;
             EXPECT_EQ(d.Reference, "Q1");
             EXPECT_EQ(d.Values[0], 100);
             EXPECT_EQ(d.Values[21], 122);
             EXPECT_EQ(d.CallKey, "KEY");
             EXPECT_EQ(d.Reference2, "R2");
         },
         fixedWriter(&TQDXRecordSet::CallHandlingDetails)},
        {"call delivery details",
         Bytes(85, 2, 1, 172)
             .u16(8, 1)
             .s(10, "Q1")
             .u8(20, 1)
             .u16(22, 2)
             .u16(24, 3)
             .s(26, "2099")
             .u16(68, 4)
             .u16(70, 5)
             .u16(72, 6)
             .u16(74, 7)
             .i32(76, 8)
             .i32(112, 17)
             .i32(152, 27)
             .i32(168, 31),
         [](const TQDXRecordSet& s) {
             const auto& d = s.CallDeliveryDetails;
             EXPECT_EQ(d.Unique_Ref, "Q1");
             EXPECT_EQ(d.Out_Of_Service_Redirection_Type, 3);
             EXPECT_EQ(d.Out_Of_Service_Redirection_Dest, "2099");
             EXPECT_EQ(d.Agents_Logged_In, 7);
             EXPECT_EQ(d.Answered_Calls, 8);
             EXPECT_EQ(d.Value112, 17);
             EXPECT_EQ(d.Calls_Breached_SLA, 27);
             EXPECT_EQ(d.Rtv_GoS2, 31);
         },
         fixedWriter(&TQDXRecordSet::CallDeliveryDetails)},
        {"queue agents details", Bytes(91, 2, 1, 36).s(8, "Q1").s(18, "AG1").u8(28, 1).i32(32, 9),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.QueueAgentsDetails.AgentReference, "AG1");
             EXPECT_EQ(s.QueueAgentsDetails.Value, 9);
         },
         fixedWriter(&TQDXRecordSet::QueueAgentsDetails)},
        {"call monitor details", Bytes(88, 2, 1, 24).u16(8, 4).s(10, "R1").u8(20, 1),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.CallMonitorDetails.Value, 4);
             EXPECT_EQ(s.CallMonitorDetails.Flag, 1);
         },
         fixedWriter(&TQDXRecordSet::CallMonitorDetails)},
        {"module details", Bytes(136, 2, 1, 20).s(8, "MOD1").u8(18, 1),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.ModuleDetails.ModuleReference, "MOD1"); },
         fixedWriter(&TQDXRecordSet::ModuleDetails)},
    });
}

TEST(SessionRecords, VariableAnswersSnapshotsAndLinkEvents) {
    runLayoutCases({
        {"request data reply, confirmation with text",
         Bytes(122, 1, 1, 16).u16(8, 1).u16(10, 0).u16(12, 5).raw("<ok/>"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.RequestDataReply.Result, 1);
             EXPECT_TRUE(s.RequestDataReply.HasText);
             EXPECT_EQ(s.RequestDataReply.Text, "<ok/>");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeRequestDataReply(h, s.RequestDataReply);
         }},
        {"request data reply, failure", Bytes(122, 1, 1, 16).u16(8, 2).u16(10, 13),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.RequestDataReply.FailureReason, 13);
             EXPECT_FALSE(s.RequestDataReply.HasText);
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeRequestDataReply(h, s.RequestDataReply);
         }},
        {"module version reply", Bytes(241, 1, 1, 12).c16("zarazeri").c16("4.2").len16(8, 12),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ModuleVersion.ModuleName, "zarazeri");
             EXPECT_EQ(s.ModuleVersion.Version, "4.2");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) { return encodeModuleVersion(h, s.ModuleVersion); }},
        {"device snapshot",
         Bytes(93, 2, 1, 176).s(8, "2001").u16(50, 0x0325).s(52, "3001").s(93, "3002").s(134, "07700 900001"),
         [](const TQDXRecordSet& s) {
             const auto& d = s.DeviceSnapshot;
             EXPECT_EQ(d.Device, "2001");
             EXPECT_EQ(d.Flags, (std::array<bool, 6>{true, false, true, false, false, true}));
             EXPECT_EQ(d.DeviceState, 3);
             EXPECT_EQ(d.ForwardDestination3, "07700 900001");
         },
         fixedWriter(&TQDXRecordSet::DeviceSnapshot)},
        {"service status", Bytes(323, 2, 1, 16).c8("Presence").a8(1).a32(7).c8("").len32(12, 16),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ServiceStatus.ServiceName, "Presence");
             EXPECT_EQ(s.ServiceStatus.Status, 1);
             EXPECT_EQ(s.ServiceStatus.Reason, 7);
             EXPECT_EQ(s.ServiceStatus.Instance, "");
         },
         bodyWriter(&TQDXRecordSet::ServiceStatus)},
        {"CT link environment",
         Bytes(224, 1, 1, 12).a16(1).a16(2).a16(3).c8("2001").a16(4).c8("DST").len16(8, 12),
         [](const TQDXRecordSet& s) {
             const auto& e = s.CTLinkEnvironmentEvent;
             EXPECT_EQ(e.SE, 3);
             EXPECT_EQ(e.SDev, "2001");
             EXPECT_EQ(e.SS, 4);
             EXPECT_EQ(e.SDest, "DST");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeCTLinkEvent(h, s.CTLinkEnvironmentEvent);
         }},
        {"CT link call",
         Bytes(224, 2, 1, 12)
             .a8(1)
             .a16(2)
             .c8("2001")
             .a32(77)
             .a8(3)
             .c8("0113")
             .c8("0114")
             .a32(4)
             .a32(5)
             .a32(6)
             .c8("Clr")
             .c8("Cle")
             .c8("T1")
             .c8("I")
             .a32(8)
             .c8("D")
             .c8("C")
             .c8("U")
             .len16(8, 12),
         [](const TQDXRecordSet& s) {
             const auto& e = s.CTLinkConnectionEvent;
             EXPECT_EQ(e.Device, "2001");
             EXPECT_EQ(e.CallID, 77);
             EXPECT_EQ(e.Media, 3);
             EXPECT_EQ(e.SCID, 6);
             EXPECT_EQ(e.Trunk, "T1");
             EXPECT_EQ(e.State, 8);
             EXPECT_EQ(e.DDIUQ, "U");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeCTLinkEvent(h, s.CTLinkConnectionEvent);
         }},
        {"CT link media", Bytes(224, 4, 1, 12).a32(1).c8("2001").a32(77).a32(3).a32(4).a32(5).len16(8, 12),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.CTLinkMediaEvent.CallID, 77);
             EXPECT_EQ(s.CTLinkMediaEvent.Dgt, 5);
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             return encodeCTLinkEvent(h, s.CTLinkMediaEvent);
         }},
    });
}

TEST(SessionRecords, DeviceCallSnapshotAnnouncesEachEntry) {
    Bytes rec(92, 2, 1, 20);
    rec.u32(12, 2).u16(16, 1).c8("2001");
    rec.a32(501).a8(1);                                         // ended: five bytes
    rec.a32(502).a8(2).a8(1).a8(2).a8(3).c8("0113").c8("2001"); // live call
    rec.c8("MSG1").a8(3).a32(10).a32(20).a8(1).c8("Hello").c8("World");
    rec.u32(8, static_cast<uint32_t>(rec.size()));

    TQDXRecordSet set;
    std::vector<std::string> seen;
    std::string rewritten;
    std::vector<TQDXDeviceCallSnapshot> calls;
    std::vector<TDeviceMessageSnapshot> messages;
    walkRecords(rec.str(), [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) {
            if (d.Part == TDecodedPart::CallEntry) {
                const auto& c = set.DeviceCallSnapshot;
                seen.push_back(c.DeviceName + " call " + std::to_string(c.CallIdentifier) + " state " +
                               std::to_string(c.CallState) + " " + c.Caller + ">" + c.Callee);
                calls.push_back(c);
            } else {
                const auto& m = set.DeviceMessageSnapshot;
                seen.push_back(m.DeviceName + " msg " + m.MessageReference + " " + std::to_string(m.Value2) +
                               " " + m.Text1 + " " + m.Text2);
                messages.push_back(m);
            }
        });
        rewritten = encodeDeviceCallSnapshot(v.Header, "2001", calls, messages);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"2001 call 501 state 1 >", "2001 call 502 state 2 0113>2001",
                                              "2001 msg MSG1 20 Hello World"}));
    EXPECT_EQ(hex(rewritten), hex(rec.str()));
}

TEST(SessionRecords, DeviceCallSnapshotWithoutDeviceAnnouncesNothing) {
    Bytes rec(92, 2, 1, 20);
    rec.u32(12, 5).u16(16, 5).c8("").zeros(30);
    rec.u32(8, static_cast<uint32_t>(rec.size()));
    TQDXRecordSet set;
    int announced = 0;
    auto res =
        walkRecords(rec.str(), [&](const TRecordView& v) { set.decode(v, [&](auto&) { ++announced; }); });
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(res.End, TWalkEnd::Complete);
}

TEST(SessionRecords, CTLinkOfAnotherKindIsSteppedOver) {
    const std::string msg = Bytes(224, 3, 1, 15).u16(8, 3).str() + Bytes(1, 1, 2, 12).str();
    TQDXRecordSet set;
    std::vector<uint16_t> announced;
    auto res = walkRecords(msg, [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) { announced.push_back(d.View.Header.Code); });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(announced, std::vector<uint16_t>{1});
}
