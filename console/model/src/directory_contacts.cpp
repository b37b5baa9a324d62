/*
 * Keeps the directory's contacts, their numbers and their search keywords in step with the lines
 * that show them. Changes enter through TContactList under its Lock: a number is owned by its
 * contact's Phones and also listed in a sorted internal or external index, while an item goes to
 * the contact's fields and keyword lists. The new values are then copied to the contact's existing
 * lines, and a line marked as updating also has its entries in the views' keyword lists re-keyed.
 * A cleared keyword is first blanked, then copied to the lines and only then purged, so that the
 * lines' copies disappear with it. Monitored internal lines share one device object per number,
 * which is dropped once unused. Removal runs from the indexes and lines towards the owning object,
 * because the indexes and views hold plain pointers.
 */
#include "console/model/directory_contacts.h"

#include "console/model/download_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <utility>

#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/download_lists.h"
#include "console/model/monitored_devices.h"
#include "console/model/presence_calendar.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace console {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool blank(const std::string& text) {
    return platform::trim(text).empty();
}

// Null when there is no current context as well as when the context has no list yet, so callers
// need a single check.
TContactPropertiesList* properties() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_ContactPropertiesList.get() : nullptr;
}

TInternalDeviceList* devices() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_InternalDeviceList.get() : nullptr;
}

// Sets the line's updating flag for the duration of a change.
class UpdatingLine {
public:
    // The earlier flag is saved before the body sets it, because members are initialised first.
    explicit UpdatingLine(TDisplayObject* line) : line_(line), was_(line->Updating) { line->Updating = true; }
    // Puts back the earlier value instead of false, so a nested guard on the same line does not
    // end the outer one's update.
    ~UpdatingLine() { line_->Updating = was_; }
    UpdatingLine(const UpdatingLine&) = delete;
    UpdatingLine& operator=(const UpdatingLine&) = delete;

private:
    TDisplayObject* line_;
    bool was_;
};

// The name fields whose keywords (their own and their alternates) the views search by.
enum class NameKind { None, FirstName, LastName, Department };
// A name and its alternate share a kind, so "ALTERNATE_LAST_NAME" feeds the same search list as
// "LAST_NAME". Case must match exactly.
NameKind nameKindOf(const std::string& propertyName) {
    if (propertyName == "FIRST_NAME" || propertyName == "ALTERNATE_FIRST_NAME")
        return NameKind::FirstName;
    if (propertyName == "LAST_NAME" || propertyName == "ALTERNATE_LAST_NAME")
        return NameKind::LastName;
    if (propertyName == "DEPARTMENT" || propertyName == "ALTERNATE_DEPARTMENT")
        return NameKind::Department;
    return NameKind::None;
}

// The display text each contact field is copied to, in the order the lines take them.
struct FieldText {
    ContactField field;
    DisplayText text;
};
// REGION_REF is left out on purpose of the copy: the line shows the region's name, which
// copyFieldsToLine receives separately.
constexpr FieldText kLineFields[] = {
    {ContactField::TITLE, DisplayText::Title},
    {ContactField::FIRST_NAME, DisplayText::FirstName},
    {ContactField::LAST_NAME, DisplayText::LastName},
    {ContactField::INITIALS, DisplayText::Initials},
    {ContactField::COMPANY_NAME, DisplayText::CompanyName},
    {ContactField::MIDDLE_NAME, DisplayText::MiddleName},
    {ContactField::FULL_JOB_TITLE, DisplayText::FullJobTitle},
    {ContactField::USER_FIELD_1, DisplayText::UserField1},
    {ContactField::USER_FIELD_2, DisplayText::UserField2},
    {ContactField::USER_FIELD_3, DisplayText::UserField3},
    {ContactField::COMPANY_SECTION, DisplayText::CompanySection},
    {ContactField::ROOM_NAME, DisplayText::RoomName},
    {ContactField::LOCATION, DisplayText::Location},
    {ContactField::COST_CENTER, DisplayText::CostCenter},
    {ContactField::DEPARTMENT, DisplayText::Department},
    {ContactField::EMAIL, DisplayText::Email},
};

// Writes only the texts that differ, so a line whose values are unchanged gets no SetText call.
void copyFieldsToLine(TContactDetails& contact, TDisplayObject& line, const std::string& regionName) {
    auto copy = [&line](DisplayText text, const std::string& value) {
        if (line.Text(text) != value)
            line.SetText(text, value);
    };
    for (const FieldText& f : kLineFields)
        copy(f.text, contact.Value(f.field));
    // Relies on the address texts in DisplayText being consecutive from AddressLine1 and in
    // AddressField order: address field 2 lands on AddressLine1 + 2. Reordering one enum without
    // the other would mix up the columns.
    for (int a = 0; a < kAddressFieldCount; ++a)
        copy(static_cast<DisplayText>(static_cast<int>(DisplayText::AddressLine1) + a),
             contact.Address.Value(static_cast<AddressField>(a)));
    // The region column follows REGION_REF as well.
    copy(DisplayText::RegionName, regionName);
}

// Sets the text of a line's keyword copy and, while the line is updating, re-keys the line in
// the keyword list of the copy's kind in each of its views.
void setCopyText(TDisplayObject& line, size_t index, const std::string& text) {
    const TLineKeywords::Copy copy = line.KeywordCopies[index];
    if (copy.Text == text)
        return;
    // The old text has to be kept before setText replaces it, because it is the key under which
    // the line sits in the views.
    const std::string old(copy.Text);
    const KeywordKind kind = copy.Kind;
    line.KeywordCopies.setText(index, text);
    // A line not being updated, such as one makeNumberLine is still building, changes only its own
    // copy and leaves the views alone.
    if (!line.Updating)
        return;
    for (TContactSortList* view : line.Views) {
        TCustomSearchList& list = view->KeywordList(kind);
        // Removes by key and object together, since other lines may be listed under the same
        // keyword. Going from "Smith" to "Smyth" takes out this line's "Smith" entry and adds
        // "Smyth"; going to an empty text only removes.
        RemoveEntryOf(list, old, &line);
        if (!text.empty())
            list.Add(text, &line);
    }
}

// Drops the line from the device; frees the device when nothing else holds it.
void unlinkDevice(TDisplayObject& line) {
    TInternalDevice* device = line.Details;
    if (!device)
        return;
    // The line leaves the device before Unused() is asked, or the device would still count it.
    device->DisplayObjects.erase(&line);
    line.Details = nullptr;
    TInternalDeviceList* list = devices();
    if (device->Unused() && list) {
        // Looked up by number and object, so that a different device under the same number is not
        // deleted in its place.
        int index = list->IndexOfEntry(device->DeviceNumber, device);
        if (index >= 0)
            list->Delete(index);
    }
}

// Lines with the same number share one device, which is made for the first of them. Without a
// device list the line simply stays unlinked, so callers must expect Details to be null.
void linkDevice(TDisplayObject& line, const std::string& number) {
    TInternalDeviceList* list = devices();
    if (!list)
        return;
    TInternalDevice* device = list->Find(number);
    if (!device) {
        auto made = std::make_unique<TInternalDevice>();
        made->DeviceNumber = number;
        device = made.get();
        // The list takes ownership; the raw pointer taken just before stays valid because only the
        // unique_ptr moves.
        list->Add(number, std::move(made));
    }
    line.Details = device;
    if (!device->DisplayObjects.contains(&line))
        device->DisplayObjects.push_back(&line);
}

} // namespace

// The table is indexed by the enum's value, so its order must follow ContactField exactly. The
// strings are also the property names that ApplyContactItem matches against.
const char* ContactFieldName(ContactField field) {
    static const char* const names[kContactFieldCount] = {
        "COMPANY_NAME", "FIRST_NAME",   "LAST_NAME",   "INITIALS",    "DEPARTMENT",     "USER_FIELD_1",
        "USER_FIELD_2", "USER_FIELD_3", "MIDDLE_NAME", "TITLE",       "FULL_JOB_TITLE", "COMPANY_SECTION",
        "ROOM_NAME",    "LOCATION",     "REGION_REF",  "COST_CENTER", "EMAIL"};
    return names[static_cast<int>(field)];
}

// Gives the property name for number types 1 to 7, for example 4 gives "BUSN1"; a type outside
// that range gives an empty string. The number keyword methods use the result to look up the
// property, so the spelling must match the property list.
const char* NumberTypeName(int32_t type) {
    static const char* const names[] = {"", "INTNL", "HOME", "MOBLE", "BUSN1", "BUSN2", "FAX", "PAGER"};
    return type >= 1 && type <= 7 ? names[type] : "";
}

// Only a single Y in either case counts; "Yes" does not.
bool TContactProperty::IsKeywordSearch() const {
    return upper(KeywordSearch) == "Y";
}

int TContactPropertiesList::IndexOfPropertyName(std::string_view name) const {
    TContactProperty* property = FindProperty(name);
    return property ? IndexOfObject(property) : -1;
}

// Builds a name index on the first call and answers later calls from it. The index stores plain
// pointers to the properties, and the name asked for is trimmed before the search.
TContactProperty* TContactPropertiesList::FindProperty(std::string_view name) const {
    if (!nameIndex_) {
        // Equal names stay in list order, so the index finds the one a walk would find first.
        nameIndex_ = std::make_unique<TCustomSearchList>();
        std::vector<TCustomSearchValue> names;
        names.reserve(static_cast<size_t>(Count()));
        for (int i = 0; i < Count(); ++i)
            names.push_back({At(i)->Name, At(i)});
        nameIndex_->AddAll(std::move(names));
    }
    int i = nameIndex_->IndexOf(platform::trim(name));
    return i < 0 ? nullptr : static_cast<TContactProperty*>(nameIndex_->GetObject(i));
}

TContactProperty* ContactPropertyNamed(std::string_view name) {
    TContactPropertiesList* list = properties();
    return list ? list->FindProperty(name) : nullptr;
}

// Number keeps only digits, for searching and sorting. NumberText is not touched, so whoever
// changes a number must set both, as UpdateContactNumber does.
void TPhoneDetails::SetNumber(std::string_view text) {
    Number = ReturnNumericOnlyString(text);
}

// Numbers ---------------------------------------------------------------------------------

namespace {
// Compares as text, not by value: "1000" comes before "200". Searches must use the same order.
bool numberLess(const TPhoneDetails* a, const TPhoneDetails* b) {
    return a->Number < b->Number;
}
} // namespace

// Goes after any equal numbers, so phones sharing a number stay in the order they were added.
// Number and PhoneRef must be set beforehand and must not change while the phone is indexed, since
// both serve as keys.
int TContactNoSearchList::AddNumber(TPhoneDetails* phone) {
    auto at = std::upper_bound(numbers_.begin(), numbers_.end(), phone, numberLess);
    int index = static_cast<int>(at - numbers_.begin());
    numbers_.insert(at, phone);
    refIndex_.Add(phone->PhoneRef, phone);
    return index;
}

// Adds a batch with one sort and one merge instead of an insertion per phone, with the same
// resulting order. With 100 and 300 present, adding 200 and 100 sorts the tail to 100, 200 and
// merges to 100, 100, 200, 300, the older 100 first.
void TContactNoSearchList::AddNumbers(const std::vector<TPhoneDetails*>& phones) {
    size_t before = numbers_.size();
    numbers_.insert(numbers_.end(), phones.begin(), phones.end());
    std::stable_sort(numbers_.begin() + static_cast<std::ptrdiff_t>(before), numbers_.end(), numberLess);
    std::inplace_merge(numbers_.begin(), numbers_.begin() + static_cast<std::ptrdiff_t>(before),
                       numbers_.end(), numberLess);
    std::vector<TCustomSearchValue> refs;
    refs.reserve(phones.size());
    for (TPhoneDetails* phone : phones)
        refs.push_back({phone->PhoneRef, phone});
    refIndex_.AddAll(std::move(refs));
}

// Expects digits only, as Number holds them. Returns the first of several equal numbers, or -1.
int TContactNoSearchList::IndexOfNumber(std::string_view number) const {
    auto at = std::lower_bound(numbers_.begin(), numbers_.end(), number,
                               [](const TPhoneDetails* p, std::string_view n) { return p->Number < n; });
    return at != numbers_.end() && (*at)->Number == number ? static_cast<int>(at - numbers_.begin()) : -1;
}

// The ref index gives the phone but not its place among the numbers. Several phones may share a
// number, so the run of equal numbers is walked from its first entry until the same object turns
// up.
int TContactNoSearchList::IndexOfPhoneRef(std::string_view phoneRef) const {
    int ref = refIndex_.IndexOf(phoneRef);
    if (ref < 0)
        return -1;
    auto* phone = static_cast<TPhoneDetails*>(refIndex_.GetObject(ref));
    for (int i = IndexOfNumber(phone->Number);
         i >= 0 && i < Count() && numbers_[static_cast<size_t>(i)]->Number == phone->Number; ++i)
        if (numbers_[static_cast<size_t>(i)] == phone)
            return i;
    return -1;
}

// Takes the phone out of both indexes without freeing it; the contact's Phones owns it. An index
// out of range throws from at() before anything is changed.
void TContactNoSearchList::DeleteNumber(int index) {
    TPhoneDetails* phone = numbers_.at(static_cast<size_t>(index));
    RemoveEntryOf(refIndex_, phone->PhoneRef, phone);
    numbers_.erase(numbers_.begin() + index);
}

void TContactNoSearchList::Clear() {
    numbers_.clear();
    refIndex_.Clear();
}

// Keywords --------------------------------------------------------------------------------

void TKeyword::SetText(const std::string& text) {
    // Applying a stored value discards any pending edit of the keyword.
    edited_.reset();
    Item.Value = text;
}

// Holds a separate edited text only while it differs from the stored value; editing back to the
// stored value drops it again.
void TKeyword::SetEditedText(const std::string& text) {
    if (text == Item.Value)
        edited_.reset();
    else if (edited_)
        *edited_ = text;
    else
        edited_ = std::make_unique<std::string>(text);
}

// Copy brings one line's keyword copies into step with the contact's list; Purge removes empty
// keywords from the contact's list and uses neither the line nor the kind, so a null line is fine
// there. Purging before copying would leave copies on the lines, as Copy only visits keywords
// still in the list.
void SyncKeywords(SyncMode mode, TKeywordList& contactKeywords, TDisplayObject* displayObject,
                  KeywordKind kind) {
    if (mode == SyncMode::Purge) {
        // Runs backwards so that a deletion does not shift the entries still to be visited.
        for (int i = contactKeywords.Count() - 1; i >= 0; --i)
            if (contactKeywords.At(i)->Text().empty())
                contactKeywords.Delete(i);
        return;
    }
    TLineKeywords& copies = displayObject->KeywordCopies;
    for (int i = 0; i < contactKeywords.Count(); ++i) {
        const TKeyword& master = *contactKeywords.At(i);
        // A copy is the line's of that item and kind (the same item may come through two of the
        // contact's lists into the same kind: it has one copy).
        const size_t copy = copies.find(kind, master.Item.ItemRef);
        if (copy != copies.size()) {
            // An empty text first takes the line out of the views' lists; the copy itself is
            // erased only afterwards, when its old text is no longer needed.
            setCopyText(*displayObject, copy, master.Text());
            if (copies[copy].Text.empty())
                copies.erase(copy);
        } else if (!blank(master.Text())) {
            // Added empty and then set, so that setCopyText sees a change and enters the keyword
            // in the views when the line is updating.
            copies.push_back(master.Item.ItemRef, kind, {});
            setCopyText(*displayObject, copies.size() - 1, master.Text());
        }
    }
}

// Contacts --------------------------------------------------------------------------------

TContactDetails::TContactDetails(TContactList* owner)
    : Owner(owner), Phones(this), NumberKeywords(this), DepartmentKeywords(this), FirstNameKeywords(this),
      LastNameKeywords(this), Keywords(this), Address(this), Assistant(this), Alternates(this) {
    // Items are made on demand and look up their own property then; this covers those that already
    // exist at construction.
    ResolvePropertyIDs();
}

// Undoes links in both directions: contacts that name this one lose the link, and this one leaves
// the Referrers of the contacts it names. Profiles, status and the owner's info index also hold
// plain pointers and are cleared here.
TContactDetails::~TContactDetails() {
    // Nobody keeps a link to a contact that is gone.
    if (Profile)
        RemoveEntryOf(Profile->Contacts, ContactRef, this);
    for (int i = 0; i < Referrers.Count(); ++i) {
        auto* referrer = static_cast<TContactDetails*>(Referrers.GetObject(i));
        if (referrer->ContactStatus && referrer->ContactStatus->RedirectContact() == this)
            referrer->ContactStatus->ForgetRedirect();
        bool linked = referrer->Assistant.LinkedContact() == this;
        if (linked)
            referrer->Assistant->LinkedContact = nullptr;
        // Repeats until none is found, because a referrer may name this contact in more than one
        // alternate. Each is taken off the open forms before it is deleted.
        for (int at; (at = referrer->Alternates.IndexOfContactRef(ContactRef)) >= 0; linked = true) {
            RemoveFromOpenForms(referrer->Alternates.At(at), this);
            referrer->Alternates.DeleteAlternate(at);
        }
        // Only a referrer that lost an assistant or alternate link needs its lines redrawn.
        if (linked)
            referrer->RefreshDisplayObjects();
    }
    // And this one refers to nobody any more.
    auto forget = [this](TContactDetails* target) {
        if (target)
            RemoveEntryOf(target->Referrers, ContactRef, this);
    };
    forget(Assistant.LinkedContact());
    for (int i = 0; i < Alternates.Count(); ++i)
        forget(Alternates.At(i)->LinkedContact);
    if (ContactStatus)
        ContactStatus->Contact = nullptr;
    // A contact made without an owner has no shared info index to leave.
    if (Owner && Info)
        for (int i = 0; i < Info->Count(); ++i)
            RemoveEntryOf(Owner->InfoIndex, Info->At(i)->InfoRef, Info->At(i));
}

TContactInfoList& TContactDetails::InfoList() {
    if (!Info)
        Info = std::make_unique<TContactInfoList>(this);
    return *Info;
}

void TContactDetails::ResolvePropertyIDs() {
    // The named items and address lines not made yet take theirs when they are made.
    for (int f = 0; f < kContactFieldCount; ++f)
        if (TContactItemDetails* item = MadeItem(static_cast<ContactField>(f)))
            item->Property = ContactPropertyNamed(ContactFieldName(static_cast<ContactField>(f)));
    for (int a = 0; a < kAddressFieldCount; ++a)
        if (TContactItemDetails* item = Address.MadeItem(static_cast<AddressField>(a)))
            item->Property = ContactPropertyNamed(AddressFieldName(static_cast<AddressField>(a)));
    // made() is asked first so that looking up the property does not create an assistant for a
    // contact that has none.
    if (TContactItemDetails* item = Assistant.made() ? Assistant->Item.made() : nullptr)
        item->Property = ContactPropertyNamed("ASSISTANT_CONTACT_REF");
    if (TContactItemDetails* item = Alternates.Item.made())
        item->Property = ContactPropertyNamed("ALTERNATE_CONTACT_REF");
}

// Packs the three texts into one block, each ended by a zero byte: "A", "" and "src" take 1 + 0 +
// 3 + 3 = 7 bytes. If all three are empty no block is kept. The texts must not contain zero bytes,
// since serverField finds the fields by them.
void TContactDetails::SetServerFields(std::string_view category, std::string_view ruleRef,
                                      std::string_view sourceIdentifier) {
    serverFields_.reset();
    if (category.empty() && ruleRef.empty() && sourceIdentifier.empty())
        return;
    // Left uninitialised because the loop below writes every byte, three terminators included.
    serverFields_ = std::make_unique_for_overwrite<char[]>(category.size() + ruleRef.size() +
                                                           sourceIdentifier.size() + 3);
    char* to = serverFields_.get();
    for (std::string_view field : {category, ruleRef, sourceIdentifier}) {
        std::copy(field.begin(), field.end(), to);
        to += field.size();
        *to++ = '\0';
    }
}

// The index must be 0, 1 or 2. The returned view points into the block and is valid only until the
// next SetServerFields or the contact's end.
std::string_view TContactDetails::serverField(int index) const {
    if (!serverFields_)
        return {};
    // The block holds at least three zero bytes: each field's end.
    const char* at = serverFields_.get();
    // Steps over one field and its terminator at a time. With "A", "" and "src", index 2 skips 2
    // bytes and then 1, landing on "src".
    for (; index > 0; --index)
        at += std::char_traits<char>::length(at) + 1;
    return at;
}

// Makes the item on first use and gives it its property. For reading alone use Value, which
// creates nothing.
TContactItemDetails& TContactDetails::Item(ContactField field) {
    bool fresh = false;
    TContactItemDetails& item = items_.Get(static_cast<int>(field), this, fresh);
    if (fresh)
        item.Property = ContactPropertyNamed(ContactFieldName(field));
    return item;
}

// An item that was not made reads as an empty text; the shared static string keeps the returned
// reference valid.
const std::string& TContactDetails::Value(ContactField field) const {
    static const std::string none;
    const TContactItemDetails* item = MadeItem(field);
    return item ? item->Value : none;
}

// Searches only items that exist and creates none. Named fields come before keywords, so for a
// first name held both as a field and as a keyword under the same ref, the field is returned.
TContactItemDetails* TContactDetails::GetItemByRef(std::string_view itemRef) {
    for (int i = 0; i < items_.Count(); ++i)
        if (TContactItemDetails* item = items_.At(i); item->ItemRef == itemRef)
            return item;
    for (int a = 0; a < kAddressFieldCount; ++a)
        if (TContactItemDetails* item = Address.MadeItem(static_cast<AddressField>(a));
            item && item->ItemRef == itemRef)
            return item;
    if (TContactItemDetails* item = Assistant.made() ? Assistant->Item.made() : nullptr;
        item && item->ItemRef == itemRef)
        return item;
    for (TKeywordList* list :
         {&NumberKeywords, &FirstNameKeywords, &LastNameKeywords, &DepartmentKeywords, &Keywords})
        if (TKeyword* keyword = list->Find(itemRef); keyword && keyword->Item.ItemRef == itemRef)
            return &keyword->Item;
    int alternate = Alternates.IndexOfItemRef(itemRef);
    return alternate >= 0 ? Alternates.At(alternate)->Item.get() : nullptr;
}

// Falls back from first and last name to last name alone, then to the company. The trim removes
// the space left behind when there is a first name but no last name.
std::string TContactDetails::GetListName() const {
    const std::string& first = Value(ContactField::FIRST_NAME);
    const std::string& last = Value(ContactField::LAST_NAME);
    if (!first.empty())
        return GP_Trim(first + " " + last);
    if (!last.empty())
        return last;
    return Value(ContactField::COMPANY_NAME);
}

// Puts the last name first, unlike GetListName: "Lee Ann" here is "Ann Lee" there.
std::string TContactDetails::GetFullName() const {
    return GP_Trim(Value(ContactField::LAST_NAME) + " " + Value(ContactField::FIRST_NAME));
}

// Looks at the first internal number only; a later internal number is not tried if the first has
// no line.
TDisplayObject* TContactDetails::GetInternalDisplayObject() const {
    for (int i = 0; i < Phones.Count(); ++i)
        if (Phones.At(i)->IsInternal())
            return DisplayObjects.Find(Phones.At(i)->PhoneRef);
    return nullptr;
}

// Marks the lines as changed in the directory list boxes that currently show them; the lines' own
// texts are not altered.
void TContactDetails::RefreshDisplayObjects() const {
    TConsoleContext* context = currentConsoleContext();
    if (!context)
        return;
    for (int i = 0; i < DisplayObjects.Count(); ++i)
        for (WindowList listBox : kDirectoryListBoxes) {
            TLineList& lines = context->List(listBox);
            int index = IndexOfDirectoryLine(lines, DisplayObjects.At(i));
            if (index >= 0)
                lines.Changed(index);
        }
}

// Removes each line of the number from the views, list boxes, open forms, filter and device before
// deleting it, because all of these refer to the line by pointer. The search is repeated since a
// number may have several lines.
void TContactDetails::DeleteNumberDisplay(std::string_view phoneRef) {
    TConsoleContext* context = currentConsoleContext();
    for (int at = DisplayObjects.IndexOf(phoneRef); at >= 0; at = DisplayObjects.IndexOf(phoneRef)) {
        TDisplayObject* line = DisplayObjects.At(at);
        // Walks a copy of the views, as taking the line out of a view may change the set being
        // walked.
        for (TContactSortList* view : std::vector<TContactSortList*>(line->Views.begin(), line->Views.end()))
            view->RemoveDisplayObject(line);
        if (context)
            for (WindowList listBox : kDirectoryListBoxes) {
                TLineList& lines = context->List(listBox);
                int index = IndexOfDirectoryLine(lines, line);
                if (index >= 0)
                    lines.Delete(index);
            }
        RemoveFromOpenForms(line, this);
        GP_ForgetFilterLine(line);
        unlinkDevice(*line);
        DisplayObjects.Delete(at);
    }
}

// Builds a line without touching the device list or reading the region name, so that
// AddNumberDisplays can run it on worker threads. The caller links the device afterwards where
// needed.
TDisplayObject* TContactDetails::makeNumberLine(const TPhoneDetails& phone, bool monitored,
                                                const std::string& regionName) {
    auto made = std::make_unique<TDisplayObject>(monitored);
    TDisplayObject* line = made.get();
    line->Contact = this;
    line->PhoneRef = phone.PhoneRef;
    line->NumberType = phone.Type;
    line->SetNumber(phone.NumberText);
    copyFieldsToLine(*this, *line, regionName);
    // The contact's DisplayObjects takes ownership; line remains a plain pointer to the same
    // object.
    DisplayObjects.Add(phone.PhoneRef, std::move(made));
    SyncKeywords(SyncMode::Copy, FirstNameKeywords, line, KeywordKind::FirstName);
    SyncKeywords(SyncMode::Copy, LastNameKeywords, line, KeywordKind::LastName);
    SyncKeywords(SyncMode::Copy, DepartmentKeywords, line, KeywordKind::Department);
    // Number keywords and free keywords go into the same kind on the line, so one search list
    // covers both.
    SyncKeywords(SyncMode::Copy, NumberKeywords, line, KeywordKind::Keyword);
    SyncKeywords(SyncMode::Copy, Keywords, line, KeywordKind::Keyword);
    return line;
}

TDisplayObject* TContactDetails::AddNumberDisplay(const TPhoneDetails& phone, bool monitored) {
    TDisplayObject* line = makeNumberLine(phone, monitored, GetRegionName());
    if (monitored && phone.IsInternal())
        linkDevice(*line, phone.NumberText);
    return line;
}

// Makes many lines in three steps: region names here, lines in parallel, device links here again.
// The result keeps the order of the input, so lines[i] belongs to numbers[i].
std::vector<TDisplayObject*> TContactDetails::AddNumberDisplays(const std::vector<NumberLine>& numbers) {
    // Region names come through the window's texts: read here, on the caller's thread, once for
    // a contact whose numbers come together.
    std::vector<std::string> regions;
    regions.reserve(numbers.size());
    // Reuses the previous name only when the neighbouring entry has the same contact, so callers
    // gain by grouping a contact's numbers together.
    for (size_t i = 0; i < numbers.size(); ++i)
        regions.push_back(i > 0 && numbers[i - 1].Contact == numbers[i].Contact
                              ? regions.back()
                              : numbers[i].Contact->GetRegionName());
    // A fresh line is in no view, so nothing but its maker reads it; the lines of one contact
    // go into that contact's list, so each contact is served by one part alone.
    std::vector<TDisplayObject*> lines(numbers.size());
    // Tied to the shift by 62 below, which yields parts 0 to 3. With fewer parts some contacts
    // would get no lines, and with more the extra parts would find no work.
    constexpr size_t kParts = 4; // two bits of the mixed address below
    platform::parallelFor(kParts, [&](size_t part) {
        for (size_t i = 0; i < numbers.size(); ++i) {
            const NumberLine& n = numbers[i];
            // Mixing spreads the contact's address into the top two bits; top bits 10, for
            // instance, put it in part 2. The same contact gives the same part for each of its
            // numbers, so two threads do not add to one DisplayObjects list.
            const uint64_t mixed = reinterpret_cast<uintptr_t>(n.Contact) * 0x9E3779B97F4A7C15u;
            if (mixed >> 62 == part)
                lines[i] = n.Contact->makeNumberLine(*n.Phone, n.Monitored, regions[i]);
        }
    });
    // The device list is shared by all contacts, so linking waits until the parallel part is over.
    for (size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i].Monitored && numbers[i].Phone->IsInternal())
            linkDevice(*lines[i], numbers[i].Phone->NumberText);
    return lines;
}

// Switching off drops the line from its device, which may free the device. Switching on keeps an
// existing device or links one by the line's number, then refreshes its status.
void TContactDetails::SetLineMonitored(TDisplayObject& line, bool monitored) {
    line.SetMonitored(monitored);
    if (!monitored) {
        unlinkDevice(line);
        return;
    }
    if (!line.Details)
        linkDevice(line, line.GetNumber());
    // Details is still null here if there is no device list.
    if (line.Details)
        line.Details->RefreshDeviceStatus(true);
}

// The contact list ------------------------------------------------------------------------

TContactList::~TContactList() {
    // Runs while the number indexes still exist, since deleting a number has to take it out of
    // them.
    ClearContacts();
}

// The key is copied out first, because the contact pointer is given away in the same call.
void TContactList::AddContact(std::unique_ptr<TContactDetails> contact) {
    platform::Locker lock(Lock);
    std::string key = contact->ContactRef;
    Add(key, std::move(contact));
}

void TContactList::AddContacts(std::vector<std::unique_ptr<TContactDetails>> contacts) {
    platform::Locker lock(Lock);
    std::vector<std::pair<std::string, std::unique_ptr<TContactDetails>>> items;
    items.reserve(contacts.size());
    for (auto& contact : contacts) {
        std::string key = contact->ContactRef;
        items.emplace_back(std::move(key), std::move(contact));
    }
    AddAll(std::move(items));
}

// Goes through the batch path so that single and grouped additions follow the same steps.
void TContactList::AddContactNumber(TContactDetails* contact, std::unique_ptr<TPhoneDetails> phone,
                                    int32_t sequence) {
    std::vector<NumberToAdd> one;
    one.push_back({contact, std::move(phone), sequence});
    AddContactNumbers(std::move(one));
}

// Hands each phone to its contact, then indexes the batch, then updates the number keywords.
// Number must already be set on each phone, as the indexes sort by it.
void TContactList::AddContactNumbers(std::vector<NumberToAdd> numbers) {
    platform::Locker lock(Lock);
    std::vector<TPhoneDetails*> internal, external;
    std::vector<std::pair<TPhoneDetails*, int32_t>> attached;
    for (NumberToAdd& n : numbers) {
        if (!n.contact)
            continue; // the number is freed with the request
        TPhoneDetails* phone = n.phone.get();
        phone->Contact = n.contact;
        // Copied before the phone is handed over; the raw pointer stays usable because the object
        // itself does not move.
        std::string ref = phone->PhoneRef;
        n.contact->Phones.Add(ref, std::move(n.phone));
        (phone->IsInternal() ? internal : external).push_back(phone);
        attached.emplace_back(phone, n.sequence);
    }
    InternalNumbers.AddNumbers(internal);
    ExternalNumbers.AddNumbers(external);
    for (auto [phone, sequence] : attached)
        UpdateContactNumberKeyword(phone->Type, sequence, phone->Contact, phone->NumberText, phone->PhoneRef);
}

// Changes a number in place: the phone object and its ref stay, while index position, keyword and
// lines follow the new text. An unknown contact or ref is ignored.
void TContactList::UpdateContactNumber(TContactDetails* contact, std::string_view phoneRef, int32_t sequence,
                                       const std::string& description, const std::string& numberText) {
    platform::Locker lock(Lock);
    TPhoneDetails* phone = contact ? contact->Phones.Find(phoneRef) : nullptr;
    if (!phone)
        return;
    TContactNoSearchList& index = phone->IsInternal() ? InternalNumbers : ExternalNumbers;
    // Has to happen before SetNumber: the phone is found by its old number, and changing it while
    // indexed would break the sort order.
    if (int at = index.IndexOfPhoneRef(phoneRef); at >= 0)
        index.DeleteNumber(at);
    phone->SetNumber(numberText);
    phone->NumberText = numberText;
    phone->SetDescription(description);
    index.AddNumber(phone);
    UpdateContactNumberKeyword(phone->Type, sequence, contact, numberText, std::string(phoneRef));
    for (int i = 0; i < contact->DisplayObjects.Count(); ++i) {
        TDisplayObject* line = contact->DisplayObjects.At(i);
        if (line->PhoneRef != phoneRef || line->GetNumber() == numberText)
            continue;
        UpdatingLine updating(line);
        // A line of type 1 with a device moves to the device of the new number; the old device
        // goes if no one else uses it. A line without a device stays without one.
        if (line->NumberType == 1 && line->Details) {
            unlinkDevice(*line);
            linkDevice(*line, numberText);
        }
        line->SetNumber(numberText);
    }
}

// Finds the phone through the indexes, internal first, and then removes it from the download
// lists, index, keywords, lines and contact in that order. A ref in neither index changes nothing.
void TContactList::DeleteContactNumber(std::string_view phoneRef) {
    platform::Locker lock(Lock);
    TContactNoSearchList* index = &InternalNumbers;
    int at = index->IndexOfPhoneRef(phoneRef);
    if (at < 0) {
        index = &ExternalNumbers;
        at = index->IndexOfPhoneRef(phoneRef);
    }
    if (at < 0)
        return;
    TPhoneDetails* phone = index->Number(at);
    if (TConsoleContext* context = currentConsoleContext(); context && context->G_DownloadLists)
        context->G_DownloadLists->ForgetNumber(*phone);
    index->DeleteNumber(at);
    TContactDetails* contact = phone->Contact;
    // If the phone is not among its contact's numbers, only the index entry and the download
    // lists' hold on it are dropped.
    int inContact = contact ? contact->Phones.IndexOfObject(phone) : -1;
    if (inContact < 0)
        return;
    // DeleteNumberDisplay drops the lines from their device and frees a device left unused.
    DeleteContactNumberKeyword(phone->Type, phoneRef, contact);
    contact->DeleteNumberDisplay(phoneRef);
    // Comes last because it ends the phone, and phoneRef may be a view of that phone's own ref, as
    // when DeleteContact calls this.
    contact->Phones.Delete(inContact);
}

// Applies one item to the contact: keyword lists first, then the email's profile link, then the
// field itself, then the existing lines. An empty value clears the item. An unknown property is
// ignored, and assistant and alternate references take their own path.
void TContactList::ApplyContactItem(TContactDetails* contact, std::string_view propertyRef, int32_t sequence,
                                    const std::string& value, const std::string& itemRef) {
    platform::Locker lock(Lock);
    TContactPropertiesList* list = properties();
    TContactProperty* property = list && !propertyRef.empty() ? list->Find(propertyRef) : nullptr;
    if (!contact || !property)
        return;
    const std::string& name = property->Name;
    if (name == "ASSISTANT_CONTACT_REF" || name == "ALTERNATE_CONTACT_REF") {
        ApplyAlternateContactItem(contact, property, sequence, value, itemRef);
        return;
    }
    // A blank value does not make a keyword, but an existing one is blanked and kept for now, so
    // that the lines can drop their copies before the purge at the end.
    auto findOrMake = [&](TKeywordList& keywords) -> TKeyword* {
        TKeyword* keyword = keywords.Find(itemRef);
        if (!keyword && !blank(value)) {
            auto made = std::make_unique<TKeyword>(contact);
            made->Item.Property = property;
            made->Item.ItemRef = itemRef;
            made->Item.Sequence = sequence;
            keyword = made.get();
            keywords.Add(itemRef, std::move(made));
        }
        if (keyword) {
            keyword->SetText(value);
            keyword->Item.Sequence = sequence;
        }
        return keyword;
    };
    // An item can be in two lists at once: a first name whose property is marked for keyword
    // search goes into NumberKeywords here and into FirstNameKeywords below.
    bool numberKeyword = property->IsKeywordSearch() || name == "KEYWORD";
    if (numberKeyword)
        findOrMake(contact->NumberKeywords);

    TContactItemDetails* target = nullptr;
    TKeywordList* keywords = nullptr;
    switch (nameKindOf(name)) {
    case NameKind::FirstName:
        keywords = &contact->FirstNameKeywords;
        break;
    case NameKind::LastName:
        keywords = &contact->LastNameKeywords;
        break;
    case NameKind::Department:
        keywords = &contact->DepartmentKeywords;
        break;
    case NameKind::None:
        if (name == "KEYWORD")
            keywords = &contact->Keywords;
        break;
    }
    // Alternates and free keywords only widen the search and must not overwrite the contact's
    // displayed field.
    if (!name.starts_with("ALTERNATE_") && name != "KEYWORD") {
        for (int f = 0; f < kContactFieldCount; ++f)
            if (name == ContactFieldName(static_cast<ContactField>(f)))
                target = &contact->Item(static_cast<ContactField>(f));
        for (int a = 0; a < kAddressFieldCount; ++a)
            if (name == AddressFieldName(static_cast<AddressField>(a)))
                target = &contact->Address.Item(static_cast<AddressField>(a));
    }
    if (keywords)
        findOrMake(*keywords);
    // Compared before the new value is stored below, as the old address is still needed. The
    // comparison ignores case, so a change of case alone keeps the profile. The target is set here
    // because "EMAIL" is one of the contact field names.
    if (name == "EMAIL" && AnsiCompareText(value, target->Value) != 0) {
        // The contact leaves the old profile's list before the pointer to that profile is lost.
        if (contact->Profile)
            RemoveEntryOf(contact->Profile->Contacts, contact->ContactRef, contact);
        contact->Profile = nullptr;
        TConsoleContext* context = currentConsoleContext();
        if (!value.empty() && context && context->G_ProfilesList)
            contact->Profile = context->G_ProfilesList->FindProfileByEmail(value);
        // Checks by object so that the contact is not listed twice in the same profile.
        if (contact->Profile && contact->Profile->Contacts.IndexOfObject(contact) < 0)
            contact->Profile->Contacts.Add(contact->ContactRef, contact);
    }
    if (target) {
        target->Property = property;
        // A cleared field gives up its ref too, so GetItemByRef no longer finds it under that ref.
        target->ItemRef = value.empty() ? std::string() : itemRef;
        target->Value = value;
        target->Sequence = sequence;
    }
    // Read after the field is stored, so a changed REGION_REF already shows its new name, and read
    // only when there are lines to show it.
    const std::string regionName = contact->DisplayObjects.Count() ? contact->GetRegionName() : std::string();
    for (int i = 0; i < contact->DisplayObjects.Count(); ++i) {
        TDisplayObject* line = contact->DisplayObjects.At(i);
        UpdatingLine updating(line);
        copyFieldsToLine(*contact, *line, regionName);
        SyncKeywords(SyncMode::Copy, contact->FirstNameKeywords, line, KeywordKind::FirstName);
        SyncKeywords(SyncMode::Copy, contact->LastNameKeywords, line, KeywordKind::LastName);
        SyncKeywords(SyncMode::Copy, contact->DepartmentKeywords, line, KeywordKind::Department);
        SyncKeywords(SyncMode::Copy, contact->NumberKeywords, line, KeywordKind::Keyword);
        SyncKeywords(SyncMode::Copy, contact->Keywords, line, KeywordKind::Keyword);
    }
    // Blanked keywords are removed only now, after the lines have seen the empty text and dropped
    // their copies.
    if (blank(value)) {
        if (numberKeyword)
            SyncKeywords(SyncMode::Purge, contact->NumberKeywords, nullptr, KeywordKind::Keyword);
        if (keywords)
            SyncKeywords(SyncMode::Purge, *keywords, nullptr, KeywordKind::Keyword);
    }
}

// Clearing is applying an empty value, so lines, keywords and profile follow the usual path.
// ApplyContactItem takes Lock again while it is held here, so the lock must allow re-entry by the
// same thread.
void TContactList::ClearContactItem(std::string_view itemRef, std::string_view contactRef) {
    platform::Locker lock(Lock);
    TContactDetails* contact = FindContact(contactRef);
    TContactItemDetails* item = contact ? contact->GetItemByRef(itemRef) : nullptr;
    if (!item || !item->Property)
        return;
    ApplyContactItem(contact, item->Property->PropertyRef, -1, std::string(), std::string(itemRef));
}

// Numbers go first, through DeleteContactNumber, so that no index keeps a pointer to a phone that
// dies with its contact.
void TContactList::DeleteContact(std::string_view contactRef) {
    platform::Locker lock(Lock);
    int at = IndexOf(contactRef);
    if (at < 0)
        return;
    TContactDetails* contact = At(at);
    while (contact->Phones.Count() > 0) {
        int before = contact->Phones.Count();
        DeleteContactNumber(contact->Phones.At(0)->PhoneRef);
        if (contact->Phones.Count() == before) // not indexed: drop it all the same
            contact->Phones.Delete(0);
    }
    for (int i = contact->DisplayObjects.Count() - 1; i >= 0; --i)
        contact->DeleteNumberDisplay(contact->DisplayObjects.At(i)->PhoneRef);
    // The position is looked up afresh by object instead of reusing the one found at the start.
    Delete(IndexOfObject(contact));
}

void TContactList::ClearContacts() {
    platform::Locker lock(Lock);
    for (int c = Count() - 1; c >= 0; --c) {
        TContactDetails* contact = At(c);
        for (int p = contact->Phones.Count() - 1; p >= 0; --p) {
            DeleteContactNumber(contact->Phones.At(p)->PhoneRef);
            // After a normal deletion the count equals p, so this is skipped. If the number was
            // not indexed, the count is still p + 1 and the phone is dropped directly.
            if (p < contact->Phones.Count())
                contact->Phones.Delete(p);
        }
        for (int i = contact->DisplayObjects.Count() - 1; i >= 0; --i)
            contact->DeleteNumberDisplay(contact->DisplayObjects.At(i)->PhoneRef);
        Delete(c);
    }
    // Clears entries that the loop did not reach through a contact's own numbers.
    InternalNumbers.Clear();
    ExternalNumbers.Clear();
}

// Compares digits only. An internal-looking number is tried among the internal numbers and, if not
// found, among the external ones too. The lock covers just the search, so the result may be used
// only while the contact stays in the list.
TContactDetails* TContactList::FindContactByNumber(std::string_view number) const {
    platform::Locker lock(Lock);
    std::string digits = ReturnNumericOnlyString(number);
    int at = -1;
    if (GP_IsInternalNumber(number)) {
        at = InternalNumbers.IndexOfNumber(digits);
        if (at >= 0)
            return InternalNumbers.Number(at)->Contact;
    }
    at = ExternalNumbers.IndexOfNumber(digits);
    return at >= 0 ? ExternalNumbers.Number(at)->Contact : nullptr;
}

// Keeps the keyword that makes a number searchable, with the phone's ref as its item ref. Does
// nothing unless the number type's property is marked for keyword search. A standard exception is
// logged here, so the number change that led to the call still stands.
void TContactList::UpdateContactNumberKeyword(int32_t numberType, int32_t sequence, TContactDetails* contact,
                                              const std::string& text, const std::string& phoneRef) {
    try {
        TContactProperty* property = ContactPropertyNamed(NumberTypeName(numberType));
        if (!property || !property->IsKeywordSearch() || !contact)
            return;
        TKeyword* keyword = contact->NumberKeywords.Find(phoneRef);
        if (!keyword && !blank(text)) {
            auto made = std::make_unique<TKeyword>(contact);
            made->Item.Property = property;
            made->Item.ItemRef = phoneRef;
            // A sequence of -1 means none was given: a new keyword keeps its default and an
            // existing one its current value.
            if (sequence != -1)
                made->Item.Sequence = sequence;
            keyword = made.get();
            contact->NumberKeywords.Add(phoneRef, std::move(made));
        }
        if (keyword) {
            keyword->SetText(text);
            if (sequence != -1)
                keyword->Item.Sequence = sequence;
        }
        for (int i = 0; i < contact->DisplayObjects.Count(); ++i) {
            TDisplayObject* line = contact->DisplayObjects.At(i);
            UpdatingLine updating(line);
            SyncKeywords(SyncMode::Copy, contact->NumberKeywords, line, KeywordKind::Keyword);
        }
        // As in ApplyContactItem, the purge follows the copy to the lines.
        if (blank(text))
            SyncKeywords(SyncMode::Purge, contact->NumberKeywords, nullptr, KeywordKind::Keyword);
    } catch (const std::exception& e) {
        EXCEPTION("TContactList.UpdateContactNumberKeyword", e.what());
    }
}

// Takes the number's keyword off the contact's lines. On the line that shows the number itself all
// copies of the Keyword kind go, whatever item they came from, as DeleteContactNumber removes that
// line next.
void TContactList::DeleteContactNumberKeyword(int32_t numberType, std::string_view phoneRef,
                                              TContactDetails* contact) {
    try {
        TContactProperty* property = ContactPropertyNamed(NumberTypeName(numberType));
        if (!property || !property->IsKeywordSearch() || !contact)
            return;
        for (int i = 0; i < contact->DisplayObjects.Count(); ++i) {
            TDisplayObject* line = contact->DisplayObjects.At(i);
            TLineKeywords& copies = line->KeywordCopies;
            // Counts down so that erasing copy k leaves the positions still to be visited
            // unchanged; the test before the decrement ends the loop at zero without wrapping.
            for (size_t k = copies.size(); k-- > 0;) {
                const TLineKeywords::Copy copy = copies[k];
                if (copy.Kind != KeywordKind::Keyword ||
                    (copy.ItemRef != phoneRef && line->PhoneRef != phoneRef))
                    continue;
                {
                    // The updating flag must be on while the text is emptied, or the views would
                    // keep the line under a keyword whose copy is about to be erased.
                    UpdatingLine updating(line);
                    setCopyText(*line, k, std::string());
                }
                copies.erase(k);
            }
        }
    } catch (const std::exception& e) {
        EXCEPTION("TContactList.DeleteContactNumberKeyword", e.what());
    }
}

// Gives nullopt when there is no context, no contact list or no contact with the number, so
// callers need not tell these cases apart.
std::optional<CallerContact> FindCallerContact(const std::string& number) {
    const TConsoleContext* context = currentConsoleContext();
    const TContactDetails* contact =
        context && context->G_ContactList ? context->G_ContactList->FindContactByNumber(number) : nullptr;
    if (!contact)
        return std::nullopt;
    return CallerContact{contact->ContactRef,
                         contact->GetFullName(),
                         contact->Value(ContactField::FIRST_NAME),
                         contact->Value(ContactField::LAST_NAME),
                         contact->Value(ContactField::COMPANY_NAME),
                         contact->Value(ContactField::EMAIL)};
}

} // namespace console
