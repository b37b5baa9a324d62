// Configuration rows: each layout from bytes to object and back.
#include "layout_cases.h"

#include "serverlink/scramble.h"

using namespace serverlink;
using namespace recordtest;

// runLayoutCases walks and decodes the bytes, runs the check while the record is announced, and
// compares the written record with the original. Offsets count from the start of the record, so
// the first field after the header is at 8. Bytes that no call sets are zero, and the writer has
// to give zeros there too. Numbers and texts differ within a case so that a field read from its
// neighbour's place shows up.
TEST(ConfigRecords, FixedRows) {
    runLayoutCases({
        {"agent details, password delivered plain",
         Bytes(63, 2, 1, 484)
             .s(8, "AG1")
             .s(18, "ann")
             .i32(60, 4)
             .s(64, ScrambleText("s3cret!"))
             .s(85, "Ann Operator")
             .s(136, "0113 000")
             .s(177, "Leeds")
             .i32(220, 7)
             .s(224, "9")
             .s(265, "0800")
             .s(306, "5001")
             .s(347, "1234")
             .s(388, "BR")
             .s(398, "DP")
             .s(408, "DOM\\ann")
             .s(439, "2001")
             .i32(480, 9),
         [](const TQDXRecordSet& s) {
             const auto& a = s.AgentDetails;
             EXPECT_EQ(a.LoginName, "ann");
             EXPECT_EQ(a.FirstAgentValue, 4);
             // The record holds this text scrambled at 64, while the object holds it plain. The
             // writer has to scramble it again, or the comparison of bytes would fail.
             EXPECT_EQ(a.Password, "s3cret!");
             EXPECT_EQ(a.FullName, "Ann Operator");
             EXPECT_EQ(a.AgentLocation, "Leeds");
             // This integer is at 220. The text before it starts at 177 and, with a room of 41
             // bytes, ends before 218; two bytes of padding bring the integer to a multiple of
             // four.
             EXPECT_EQ(a.SecondAgentValue, 7);
             EXPECT_EQ(a.MailboxPIN, "1234");
             EXPECT_EQ(a.WebDirWindowsLogin, "DOM\\ann");
             EXPECT_EQ(a.WebDirExtension, "2001");
             EXPECT_EQ(a.ThirdAgentValue, 9);
         },
         fixedWriter(&TQDXRecordSet::AgentDetails)},
        {"agent skills", Bytes(64, 2, 1, 32).s(8, "AG1").s(18, "SK1").i32(28, 3),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.AgentSkillDetails.SkillLevel, 3); },
         fixedWriter(&TQDXRecordSet::AgentSkillDetails)},
        {"queue skills", Bytes(66, 2, 1, 32).s(8, "Q1").s(18, "SK2").i32(28, 5),
         [](const TQDXRecordSet& s) {
             // Both references are short texts ten bytes apart, so only different values show
             // which one was read from 8 and which from 18.
             EXPECT_EQ(s.QueueSkillDetails.QueueReference, "Q1");
             EXPECT_EQ(s.QueueSkillDetails.SkillReference, "SK2");
         },
         fixedWriter(&TQDXRecordSet::QueueSkillDetails)},
        {"queue details",
         Bytes(65, 2, 1, 396)
             .s(8, "Q1")
             .s(18, "Sales")
             .i32(52, 1)
             .s(56, "Leeds")
             .i32(100, 2)
             .u8(104, 1)
             .u8(105, 0)
             .i32(108, 3)
             .u8(112, 1)
             .i32(116, 60)
             .i32(120, 61)
             .i32(124, 62)
             .i32(128, 63)
             .i32(132, 64)
             .s(136, "Q2")
             .i32(148, 4)
             .u8(152, 1)
             .i32(156, 30)
             .i32(160, 2)
             .u8(164, 1)
             .s(165, "CG1")
             .u8(175, 0)
             .s(176, "CG2")
             .u8(186, 1)
             .s(187, "CG3")
             .i32(200, 10)
             .i32(204, 0xFF)
             .i32(208, 0xFF00)
             .u8(212, 1)
             .u8(213, 0) // calls waiting limit
             .i32(280, 5)
             .i32(284, 0x0000FF)
             .i32(288, 0x00FF00)
             .u8(292, 0)
             .u8(293, 1) // free agents, sixth group
             .i32(360, 99)
             .u8(373, 1) // active long ring
             .i32(376, 20)
             .i32(380, 21)
             .i32(384, 80)
             .i32(388, 40)
             .i32(392, 95),
         [](const TQDXRecordSet& s) {
             // The set is const here; the copy gives threshold() an object that is not, and leaves
             // the decoded one as it was.
             auto q = s.QueueDetails;
             EXPECT_EQ(q.QueueName, "Sales");
             EXPECT_EQ(q.FirstQueueValue, 1);
             EXPECT_EQ(q.QueueLocation, "Leeds");
             EXPECT_TRUE(q.ThirdQueueFlag);
             // Five integers follow each other from 116 to 132 with the values 60 to 64. Checking
             // the first and the last shows that none was skipped in between.
             EXPECT_EQ(q.HoldRecallTimer, 60);
             EXPECT_EQ(q.AnswerDelay, 64);
             EXPECT_EQ(q.LinkedQueueReference, "Q2");
             EXPECT_EQ(q.CompletionLevel, 2);
             // Each completion group is one flag byte and ten bytes of text without padding, so
             // the third text is at 165 + 2 * 11 = 187.
             EXPECT_EQ(q.CompletionGroup3, "CG3");
             EXPECT_EQ(q.threshold(TQDXQueueThresholdKind::CallsWaitingLimit).Threshold, 10);
             EXPECT_TRUE(q.threshold(TQDXQueueThresholdKind::CallsWaitingLimit).Flashing);
             // The thresholds are groups of 16 bytes from offset 200: the threshold, two colours
             // at +4 and +8, the flashing byte at +12 and the warning byte at +13. The sixth group
             // therefore starts at 200 + 5 * 16 = 280.
             const auto& free = q.threshold(TQDXQueueThresholdKind::FreeAgents);
             EXPECT_EQ(free.Threshold, 5);
             EXPECT_EQ(free.BackColour, 0x00FF00);
             EXPECT_FALSE(free.Flashing);
             EXPECT_TRUE(free.Warning);
             // The eleventh group starts at 200 + 10 * 16 = 360, with its warning byte at 373.
             EXPECT_EQ(q.threshold(TQDXQueueThresholdKind::ActiveLongRing).Threshold, 99);
             EXPECT_TRUE(q.threshold(TQDXQueueThresholdKind::ActiveLongRing).Warning);
             // The groups end at 200 + 11 * 16 = 376, which is where this value is read.
             EXPECT_EQ(q.SLAAnswerTime, 20);
             EXPECT_EQ(q.GoS2Percentage, 95);
         },
         fixedWriter(&TQDXRecordSet::QueueDetails)},
        {"skill details",
         Bytes(67, 2, 1, 108).s(8, "SK1").s(18, "French").s(49, "Speaks French").u8(100, 1).i32(104, 2),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.SkillDetails.Description, "Speaks French");
             EXPECT_TRUE(s.SkillDetails.Flag);
             // The flag is a single byte at 100, and three bytes of padding put this integer at
             // 104.
             EXPECT_EQ(s.SkillDetails.Value, 2);
         },
         fixedWriter(&TQDXRecordSet::SkillDetails)},
        {"filter items",
         Bytes(68, 2, 1, 704)
             .s(8, "FI1")
             .s(18, "F1")
             .s(28, "X1")
             .i32(40, 1)
             .s(44, "Night")
             .i32(96, 2)
             .s(100, "0113*")
             .s(141, "TAG")
             .i32(172, 3)
             .i32(176, 4)
             .s(180, std::string(255, 'd'))
             .s(436, "Good evening")
             .s(692, "RG1"),
         [](const TQDXRecordSet& s) {
             const auto& f = s.FilterItemDetails;
             // The three references take ten bytes each, at 8, 18 and 28. They end before 38, so
             // the integer after them moves up to 40.
             EXPECT_EQ(f.FilterReference, "F1");
             EXPECT_EQ(f.FilterData, "0113*");
             EXPECT_EQ(f.Priority, 3);
             // The text has a room of 256 bytes, from 180 up to the next text at 436. With 255
             // characters it is as long as it can be with its closing NUL.
             EXPECT_EQ(f.DataContent, std::string(255, 'd'));
             EXPECT_EQ(f.Salutation, "Good evening");
             EXPECT_EQ(f.ResourceGroupReference, "RG1");
         },
         fixedWriter(&TQDXRecordSet::FilterItemDetails)},
        {"reason codes",
         Bytes(69, 2, 1, 92).s(8, "RC1").s(18, "BRK").s(24, "Lunch").s(75, "LU").u8(84, 1).i32(88, 6),
         [](const TQDXRecordSet& s) {
             const auto& r = s.AgentNotReadyReason;
             // The type has only six bytes, from 18 up to the description at 24, and the short
             // code nine, from 75 up to the flag at 84.
             EXPECT_EQ(r.ReasonType, "BRK");
             EXPECT_EQ(r.ShortCode, "LU");
             EXPECT_TRUE(r.PermanentFlag);
             EXPECT_EQ(r.Value, 6);
         },
         fixedWriter(&TQDXRecordSet::AgentNotReadyReason)},
        {"completion codes, bytes 75 to 83 unread",
         Bytes(230, 2, 1, 92).s(8, "CC1").s(18, "SAL").s(24, "Sale made").u8(84, 0).i32(88, 1),
         [](const TQDXRecordSet& s) {
             // The offsets are those of the reason codes above: texts at 8, 18 and 24, a flag at
             // 84 and an integer at 88 in 92 bytes.
             EXPECT_EQ(s.CompletionCode.ReasonReference, "CC1");
             EXPECT_EQ(s.CompletionCode.Description, "Sale made");
             EXPECT_EQ(s.CompletionCode.ShortCode, "");
         },
         [](const TQDXRecordSet& s, const TQDXHeader& h) {
             // This record has its own writer, which is called directly because fixedWriter would
             // go through encodeFixed.
             return encodeCompletionCode(h, s.CompletionCode);
         }},
        {"agent options", Bytes(70, 2, 1, 36).s(8, "AG1").u8(18, 1).u8(30, 1).u8(31, 1).u8(35, 1),
         [](const TQDXRecordSet& s) {
             // The options are one byte each from offset 18, so flag n is at 17 + n. The record
             // ends at 36, which makes 18 flags.
             const auto& o = s.AgentOptions;
             EXPECT_TRUE(o.QDX_Ind);
             EXPECT_FALSE(o.Wallboard_Ind);
             EXPECT_TRUE(o.Bespoke_App_Ind);          // 13th flag, byte 30
             EXPECT_TRUE(o.Disable_Call_Control_Ind); // 14th flag, byte 31
             EXPECT_FALSE(o.Campaign_Ind);
             // The last flag, at 17 + 18 = 35, is also the last byte of the record.
             EXPECT_TRUE(o.Script_Ind);
         },
         fixedWriter(&TQDXRecordSet::AgentOptions)},
        {"agent forwarding",
         Bytes(71, 2, 1, 152)
             .s(8, "AG1")
             .s(18, "AG2")
             .s(28, "2002")
             .s(69, "Desk")
             .u16(100, 1)
             .u16(106, "x"[0])
             .u8(147, 1),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.AgentForwarding.FirstForwardingText, "2002");
             // The case writes this text as a 16-bit number, which on a little-endian machine puts
             // the letter at 106 and its NUL at 107.
             EXPECT_EQ(s.AgentForwarding.ThirdForwardingText, "x");
             EXPECT_TRUE(s.AgentForwarding.Flag);
         },
         fixedWriter(&TQDXRecordSet::AgentForwarding)},
        {"CLI numbers",
         Bytes(72, 2, 1, 144).s(8, "CN1").s(18, "0113 496 0000").s(59, "Head office").s(90, "HO"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.CLINumbers.CLINumber, "0113 496 0000");
             EXPECT_EQ(s.CLINumbers.CLIReferenceData, "HO");
         },
         fixedWriter(&TQDXRecordSet::CLINumbers)},
        {"DDI numbers", Bytes(73, 2, 1, 92).s(8, "DN1").s(18, "0113 496 0001").s(59, "Sales line"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.DDINumbers.DDITag, "Sales line"); },
         fixedWriter(&TQDXRecordSet::DDINumbers)},
        {"hunt devices, name filling its 41 bytes",
         Bytes(74, 2, 1, 84).s(8, "HD1").s(18, std::string(41, 'n')).i32(60, 6).s(64, "RG1").s(74, "AG1"),
         [](const TQDXRecordSet& s) {
             // The name fills 18 to 58 and has no NUL, so the reader must stop at the end of the
             // room. If it looked for a NUL beyond that, it would depend on the padding byte at
             // 59.
             EXPECT_EQ(s.HuntDeviceDetails.DeviceName, std::string(41, 'n'));
             EXPECT_EQ(s.HuntDeviceDetails.DeviceType, 6);
             EXPECT_EQ(s.HuntDeviceDetails.AccessGroupReference, "AG1");
         },
         fixedWriter(&TQDXRecordSet::HuntDeviceDetails)},
        {"default details",
         Bytes(75, 2, 1, 540)
             .i32(8, 2)
             .u8(12, 1)
             .i32(16, 5)
             .i32(20, 6)
             .u8(24, 1)
             .u8(25, 0)
             .s(26, "T1")
             .s(67, "T2")
             .i32(88, 7)
             .s(92, "T3")
             .s(133, "T4")
             .u8(174, 1)
             .i32(176, 8)
             .i32(180, 9)
             .i32(184, 10)
             .s(188, "REF1")
             .i32(200, 11)
             .s(204, "camp")
             .s(255, "script")
             .s(306, "chat")
             .s(357, "collab")
             .s(408, "webdir")
             .i32(460, 12)
             .i32(464, 13)
             .s(468, "SVC1")
             .s(478, "RG1")
             .s(488, "TXT")
             .s(494, "REF2")
             .s(504, "*55")
             .s(522, "*56"),
         [](const TQDXRecordSet& s) {
             const auto& d = s.DefaultDetails;
             EXPECT_TRUE(d.AutoUnavailable);
             EXPECT_EQ(d.AnswerDelay, 6);
             // The texts are not all the same size: this one starts at 67 and must end before the
             // integer at 88, while the one at 26 has 41 bytes.
             EXPECT_EQ(d.Text2, "T2");
             EXPECT_TRUE(d.Flag3);
             EXPECT_EQ(d.Reference1, "REF1");
             // Five server names stand 51 bytes apart from 204 on. The script server is the
             // second, at 255, and the web directory the fifth, at 204 + 4 * 51 = 408.
             EXPECT_EQ(d.InboundScriptServer, "script");
             EXPECT_EQ(d.WebDirectoryServer, "webdir");
             EXPECT_EQ(d.Value7, 13);
             EXPECT_EQ(d.DefaultServiceReference, "SVC1");
             // A text of six bytes lies at 488 in front of this one, so it starts at 494, not at a
             // distance of ten like its neighbours.
             EXPECT_EQ(d.Reference2, "REF2");
             // The two codes have 18 bytes each, at 504 and 522, and the second ends the record at
             // 540.
             EXPECT_EQ(d.FeatureAccessCode, "*55");
             EXPECT_EQ(d.ClientMatterCode, "*56");
         },
         fixedWriter(&TQDXRecordSet::DefaultDetails)},
        {"page group", Bytes(101, 2, 1, 64).i32(8, 4).s(12, "All floors"),
         [](const TQDXRecordSet& s) {
             // The number comes before the text here; the record does not open with a reference at
             // 8 as most rows do.
             EXPECT_EQ(s.PageGroup.GroupNumber, 4);
             EXPECT_EQ(s.PageGroup.GroupDescription, "All floors");
         },
         fixedWriter(&TQDXRecordSet::PageGroup)},
        {"queue overflow details",
         Bytes(130, 2, 1, 92).s(8, "Q1").i32(20, 2).s(24, "OVF1").i32(40, 3).s(44, "2099").i32(88, 45),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.QueueOverflowDetails.OverflowKey, "OVF1");
             EXPECT_EQ(s.QueueOverflowDetails.Destination, "2099");
             // The destination starts at 44 and this integer is at 88, after the text's room and
             // its padding.
             EXPECT_EQ(s.QueueOverflowDetails.OverflowData, 45);
         },
         fixedWriter(&TQDXRecordSet::QueueOverflowDetails)},
        {"business-hours break header, references swapped",
         Bytes(142, 2, 1, 44).s(8, "A").s(18, "B").i32(28, 1).s(32, "Lunch"),
         [](const TQDXRecordSet& s) {
             // The bytes at 8 go to SecondReference and those at 18 to FirstReference. Putting the
             // members in the order of their names would exchange the two without any read
             // failing.
             EXPECT_EQ(s.BHBreak.SecondReference, "A");
             EXPECT_EQ(s.BHBreak.FirstReference, "B");
             EXPECT_EQ(s.BHBreak.Text, "Lunch");
         },
         fixedWriter(&TQDXRecordSet::BHBreak)},
        {"business-hours break item",
         Bytes(143, 2, 1, 112).s(8, "A").s(18, "B").s(28, "C").i32(40, 1).i32(64, 7).s(68, "2099"),
         [](const TQDXRecordSet& s) {
             // The same exchange as in the break header; only the third reference, at 28, stands
             // where its name suggests.
             EXPECT_EQ(s.BHBreakItem.SecondReference, "A");
             EXPECT_EQ(s.BHBreakItem.FirstReference, "B");
             EXPECT_EQ(s.BHBreakItem.ThirdReference, "C");
             // The values are 32-bit integers from 40 on, so index 6 is at 40 + 6 * 4 = 64. The
             // destination follows at 68, which leaves room for seven.
             EXPECT_EQ(s.BHBreakItem.Values[6], 7);
             EXPECT_EQ(s.BHBreakItem.Destination, "2099");
         },
         fixedWriter(&TQDXRecordSet::BHBreakItem)},
        {"resource group", Bytes(150, 2, 1, 80).s(8, "RG1").s(18, "Night team").s(69, "ACC1"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.ResourceGroup.AccessGroupReference, "ACC1"); },
         fixedWriter(&TQDXRecordSet::ResourceGroup)},
        {"resource group allocation", Bytes(151, 2, 1, 28).s(8, "X").s(18, "Y"),
         [](const TQDXRecordSet& s) {
             // These two are exchanged as well: the reference at 8 is the second and the one at 18
             // the first.
             EXPECT_EQ(s.ResourceGroupAllocation.SecondReference, "X");
             EXPECT_EQ(s.ResourceGroupAllocation.FirstReference, "Y");
         },
         fixedWriter(&TQDXRecordSet::ResourceGroupAllocation)},
        {"resource access group, text cut to two",
         Bytes(152, 2, 1, 72).s(8, "ACC1").s(18, "All").s(69, "ABC"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.ResourceAccessGroup.Text, "AB"); },
         {}},
        {"resource access internal", Bytes(153, 2, 1, 32).s(8, "F").s(18, "T").s(28, "SSS"),
         [](const TQDXRecordSet& s) {
             // In the record the order is First at 8, Third at 18 and Second at 28. The three
             // values differ in text or length so that any mix-up is seen.
             EXPECT_EQ(s.ResourceAccessInternal.First, "F");
             EXPECT_EQ(s.ResourceAccessInternal.Second, "SSS");
             EXPECT_EQ(s.ResourceAccessInternal.Third, "T");
         },
         fixedWriter(&TQDXRecordSet::ResourceAccessInternal)},
        {"completion group", Bytes(231, 2, 1, 104).s(8, "CG1").s(18, "Sales").s(49, "Outcomes").u8(100, 1),
         [](const TQDXRecordSet& s) { EXPECT_TRUE(s.CompletionGroup.MultipleSelection); },
         fixedWriter(&TQDXRecordSet::CompletionGroup)},
        {"completion group codes", Bytes(232, 2, 1, 28).s(8, "CG1").s(18, "CC1"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.CompletionGroupCode.ReasonReference, "CC1"); },
         fixedWriter(&TQDXRecordSet::CompletionGroupCode)},
        {"queue message details",
         Bytes(610, 2, 1, 88).s(8, "Q1").s(18, "M1").i32(28, 2).s(32, "Please hold").i32(84, 30),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.QueueMessageDetails.Description, "Please hold");
             // The interval is at 84, straight after the room of the description that starts at
             // 32.
             EXPECT_EQ(s.QueueMessageDetails.PlayInterval, 30);
         },
         fixedWriter(&TQDXRecordSet::QueueMessageDetails)},
    });
}

// These rows have no fixed offsets after their head: each text is a length followed by its
// characters, so a field's place depends on all the texts before it. len32 stands last in each
// chain because it stores the size reached so far; called earlier it would state too short a
// record.
TEST(ConfigRecords, VariableRows) {
    runLayoutCases({
        {"environment property, empty reference then the name at 20",
         Bytes(154, 2, 1, 16)
             .c32("")
             .c32("Presence")
             .c32("on")
             .a32(5)
             .c32("Service")
             .c32("BOOL")
             .len32(12, 16),
         [](const TQDXRecordSet& s) {
             // The empty reference still takes its four length bytes, 16 to 19, which puts the
             // length of the name at 20. The whole record has 16 + 4 + 12 + 6 + 4 + 11 + 8 = 61
             // bytes, so the length at 12 is 61 - 16 = 45. The text "Service" has no check of its
             // own here, but the comparison of the written bytes covers it.
             const auto& e = s.EnvironmentProperty;
             EXPECT_EQ(e.PropertyReference, "");
             EXPECT_EQ(e.PropertyName, "Presence");
             EXPECT_EQ(e.PropertyData, "on");
             EXPECT_EQ(e.PropertyValue, 5);
             EXPECT_EQ(e.PropertyType, "BOOL");
         },
         bodyWriter(&TQDXRecordSet::EnvironmentProperty)},
        {"skill template",
         Bytes(193, 2, 1, 16).c32("ST1").c32("Weekday").c32("WK").c32("Y").a32(46000).len32(12, 16),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.SkillTemplate.TemplateType, "WK");
             EXPECT_EQ(s.SkillTemplate.DefaultTemplate, "Y");
             // The date travels as a 32-bit integer and is a floating-point number in the object,
             // so the writer has to turn it back into four bytes.
             EXPECT_DOUBLE_EQ(s.SkillTemplate.TemplateDate, 46000.0);
         },
         bodyWriter(&TQDXRecordSet::SkillTemplate)},
        {"skill template item", Bytes(196, 2, 1, 16).c32("ST1").c32("SK1").a32(4).len32(12, 16),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.SkillTemplateItem.SkillLevel, 4); },
         bodyWriter(&TQDXRecordSet::SkillTemplateItem)},
        {"message group, two-byte lengths",
         Bytes(310, 2, 1, 16)
             .c16("MG1")
             .c16("Front desk")
             .c16("CAT")
             .c16("TYP")
             .a32(30)
             .a32(2)
             .c16("Desk")
             .c16("Y")
             .len32(12, 16),
         [](const TQDXRecordSet& s) {
             // These texts have lengths of two bytes instead of four. Reading four would take the
             // first characters of a text as part of its length.
             const auto& g = s.MessageGroup;
             EXPECT_EQ(g.Type, "TYP");
             EXPECT_EQ(g.Timeout, 30);
             EXPECT_EQ(g.DisplaySequence, 2);
             EXPECT_EQ(g.DisplayName, "Desk");
             EXPECT_EQ(g.AutoOpen, "Y");
         },
         bodyWriter(&TQDXRecordSet::MessageGroup)},
        {"message group item",
         Bytes(311, 2, 1, 16)
             .c16("MG1")
             .c16("MI1")
             .a32(1)
             .a32(2)
             .c16("Parcel")
             .c16("A parcel")
             .c16("N")
             .len32(12, 16),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.MessageGroupItem.ItemReference, "MI1");
             // Two integers follow the references, 1 and then 2; the priority is the second.
             EXPECT_EQ(s.MessageGroupItem.Priority, 2);
             EXPECT_EQ(s.MessageGroupItem.DefaultContent, "A parcel");
             EXPECT_EQ(s.MessageGroupItem.FreeText, "N");
         },
         bodyWriter(&TQDXRecordSet::MessageGroupItem)},
        {"external source details",
         Bytes(606, 2, 1, 16).u32(12, 1).c8("SRC1").c8("HR system").c8("ODBC").c8("Y").len32(8, 0),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.ExtSourceDetails.DataAccess, "ODBC"); },
         entryWriter(&TQDXRecordSet::ExtSourceDetails)},
    });
}

// Cutting applies to the stored text only. The reader still has to pass all 18 characters of the
// first text, since otherwise the next length would be read from the middle of it. That the name
// and type after it come out right shows that it does.
TEST(ConfigRecords, CountedTextsAreCutToTheirRoom) {
    const std::string rec = Bytes(154, 2, 1, 16)
                                .c32("REFERENCE-TOO-LONG")
                                .c32(std::string(60, 'n'))
                                .c32("d")
                                .a32(1)
                                .c32("")
                                .c32("TYPE-LONG")
                                .len32(12, 16);
    TQDXRecordSet set;
    walkRecords(rec, [&](const TRecordView& v) { set.decode(v, {}); });
    // Nine characters are kept of the reference, 40 of the name and six of the type.
    EXPECT_EQ(set.EnvironmentProperty.PropertyReference, "REFERENCE");
    EXPECT_EQ(set.EnvironmentProperty.PropertyName, std::string(40, 'n'));
    EXPECT_EQ(set.EnvironmentProperty.PropertyType, "TYPE-L");
}

TEST(ConfigRecords, ExternalSourceMappingsAnnounceEachEntry) {
    Bytes rec(607, 2, 0x70000009, 16);
    // Each entry is nine texts with one-byte lengths, and the reference that tells the entries
    // apart is the second of them.
    for (const char* ref : {"M1", "M2", "M3"})
        for (const char* t : {"S1", ref, "desc", "tbl", "prop", "dtbl", "dprop", "def", "IN"})
            rec.c8(t);
    // Set once the entries are in place: the count of 3 at 12, and at 8 the size of the whole
    // record, head included.
    rec.u32(12, 3).len32(8, 0);
    TQDXRecordSet set;
    std::vector<std::string> refs;
    std::vector<int32_t> kinds;
    auto res = walkRecords(rec.str(), [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) {
            // The set has a single ExtSourceMapping that is filled again for each entry. A handler
            // that wants to keep an entry must copy it before it returns, as is done here; after
            // the walk the earlier entries are gone.
            refs.push_back(set.ExtSourceMapping.MappingReference);
            kinds.push_back(d.Kind);
        });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(refs, (std::vector<std::string>{"M1", "M2", "M3"}));
    // The kind belongs to the record's code, 607, so it is the same for all three entries.
    EXPECT_EQ(kinds, (std::vector<int32_t>{41, 41, 41}));
}

TEST(ConfigRecords, PasswordsAreWipedOnceAnnouncedAndNeverTraced) {
    // The text at 64 is scrambled as in a real record, so both forms of the password exist and
    // both are looked for in the trace below.
    const std::string rec = Bytes(63, 2, 1, 484).s(8, "AG1").s(64, ScrambleText("hunter2")).str();
    TQDXRecordSet set;
    // A plain copy taken during the announcement. The set wipes its own text afterwards, so
    // without the copy there would be nothing left to compare.
    std::string during;
    std::vector<std::string> traces;
    walkRecords(
        rec + "\x01", // a stray byte after the record makes the walk trace the message
        [&](const TRecordView& v) {
            set.decode(
                v, [&](const TDecodedRecord&) { during = set.AgentDetails.Password.str(); },
                [&](const std::string& t) { traces.push_back(t); });
        },
        [&](const std::string& t) { traces.push_back(t); });
    EXPECT_EQ(during, "hunter2");
    EXPECT_TRUE(set.AgentDetails.Password.empty());
    // The one line comes from the walk: at offset 484 a single byte is left, too little for a
    // header. Decoding the good record must not have written a line.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].find("hunter2"), std::string::npos);
    // The scrambled form must stay out as well, since it can be turned back into the password.
    EXPECT_EQ(traces[0].find(ScrambleText("hunter2")), std::string::npos);
}

TEST(ConfigRecords, KindsOfTheConfigurationEvent) {
    // Pairs of record code and expected kind. Kinds are not unique, as 199 and 202 both give 51,
    // so a code cannot be found from its kind; code 7 gives 0.
    const std::pair<uint16_t, int32_t> table[] = {
        {61, 100}, {62, 101}, {63, 1},   {65, 3},   {70, 8},   {76, 14},  {78, 16},  {101, 17},
        {108, 20}, {130, 21}, {230, 25}, {154, 29}, {151, 32}, {170, 35}, {171, 34}, {175, 36},
        {607, 41}, {192, 45}, {310, 47}, {199, 51}, {202, 51}, {201, 53}, {320, 56}, {7, 0}};
    // The code is added to the failure message because the loop would otherwise not tell which
    // pair was wrong.
    for (auto [code, kind] : table)
        EXPECT_EQ(configurationKind(code), kind) << code;
}
