// The parts of a contact beside its named items and numbers: the address, the information
// items, the external source it comes from (and the read-only rules that follow from it), the
// regions, and the assistant and alternate links. The contact owns all of them; the links only
// refer to the contacts they name. Main thread, under the contact list's lock.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/lists/search_list.h"
#include "console/model/display_objects.h"
#include "console/model/owning_search_list.h"

namespace console {

class TContactDetails;
class TContactProperty;
class TDSKContactStatus;

// One item of a contact: a named field, an address line, a number type's or a list's item.
class TContactItemDetails : public TObject {
public:
    explicit TContactItemDetails(TContactDetails* contact = nullptr) : Contact(contact) {}
    TContactDetails* Contact;
    TContactProperty* Property = nullptr;
    int32_t Sequence = 1;
    std::string ItemRef; // empty while the item has no server row
    std::string Value;
    // The contact dialogs show the field read-only (see IsReadOnlyField).
    bool IsReadOnly() const;
};

// Items of fixed names by number (the named fields, the address lines), made when first asked
// for: a bit per name and one block of the made ones in the order of their numbers, so that a
// contact pays for the few it fills, not for every name.
class TSparseItems {
public:
    TSparseItems() = default;
    TSparseItems(const TSparseItems&) = delete;
    TSparseItems& operator=(const TSparseItems&) = delete;
    TContactItemDetails* Made(int index) const {
        const uint32_t bit = uint32_t{1} << index;
        return (made_ & bit) ? items_[static_cast<size_t>(std::popcount(made_ & (bit - 1)))].get() : nullptr;
    }
    // The item, made with that contact when not there yet (`fresh` says so).
    TContactItemDetails& Get(int index, TContactDetails* contact, bool& fresh);
    int Count() const { return std::popcount(made_); }
    // The made items in the order of their numbers.
    TContactItemDetails* At(int position) const { return items_[static_cast<size_t>(position)].get(); }

private:
    uint32_t made_ = 0;
    std::unique_ptr<std::unique_ptr<TContactItemDetails>[]> items_;
};

// The item of a link or a list of links, made when first reached (most contacts have no
// assistant and no alternates) with the property of its name, if it has one.
class TLazyItem {
public:
    TLazyItem(TContactDetails* contact, const char* propertyName)
        : contact_(contact), propertyName_(propertyName) {}
    TContactItemDetails* get() const;
    TContactItemDetails* operator->() const { return get(); }
    TContactItemDetails& operator*() const { return *get(); }
    // The item when made, else nullptr.
    TContactItemDetails* made() const { return item_.get(); }

private:
    TContactDetails* contact_;
    const char* propertyName_;
    mutable std::unique_ptr<TContactItemDetails> item_;
};

// The five address items, in their order.
enum class AddressField {
    HOME_ADDRESS_LINE_1,
    HOME_ADDRESS_LINE_2,
    HOME_ADDRESS_LINE_3,
    HOME_ADDRESS_LINE_4,
    HOME_POSTCODE
};
inline constexpr int kAddressFieldCount = 5;
const char* AddressFieldName(AddressField field);

class TAddress {
public:
    explicit TAddress(TContactDetails* contact);
    ~TAddress();
    TAddress(const TAddress&) = delete;
    TAddress& operator=(const TAddress&) = delete;
    // The item, made when first asked for (most contacts have no address) with its property.
    TContactItemDetails& Item(AddressField field);
    // The item's value; empty for an item not made.
    const std::string& Value(AddressField field) const;
    // The item when made, else nullptr.
    TContactItemDetails* MadeItem(AddressField field) const { return items_.Made(static_cast<int>(field)); }

private:
    TContactDetails* contact_;
    TSparseItems items_;
};

// One information item of a contact: the information text and the absence message.
class TInfoDetails : public TObject {
public:
    std::string InfoRef, ContactRef;
    std::string FirstText;  // the information text
    std::string SecondText; // the absence message
    TContactDetails* Contact = nullptr;
    // A notes keyword of the console is in the texts as a whole word (see the .cpp).
    bool HasNotesKeyword() const;
};

// The contact's information items (owned), in the order they came.
class TContactInfoList {
public:
    explicit TContactInfoList(TContactDetails* contact);
    TContactDetails* Contact;
    // The two information types, looked up by name when the list is made.
    TContactProperty* NotesType = nullptr;
    TContactProperty* AbsentMessageType = nullptr;

    int Count() const { return static_cast<int>(items_.size()); }
    TInfoDetails* At(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    void Add(std::unique_ptr<TInfoDetails> info);
    std::unique_ptr<TInfoDetails> Take(int index);
    int IndexOfInfoRef(std::string_view infoRef) const;
    bool IsInfoReadOnly(const TContactProperty* infoType) const;
    bool IsNotesReadOnly() const { return IsInfoReadOnly(NotesType); }
    bool IsAbsentMessageReadOnly() const { return IsInfoReadOnly(AbsentMessageType); }

private:
    std::vector<std::unique_ptr<TInfoDetails>> items_;
};

// How a source maps one contact field: the field name (upper case) and its access flag.
class TExtSourceMapping : public TObject {
public:
    std::string FieldName;
    std::string DataAccess; // "R": read-only
};

class TSourceMappingList {
public:
    // The field name is kept trimmed and upper-cased.
    void Add(std::string_view fieldName, std::string dataAccess);
    int IndexOfField(std::string_view name) const;
    int Count() const { return static_cast<int>(mappings_.size()); }
    const TExtSourceMapping& At(int index) const { return *mappings_.at(static_cast<size_t>(index)); }

private:
    std::vector<std::unique_ptr<TExtSourceMapping>> mappings_;
};

// A directory source outside the server: its contacts, or some of their fields, are read-only.
class TExternalSource : public TObject {
public:
    std::string SourceRef, Description;
    std::string DataAccess; // "R": read-only
    std::string ActiveFlag;
    TSourceMappingList Mappings;
    bool IsReadOnly() const { return DataAccess == "R"; }
};
using TExternalSourceList = TOwningSearchList<TExternalSource>; // by SourceRef

// The read-only rule of a contact's fields: never without a source; the source's own flag for
// no property; otherwise the flag of the source's mapping of the property's name (a property
// the source does not map is writable).
bool IsReadOnlyField(const TContactDetails* contact, const TContactProperty* property);

// A link from a contact to another one, drawn as a line of the contact's assistant and
// alternates lists; it answers mostly through the linked contact's internal line.
enum class AlternateKind : uint8_t { Assistant = 0, Alternate = 1, PresenceRedirect = 2 };

class TAlternateContactDetails : public TCustomDisplayObject {
public:
    TAlternateContactDetails(TContactDetails* contact, AlternateKind kind);
    ~TAlternateContactDetails() override;

    AlternateKind Kind;
    TLazyItem Item; // the assistant's with its property
    TContactDetails* LinkedContact = nullptr;
    // A presence redirection: the presence state it belongs to (that owns it).
    const TDSKContactStatus* Redirection = nullptr;
    bool IsReadOnly() const;

    void SetMonitored(bool flag) override { Monitored = flag; }
    std::string GetNumber() const override;
    std::string GetName() const override;
    std::string GetContactRef() const override;
    TInternalDevice* GetDetails() const override;
    std::string GetRegionRef() const override;
    bool IsInternalContact() const override;
    bool HasActiveCall() const override;
    bool IsMonitored() const override;
    const TSharedPicture* GetImage() const override;
    const TSharedPicture* GetDeviceImage() const override;
    const TSharedPicture* GetSecondaryImage() const override;
    std::string GetFieldValue(const std::string& fieldName) const override;
    const TSharedPicture* GetNotesImage() const override;
    TContactInfoList* GetInfoList() const override;
    const TSharedPicture* GetMeetingImage() const override;
    std::string GetStateText() const override;
    TMeeting* GetCurrentMeeting() const override;

private:
    // The internal line of the linked contact (for a presence redirection only when it shows
    // the redirect number); none without.
    TDisplayObject* target() const;
    bool redirection() const { return Kind == AlternateKind::PresenceRedirect && Redirection; }
};

// A contact's assistant link, made when first reached: most contacts have no assistant.
class TLazyAssistant {
public:
    explicit TLazyAssistant(TContactDetails* contact) : contact_(contact) {}
    // The link, made (linked to no contact) when not there yet.
    TAlternateContactDetails* get() const;
    TAlternateContactDetails* operator->() const { return get(); }
    TAlternateContactDetails& operator*() const { return *get(); }
    // The link when made, else nullptr.
    TAlternateContactDetails* made() const { return link_.get(); }
    // The assistant; none while the link is not made.
    TContactDetails* LinkedContact() const { return link_ ? link_->LinkedContact : nullptr; }

private:
    TContactDetails* contact_;
    mutable std::unique_ptr<TAlternateContactDetails> link_;
};

// The alternates of a contact (owned), in ascending sequence; an equal sequence goes after.
class TAlternateContactList {
public:
    explicit TAlternateContactList(TContactDetails* contact);
    ~TAlternateContactList();
    TAlternateContactList(const TAlternateContactList&) = delete;
    TAlternateContactList& operator=(const TAlternateContactList&) = delete;

    TLazyItem Item; // ALTERNATE_CONTACT_REF
    // Returns the position, -1 when appended.
    int AddAlternate(int32_t sequence, std::unique_ptr<TAlternateContactDetails> alternate);
    std::unique_ptr<TAlternateContactDetails> Take(int index);
    void DeleteAlternate(int index) { Take(index); }
    void Clear() { alternates_.clear(); }
    int Count() const { return static_cast<int>(alternates_.size()); }
    TAlternateContactDetails* At(int index) const {
        return alternates_.at(static_cast<size_t>(index)).second.get();
    }
    int32_t Sequence(int index) const { return alternates_.at(static_cast<size_t>(index)).first; }
    int IndexOfContactRef(std::string_view contactRef) const;
    int IndexOfItemRef(std::string_view itemRef) const;
    bool IsReadOnly() const;

private:
    std::vector<std::pair<int32_t, std::unique_ptr<TAlternateContactDetails>>> alternates_;
};

// Takes a link or a line out of the open contact windows (the two alternate lists and the
// contact dialog, which is given the contact it stands for).
void RemoveFromOpenForms(const TObject* shown, TContactDetails* contact);

// Asks the operator twice (the second time when other contacts use this one as assistant or
// alternate, whose links are then deleted first) and sends the contact's deletion. Returns the
// request's result (1: not sent). The contact leaves the lists when the server says it is gone.
int32_t GP_DeleteContactFromServer(TContactDetails* contact);
// Sends the deletion of a contact item; 1 without an item.
int32_t GP_DeleteContactItemFromServer(const TContactItemDetails* item);

} // namespace console
