// The directory held in memory: contacts with their named items, numbers, keywords and display
// lines. Every change to a contact goes at once into its display lines and, through them, into
// the views (directory_views.h). TContactList's lock is recursive: its operations nest
// (ClearContactItem applies an empty item, DeleteContact deletes each number).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/contact_items.h"
#include "console/model/display_objects.h"
#include "console/model/owning_search_list.h"
#include "console/model/sparse_text.h"
#include "platform/thread.h"

namespace console {

class TContactDetails;
class TContactList;
class TProfile;
class TDSKContactStatus;

// One contact property: which field a contact item is, and whether it is searchable by keyword.
class TContactProperty : public TObject {
public:
    std::string PropertyRef, Name;
    int32_t Size = 0;
    std::string KeywordSearch; // "Y" (any case): keyword-searchable
    std::string Permanent;
    bool IsKeywordSearch() const;
};

class TContactPropertiesList : public TOwningSearchList<TContactProperty> {
public:
    // The first property (in list order) whose name equals the trimmed name by AnsiCompareText;
    // -1 if none. Every contact looks its items' properties up by name, so the names are kept
    // in an index, made again after the list changes (NamesChanged after renaming one).
    int IndexOfPropertyName(std::string_view name) const;
    TContactProperty* FindProperty(std::string_view name) const;
    int Add(std::string_view key, std::unique_ptr<TContactProperty> property) {
        NamesChanged();
        return TOwningSearchList<TContactProperty>::Add(key, std::move(property));
    }
    std::unique_ptr<TContactProperty> Take(int index) {
        NamesChanged();
        return TOwningSearchList<TContactProperty>::Take(index);
    }
    void Delete(int index) { Take(index); }
    void NamesChanged() { nameIndex_.reset(); }

private:
    // Main thread, under the contact list's lock, like the list itself.
    mutable std::unique_ptr<TCustomSearchList> nameIndex_;
};

// The console's contact property of that name (FindProperty); none without one or without the
// console's property list.
TContactProperty* ContactPropertyNamed(std::string_view name);

// The seventeen named fields of a contact, in their order.
enum class ContactField {
    COMPANY_NAME,
    FIRST_NAME,
    LAST_NAME,
    INITIALS,
    DEPARTMENT,
    USER_FIELD_1,
    USER_FIELD_2,
    USER_FIELD_3,
    MIDDLE_NAME,
    TITLE,
    FULL_JOB_TITLE,
    COMPANY_SECTION,
    ROOM_NAME,
    LOCATION,
    REGION_REF,
    COST_CENTER,
    EMAIL,
};
inline constexpr int kContactFieldCount = 17;
const char* ContactFieldName(ContactField field);

// Number types; the text of each is the name of the property describing it.
enum class NumberType { INTNL = 1, HOME, MOBLE, BUSN1, BUSN2, FAX, PAGER };
const char* NumberTypeName(int32_t type); // empty for other values

class TPhoneDetails : public TObject {
public:
    TContactDetails* Contact = nullptr;
    std::string Number; // the dial digits of NumberText
    int32_t Type = 1;
    std::string PhoneRef;
    std::string NumberText; // as stored on the server; the device number of an internal number
    // Given when the number is amended; most numbers have none and keep no text.
    const std::string& Description() const { return description_.get(); }
    void SetDescription(const std::string& text) { description_.set(text); }
    // Number := the digits 0 to 9 of text.
    void SetNumber(std::string_view text);
    bool IsInternal() const { return Type == 1; }
    // The number's directory-group entries (TDirectoryGroupNo, not owned).
    TCustomSearchList Groups;
    bool HasBLFGroup() const;

private:
    TSparseText description_;
};

// A contact's numbers by PhoneRef (owned); the read-only state of each number type is that of
// the type's property.
class TPhoneList : public TOwningSearchList<TPhoneDetails> {
public:
    explicit TPhoneList(TContactDetails* contact);
    ~TPhoneList() override;
    TContactDetails* Contact;
    int Add(std::string_view key, std::unique_ptr<TPhoneDetails> phone);
    int AddPhone(std::unique_ptr<TPhoneDetails> phone);
    std::unique_ptr<TPhoneDetails> Take(int index);
    void Delete(int index) { Take(index); }
    void DeletePhone(int index) { Delete(index); }
    void Clear();
    // The first number of that type by PhoneRef; none without one.
    TPhoneDetails* FirstOfKind(int32_t type) const;
    bool IsTypeReadOnly(int32_t type) const;
};

// Numbers in ascending byte order of Number, equal numbers in insertion order, and by reference.
// Does not own the numbers.
class TContactNoSearchList {
public:
    int AddNumber(TPhoneDetails* phone);
    // Adds many at once: one sort instead of an insert each; same order as AddNumber one by one.
    void AddNumbers(const std::vector<TPhoneDetails*>& phones);
    int IndexOfNumber(std::string_view number) const;
    int IndexOfPhoneRef(std::string_view phoneRef) const;
    void DeleteNumber(int index);
    TPhoneDetails* Number(int index) const { return numbers_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(numbers_.size()); }
    void Clear();

private:
    std::vector<TPhoneDetails*> numbers_;
    TCustomSearchList refIndex_; // by PhoneRef
};

// A contact keyword; each line of the contact holds a copy of its text (TLineKeyword), which
// is what the views carry. Its text is its item's value, except in a dialog's copy being edited,
// whose item keeps what the server holds until it is saved.
class TKeyword : public TObject {
public:
    explicit TKeyword(TContactDetails* owner) : Item(owner) {}
    TContactDetails* Owner() const { return Item.Contact; }
    const std::string& Text() const { return edited_ ? *edited_ : Item.Value; }
    // The text and the item's value.
    void SetText(const std::string& text);
    // The text alone, the item's value kept.
    void SetEditedText(const std::string& text);
    TContactItemDetails Item;

private:
    std::unique_ptr<std::string> edited_; // only while the text is not the item's value
};

// Keywords by item reference (owned); the list's property names the keyword kind.
class TKeywordList : public TOwningSearchList<TKeyword> {
public:
    explicit TKeywordList(TContactDetails* contact = nullptr) : Contact(contact) {}
    ~TKeywordList() override;
    TContactDetails* Contact;
    // The kind's property (ALTERNATE_FIRST_NAME ...), looked up by the list's place in its
    // contact (no pointer of its own: five lists a contact); none for the number keywords and
    // a list of no contact.
    TContactProperty* Property() const;
    // A list of no contact is not.
    bool IsReadOnly() const;
};

class TContactDetails : public TObject {
public:
    explicit TContactDetails(TContactList* owner);
    ~TContactDetails() override;

    TContactList* Owner;
    // The contact's information, made when the first comes (or InfoList reaches it): most
    // contacts have none.
    std::unique_ptr<TContactInfoList> Info;
    TContactInfoList& InfoList();
    int32_t Type = 0;
    // Kept as the server sent them when the contact was made; the console reads none of them.
    // The three lie in one text, each ended by a zero byte.
    void SetServerFields(std::string_view category, std::string_view ruleRef,
                         std::string_view sourceIdentifier);
    std::string_view Category() const { return serverField(0); }
    std::string_view RuleRef() const { return serverField(1); }
    std::string_view SourceIdentifier() const { return serverField(2); }
    TExternalSource* Source = nullptr; // the source the contact comes from (not owned)
    std::string ContactRef;
    TPhoneList Phones;
    TKeywordList NumberKeywords, DepartmentKeywords, FirstNameKeywords, LastNameKeywords, Keywords;
    TAddress Address;
    // The assistant link (made when first reached; linked to no contact while there is none)
    // and the alternates; each link makes the linked contact refer back to this one.
    TLazyAssistant Assistant;
    TAlternateContactList Alternates;
    // One line per number, by PhoneRef (owned).
    TOwningSearchList<TDisplayObject> DisplayObjects;
    // The contacts whose assistant, alternate or presence redirection this one is (not owned),
    // by ContactRef.
    TCustomSearchList Referrers;
    TProfile* Profile = nullptr;                // linked by the EMAIL item
    TDSKContactStatus* ContactStatus = nullptr; // owned by the presence lists

    // The named item, made when first asked for (most contacts fill few of them) with its
    // property.
    TContactItemDetails& Item(ContactField field);
    // The item's value; empty for an item not made.
    const std::string& Value(ContactField field) const;
    // The item when made, else nullptr.
    TContactItemDetails* MadeItem(ContactField field) const { return items_.Made(static_cast<int>(field)); }
    // Looks every item's property up by name.
    void ResolvePropertyIDs();
    // The item whose ItemRef is itemRef: the named items, the address, the assistant link, the
    // keywords, then the alternates; none when there is none.
    TContactItemDetails* GetItemByRef(std::string_view itemRef);
    std::string GetListName() const;
    std::string GetFullName() const;
    // The name of the REGION_REF region, else the console's text for none.
    std::string GetRegionName() const;
    // From a read-only source.
    bool IsReadOnly() const;
    // Links this contact has to target (assistant, alternate or presence redirection).
    bool RefersTo(const TContactDetails* target) const;
    TDisplayObject* GetInternalDisplayObject() const;
    // The first line showing that number; none when no line does.
    TDisplayObject* FindNumberDisplay(std::string_view number) const;
    // Repaints every line of the contact in the directory list boxes.
    void RefreshDisplayObjects() const;
    // Takes the lines of that number out of every view and list box and frees them.
    void DeleteNumberDisplay(std::string_view phoneRef);
    // Makes the line of a number (texts and keyword copies from the contact, linked to its
    // device when monitored and internal); the views take it in afterwards.
    TDisplayObject* AddNumberDisplay(const TPhoneDetails& phone, bool monitored);
    // The line of one number in a batch (AddNumberDisplays).
    struct NumberLine {
        TContactDetails* Contact;
        const TPhoneDetails* Phone;
        bool Monitored;
    };
    // AddNumberDisplay for many numbers at once, a directory's worth at the download: the lines
    // in the order asked, made side by side (docs/directory_model.md, "Views"). A number may be
    // asked for once only.
    static std::vector<TDisplayObject*> AddNumberDisplays(const std::vector<NumberLine>& numbers);
    // A line of this contact starts or stops showing its device as a busy lamp: joins the device
    // of its number (made when there is none) and refreshes it, or leaves it (a device nothing
    // else holds is freed).
    void SetLineMonitored(TDisplayObject& line, bool monitored);

private:
    // AddNumberDisplay but for the device, which lives in a list all contacts share.
    TDisplayObject* makeNumberLine(const TPhoneDetails& phone, bool monitored, const std::string& regionName);
    TSparseItems items_;
    std::string_view serverField(int index) const;
    std::unique_ptr<char[]> serverFields_; // none while the three are empty
};

class TContactList : public TOwningSearchList<TContactDetails> {
public:
    ~TContactList() override;

    mutable platform::CriticalSection Lock;
    TContactNoSearchList InternalNumbers, ExternalNumbers;

    void AddContact(std::unique_ptr<TContactDetails> contact);
    // The loaders' bulk form of AddContact.
    void AddContacts(std::vector<std::unique_ptr<TContactDetails>> contacts);
    int IndexOfContactRef(std::string_view contactRef) const { return IndexOf(contactRef); }
    TContactDetails* FindContact(std::string_view contactRef) const { return Find(contactRef); }
    // Attaches the number to its contact (a number without contact is dropped).
    void AddContactNumber(TContactDetails* contact, std::unique_ptr<TPhoneDetails> phone, int32_t sequence);
    struct NumberToAdd {
        TContactDetails* contact;
        std::unique_ptr<TPhoneDetails> phone;
        int32_t sequence;
    };
    // The loaders' bulk form of AddContactNumber.
    void AddContactNumbers(std::vector<NumberToAdd> numbers);
    void UpdateContactNumber(TContactDetails* contact, std::string_view phoneRef, int32_t sequence,
                             const std::string& description, const std::string& numberText);
    void DeleteContactNumber(std::string_view phoneRef);
    // The central update of one contact item (see the algorithm in the .cpp).
    void ApplyContactItem(TContactDetails* contact, std::string_view propertyRef, int32_t sequence,
                          const std::string& value, const std::string& itemRef);
    void ClearContactItem(std::string_view itemRef, std::string_view contactRef);
    void DeleteContact(std::string_view contactRef);
    void ClearContacts();
    // By the digits of number: internal numbers first when it is internal-length.
    TContactDetails* FindContactByNumber(std::string_view number) const;
    void UpdateContactNumberKeyword(int32_t numberType, int32_t sequence, TContactDetails* contact,
                                    const std::string& text, const std::string& phoneRef);
    void DeleteContactNumberKeyword(int32_t numberType, std::string_view phoneRef, TContactDetails* contact);

    // Information items, indexed by InfoRef as well (contact_items.cpp).
    TCustomSearchList InfoIndex;
    void AddContactInfo(TContactDetails* contact, std::unique_ptr<TInfoDetails> info);
    void UpdateContactInfo(TContactDetails* contact, std::string_view infoRef, const std::string& secondText,
                           const std::string& firstText);
    void DeleteContactInfo(std::string_view infoRef);
    // The assistant and alternate links (ASSISTANT_CONTACT_REF, ALTERNATE_CONTACT_REF items).
    void ApplyAlternateContactItem(TContactDetails* contact, TContactProperty* property, int32_t sequence,
                                   const std::string& value, const std::string& itemRef);
    void RemoveAlternateLink(TContactDetails* contact, TContactItemDetails* item);
    // Shows the contact in the alternate-numbers window when that is open.
    void RefreshAlternateNumbersForm(TContactDetails* contact);
};

// A contact as a call line names its caller.
struct CallerContact {
    std::string Ref;
    std::string FullName;
    std::string FirstName;
    std::string LastName;
    std::string Company;
    std::string EMail;
};
// The contact of a number in the console's directory; none without one.
std::optional<CallerContact> FindCallerContact(const std::string& number);

// The copy and purge steps between a contact's keywords and a line's copies of one kind: Copy
// makes, changes (re-keying the line in its views while it is updating) and drops the line's
// copies of the keywords; Purge drops the contact's keywords that became empty (the line and
// kind are not used).
enum class SyncMode { Copy, Purge };
void SyncKeywords(SyncMode mode, TKeywordList& contactKeywords, TDisplayObject* displayObject,
                  KeywordKind kind);

} // namespace console
