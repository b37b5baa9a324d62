// Directory, contact, presence and calendar rows and the change notices that tell a client to
// fetch a contact or group again. Layouts as in field_io.h. Plain data: one owner, one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "serverlink/records/field_io.h"

namespace serverlink {

// Codes 97 (contact change) and 115 (directory group change), 24 bytes.
struct TQDXRecordChange {
    std::string Reference;
    int32_t ChangeType = 0;
    int32_t DataState = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, Reference);
        io.i16(18, ChangeType);
        io.i16(20, DataState);
    }
};

// Code 233, 36 bytes.
struct TQDXRecordChangeSecondary {
    std::string Reference;
    std::string SecondaryReference;
    int32_t ChangeType = 0;
    int32_t Instigator = 0;
    int32_t DataState = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, Reference);
        io.text(18, 10, SecondaryReference);
        io.i16(28, ChangeType);
        io.i16(30, Instigator);
        io.i16(32, DataState);
    }
};

// Code 116, 116 bytes.
struct TQDXDirectoryGroupDetails {
    std::string GroupReference, GroupName, Description, GroupType, GroupLocation;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, GroupReference);
        io.text(18, 31, GroupName);
        io.text(49, 51, Description);
        io.text(100, 6, GroupType);
        io.text(106, 10, GroupLocation);
    }
};

// Code 117, 40 bytes.
struct TQDXDirectoryGroupNumber {
    std::string GroupNumberReference, GroupReference, NumberReference;
    std::string BusyLampFlag; // one character
    template <class IO> void layout(IO& io) {
        io.text(8, 10, GroupNumberReference);
        io.text(18, 10, GroupReference);
        io.text(28, 10, NumberReference);
        io.chars(38, 1, BusyLampFlag);
    }
};

// Code 108, 44 bytes.
struct TQDXDirectoryGroupAllocation {
    std::string AllocationReference, GroupReference, AllocationType, AllocatedItemReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, AllocationReference);
        io.text(18, 10, GroupReference);
        io.text(28, 6, AllocationType);
        io.text(34, 10, AllocatedItemReference);
    }
};

// Code 175, 60 bytes.
struct TDirectoryRegion {
    std::string RegionReference, RegionName;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, RegionReference);
        io.text(18, 41, RegionName);
    }
};

// Code 176, 76 bytes.
struct TDirectoryBranch {
    std::string BranchReference, RegionReference, BranchName, BranchCode;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, BranchReference);
        io.text(18, 10, RegionReference);
        io.text(28, 41, BranchName);
        io.text(69, 5, BranchCode);
    }
};

// Code 177, 340 bytes.
struct TDirectoryDepartment {
    std::string DepartmentReference, BranchReference, DepartmentName, WebAddressReference;
    std::string Notes; // up to 255
    int32_t Priority = 0;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, DepartmentReference);
        io.text(18, 10, BranchReference);
        io.text(28, 41, DepartmentName);
        io.text(69, 10, WebAddressReference);
        io.text(79, 256, Notes);
        io.i32(336, Priority);
    }
};

// Code 184, 28 bytes.
struct TDirectoryBranchQueues {
    std::string BranchReference, QueueReference;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, BranchReference);
        io.text(18, 10, QueueReference);
    }
};

// Code 189, 328 bytes.
struct TQDXNotesKeyword {
    std::string KeywordReference, Keyword;
    std::string Description; // up to 255
    template <class IO> void layout(IO& io) {
        io.text(8, 10, KeywordReference);
        io.text(18, 51, Keyword);
        io.text(69, 256, Description);
    }
};

// Code 192, 184 bytes.
struct TQDXSpeedDials {
    std::string SpeedDialReference, OwnerReference, Text1, Text2, Text3;
    template <class IO> void layout(IO& io) {
        io.text(8, 10, SpeedDialReference);
        io.text(18, 10, OwnerReference);
        io.text(28, 51, Text1);
        io.text(79, 51, Text2);
        io.text(130, 51, Text3);
    }
};

// --- contacts: counted entries --------------------------------------------------------------

// Code 76 (length-and-count form): one entry. A whole site's contacts come in these, so the
// decoded row (TQDXContactDetailsView) holds views into the received message, valid while the
// row is announced; owners copy what they keep. Rows built to be sent own their texts.
template <class Text> struct TQDXContactDetailsOf {
    Text ContactReference;
    int32_t ContactType = 0;
    Text UserReference, ContactCategory, SourceReference, SourceIdentifier, RuleReference;
    template <class IO> void layout(IO& io) {
        io.counted(1, ContactReference);
        io.u8(ContactType);
        io.counted(1, UserReference);
        io.counted(1, ContactCategory);
        io.counted(1, SourceReference);
        io.counted(1, SourceIdentifier);
        io.counted(1, RuleReference);
    }
};
using TQDXContactDetails = TQDXContactDetailsOf<std::string>;
using TQDXContactDetailsView = TQDXContactDetailsOf<std::string_view>;

// Code 77 (length-and-count form): one entry.
struct TQDXContactNumber {
    std::string NumberReference, ContactReference;
    bool Flag = false;
    std::string DeviceNumber, DeviceType;
    template <class IO> void layout(IO& io) {
        io.counted(1, NumberReference);
        io.counted(1, ContactReference);
        io.u8(Flag);
        io.counted(1, DeviceNumber);
        io.counted(1, DeviceType);
    }
};

// Code 78 (length-and-count form): one entry.
struct TQDXContactInformation {
    std::string InformationReference, ContactReference, InformationText, AbsenceMessage;
    template <class IO> void layout(IO& io) {
        io.counted(1, InformationReference);
        io.counted(1, ContactReference);
        io.counted(4, InformationText);
        io.counted(4, AbsenceMessage);
    }
};

// Code 170 (count-and-length form): one entry.
struct TContactItem {
    std::string ItemReference, ContactReference, PropertyReference, PropertyData;
    int32_t Sequence = 0;
    template <class IO> void layout(IO& io) {
        io.counted(1, ItemReference);
        io.counted(1, ContactReference);
        io.counted(1, PropertyReference);
        io.counted(1, PropertyData);
        io.i32(Sequence);
    }
};

// Code 171 (count-and-length form): one entry.
struct TContactProperty {
    std::string PropertyReference, PropertyName;
    int32_t PropertySize = 0;
    std::string KeywordSearch; // one character
    std::string Permanent;     // one character
    template <class IO> void layout(IO& io) {
        io.counted(1, PropertyReference);
        io.counted(1, PropertyName);
        io.i32(PropertySize);
        io.char1(KeywordSearch);
        io.char1(Permanent);
    }
};

// --- presence and contact status (body-length form, from offset 16) -------------------------

// Code 316. The five flag-like texts at the end become "N" when they arrive empty.
struct TPresenceStatus {
    std::string StatusReference, StatusType;
    int32_t DisplaySequence = 0;
    int32_t Priority = 0;
    std::string DisplayName;
    std::string DoNotDisturb, FreeText, ExpiryDate, ExpiryTime, DefaultContactNumber;
    template <class IO> void layout(IO& io) {
        io.counted(1, StatusReference);
        io.counted(1, StatusType);
        io.i32(DisplaySequence);
        io.i32(Priority);
        io.counted(1, DisplayName);
        io.counted(1, DoNotDisturb, kNoLimit, "N");
        io.counted(1, FreeText, kNoLimit, "N");
        io.counted(1, ExpiryDate, kNoLimit, "N");
        io.counted(1, ExpiryTime, kNoLimit, "N");
        io.counted(1, DefaultContactNumber, kNoLimit, "N");
    }
};

// Code 320. Only the do-not-disturb flag becomes "N" when it arrives empty. The two 8-byte
// date and time values are kept as two i32 each, low word first.
struct TContactStatus {
    std::string ContactStatusReference, ContactReference, PresenceStatusReference;
    int32_t CreatedLow = 0, CreatedHigh = 0;
    std::string StatusType, Notes, DoNotDisturb;
    int32_t ExpiryLow = 0, ExpiryHigh = 0;
    std::string AlternateNumber;
    template <class IO> void layout(IO& io) {
        io.counted(1, ContactStatusReference);
        io.counted(1, ContactReference);
        io.counted(1, PresenceStatusReference);
        io.i32(CreatedLow);
        io.i32(CreatedHigh);
        io.counted(1, StatusType);
        io.counted(1, Notes);
        io.counted(1, DoNotDisturb, kNoLimit, "N");
        io.i32(ExpiryLow);
        io.i32(ExpiryHigh);
        io.counted(1, AlternateNumber);
    }
};

// --- calendar (count-and-length form): one entry each ---------------------------------------

// Codes 199 and 202.
struct TEXCHProfileDetails {
    std::string Text1, Text2, Text3, Text4, Text5, Text6;
    bool Flag = false;
    template <class IO> void layout(IO& io) {
        io.counted(4, Text1);
        io.counted(4, Text2);
        io.counted(4, Text3);
        io.counted(4, Text4);
        io.counted(4, Text5);
        io.counted(4, Text6);
        io.u8(Flag);
    }
};

// Code 200. The two 8-byte values are kept as two i32 each, low word first.
struct TEXCHMeetingDetails {
    std::string MeetingReference, Subject, Location;
    int32_t BusyStatus = 0;
    int32_t StartLow = 0, StartHigh = 0, EndLow = 0, EndHigh = 0;
    bool AllDay = false, Recurring = false;
    int32_t Value3 = 0; // not used by the console
    std::string RecurrencePattern;
    template <class IO> void layout(IO& io) {
        io.counted(4, MeetingReference);
        io.counted(4, Subject);
        io.counted(4, Location);
        io.u16(BusyStatus);
        io.i32(StartLow);
        io.i32(StartHigh);
        io.i32(EndLow);
        io.i32(EndHigh);
        io.u8(AllDay);
        io.u8(Recurring);
        io.i32(Value3);
        io.counted(4, RecurrencePattern);
    }
};

// Code 201.
struct TEXCHProfileMeetingDetails {
    std::string Text1, Text2;
    bool Flag1 = false;
    int32_t Value = 0;
    std::string Text3;
    bool Flag2 = false;
    template <class IO> void layout(IO& io) {
        io.counted(4, Text1);
        io.counted(4, Text2);
        io.u8(Flag1);
        io.skip(3);
        io.u16(Value);
        io.counted(4, Text3);
        io.u8(Flag2);
    }
};

} // namespace serverlink
