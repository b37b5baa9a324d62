/*
 * Looks up and edits the records of a contact: phone numbers, property definitions and property
 * values. Lookups scan in list order and take the first match, except
 * ReturnIndexByPropertySequence, which takes the last. A miss comes back as -1, a null pointer or
 * an empty string. A property value is reached in two steps: the name is resolved to a PropertyRef
 * in the properties list, then the items are searched for that ref.
 */
#include "admin/tables/contact_records.h"

#include <algorithm>

#include "admin/tables/config_graphs.h"
#include "platform/text.h"

namespace admin {

bool IsInternalNumberKind(std::string_view kind) {
    return std::find(std::begin(kInternalNumberKinds), std::end(kInternalNumberKinds), kind) !=
           std::end(kInternalNumberKinds);
}

// ---- Numbers ----

int TPhoneList::ReturnPhoneIndexFromType(std::string_view kind) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DeviceType == kind)
            return i;
    return -1;
}

int TPhoneList::ReturnPhoneIndexFromRef(std::string_view ref) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->NumberRef == ref)
            return i;
    return -1;
}

// Returns a pointer into the list's own entry, so it must not be used after that entry is deleted.
// Null means no entry of this kind, which ReturnNumberFromType turns into an empty string.
const std::string* TPhoneList::NumberOfType(std::string_view kind) const {
    for (const auto& phone : *this)
        if (phone->DeviceType == kind)
            return &phone->DeviceNumber;
    return nullptr;
}

std::string TPhoneList::ReturnNumberFromType(std::string_view kind) const {
    const std::string* number = NumberOfType(kind);
    return number ? *number : std::string();
}

// Keeps no entry for an empty number: an empty number deletes the first entry of the kind, or does
// nothing if there is none. Otherwise that entry is changed, or a new one added.
void TPhoneList::UpdatePhoneDetails(std::string_view number, std::string_view kind) {
    const int i = ReturnPhoneIndexFromType(kind);
    if (i >= 0) {
        if (number.empty())
            Delete(i);
        else
            Items(i)->DeviceNumber = number;
    } else if (!number.empty()) {
        auto phone = std::make_unique<TPhoneDetails>();
        phone->DeviceType = kind;
        phone->DeviceNumber = number;
        Add(std::move(phone));
    }
}

// ---- Properties and items ----

int TQDXContactPropertiesList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (platform::equalsIgnoreCase(TrimText(Items(i)->PropertyName), name))
            return i;
    return -1;
}

TQDXContactProperties* TQDXContactPropertiesList::FindByName(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? nullptr : Items(i);
}

TQDXContactProperties* TQDXContactPropertiesList::FindByRef(std::string_view ref) const {
    for (const auto& property : *this)
        if (property->PropertyRef == ref)
            return property.get();
    return nullptr;
}

std::string TQDXContactPropertiesList::GetKeywordSearchInd(std::string_view name) const {
    const TQDXContactProperties* property = FindByName(name);
    return property ? property->KeywordSearchInd : std::string();
}

// Both the property and the contact must match, since one list may hold items with different
// ContactRefs.
int TQDXContactItemsList::IndexOfItem(std::string_view contactRef, std::string_view name,
                                      const TQDXContactPropertiesList& properties) const {
    const TQDXContactProperties* property = properties.FindByName(name);
    if (property == nullptr)
        return -1;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->PropertyRef == property->PropertyRef && Items(i)->ContactRef == contactRef)
            return i;
    return -1;
}

// An empty result can mean an unknown property, no item for this contact, or an item with empty
// data.
std::string TQDXContactItemsList::GetItemValue(std::string_view contactRef, std::string_view name,
                                               const TQDXContactPropertiesList& properties) const {
    const int i = IndexOfItem(contactRef, name, properties);
    return i < 0 ? std::string() : Items(i)->PropertyData;
}

// Compares whole values, ignoring case; part of a value is not enough.
int TQDXContactItemsList::FindMatchingItem(std::string_view key) const {
    for (int i = 0; i < Count(); ++i)
        if (platform::equalsIgnoreCase(Items(i)->PropertyData, key))
            return i;
    return -1;
}

const std::string* TQDXContactItemsList::ValueOfProperty(std::string_view propertyRef) const {
    for (const auto& item : *this)
        if (item->PropertyRef == propertyRef)
            return &item->PropertyData;
    return nullptr;
}

// ---- Contacts ----

std::string TContactDetails::GetFullName() const {
    // Trimming drops the joining space when one of the names is empty.
    return std::string(TrimText(FirstName + " " + LastName));
}

// The scan does not stop at a hit, so sequences 1, 2, 2 searched for 2 give index 2.
int TContactDetails::ReturnIndexByPropertySequence(const TQDXContactItemsList& list, int32_t sequence) {
    int found = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->PropertySeq == sequence)
            found = i;
    return found;
}

TContactDetails* TContactList::AddContact(std::unique_ptr<TContactDetails> contact) {
    // The key is copied first because the contact is moved away in the next call. The contact must
    // not be null.
    const std::string key = contact->ContactRef;
    return TOwningKeyedList::Add(key, std::move(contact));
}

int TContactList::FindIndexOfContactByAgent(std::string_view agentRef) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->UserRef == agentRef)
            return i;
    return -1;
}

} // namespace admin
