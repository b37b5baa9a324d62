// The gateway editor's "Main Directory" page: the found contacts, Delete, Clear, and the
// services of the directory imports.
#include "admin/gateway/ctgateway_directory.h"

#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/sql/sql_layer.h"

#include "platform/loop.h"
#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Kinds passed to GetUniqueReference when UpdateDirectoryDevices needs a reference for a new group
// or a new group member.
constexpr int kDirectoryGroupKind = 13, kDirectoryGroupNumberKind = 14;

// Comparing through this ignores case and surrounding blanks: " wdir " equals "WDIR".
std::string upperTrimmed(std::string_view text) {
    return platform::upperCase(trimmed(text));
}

// The display copy of a found contact: its own number list stays empty.
std::unique_ptr<TContactDetails> entryCopy(const TContactDetails& c) {
    // UserRef, SourceId and SourceRef are not copied, so code that needs them must go from the
    // entry's ContactRef back to the contact in InternalContacts.
    auto e = std::make_unique<TContactDetails>();
    e->ContactType = c.ContactType;
    e->ContactRef = c.ContactRef;
    e->FirstName = c.FirstName;
    e->LastName = c.LastName;
    e->Initials = c.Initials;
    e->CompanyName = c.CompanyName;
    e->Department = c.Department;
    e->UserField1 = c.UserField1;
    e->UserField2 = c.UserField2;
    e->UserField3 = c.UserField3;
    e->Email = c.Email;
    e->Information = c.Information;
    e->InfoRef = c.InfoRef;
    // The numbers are flattened out of the contact's phone list into plain fields, because those
    // fields are what CellText reads for the grid.
    e->Business1Number = c.Phones.GetBusiness1Number();
    e->HomeNumber = c.Phones.GetHomeNumber();
    e->FaxNumber = c.Phones.GetFaxNumber();
    e->MobileNumber = c.Phones.GetMobileNumber();
    e->DDINumber = c.Phones.GetDDINumber();
    return e;
}

} // namespace

// The list holds plain pointers, so the entry is taken into a unique_ptr first and destroyed on
// return, after its slot has gone. An index out of range is ignored, which lets DeleteSelected
// pass a lookup result without testing it.
void TDirectoryWorkingList::Free(int index) {
    if (index < 0 || index >= Count())
        return;
    std::unique_ptr<TContactDetails> entry(Entry(index));
    DeleteItem(index);
}

void TDirectoryWorkingList::FreeAll() {
    while (Count() > 0)
        Free(Count() - 1);
}

TGatewayDirectory::TGatewayDirectory(TCTGatewayEditor& editor, TAdminContext& context)
    : editor_(editor), context_(context) {
    // Without a program loop the page makes its own. A non-null ownLoop_ later tells
    // ShowMainDirectory and FilterApply that nothing else will run the search slices, so they
    // finish the search themselves.
    platform::EventLoop* loop = context.MainLoop;
    if (loop == nullptr) {
        ownLoop_ = std::make_unique<platform::PollLoop>();
        loop = ownLoop_.get();
    }
    search_ = std::make_unique<TThreadedSearch>(*loop, *this);
}

TGatewayDirectory::~TGatewayDirectory() {
    // The search holds references to the loop and to this page, so it is stopped before the
    // members are destroyed.
    search_->Terminate();
}

const TQDXStaticDetails& TGatewayDirectory::SearchedDetails() const {
    // Asks the editor for its graph on each call instead of keeping a pointer. The graph must
    // exist, as it is dereferenced without a test.
    return *editor_.Graph();
}

void TGatewayDirectory::log(const std::string& line) const {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

// ---- Listing ----

void TGatewayDirectory::ShowMainDirectory() {
    LoadKeywordSearchFields();
    FilterFirstName.clear();
    FilterDepartment.clear();
    FilterExtension.clear();
    FilterKeyword.clear();
    // Stop the search before emptying the list, so that no slice of the old search adds entries to
    // the new listing. The row is reset because its index would point at a freed entry.
    search_->Terminate();
    Entries.FreeAll();
    CurrentRow = -1;
    // Four empty criteria list the directory unfiltered, matching the boxes cleared above.
    search_->Resume(TSearchParameters::FromFilterBoxes("", "", "", ""));
    PropertiesEnabled = DeleteEnabled = false;
    ImportEnabled = true;
    ApplyEnabled = ClearFilterEnabled = false;
    if (ownLoop_)
        FinishSearch();
}

void TGatewayDirectory::FilterApply(bool fromButton) {
    // The box texts are read once here; text typed while the search runs has no effect until the
    // next apply.
    auto parameters =
        TSearchParameters::FromFilterBoxes(FilterFirstName, FilterDepartment, FilterExtension, FilterKeyword);
    search_->Terminate();
    Entries.FreeAll();
    CurrentRow = -1;
    search_->Resume(std::move(parameters));
    ApplyEnabled = false;
    // Calls that do not come from the button, such as the refresh after a delete, leave
    // ClearFilterEnabled as it was.
    if (fromButton)
        ClearFilterEnabled = true;
    if (ownLoop_)
        FinishSearch();
}

void TGatewayDirectory::FilterClear() {
    FilterFirstName.clear();
    FilterDepartment.clear();
    FilterExtension.clear();
    FilterKeyword.clear();
    ApplyEnabled = false;
    // With all four boxes empty this searches again without a filter.
    FilterApply();
    ClearFilterEnabled = false;
}

void TGatewayDirectory::FilterEdited(int which) {
    // The order gives the meaning of which: 0 first name, 1 department, 2 extension, 3 keyword.
    // Other values are ignored before the array is indexed.
    const std::string* texts[] = {&FilterFirstName, &FilterDepartment, &FilterExtension, &FilterKeyword};
    if (which < 0 || which > 3)
        return;
    const bool filled = !texts[which]->empty();
    // ApplyEnabled follows the edited box alone; the other three are not looked at.
    ApplyEnabled = filled;
    // ClearFilterEnabled is only ever turned off here, and the boxes differ. First name does so
    // when emptied, extension when filled, department and keyword on any edit. For example, which
    // = 2 with "20" turns it off, while which = 2 with an empty text leaves it alone.
    if (which == 0) {
        if (!filled)
            ClearFilterEnabled = false;
    } else if (which != 2 || filled) {
        ClearFilterEnabled = false;
    }
}

void TGatewayDirectory::FinishSearch() {
    // The program's loop runs the slices; without one (or for a caller that needs the list now)
    // the rest is searched at once.
    if (search_->Running())
        search_->Search();
}

void TGatewayDirectory::ClearDirectoryGrid() {
    // Only the display copies are freed. The contacts in the graph stay, and a running search is
    // not stopped.
    Entries.FreeAll();
    CurrentRow = -1;
}

void TGatewayDirectory::AddFoundContact(TContactDetails& contact) {
    auto entry = entryCopy(contact);
    // The key is copied out before the call below. Argument evaluation order is not fixed, so
    // reading entry->DDINumber beside entry.release() could go through a null pointer.
    const std::string key = entry->DDINumber;
    // The number is the first key and the contact reference the second, which DeleteSelected
    // searches by. The list takes over the released pointer, and Free gives it back to an owner.
    Entries.AddKeyedPair(key, contact.ContactRef, entry.release());
}

void TGatewayDirectory::EnableSearchButtons(bool copy) {
    NewEnabled = PropertiesEnabled = DeleteEnabled = ClearEnabled = ImportEnabled = ExportEnabled = true;
    CopyEnabled = copy;
    // Called last, so the handler sees the flags already set.
    if (OnListed)
        OnListed();
}

TContactDetails* TGatewayDirectory::SelectedContact() const {
    if (CurrentRow < 0 || CurrentRow >= Entries.Count())
        return nullptr;
    // Returns the graph's own contact, not the display copy in Entries, so a caller's edits reach
    // the real data.
    return editor_.Graph()->InternalContacts.ByKey(Entries.Entry(CurrentRow)->ContactRef);
}

std::unique_ptr<TContactDetails> TGatewayDirectory::DisplayEntry(const TContactDetails& contact) {
    return entryCopy(contact);
}

const std::vector<std::string>& TGatewayDirectory::GridHeadings() {
    // CellText compares against these exact texts, so renaming a heading here without changing it
    // there leaves its column blank.
    static const std::vector<std::string> headings = {"u",
                                                      "Extension",
                                                      "First Name",
                                                      "Initial",
                                                      "Last Name",
                                                      "Company",
                                                      "Department",
                                                      "Business No",
                                                      "Home No",
                                                      "Fax No",
                                                      "Mobile No",
                                                      "User Field 1",
                                                      "User Field 2",
                                                      "User Field 3",
                                                      "Email",
                                                      "Contact Notes"};
    return headings;
}

std::string TGatewayDirectory::CellText(const TContactDetails& e, std::string_view heading) {
    const std::string h = trimmed(heading);
    if (h == "u")
        return e.ContactRef;
    if (h == "Extension")
        return e.DDINumber;
    if (h == "First Name")
        return e.FirstName;
    if (h == "Initial")
        return e.Initials;
    if (h == "Last Name")
        return e.LastName;
    if (h == "Company")
        return e.CompanyName;
    // A department of "None", in any case and with any blanks around it, is shown as an empty
    // cell; the stored value is untouched.
    if (h == "Department")
        return upperTrimmed(e.Department) == "NONE" && !trimmed(e.Department).empty() ? "" : e.Department;
    if (h == "Business No")
        return e.Business1Number;
    if (h == "Home No")
        return e.HomeNumber;
    if (h == "Fax No")
        return e.FaxNumber;
    if (h == "Mobile No")
        return e.MobileNumber;
    if (h == "User Field 1")
        return e.UserField1;
    if (h == "User Field 2")
        return e.UserField2;
    if (h == "User Field 3")
        return e.UserField3;
    if (h == "Email")
        return e.Email;
    if (h == "Contact Notes")
        return e.Information;
    // An unknown heading gives an empty cell, not an error.
    return {};
}

// ---- Deleting ----

bool TGatewayDirectory::UserIsForwardDestination(const std::string& userRef) const {
    // Each kind is the forwarding type asked of FindForwardingToAgent, paired with its message.
    // They are tried in the order 1, 2, 3, 0 and only the first match is reported, so a user may
    // have to be freed from several forwardings one after another.
    static constexpr struct {
        int kind;
        const char* text;
    } kinds[] = {
        {1, "This user has been selected as the forwarding on no answer destination for user "},
        {2, "This user has been selected as the forwarding on not logged in destination for user "},
        {3, "This user has been selected as the forwarding on busy destination for user "},
        {0, "This user has been selected as the forwarding immediate destination for user "},
    };
    try {
        for (const auto& k : kinds)
            if (const TQDXAgentDetails* other =
                    editor_.Graph()->Agents.FindForwardingToAgent(userRef, k.kind)) {
                inform(k.text + other->LoginName + " and cannot be deleted");
                return true;
            }
        return false;
    } catch (const std::exception&) {
        // A check that fails counts as "is a destination", so the user is kept when the answer is
        // unknown.
        return true;
    }
}

// The result tells the clearing methods whether they may free the contact: true when it has no
// user or the user was released, false when the user is a forwarding destination or has a login
// type not handled here.
bool TGatewayDirectory::releaseUser(TContactDetails& contact, bool unlinkAgent) {
    TQDXAgentList& agents = editor_.Graph()->Agents;
    TQDXAgentDetails* user = agents.FindByRef(contact.UserRef);
    if (user == nullptr)
        return true;
    if (UserIsForwardDestination(user->AgentRef))
        return false;
    const std::string type = upperTrimmed(user->LoginType);
    if (type == "WDIR") {
        // Each skill keeps plain pointers to the links held by its users. They are taken out
        // first, or the skill would still point at links of a removed user.
        for (const auto& link : user->Skills)
            if (link->Skill != nullptr) {
                auto& users = link->Skill->AgentSkills;
                users.erase(std::remove(users.begin(), users.end(), link.get()), users.end());
            }
        for (int i = 0; i < agents.Count(); ++i)
            if (agents.Items(i) == user) {
                agents.Delete(i);
                // The index loop must stop here, since the deletion has changed the list and user
                // may no longer be valid.
                break;
            }
        return true;
    }
    // An agent keeps the login and loses only the web directory settings.
    if (type == "AGT") {
        user->WebDirExtension.clear();
        user->WebDirWindowsLogin.clear();
        user->WebDirDefaultBranch.clear();
        user->WebDirDefaultDept.clear();
        user->Options->BespokeAppInd = false;
        // RemoveAllDirectoryContacts asks for the unlinking; DeleteSelected and ClearDirectory do
        // not.
        if (unlinkAgent)
            contact.UserRef.clear();
        return true;
    }
    return false;
}

// selectedRows only chooses the wording of the question; the contact deleted is the one at
// CurrentRow. False is returned for no row, a refusal, a missing contact or an exception.
bool TGatewayDirectory::DeleteSelected(int selectedRows) {
    try {
        if (CurrentRow < 0 || CurrentRow >= Entries.Count())
            return false;
        TContactList& contacts = editor_.Graph()->InternalContacts;
        const int at = contacts.GetItemIndexFromRef(Entries.Entry(CurrentRow)->ContactRef);
        TContactDetails* contact = at < 0 ? nullptr : contacts.Items(at);
        // A contact with a SourceId is refused before the question is asked, so the user never
        // confirms a delete that cannot happen.
        if (contact != nullptr && !contact->SourceId.empty()) {
            inform(kLDAPContactDelete);
            return false;
        }
        if (!askYes(selectedRows == 1 ? "Are you sure you want to delete the selected directory device?"
                                      : "Are you sure you want to delete the selected directory devices?"))
            return false;
        log("DeleteDirectoryButtonClick() : Date/Time(" + LogDateTime() + ")");
        if (contact == nullptr)
            return false;
        if (TQDXAgentDetails* user = editor_.Graph()->Agents.FindByRef(contact->UserRef)) {
            // Checked here because the hotdesking branch below does not go through releaseUser,
            // which has its own check.
            if (UserIsForwardDestination(user->AgentRef))
                return false;
            // A hotdesking user stays in Agents and loses only QDXInd; any other user goes through
            // releaseUser.
            if (user->Options->HotdeskingInd)
                user->Options->QDXInd = false;
            else
                releaseUser(*contact, false);
        }
        for (const auto& phone : contact->Phones)
            Entries.Free(Entries.FindBySecondKey(phone->NumberRef));
        // The entry of the row carries the contact reference as its second key.
        Entries.Free(Entries.FindBySecondKey(contact->ContactRef));
        // Its directory devices go with it: a member naming a freed contact would dangle.
        for (const auto& group : editor_.Graph()->DirectoryGroups)
            for (int i = group->Numbers.Count() - 1; i >= 0; --i)
                if (group->Numbers.Items(i)->Contact == contact)
                    group->Numbers.Delete(i);
        // Freed last, because the steps above still read its phones, its reference and its
        // address.
        contacts.Free(contacts.GetItemIndexFromRef(contact->ContactRef));
        editor_.MarkModified();
        // Rebuilds the list with the current filter and resets CurrentRow, now that the search can
        // no longer find the contact.
        FilterApply();
        return true;
    } catch (const std::exception& e) {
        LogException("TCTGatewayForm.DeleteDirectoryButtonClick", e.what());
        return false;
    }
}

// Must run before contacts are freed: group members hold plain pointers to contacts, and a running
// search could still be walking them. The groups themselves stay, DefaultGroup included.
void TGatewayDirectory::emptyGroups() {
    search_->Terminate();
    Entries.FreeAll();
    CurrentRow = -1;
    for (const auto& group : editor_.Graph()->DirectoryGroups)
        group->Numbers.Clear();
}

void TGatewayDirectory::ClearDirectory() {
    try {
        if (!askYes(kRemoveAllDevicesQuestion))
            return;
        emptyGroups();
        TContactList& contacts = editor_.Graph()->InternalContacts;
        int ldap = 0, attempted = 0;
        // Walks backwards, so freeing item i shifts only items already visited.
        for (int i = contacts.Count() - 1; i >= 0; --i) {
            TContactDetails& contact = *contacts.Items(i);
            if (!contact.SourceRef.empty()) {
                ++ldap;
                continue;
            }
            // Counts tries, including contacts that releaseUser then refuses. With three contacts,
            // two of them with a SourceRef, ldap is 2 and attempted 1, giving
            // kContactsDeletedButLDAP; if all three have one, attempted is 0 and kLDAPContactsStay
            // is shown.
            ++attempted;
            if (releaseUser(contact, false))
                contacts.Free(i);
        }
        if (ldap > 0)
            inform(attempted == 0 ? kLDAPContactsStay : kContactsDeletedButLDAP);
        FilterApply();
        // Set after FilterApply, which with an own loop has already run the whole search by now.
        ExportEnabled = ClearEnabled = CopyEnabled = PropertiesEnabled = false;
        editor_.MarkModified();
    } catch (const std::exception& e) {
        LogException("TCTGatewayForm.ClearDirectoryButtonClick", e.what());
    }
}

bool TGatewayDirectory::RemoveAllDirectoryContacts() {
    try {
        // Judged by the listed entries: an empty list returns true without a question. False means
        // the user declined or an exception was caught.
        if (Entries.Count() == 0)
            return true;
        if (!askYes(kRemoveAllDevicesQuestion))
            return false;
        emptyGroups();
        // LDAP contacts belong to their sync source: they stay, as with Delete and Clear.
        TContactList& contacts = editor_.Graph()->InternalContacts;
        for (int i = contacts.Count() - 1; i >= 0; --i) {
            TContactDetails& contact = *contacts.Items(i);
            if (!contact.SourceRef.empty() || !contact.SourceId.empty())
                continue;
            // A contact whose user cannot be released stays, and the method still returns true.
            if (releaseUser(contact, true))
                contacts.Free(i);
        }
        ExportEnabled = ClearEnabled = CopyEnabled = false;
        editor_.MarkModified();
        return true;
    } catch (const std::exception& e) {
        LogException("TCTGatewayForm.RemoveAllDirectoryContacts", e.what());
        return false;
    }
}

bool TGatewayDirectory::ContactAlreadyListed(const TContactDetails& contact) const {
    if (AllowDuplicates)
        return false;
    try {
        // The whole internal list: a filter on the page must not let a duplicate in.
        const std::string number = contact.Phones.GetDDINumber();
        // Names are compared without case or outer blanks, the number exactly: "201", " Ann ",
        // "LEE" matches "201", "ann", "Lee". Two empty numbers also count as equal.
        const std::string first = upperTrimmed(contact.FirstName), last = upperTrimmed(contact.LastName);
        const TContactList& contacts = editor_.Graph()->InternalContacts;
        for (int i = 0; i < contacts.Count(); ++i) {
            const TContactDetails& c = *contacts.Items(i);
            // The address test keeps a contact that is already in the list from matching itself.
            if (&c != &contact && c.Phones.GetDDINumber() == number && upperTrimmed(c.FirstName) == first &&
                upperTrimmed(c.LastName) == last)
                return true;
        }
        return false;
    } catch (const std::exception&) {
        // If the comparison fails, the contact is reported as listed, so an unknown result is not
        // taken as free to add.
        return true;
    }
}

// ---- Directory devices ----

void TGatewayDirectory::UpdateDirectoryDevices(TContactDetails& contact) {
    try {
        TQDXStaticDetails& graph = *editor_.Graph();
        TDirectoryGroupList& groups = graph.DirectoryGroups;
        // Turns the failure marker into an empty string, which the callers below test for.
        auto newRef = [&](int kind) {
            std::string ref;
            GetUniqueReference(kind, *editor_.Master(), ref);
            return ref == kUniqueFailed ? std::string() : ref;
        };
        // The default group is created on first need. If no reference can be had, the method
        // returns with nothing changed.
        if (groups.DefaultGroup == nullptr) {
            const std::string ref = newRef(kDirectoryGroupKind);
            if (ref.empty())
                return;
            auto group = std::make_unique<TDirectoryGroup>();
            group->GroupRef = ref;
            group->GroupName = "Default";
            group->GroupDescription = "Default Directory Group";
            groups.DefaultGroup = groups.Add(std::move(group));
        }
        // A number is a device when a group has it: asked of the groups themselves (not of a
        // number index built once), so a second call for the contact adds no second member.
        auto registered = [&](const std::string& numberRef) {
            for (const auto& group : groups)
                for (const auto& member : group->Numbers)
                    if (member->Contact == &contact && member->NumberRef == numberRef)
                        return true;
            return false;
        };
        for (const auto& phone : contact.Phones) {
            if (!IsInternalNumberKind(trimmed(phone->DeviceType)))
                continue;
            if (registered(phone->NumberRef))
                continue;
            const std::string ref = newRef(kDirectoryGroupNumberKind);
            // A number without a reference is skipped, and the remaining numbers are still tried.
            if (ref.empty())
                continue;
            auto entry = std::make_unique<TDirectoryGroupNumber>();
            entry->EntryRef = ref;
            entry->Blf = "Y";
            entry->Contact = &contact;
            entry->DeviceNumber = phone->DeviceNumber;
            entry->NumberRef = phone->NumberRef;
            entry->TrimmedNumberRef = trimmed(phone->NumberRef);
            groups.DefaultGroup->Numbers.Add(std::move(entry));
            // Overwritten for each member added, so it ends as the number reference of the last
            // one.
            contact.GroupNumberRef = phone->NumberRef;
        }
        // Second pass, bringing existing members in line with the phone list. A member goes if its
        // number was removed or is no longer of an internal kind; otherwise it takes the current
        // device number. If a registered phone changes from 201 to 205, the first pass skips it
        // and this one writes 205.
        for (const auto& group : groups) {
            TDirGroupNoList& numbers = group->Numbers;
            for (int i = numbers.Count() - 1; i >= 0; --i) {
                TDirectoryGroupNumber& entry = *numbers.Items(i);
                if (entry.Contact != &contact)
                    continue;
                const int at = contact.Phones.ReturnPhoneIndexFromRef(entry.NumberRef);
                if (at < 0 || !IsInternalNumberKind(trimmed(contact.Phones.Items(at)->DeviceType)))
                    numbers.Delete(i);
                else
                    entry.DeviceNumber = contact.Phones.Items(at)->DeviceNumber;
            }
        }
    } catch (const std::exception& e) {
        LogException("TCTGatewayForm.UpdateDirectoryDevices", e.what());
    }
}

} // namespace admin
