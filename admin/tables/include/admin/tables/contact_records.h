// The directory's contacts as the administration program holds them: the contact with its numbers
// and its items (the attribute values of Contact_Items), the catalogue of contact properties, and
// the keyed contact list the full graph holds twice (internal and external contacts). Every list
// owns its entries. Finders compare exactly, letter case included, unless they say otherwise.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/owning_lists.h"

namespace admin {

class TQDXStaticDetails;
class TContactDetails;

// The kinds of contact numbers.
inline constexpr std::string_view kNumberKinds[] = {"INTNL", "INTN2", "INTN3", "INTN4", "INTNA", "BUSN1",
                                                    "BUSN2", "HOME",  "MOBLE", "FAX",   "PAGER"};
// The kinds of the internal devices: the extension, its three alternates and the assistant's.
inline constexpr std::string_view kInternalNumberKinds[] = {"INTNL", "INTN2", "INTN3", "INTN4", "INTNA"};
bool IsInternalNumberKind(std::string_view kind);

class TPhoneDetails : public TObject {
public:
    std::string NumberRef, DeviceType, DeviceNumber, ContactRef;
    // Which directory the sync service took the number from; this program does not use it, but
    // writes it back as it was read (none stays NULL), so a save does not cut it off.
    std::optional<std::string> DataSourceType;
};

class TPhoneList : public TOwningList<TPhoneDetails> {
public:
    explicit TPhoneList(TContactDetails* owner) : Owner(owner) {}
    TContactDetails* const Owner;

    // The first entry of the kind, or with the reference; -1 when none.
    int ReturnPhoneIndexFromType(std::string_view kind) const;
    int ReturnPhoneIndexFromRef(std::string_view ref) const;
    // The number of the first entry of the kind; empty when none.
    std::string ReturnNumberFromType(std::string_view kind) const;
    // The same without a copy; nullptr when none.
    const std::string* NumberOfType(std::string_view kind) const;
    // Sets the number of the first entry of the kind; an empty number removes that entry; a new
    // kind is appended with empty references (the caller gives it one before the save).
    void UpdatePhoneDetails(std::string_view number, std::string_view kind);

    std::string GetDDINumber() const { return ReturnNumberFromType("INTNL"); }
    std::string GetBusiness1Number() const { return ReturnNumberFromType("BUSN1"); }
    std::string GetBusiness2Number() const { return ReturnNumberFromType("BUSN2"); }
    std::string GetHomeNumber() const { return ReturnNumberFromType("HOME"); }
    std::string GetMobileNumber() const { return ReturnNumberFromType("MOBLE"); }
    std::string GetFaxNumber() const { return ReturnNumberFromType("FAX"); }
    void WriteDDINumber(std::string_view n) { UpdatePhoneDetails(n, "INTNL"); }
    void WriteBusiness1Number(std::string_view n) { UpdatePhoneDetails(n, "BUSN1"); }
    void WriteBusiness2Number(std::string_view n) { UpdatePhoneDetails(n, "BUSN2"); }
    void WriteHomeNumber(std::string_view n) { UpdatePhoneDetails(n, "HOME"); }
    void WriteMobileNumber(std::string_view n) { UpdatePhoneDetails(n, "MOBLE"); }
    void WriteFaxNumber(std::string_view n) { UpdatePhoneDetails(n, "FAX"); }
};

// ---- Properties and items ----

struct TQDXContactProperties {
    std::string PropertyRef, PropertyName;
    int32_t PropertySize = 0;
    std::string KeywordSearchInd = "N", PermanentInd = "N";
};

class TQDXContactPropertiesList : public TOwningList<TQDXContactProperties> {
public:
    // By name without letter case (the stored name trimmed); -1 or nullptr when none.
    int IndexOfName(std::string_view name) const;
    TQDXContactProperties* FindByName(std::string_view name) const;
    // By reference, exactly.
    TQDXContactProperties* FindByRef(std::string_view ref) const;
    // The property's KeywordSearchInd; empty when there is none of that name.
    std::string GetKeywordSearchInd(std::string_view name) const;
};

struct TQDXContactItems {
    std::string ItemRef, ContactRef, PropertyRef, PropertyData;
    int32_t PropertySeq = 0;
};

class TQDXContactItemsList : public TOwningList<TQDXContactItems> {
public:
    // The value of the first item of the contact whose property is the one of that name (found
    // by FindByName); empty when the property or the item is missing.
    std::string GetItemValue(std::string_view contactRef, std::string_view name,
                             const TQDXContactPropertiesList& properties) const;
    int IndexOfItem(std::string_view contactRef, std::string_view name,
                    const TQDXContactPropertiesList& properties) const;
    // The first item whose value equals the key without letter case; -1 when none.
    int FindMatchingItem(std::string_view key) const;
    // The value of the first item of the property reference; nullptr when none.
    const std::string* ValueOfProperty(std::string_view propertyRef) const;
};

// ---- Contacts ----

class TContactDetails : public TObject {
public:
    TContactDetails() = default;
    TContactDetails(const TContactDetails&) = delete;
    TContactDetails& operator=(const TContactDetails&) = delete;

    std::string ContactType, CompanyName, ContactRef, UserRef;
    std::string Category;  // text[5]
    std::string SourceRef; // text[255]
    std::string SourceId;
    std::string RuleRef; // text[9]
    std::string BlfIndicator;
    std::string FirstName;
    TPhoneList Phones{this};
    std::string LastName, Department, Initials, UserField1, UserField2, UserField3, Email;
    std::string MobileNumber, Business1Number, HomeNumber, FaxNumber;
    std::string Information, InfoRef, AbsentMessage;
    TQDXContactItemsList Items, Keywords, AlternateDepartments, AlternateFirstNames, AlternateLastNames;
    std::string DDINumber, GroupNumberRef, RegionName;
    TQDXContactItemsList AlternateContactRefs;

    // FirstName, a blank and LastName, trimmed at both ends.
    std::string GetFullName() const;
    // The last item of the list with that sequence number; -1 when none.
    static int ReturnIndexByPropertySequence(const TQDXContactItemsList& list, int32_t sequence);
};

// Contacts keyed by ContactRef (a to z in any case).
class TContactList : public TOwningKeyedList<TContactDetails> {
public:
    TContactDetails* AddContact(std::unique_ptr<TContactDetails> contact);
    int GetItemIndexFromRef(std::string_view ref) const { return Find(ref); }
    // The first contact, in list order, whose UserRef equals the reference exactly; -1 when none.
    int FindIndexOfContactByAgent(std::string_view agentRef) const;
    // The first contact other than `leaveOut` whose every named field holds the value beside it
    // (the rules in contact_search.cpp); -1 when none or when there are no names.
    int FindMatchingContact(const std::vector<std::string>& names, const std::vector<std::string>& values,
                            std::string_view leaveOut, const TQDXStaticDetails& graph) const;
    // The first contact whose CONTACT_ICON_SET_REF (or JOB_TITLE_REF) item, upper-cased and
    // trimmed, equals the reference so treated; -1 when none.
    int ContactAssociatedWithIconSet(std::string_view setRef,
                                     const TQDXContactPropertiesList& properties) const;
    int JobTitleAssociatedWithContact(std::string_view titleRef,
                                      const TQDXContactPropertiesList& properties) const;
    // The first contact whose trimmed Department equals the trimmed text exactly; -1 when none.
    int ContactAssociatedWithDept(std::string_view department) const;
};

// The numbers of the internal kinds of the contacts of the last number load, by NumberRef; not
// owned (they are the contacts').
class TInternalNumberIndex : public TCustomSearchList {
public:
    TPhoneDetails* ByRef(std::string_view ref) const {
        const int i = Find(ref);
        return i < 0 ? nullptr : static_cast<TPhoneDetails*>(GetObject(i));
    }
};

} // namespace admin
