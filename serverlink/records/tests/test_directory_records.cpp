// Directory, contact, presence and calendar rows: layouts both ways, counted entries, "N" texts.
#include "layout_cases.h"

using namespace serverlink;
using namespace recordtest;

TEST(DirectoryRecords, ChangeNoticesAndStructure) {
    runLayoutCases({
        {"contact change", Bytes(97, 2, 1, 24).s(8, "CT1").u16(18, 14).u16(20, 2),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ContactChange.Reference, "CT1");
             EXPECT_EQ(s.ContactChange.ChangeType, 14);
             EXPECT_EQ(s.ContactChange.DataState, 2);
         },
         fixedWriter(&TQDXRecordSet::ContactChange)},
        {"directory group change", Bytes(115, 2, 1, 24).s(8, "DG1").u16(18, 19).u16(20, 3),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.DirectoryGroupChange.ChangeType, 19); },
         fixedWriter(&TQDXRecordSet::DirectoryGroupChange)},
        {"contact change with secondary reference",
         Bytes(233, 2, 1, 36).s(8, "CT1").s(18, "NUM1").u16(28, 15).u16(30, 1).u16(32, 4),
         [](const TQDXRecordSet& s) {
             const auto& c = s.ContactChangeSecondary;
             EXPECT_EQ(c.SecondaryReference, "NUM1");
             EXPECT_EQ(c.ChangeType, 15);
             EXPECT_EQ(c.Instigator, 1);
             EXPECT_EQ(c.DataState, 4);
         },
         fixedWriter(&TQDXRecordSet::ContactChangeSecondary)},
        {"directory group details",
         Bytes(116, 2, 1, 116).s(8, "DG1").s(18, "Reception").s(49, "Front").s(100, "BLF").s(106, "Leeds"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DirectoryGroupDetails.GroupType, "BLF");
             EXPECT_EQ(s.DirectoryGroupDetails.GroupLocation, "Leeds");
         },
         fixedWriter(&TQDXRecordSet::DirectoryGroupDetails)},
        {"directory group number, busy-lamp letter",
         Bytes(117, 2, 1, 40).s(8, "GN1").s(18, "DG1").s(28, "NUM1").s(38, "Y"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DirectoryGroupNumber.NumberReference, "NUM1");
             EXPECT_EQ(s.DirectoryGroupNumber.BusyLampFlag, "Y");
         },
         fixedWriter(&TQDXRecordSet::DirectoryGroupNumber)},
        {"directory group allocation",
         Bytes(108, 2, 1, 44).s(8, "AL1").s(18, "DG1").s(28, "CNSLA").s(34, "ITEM1"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DirectoryGroupAllocation.AllocationType, "CNSLA");
             EXPECT_EQ(s.DirectoryGroupAllocation.AllocatedItemReference, "ITEM1");
         },
         fixedWriter(&TQDXRecordSet::DirectoryGroupAllocation)},
        {"directory region", Bytes(175, 2, 1, 60).s(8, "RE1").s(18, "North"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.DirectoryRegion.RegionName, "North"); },
         fixedWriter(&TQDXRecordSet::DirectoryRegion)},
        {"directory branch", Bytes(176, 2, 1, 76).s(8, "BR1").s(18, "RE1").s(28, "Leeds").s(69, "LDS"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DirectoryBranch.RegionReference, "RE1");
             EXPECT_EQ(s.DirectoryBranch.BranchCode, "LDS");
         },
         fixedWriter(&TQDXRecordSet::DirectoryBranch)},
        {"directory department",
         Bytes(177, 2, 1, 340)
             .s(8, "DP1")
             .s(18, "BR1")
             .s(28, "Accounts")
             .s(69, "WEB1")
             .s(79, "Floor 3")
             .i32(336, 2),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.DirectoryDepartment.Notes, "Floor 3");
             EXPECT_EQ(s.DirectoryDepartment.Priority, 2);
         },
         fixedWriter(&TQDXRecordSet::DirectoryDepartment)},
        {"directory branch queues", Bytes(184, 2, 1, 28).s(8, "BR1").s(18, "Q1"),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.DirectoryBranchQueues.QueueReference, "Q1"); },
         fixedWriter(&TQDXRecordSet::DirectoryBranchQueues)},
        {"notes keyword", Bytes(189, 2, 1, 328).s(8, "KW1").s(18, "Urgent").s(69, std::string(255, 'k')),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.NotesKeyword.Description.size(), 255u); },
         fixedWriter(&TQDXRecordSet::NotesKeyword)},
        {"speed dials",
         Bytes(192, 2, 1, 184).s(8, "SD1").s(18, "AG1").s(28, "Taxi").s(79, "0113 000").s(130, "Night"),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.SpeedDials.OwnerReference, "AG1");
             EXPECT_EQ(s.SpeedDials.Text3, "Night");
         },
         fixedWriter(&TQDXRecordSet::SpeedDials)},
    });
}

TEST(DirectoryRecords, CountedAndBodyRows) {
    runLayoutCases({
        {"contact details",
         Bytes(76, 2, 1, 16)
             .u32(12, 1)
             .c8("CT1")
             .a8(2)
             .c8("US1")
             .c8("STAFF")
             .c8("SRC")
             .c8("ID9")
             .c8("RULE")
             .len32(8, 8),
         [](const TQDXRecordSet& s) {
             const auto& c = s.ContactDetails;
             EXPECT_EQ(c.ContactType, 2);
             EXPECT_EQ(c.ContactCategory, "STAFF");
             EXPECT_EQ(c.RuleReference, "RULE");
         },
         entryWriter(&TQDXRecordSet::ContactDetails)},
        {"contact information, four-byte lengths",
         Bytes(78, 2, 1, 16).u32(12, 1).c8("IN1").c8("CT1").c32("Works Mondays").c32("").len32(8, 8),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ContactInformation.InformationText, "Works Mondays");
             EXPECT_EQ(s.ContactInformation.AbsenceMessage, "");
         },
         entryWriter(&TQDXRecordSet::ContactInformation)},
        {"contact item",
         Bytes(170, 2, 1, 16).u32(8, 1).c8("IT1").c8("CT1").c8("PR1").c8("blue").a32(3).len32(12, 0),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ContactItem.PropertyData, "blue");
             EXPECT_EQ(s.ContactItem.Sequence, 3);
         },
         entryWriter(&TQDXRecordSet::ContactItem)},
        {"contact property",
         Bytes(171, 2, 1, 16).u32(8, 1).c8("PR1").c8("Colour").a32(20).a8('Y').a8('N').len32(12, 0),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.ContactProperty.PropertySize, 20);
             EXPECT_EQ(s.ContactProperty.KeywordSearch, "Y");
             EXPECT_EQ(s.ContactProperty.Permanent, "N");
         },
         entryWriter(&TQDXRecordSet::ContactProperty)},
        {"presence status",
         Bytes(316, 2, 1, 16)
             .c8("PS1")
             .c8("AWAY")
             .a32(1)
             .a32(2)
             .c8("Away")
             .c8("Y")
             .c8("N")
             .c8("01/01/27")
             .c8("17:00")
             .c8("2001")
             .len32(12, 16),
         [](const TQDXRecordSet& s) {
             const auto& p = s.PresenceStatus;
             EXPECT_EQ(p.StatusType, "AWAY");
             EXPECT_EQ(p.Priority, 2);
             EXPECT_EQ(p.DoNotDisturb, "Y");
             EXPECT_EQ(p.ExpiryTime, "17:00");
             EXPECT_EQ(p.DefaultContactNumber, "2001");
         },
         bodyWriter(&TQDXRecordSet::PresenceStatus)},
        {"contact status",
         Bytes(320, 2, 1, 16)
             .c8("A")
             .c8("B")
             .c8("C")
             .a32(1)
             .a32(2)
             .c8("D")
             .c8("E")
             .c8("F")
             .a32(3)
             .a32(4)
             .c8("G")
             .len32(12, 16),
         [](const TQDXRecordSet& s) {
             const auto& c = s.ContactStatus;
             EXPECT_EQ(c.PresenceStatusReference, "C");
             EXPECT_EQ(c.CreatedHigh, 2);
             EXPECT_EQ(c.Notes, "E");
             EXPECT_EQ(c.DoNotDisturb, "F");
             EXPECT_EQ(c.ExpiryHigh, 4);
             EXPECT_EQ(c.AlternateNumber, "G");
         },
         bodyWriter(&TQDXRecordSet::ContactStatus)},
        {"calendar profile",
         Bytes(199, 2, 1, 16)
             .u32(8, 1)
             .c32("P1")
             .c32("Ann")
             .c32("a@x")
             .c32("")
             .c32("t")
             .c32("u")
             .a8(1)
             .len32(12, 0),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.EXCHProfileDetails.Text3, "a@x");
             EXPECT_TRUE(s.EXCHProfileDetails.Flag);
         },
         entryWriter(&TQDXRecordSet::EXCHProfileDetails)},
        {"calendar profile under code 202",
         Bytes(202, 2, 1, 16).u32(8, 1).c32("P2").c32("").c32("").c32("").c32("").c32("").a8(0).len32(12, 0),
         [](const TQDXRecordSet& s) { EXPECT_EQ(s.EXCHProfileDetails.Text1, "P2"); },
         entryWriter(&TQDXRecordSet::EXCHProfileDetails)},
        {"calendar meeting, 8-byte values as low and high words",
         Bytes(200, 2, 1, 16)
             .u32(8, 1)
             .c32("M1")
             .c32("Board")
             .c32("Room 1")
             .a16(3)
             .a64(0x0000000500000006ull)
             .a64(0xFFFFFFFF00000001ull)
             .a8(1)
             .a8(0)
             .a32(9)
             .c32("weekly")
             .len32(12, 0),
         [](const TQDXRecordSet& s) {
             const auto& m = s.EXCHMeetingDetails;
             EXPECT_EQ(m.MeetingReference, "M1");
             EXPECT_EQ(m.Subject, "Board");
             EXPECT_EQ(m.Location, "Room 1");
             EXPECT_EQ(m.BusyStatus, 3);
             EXPECT_EQ(m.StartLow, 6);
             EXPECT_EQ(m.StartHigh, 5);
             EXPECT_EQ(m.EndLow, 1);
             EXPECT_EQ(m.EndHigh, -1);
             EXPECT_TRUE(m.AllDay);
             EXPECT_FALSE(m.Recurring);
             EXPECT_EQ(m.Value3, 9);
             EXPECT_EQ(m.RecurrencePattern, "weekly");
         },
         entryWriter(&TQDXRecordSet::EXCHMeetingDetails)},
        {"calendar profile meetings",
         Bytes(201, 2, 1, 16).u32(8, 1).c32("P1").c32("M1").a8(1).zeros(3).a16(7).c32("x").a8(1).len32(12, 0),
         [](const TQDXRecordSet& s) {
             EXPECT_EQ(s.EXCHProfileMeetingDetails.Value, 7);
             EXPECT_EQ(s.EXCHProfileMeetingDetails.Text3, "x");
             EXPECT_TRUE(s.EXCHProfileMeetingDetails.Flag2);
         },
         entryWriter(&TQDXRecordSet::EXCHProfileMeetingDetails)},
    });
}

TEST(DirectoryRecords, ContactNumbersRefillOneObjectPerEntry) {
    Bytes rec(77, 2, 1, 16);
    rec.c8("N1").c8("CT1").a8(1).c8("2001").c8("");
    rec.c8("N2").c8("CT1").a8(0).c8("07700 900000").c8("MOB");
    rec.u32(12, 2).len32(8, 8);
    TQDXRecordSet set;
    std::vector<std::string> seen;
    walkRecords(rec.str(), [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) {
            EXPECT_EQ(d.Kind, 15);
            const auto& n = set.ContactNumber;
            seen.push_back(n.NumberReference + "|" + n.DeviceNumber + "|" + n.DeviceType + "|" +
                           (n.Flag ? "1" : "0"));
        });
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"N1|2001||1", "N2|07700 900000|MOB|0"}));
    std::vector<TQDXContactNumber> entries(2);
    entries[0] = {"N1", "CT1", true, "2001", ""};
    entries[1] = {"N2", "CT1", false, "07700 900000", "MOB"};
    EXPECT_EQ(hex(encodeEntries(TQDXHeader{77, 2, 1}, entries)), hex(rec.str()));
}

TEST(DirectoryRecords, EmptyTextsThatBecomeN) {
    // Presence: the five texts at the end become "N", the others stay empty.
    const std::string presence = Bytes(316, 2, 1, 16)
                                     .c8("")
                                     .c8("")
                                     .a32(0)
                                     .a32(0)
                                     .c8("")
                                     .c8("")
                                     .c8("")
                                     .c8("")
                                     .c8("")
                                     .c8("")
                                     .len32(12, 16);
    // Contact status: only the sixth text becomes "N".
    const std::string status = Bytes(320, 2, 1, 16)
                                   .c8("")
                                   .c8("")
                                   .c8("")
                                   .a32(0)
                                   .a32(0)
                                   .c8("")
                                   .c8("")
                                   .c8("")
                                   .a32(0)
                                   .a32(0)
                                   .c8("")
                                   .len32(12, 16);
    TQDXRecordSet set;
    walkRecords(presence + status, [&](const TRecordView& v) { set.decode(v, {}); });
    const auto& p = set.PresenceStatus;
    EXPECT_EQ(p.StatusReference, "");
    EXPECT_EQ(p.DisplayName, "");
    for (const std::string* t :
         {&p.DoNotDisturb, &p.FreeText, &p.ExpiryDate, &p.ExpiryTime, &p.DefaultContactNumber})
        EXPECT_EQ(*t, "N");
    EXPECT_EQ(set.ContactStatus.Notes, "");
    EXPECT_EQ(set.ContactStatus.DoNotDisturb, "N");
    EXPECT_EQ(set.ContactStatus.AlternateNumber, "");
}

TEST(DirectoryRecords, EmptyCountedRecordsAnnounceNothing) {
    const std::string msg = Bytes(76, 2, 1, 16).str() + Bytes(170, 2, 1, 16).u32(12, 16).str() +
                            Bytes(606, 2, 1, 16).u32(8, 16).str() + Bytes(97, 2, 1, 24).s(8, "CT9").str();
    TQDXRecordSet set;
    std::vector<uint16_t> announced;
    auto res = walkRecords(msg, [&](const TRecordView& v) {
        set.decode(v, [&](const TDecodedRecord& d) { announced.push_back(d.View.Header.Code); });
    });
    EXPECT_EQ(res.End, TWalkEnd::Complete);
    EXPECT_EQ(announced, std::vector<uint16_t>{97});
}
