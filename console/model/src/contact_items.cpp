/*
 * Implements what hangs off a directory contact: address items, keywords, phones, notes, and links
 * to other contacts as assistant or alternate. TContactList applies changes to notes and links
 * under its Lock, then refreshes display objects or open dialogs where the change shows. A link is
 * held from both ends, as a pointer in the contact and an entry in the target's Referrers, and the
 * two have to change together. The two functions at the end ask the server to delete an item or a
 * contact and do not themselves alter the local lists.
 */
#include "console/model/contact_items.h"

#include <algorithm>

#include "console/agent/qdx_agent.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_groups.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/invoke_ids.h"
#include "console/model/message_boxes.h"
#include "console/model/paging.h"
#include "console/model/presence_calendar.h"
#include "console/names/code_names.h"
#include "platform/text.h"

namespace console {

namespace {

// Null when there is no console context or no dialog service; callers pass the result through
// DialogShown before using it.
ConsoleDialogs* dialogs() {
    const TConsoleContext* context = currentConsoleContext();
    return context ? context->Services.dialogs : nullptr;
}

// The link's target no longer refers back unless another link of the contact still names it.
void unlinkReferrer(TContactDetails* contact, TContactDetails* target) {
    // Call this after the link has been cleared or replaced, because RefersTo looks at the current
    // links and would otherwise find the old one. If the same target is both assistant and
    // alternate, removing one link keeps the Referrers entry until the other goes too.
    if (target && !contact->RefersTo(target))
        RemoveEntryOf(target->Referrers, contact->ContactRef, contact);
}

bool hasLinks(const TContactDetails& contact) {
    return contact.Assistant.LinkedContact() || contact.Alternates.Count() > 0;
}

const std::string& propertyName(const TContactItemDetails& item) {
    // Static, so that a reference to it stays valid after the return.
    static const std::string none;
    return item.Property ? item.Property->Name : none;
}

ModalResult askDeleteContact(const std::string& text) {
    const TConsoleContext* context = currentConsoleContext();
    ConsoleMessageBoxes* boxes = context ? context->Services.messageBoxes : nullptr;
    // With nobody to ask, the answer is Cancel, so no deletion goes ahead without an explicit yes.
    if (!boxes)
        return ModalResult::mrCancel;
    return boxes->ShowQuestion(GP_ConsoleText("Delete Contact"), text, mbYes | mbNo | mbCancel, mbNo);
}

} // namespace

// The two list dialogs are given the line object, the update form the linked contact. Callers run
// this before they clear or take out the link, while both pointers are still good.
void RemoveFromOpenForms(const TObject* shown, TContactDetails* contact) {
    ConsoleDialogs* d = dialogs();
    for (ConsoleDialog list : {ConsoleDialog::AlternateNumbersForm, ConsoleDialog::AlternatePickerForm})
        if (DialogShown(d, list))
            d->RemoveDisplayObjectLine(list, shown);
    if (DialogShown(d, ConsoleDialog::UpdateContactForm))
        d->UpdateContactRemoveAlternateFromScreen(contact);
}

const char* AddressFieldName(AddressField field) {
    // Indexed by the enumerator's value, so the order here has to match AddressField.
    static const char* const names[kAddressFieldCount] = {"HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2",
                                                          "HOME_ADDRESS_LINE_3", "HOME_ADDRESS_LINE_4",
                                                          "HOME_POSTCODE"};
    return names[static_cast<int>(field)];
}

TAddress::TAddress(TContactDetails* contact) : contact_(contact) {}

TAddress::~TAddress() = default;

TContactItemDetails& TAddress::Item(AddressField field) {
    bool fresh = false;
    TContactItemDetails& item = items_.Get(static_cast<int>(field), contact_, fresh);
    // The property is looked up once, when the item is first made; later calls return the item as
    // it stands.
    if (fresh)
        item.Property = ContactPropertyNamed(AddressFieldName(field));
    return item;
}

// Bits in made_ record which indexes exist, and items_ holds just those items, packed in index
// order. An item's slot is the number of set bits below its own. With indexes 1 and 4 made, asking
// for 3 finds one lower bit, so the new item takes slot 1 and item 4 moves from slot 1 to slot 2.
// The index must be below 32, the width of the mask.
TContactItemDetails& TSparseItems::Get(int index, TContactDetails* contact, bool& fresh) {
    fresh = false;
    if (TContactItemDetails* item = Made(index))
        return *item;
    const uint32_t bit = uint32_t{1} << index;
    const size_t count = static_cast<size_t>(Count()),
                 at = static_cast<size_t>(std::popcount(made_ & (bit - 1)));
    // The block is replaced by one that is a single slot larger. Only the owning pointers move, so
    // references to items handed out earlier remain valid.
    auto block = std::make_unique<std::unique_ptr<TContactItemDetails>[]>(count + 1);
    for (size_t i = 0; i < count; ++i)
        block[i < at ? i : i + 1] = std::move(items_[i]);
    block[at] = std::make_unique<TContactItemDetails>(contact);
    items_ = std::move(block);
    made_ |= bit;
    fresh = true;
    return *items_[at];
}

TContactItemDetails* TLazyItem::get() const {
    // The item is made on first use, even through a const object. Code that only wants to look at
    // an existing item uses made() instead.
    if (!item_) {
        item_ = std::make_unique<TContactItemDetails>(contact_);
        if (propertyName_)
            item_->Property = ContactPropertyNamed(propertyName_);
    }
    return item_.get();
}

const std::string& TAddress::Value(AddressField field) const {
    static const std::string none;
    // Reads without creating, unlike Item(), so displaying an address does not fill the sparse
    // store with empty items.
    const TContactItemDetails* item = MadeItem(field);
    return item ? item->Value : none;
}

// Read-only rules -------------------------------------------------------------------------

bool IsReadOnlyField(const TContactDetails* contact, const TContactProperty* property) {
    // A contact with no source is editable throughout.
    if (!contact || !contact->Source)
        return false;
    // Without a property the source as a whole decides. With one, only its mapping does: access
    // "R" makes the field read only, while any other access or a missing mapping leaves it
    // editable.
    if (!property)
        return contact->Source->IsReadOnly();
    const TSourceMappingList& mappings = contact->Source->Mappings;
    int at = mappings.IndexOfField(property->Name);
    return at >= 0 && mappings.At(at).DataAccess == "R";
}

bool TContactItemDetails::IsReadOnly() const {
    return IsReadOnlyField(Contact, Property);
}

bool TContactDetails::IsReadOnly() const {
    return Source && Source->IsReadOnly();
}

TContactProperty* TKeywordList::Property() const {
    // The list does not store which kind it is; it finds out by comparing its own address with the
    // contact's four keyword lists. A new keyword list in the contact needs a branch here, or it
    // has no property and IsReadOnly falls back to the whole source.
    const char* name = !Contact                               ? nullptr
                       : this == &Contact->DepartmentKeywords ? "ALTERNATE_DEPARTMENT"
                       : this == &Contact->FirstNameKeywords  ? "ALTERNATE_FIRST_NAME"
                       : this == &Contact->LastNameKeywords   ? "ALTERNATE_LAST_NAME"
                       : this == &Contact->Keywords           ? "KEYWORD"
                                                              : nullptr;
    return name ? ContactPropertyNamed(name) : nullptr;
}

bool TKeywordList::IsReadOnly() const {
    return Contact && IsReadOnlyField(Contact, Property());
}

bool TAlternateContactList::IsReadOnly() const {
    return Item->IsReadOnly();
}

bool TAlternateContactDetails::IsReadOnly() const {
    return Item->IsReadOnly();
}

bool TPhoneList::IsTypeReadOnly(int32_t type) const {
    // Types outside 1 to 7 are reported as editable, and the range test keeps them from reaching
    // NumberTypeName.
    return type >= 1 && type <= 7 && IsReadOnlyField(Contact, ContactPropertyNamed(NumberTypeName(type)));
}

void TSourceMappingList::Add(std::string_view fieldName, std::string dataAccess) {
    auto mapping = std::make_unique<TExtSourceMapping>();
    // Stored trimmed and in upper case, because IndexOfField treats the wanted name the same way
    // and then compares exactly. The access string is kept as given, so the later test for "R" is
    // case sensitive.
    mapping->FieldName = platform::upperCase(platform::trim(fieldName));
    mapping->DataAccess = std::move(dataAccess);
    mappings_.push_back(std::move(mapping));
}

int TSourceMappingList::IndexOfField(std::string_view name) const {
    std::string wanted = platform::upperCase(platform::trim(name));
    // If a field was added twice, the first mapping wins.
    for (size_t i = 0; i < mappings_.size(); ++i)
        if (mappings_[i]->FieldName == wanted)
            return static_cast<int>(i);
    return -1;
}

bool TPhoneDetails::HasBLFGroup() const {
    return HasBusyLampGroup(Groups);
}

bool TDisplayObject::HasBLFGroup() const {
    return HasBusyLampGroup(Groups);
}

// Keyword lists and numbers ---------------------------------------------------------------

TKeywordList::~TKeywordList() {
    Clear();
}

TPhoneList::TPhoneList(TContactDetails* contact) : Contact(contact) {}

TPhoneList::~TPhoneList() {
    Clear();
}

int TPhoneList::Add(std::string_view key, std::unique_ptr<TPhoneDetails> phone) {
    return TOwningSearchList<TPhoneDetails>::Add(key, std::move(phone));
}

int TPhoneList::AddPhone(std::unique_ptr<TPhoneDetails> phone) {
    // The key is copied because the phone itself is moved away in the same call.
    std::string key = phone->PhoneRef;
    return Add(key, std::move(phone));
}

std::unique_ptr<TPhoneDetails> TPhoneList::Take(int index) {
    return TOwningSearchList<TPhoneDetails>::Take(index);
}

void TPhoneList::Clear() {
    // Deleting from the end keeps the remaining indexes unchanged while the list shrinks.
    while (Count() > 0)
        Delete(Count() - 1);
}

TPhoneDetails* TPhoneList::FirstOfKind(int32_t type) const {
    for (int i = 0; i < Count(); ++i)
        if (TPhoneDetails* phone = At(i); phone->Type == type)
            return phone;
    return nullptr;
}

// Information -----------------------------------------------------------------------------

bool TInfoDetails::HasNotesKeyword() const {
    const TConsoleContext* context = currentConsoleContext();
    if (!context)
        return false;
    // The second text comes first, joined to the first text by one space, so a keyword of several
    // words can also match across the join.
    std::string joined = platform::upperCase(platform::trim(SecondText)) + " " +
                         platform::upperCase(platform::trim(FirstText));
    if (platform::trim(joined).empty())
        return false;
    // Only a space or carriage return separates words. Punctuation does not, so VIP is found in
    // "SEE VIP" but not in "VIP, LONDON".
    auto boundary = [&joined](size_t at) { return joined[at] == ' ' || joined[at] == '\r'; };
    for (const TImportantNoteKeyword& keyword : context->G_NotesKeywordList) {
        std::string wanted = platform::upperCase(keyword.Keyword);
        if (wanted.empty())
            continue;
        // Only the first occurrence counts.
        size_t at = joined.find(wanted);
        if (at == std::string::npos)
            continue;
        // The match must be a whole word, with a boundary or an end of the text on both sides. In
        // "SERVIP VIP" the first hit is at 3, after an R, so this keyword fails although a
        // separate VIP follows.
        size_t end = at + wanted.size();
        if ((at == 0 || boundary(at - 1)) && (end == joined.size() || boundary(end)))
            return true;
    }
    return false;
}

TContactInfoList::TContactInfoList(TContactDetails* contact)
    : Contact(contact), NotesType(ContactPropertyNamed("NOTES")),
      AbsentMessageType(ContactPropertyNamed("ABSENT_MESSAGE")) {}

void TContactInfoList::Add(std::unique_ptr<TInfoDetails> info) {
    items_.push_back(std::move(info));
}

std::unique_ptr<TInfoDetails> TContactInfoList::Take(int index) {
    // The index must name an existing item; ownership passes to the caller.
    auto at = items_.begin() + index;
    std::unique_ptr<TInfoDetails> info = std::move(*at);
    items_.erase(at);
    return info;
}

int TContactInfoList::IndexOfInfoRef(std::string_view infoRef) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->InfoRef == infoRef)
            return static_cast<int>(i);
    return -1;
}

bool TContactInfoList::IsInfoReadOnly(const TContactProperty* infoType) const {
    return IsReadOnlyField(Contact, infoType);
}

void TContactList::AddContactInfo(TContactDetails* contact, std::unique_ptr<TInfoDetails> info) {
    platform::Locker lock(Lock);
    if (!contact)
        return; // the item is freed with the request
    info->Contact = contact;
    // The index keeps a plain pointer while the contact's list owns the item. It is filled before
    // the move below, which leaves info empty.
    InfoIndex.Add(info->InfoRef, info.get());
    contact->InfoList().Add(std::move(info));
}

void TContactList::UpdateContactInfo(TContactDetails* contact, std::string_view infoRef,
                                     const std::string& secondText, const std::string& firstText) {
    platform::Locker lock(Lock);
    // A missing contact, a contact without a notes list and an unknown reference all end as -1,
    // and nothing is changed.
    int at = contact && contact->Info ? contact->Info->IndexOfInfoRef(infoRef) : -1;
    if (at < 0)
        return;
    TInfoDetails* info = contact->Info->At(at);
    // The keyword state is taken before and after the edit. Only a change in it refreshes the
    // display objects; new text with the same state does not.
    bool had = info->HasNotesKeyword();
    info->SecondText = secondText;
    info->FirstText = firstText;
    if (info->HasNotesKeyword() != had)
        contact->RefreshDisplayObjects();
}

void TContactList::DeleteContactInfo(std::string_view infoRef) {
    platform::Locker lock(Lock);
    int at = InfoIndex.IndexOf(infoRef);
    if (at < 0)
        return;
    auto* info = static_cast<TInfoDetails*>(InfoIndex.GetObject(at));
    // The index entry goes before the item does, since it is a plain pointer. The result of Take
    // below is discarded, which frees the item, so its contact is read first.
    InfoIndex.Delete(at);
    TContactDetails* contact = info->Contact;
    int inContact = contact && contact->Info ? contact->Info->IndexOfInfoRef(infoRef) : -1;
    if (inContact < 0)
        return;
    contact->Info->Take(inContact);
    contact->RefreshDisplayObjects();
}

// Regions ---------------------------------------------------------------------------------

std::string TContactDetails::GetRegionName() const {
    const TConsoleContext* context = currentConsoleContext();
    // No context, no region list and an unknown region reference all lead to the "None" text.
    const TPageLocation* region = context && context->G_RegionList
                                      ? context->G_RegionList->Find(Value(ContactField::REGION_REF))
                                      : nullptr;
    return region ? region->RegionName : GP_ConsoleText("None");
}

TDisplayObject* TContactDetails::FindNumberDisplay(std::string_view number) const {
    for (int i = 0; i < DisplayObjects.Count(); ++i)
        if (DisplayObjects.At(i)->GetNumber() == number)
            return DisplayObjects.At(i);
    return nullptr;
}

// Links -----------------------------------------------------------------------------------

bool TContactDetails::RefersTo(const TContactDetails* target) const {
    // The target should not be null, because an unset assistant link would compare equal to it.
    if (Assistant.LinkedContact() == target)
        return true;
    for (int i = 0; i < Alternates.Count(); ++i)
        if (Alternates.At(i)->LinkedContact == target)
            return true;
    // A presence redirect counts as a link too, so a target stays in use while the contact's
    // status still redirects to it.
    return ContactStatus && ContactStatus->RedirectContact() == target;
}

// Only an assistant's item gets its property name here. An alternate receives its property in
// ApplyAlternateContactItem.
TAlternateContactDetails::TAlternateContactDetails(TContactDetails* contact, AlternateKind kind)
    : Kind(kind), Item(contact, kind == AlternateKind::Assistant ? "ASSISTANT_CONTACT_REF" : nullptr) {
    Contact = contact;
}

TAlternateContactDetails::~TAlternateContactDetails() = default;

TAlternateContactDetails* TLazyAssistant::get() const {
    if (!link_)
        link_ = std::make_unique<TAlternateContactDetails>(contact_, AlternateKind::Assistant);
    return link_.get();
}

TDisplayObject* TAlternateContactDetails::target() const {
    TDisplayObject* line = LinkedContact ? LinkedContact->GetInternalDisplayObject() : nullptr;
    if (line && redirection() && line->GetNumber() != Redirection->RedirectNumber())
        return nullptr;
    return line;
}

std::string TAlternateContactDetails::GetNumber() const {
    if (!LinkedContact)
        return {};
    // The redirect number is known even when target() finds no line for it, so it is answered
    // first.
    if (redirection())
        return Redirection->RedirectNumber();
    TDisplayObject* line = target();
    return line ? line->GetNumber() : std::string();
}

std::string TAlternateContactDetails::GetName() const {
    return LinkedContact ? LinkedContact->GetListName() : std::string();
}

std::string TAlternateContactDetails::GetContactRef() const {
    return LinkedContact ? LinkedContact->ContactRef : std::string();
}

TInternalDevice* TAlternateContactDetails::GetDetails() const {
    TDisplayObject* line = target();
    return line ? line->GetDetails() : nullptr;
}

std::string TAlternateContactDetails::GetRegionRef() const {
    return LinkedContact ? LinkedContact->Value(ContactField::REGION_REF) : std::string();
}

bool TAlternateContactDetails::IsInternalContact() const {
    return LinkedContact && LinkedContact->Type == 1;
}

bool TAlternateContactDetails::HasActiveCall() const {
    TDisplayObject* line = target();
    return line && line->HasActiveCall();
}

bool TAlternateContactDetails::IsMonitored() const {
    TDisplayObject* line = target();
    return line && line->IsMonitored();
}

const TSharedPicture* TAlternateContactDetails::GetImage() const {
    switch (Kind) {
    case AlternateKind::Assistant:
        return DirectoryImage(DirectoryPicture::AssistantLink);
    case AlternateKind::Alternate:
        return DirectoryImage(DirectoryPicture::AlternateLink);
    case AlternateKind::PresenceRedirect:
        return DirectoryImage(DirectoryPicture::RedirectLink);
    }
    return nullptr;
}

const TSharedPicture* TAlternateContactDetails::GetDeviceImage() const {
    TDisplayObject* line = target();
    return line ? line->GetDeviceImage() : nullptr;
}

const TSharedPicture* TAlternateContactDetails::GetSecondaryImage() const {
    TDisplayObject* line = target();
    return line ? line->GetSecondaryImage() : nullptr;
}

std::string TAlternateContactDetails::GetFieldValue(const std::string& fieldName) const {
    if (fieldName == "Type") {
        static const char* const labels[] = {"Assistant", "Alternate", "Forward To"};
        // The order of the labels has to follow AlternateKind. The label is also the key for the
        // display name, and is itself returned when no column matches.
        std::string label = labels[static_cast<size_t>(Kind)];
        const TConsoleContext* context = currentConsoleContext();
        if (context && context->G_DisplayNoNamesList)
            if (TDisplayColumn* column = context->G_DisplayNoNamesList->FindByName(label))
                return column->DisplayName;
        return label;
    }
    // Answered by the link and not by the line, so that a redirect number without a matching line
    // still appears.
    if (fieldName == "Number")
        return GetNumber();
    TDisplayObject* line = target();
    return line ? line->GetFieldValue(fieldName) : std::string();
}

const TSharedPicture* TAlternateContactDetails::GetNotesImage() const {
    TDisplayObject* line = target();
    return line ? line->GetNotesImage() : nullptr;
}

TContactInfoList* TAlternateContactDetails::GetInfoList() const {
    TDisplayObject* line = target();
    return line ? line->GetInfoList() : nullptr;
}

const TSharedPicture* TAlternateContactDetails::GetMeetingImage() const {
    TDisplayObject* line = target();
    return line ? line->GetMeetingImage() : nullptr;
}

std::string TAlternateContactDetails::GetStateText() const {
    TDisplayObject* line = target();
    // Without a line the link reads as idle, not blank.
    return line ? line->GetStateText() : "On hook";
}

TMeeting* TAlternateContactDetails::GetCurrentMeeting() const {
    TDisplayObject* line = target();
    return line ? line->GetCurrentMeeting() : nullptr;
}

TAlternateContactList::TAlternateContactList(TContactDetails* contact)
    : Item(contact, "ALTERNATE_CONTACT_REF") {}

TAlternateContactList::~TAlternateContactList() = default;

int TAlternateContactList::AddAlternate(int32_t sequence,
                                        std::unique_ptr<TAlternateContactDetails> alternate) {
    // Entries stay sorted by sequence, and upper_bound puts a new one after those with an equal
    // sequence.
    auto at = std::upper_bound(alternates_.begin(), alternates_.end(), sequence,
                               [](int32_t s, const auto& entry) { return s < entry.first; });
    // Worked out before the insert, which may invalidate the iterator. The result is -1 for an
    // entry added at the end: with sequences 1, 3 and 3, adding 2 returns 1 and adding another 3
    // returns -1.
    int index = at == alternates_.end() ? -1 : static_cast<int>(at - alternates_.begin());
    alternates_.insert(at, {sequence, std::move(alternate)});
    return index;
}

std::unique_ptr<TAlternateContactDetails> TAlternateContactList::Take(int index) {
    // The index must be valid. The sequence is dropped with the entry, so the caller has to supply
    // one to add the alternate again.
    auto at = alternates_.begin() + index;
    std::unique_ptr<TAlternateContactDetails> alternate = std::move(at->second);
    alternates_.erase(at);
    return alternate;
}

int TAlternateContactList::IndexOfContactRef(std::string_view contactRef) const {
    for (size_t i = 0; i < alternates_.size(); ++i) {
        const TContactDetails* linked = alternates_[i].second->LinkedContact;
        // Entries that link to no contact are passed over.
        if (linked && linked->ContactRef == contactRef)
            return static_cast<int>(i);
    }
    return -1;
}

int TAlternateContactList::IndexOfItemRef(std::string_view itemRef) const {
    for (size_t i = 0; i < alternates_.size(); ++i)
        if (alternates_[i].second->Item->ItemRef == itemRef)
            return static_cast<int>(i);
    return -1;
}

void TContactList::RefreshAlternateNumbersForm(TContactDetails* contact) {
    ConsoleDialogs* d = dialogs();
    if (DialogShown(d, ConsoleDialog::AlternateNumbersForm))
        d->AlternateNumbersPopulateList(contact);
}

// Undoes one link, choosing the kind by the item's property name; other properties are ignored.
// ApplyAlternateContactItem calls this with Lock already held, so the lock has to allow the same
// thread to enter again.
void TContactList::RemoveAlternateLink(TContactDetails* contact, TContactItemDetails* item) {
    platform::Locker lock(Lock);
    if (!contact || !item)
        return;
    const std::string& name = propertyName(*item);
    if (name == "ASSISTANT_CONTACT_REF") {
        // The assistant link object belongs to the contact and is emptied in place, whereas an
        // alternate is taken out of its list and freed.
        TAlternateContactDetails& assistant = *contact->Assistant;
        if (assistant.LinkedContact)
            RemoveFromOpenForms(&assistant, assistant.LinkedContact);
        TContactDetails* linked = assistant.LinkedContact;
        assistant.LinkedContact = nullptr;
        // made() avoids creating an item merely to clear it.
        if (TContactItemDetails* made = assistant.Item.made()) {
            made->ItemRef.clear();
            made->Value.clear();
        }
        // Only now, with the pointer cleared, can RefersTo tell whether another link still names
        // this contact.
        unlinkReferrer(contact, linked);
    } else if (name == "ALTERNATE_CONTACT_REF") {
        int at = contact->Alternates.IndexOfItemRef(item->ItemRef);
        if (at < 0)
            return;
        TAlternateContactDetails* alternate = contact->Alternates.At(at);
        RemoveFromOpenForms(alternate, alternate->LinkedContact);
        // The alternate has to leave the list before unlinkReferrer scans it, but gone keeps it
        // alive so that its LinkedContact can still be read. The item passed in may belong to it
        // and is not to be used after this block.
        std::unique_ptr<TAlternateContactDetails> gone = contact->Alternates.Take(at);
        unlinkReferrer(contact, gone->LinkedContact);
    }
}

// Applies one assistant or alternate item to the contact. An empty value removes the link held by
// itemRef; otherwise the value is the reference of the contact to link, and one that FindContact
// does not know changes nothing.
void TContactList::ApplyAlternateContactItem(TContactDetails* contact, TContactProperty* property,
                                             int32_t sequence, const std::string& value,
                                             const std::string& itemRef) {
    platform::Locker lock(Lock);
    // Remembered for the comparison at the end, which decides whether the display objects need a
    // refresh.
    const bool had = hasLinks(*contact);
    const bool assistant = property->Name == "ASSISTANT_CONTACT_REF";
    if (value.empty()) {
        if (TContactItemDetails* item = contact->GetItemByRef(itemRef))
            RemoveAlternateLink(contact, item);
    } else if (TContactDetails* linked = FindContact(value)) {
        TAlternateContactDetails* link = nullptr;
        bool isNew = false;
        if (assistant) {
            link = contact->Assistant.get();
            TContactDetails* before = link->LinkedContact;
            isNew = before != linked;
            link->LinkedContact = linked;
            // Runs after the new target is set. If the target did not change, RefersTo still finds
            // it and the Referrers entry stays.
            unlinkReferrer(contact, before);
        } else {
            // An item that named another contact before stops linking that one.
            int same = contact->Alternates.IndexOfItemRef(itemRef);
            if (same >= 0 && contact->Alternates.At(same)->LinkedContact != linked)
                RemoveAlternateLink(contact, contact->Alternates.At(same)->Item.get());
            // Alternates are matched by the contact they name, so two items naming the same
            // contact share one entry, and the later item's reference replaces the earlier one.
            int at = contact->Alternates.IndexOfContactRef(linked->ContactRef);
            if (at < 0) {
                auto made = std::make_unique<TAlternateContactDetails>(contact, AlternateKind::Alternate);
                made->LinkedContact = linked;
                link = made.get();
                contact->Alternates.AddAlternate(sequence, std::move(made));
                isNew = true;
            } else if (contact->Alternates.At(at)->Item->Sequence != sequence) {
                // The list is sorted by sequence, so a new sequence means taking the entry out and
                // inserting it again. Its old line leaves the open forms first, and isNew makes
                // the alternate numbers form fill itself again.
                RemoveFromOpenForms(contact->Alternates.At(at), linked);
                std::unique_ptr<TAlternateContactDetails> moved = contact->Alternates.Take(at);
                link = moved.get();
                contact->Alternates.AddAlternate(sequence, std::move(moved));
                isNew = true;
            } else {
                link = contact->Alternates.At(at);
            }
        }
        // The new, moved and unchanged cases all meet here. The link pointer is still good after
        // an insertion, because the list moves only its owning pointers and not the objects.
        link->Item->Property = property;
        link->Item->ItemRef = itemRef;
        link->Item->Value = value;
        link->Item->Sequence = sequence;
        // One entry is enough however many links lead to the same contact; unlinkReferrer removes
        // it with the last of them.
        if (linked->Referrers.IndexOfObject(contact) < 0)
            linked->Referrers.Add(contact->ContactRef, contact);
        if (isNew)
            RefreshAlternateNumbersForm(contact);
    }
    // Refreshes only when the first link appears or the last one goes. Going from one alternate to
    // two leaves the display objects alone.
    if (hasLinks(*contact) != had)
        contact->RefreshDisplayObjects();
}

// Deleting on the server --------------------------------------------------------------------

int32_t GP_DeleteContactItemFromServer(const TContactItemDetails* item) {
    // 1 reports that no request was made.
    if (!item)
        return 1;
    GP_LogFields({"GP_DeleteContactItemFromServer", "DeleteContactItem(" + item->ItemRef + ")"});
    int32_t invokeID = 0;
    agent::TQDXAgent* agent = consoleContext().G_OperatorOBJ;
    // Without an agent nothing is sent, and kNotConnected is logged and returned like any other
    // code.
    const int32_t rc = agent ? agent->DeleteContactItem(invokeID, item->ItemRef) : agent::kNotConnected;
    GP_LogFields({"GP_DeleteContactItemFromServer", "DeleteContactItem - " + ReturnCodeName(rc),
                  "Invoke: " + std::to_string(invokeID)});
    // Only a request that returned 0 is entered as pending under its invoke ID.
    if (rc == 0)
        TInvokeIDs::AddPending(consoleInvokeIDs().ContactItemInvokes(), invokeID);
    return rc;
}

// Asks the user, then requests deletion of the links from other contacts and lastly of the contact
// itself. It returns 1 if the contact is null or a question is not answered with yes, and
// otherwise the agent's code for the contact's own deletion.
int32_t GP_DeleteContactFromServer(TContactDetails* contact) {
    if (!contact)
        return 1;
    if (askDeleteContact(GP_ConsoleText("If you delete this contact it will no longer exist in the system.") +
                         "\r\r" + GP_ConsoleText("Are you sure you want to delete this contact?") + "\r\r") !=
        ModalResult::mrYes)
        return 1;
    // The second question appears only if other contacts refer to this one. Declining it stops
    // everything, as no request has been sent yet.
    if (contact->Referrers.Count() > 0) {
        if (askDeleteContact(
                GP_ConsoleText("This contact is being used elsewhere as an alternate.") + "\r" +
                GP_ConsoleText("If you continue this contact will no longer be used as an alternate.") +
                "\r\r" + GP_ConsoleText("Are you sure you want to continue?")) != ModalResult::mrYes)
            return 1;
        // The referrers' links go first; a copy, as the answers may change the list.
        std::vector<TContactDetails*> referrers;
        for (int i = 0; i < contact->Referrers.Count(); ++i)
            referrers.push_back(static_cast<TContactDetails*>(contact->Referrers.GetObject(i)));
        for (TContactDetails* referrer : referrers) {
            // The assistant and alternate tests are independent, since one referrer may use the
            // contact as both; that sends two item deletions.
            if (referrer->Assistant.LinkedContact() == contact) {
                GP_LogFields({"GP_DeleteContactFromServer", "Removing Assistant"});
                GP_DeleteContactItemFromServer(referrer->Assistant->Item.get());
            }
            int at = referrer->Alternates.IndexOfContactRef(contact->ContactRef);
            if (at >= 0) {
                GP_LogFields({"GP_DeleteContactFromServer", "Removing Alternate"});
                GP_DeleteContactItemFromServer(referrer->Alternates.At(at)->Item.get());
            }
        }
    }
    GP_LogFields({"GP_DeleteContactFromServer", "QDXDeleteContactDetails(" + contact->ContactRef + ")"});
    TInvokeIDs& ids = consoleInvokeIDs();
    agent::TQDXAgent* agent = consoleContext().G_OperatorOBJ;
    // This invoke ID has a single slot of its own, unlike the item deletions, which go on a
    // pending list. A later contact deletion reuses the slot.
    const int32_t rc =
        agent ? agent->QDXDeleteContactDetails(ids.DeleteContact, contact->ContactRef) : agent::kNotConnected;
    GP_LogFields({"GP_DeleteContactFromServer", "QDXDeleteContactDetails - " + ReturnCodeName(rc),
                  "Invoke: " + std::to_string(ids.DeleteContact)});
    // The user is told of the failure if message boxes are available; the code goes back to the
    // caller either way.
    if (rc != 0) {
        const TConsoleContext* context = currentConsoleContext();
        if (ConsoleMessageBoxes* boxes = context ? context->Services.messageBoxes : nullptr)
            boxes->ShowInformation(GP_ConsoleText("Unable to send contact amendments to QDX Server."), mbOK);
    }
    return rc;
}

} // namespace console
