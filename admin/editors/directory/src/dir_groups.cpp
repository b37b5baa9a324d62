// The gateway editor's "Directory Groups" page.
#include "admin/directory/dir_groups.h"

#include <algorithm>
#include <cctype>

#include "admin/editors/editor_boxes.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/ldap_sources.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::containsQuote;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

std::string upperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The lists are kept in the order of their numbers, as the grids' keys order them.
void sortDevices(std::vector<TDirectoryDevice>& devices) {
    std::stable_sort(
        devices.begin(), devices.end(), [](const TDirectoryDevice& a, const TDirectoryDevice& b) {
            return a.Extension != b.Extension ? a.Extension < b.Extension : a.NumberRef < b.NumberRef;
        });
}

} // namespace

TDirectoryGroupsPage::TDirectoryGroupsPage(TCTGatewayEditor& editor) : editor_(editor) {
    editor_.GroupsPending = [this] { return Pending(); };
    editor_.GroupsAbandon = [this] { UpdateEnabled = false; };
}

TDirectoryGroupsPage::~TDirectoryGroupsPage() {
    editor_.GroupsPending = nullptr;
    editor_.GroupsAbandon = nullptr;
}

const std::vector<std::string>& TDirectoryGroupsPage::AvailableHeadings() {
    static const std::vector<std::string> headings = {
        "Extension", "First Name", "Initial",   "Last Name",    "Company",      "Department",  "Business No",
        "Home No",   "Fax No",     "Mobile No", "User Field 1", "User Field 2", "User Field 3"};
    return headings;
}

const std::vector<std::string>& TDirectoryGroupsPage::UsedHeadings() {
    static const std::vector<std::string> headings = {
        "Extension",   "BLF",     "First Name", "Initial",   "Last Name",    "Company",      "Department",
        "Business No", "Home No", "Fax No",     "Mobile No", "User Field 1", "User Field 2", "User Field 3"};
    return headings;
}

std::string TDirectoryGroupsPage::CellText(const TDirectoryDevice& d, const std::string& h) const {
    if (h == "Extension")
        return d.Extension;
    if (h == "BLF")
        return trimmed(d.Blf) == "Y" ? "Y" : "N";
    const TContactDetails* c =
        editor_.Graph() == nullptr ? nullptr : graph().InternalContacts.ByKey(d.ContactRef);
    if (c == nullptr)
        return {};
    const std::pair<const char*, const std::string*> fields[] = {
        {"First Name", &c->FirstName},    {"Initial", &c->Initials},       {"Last Name", &c->LastName},
        {"Company", &c->CompanyName},     {"Department", &c->Department},  {"User Field 1", &c->UserField1},
        {"User Field 2", &c->UserField2}, {"User Field 3", &c->UserField3}};
    for (const auto& [name, value] : fields)
        if (h == name)
            return *value;
    const std::pair<const char*, const char*> numbers[] = {
        {"Business No", "BUSN1"}, {"Home No", "HOME"}, {"Fax No", "FAX"}, {"Mobile No", "MOBLE"}};
    for (const auto& [name, kind] : numbers)
        if (h == name)
            return c->Phones.ReturnNumberFromType(kind);
    return {};
}

bool TDirectoryGroupsPage::refuse(const char* control, const std::string& text) {
    FocusControl = control;
    inform(text);
    return false;
}

void TDirectoryGroupsPage::ShowDirectoryGroups() {
    Devices.clear();
    const TContactList& contacts = graph().InternalContacts;
    for (int i = 0; i < contacts.Count(); ++i) {
        const TContactDetails& c = *contacts.Items(i);
        for (const auto& phone : c.Phones)
            if (IsInternalNumberKind(trimmed(phone->DeviceType)))
                Devices.push_back({c.ContactRef, phone->DeviceNumber, phone->NumberRef, "N"});
    }
    sortDevices(Devices);
    GroupRows.Clear();
    for (const auto& g : graph().DirectoryGroups)
        if (trimmed(g->GroupType).empty())
            GroupRows.Add({g->GroupName}, g.get());
    GroupRows.SortByFirstColumn();
    UpdateEnabled = false;
    ClearDirectoryGroupDetails();
}

void TDirectoryGroupsPage::refillAvailable() {
    Available = Devices;
    for (TDirectoryDevice& d : Available)
        d.Blf = "N";
}

void TDirectoryGroupsPage::ClearDirectoryGroupDetails() {
    group_ = nullptr;
    GroupName.clear();
    GroupDesc.clear();
    DetailsEnabled = DefaultShown = false;
    Used.clear();
    refillAvailable();
}

bool TDirectoryGroupsPage::SelectGroupRow(int row) {
    auto* group =
        row < 0 || row >= GroupRows.Count() ? nullptr : static_cast<TDirectoryGroup*>(GroupRows.Object(row));
    if (group != nullptr && group == group_)
        return true;
    if (UpdateEnabled) {
        const ModalAnswer answer =
            editor_.AskUpdateGroup ? editor_.AskUpdateGroup(kUpdateDirectoryGroupQuestion) : ModalAnswer::Yes;
        if (answer == ModalAnswer::Cancel)
            return false;
        if (answer == ModalAnswer::Yes && !UpdateGroup())
            return false;
        UpdateEnabled = false;
    }
    ClearDirectoryGroupDetails();
    DetailsEnabled = true;
    FocusControl = "GroupNameEdit";
    if (group != nullptr) {
        group_ = group;
        GroupName = group->GroupName;
        GroupDesc = group->GroupDescription;
        for (const auto& member : group->Numbers) {
            const auto at = std::find_if(Available.begin(), Available.end(), [&](const TDirectoryDevice& d) {
                return d.NumberRef == member->TrimmedNumberRef || d.NumberRef == member->NumberRef;
            });
            if (at == Available.end())
                continue;
            TDirectoryDevice used = *at;
            Available.erase(at);
            used.Extension = member->DeviceNumber;
            used.Blf = trimmed(member->Blf) == "Y" ? "Y" : "N";
            Used.push_back(used);
        }
        sortDevices(Used);
        DefaultShown = trimmed(group->GroupName) == "Default";
    }
    UpdateEnabled = false;
    return true;
}

bool TDirectoryGroupsPage::NewGroup() {
    if (!SelectGroupRow(-1))
        return false;
    UpdateEnabled = true;
    return true;
}

bool TDirectoryGroupsPage::UpdateGroup() {
    FocusControl.clear();
    if (!DetailsEnabled)
        return false;
    const std::string name = trimmed(GroupName), desc = trimmed(GroupDesc);
    if (name.empty())
        return refuse("GroupNameEdit", "You must enter a name for this directory group.");
    for (int r = 0; r < GroupRows.Count(); ++r)
        if (GroupRows.Object(r) != group_ && upperText(GroupRows.CellText(r, 0)) == upperText(name))
            return refuse("GroupNameEdit", "This directory group name already exists.");
    if (desc.empty())
        return refuse("GroupDescEdit", "You must enter a description for this directory group.");
    if (containsQuote(name))
        return refuse("GroupNameEdit", "(') and (\") are not allowed in directory group detail Name.");
    if (containsQuote(desc))
        return refuse("GroupDescEdit", "(') and (\") are not allowed in directory group detail Description");
    // Every member's reference is taken before anything changes, so a failed allocation leaves
    // the group as it was.
    std::vector<std::string> refs;
    for (size_t i = 0; i < Used.size(); ++i) {
        refs.push_back(editor_.NewReference(kMemberRefKind).substr(0, 9));
        if (trimmed(refs.back()).empty())
            return false;
    }
    TDirectoryGroupList& groups = graph().DirectoryGroups;
    TDirectoryGroup* target = group_;
    if (target == nullptr) {
        const std::string ref = editor_.NewReference(kGroupRefKind).substr(0, 9);
        if (trimmed(ref).empty())
            return false;
        auto made = std::make_unique<TDirectoryGroup>();
        made->GroupRef = ref;
        target = groups.Add(std::move(made));
        editor_.Log("UpdateDirectoryGroup() : Dir Group Name : " + name + " DirGroupDesc : " + desc +
                    " Date/Time(" + LogDateTime() + ")");
        if (upperText(GroupName) == "DEFAULT")
            groups.DefaultGroup = target;
        GroupRows.Add({name}, target);
    }
    target->GroupName = name;
    target->GroupDescription = desc;
    target->GroupType.clear();
    target->Location.clear();
    target->Numbers.Clear();
    for (size_t i = 0; i < Used.size(); ++i) {
        const TDirectoryDevice& d = Used[i];
        auto member = std::make_unique<TDirectoryGroupNumber>();
        member->EntryRef = refs[i];
        member->Blf = trimmed(d.Blf) == "Y" ? "Y" : "N";
        member->Contact = graph().InternalContacts.ByKey(d.ContactRef);
        member->NumberRef = d.NumberRef;
        member->TrimmedNumberRef = trimmed(d.NumberRef);
        member->DeviceNumber = d.Extension;
        editor_.Log("UpdateDirectoryGroup() -> Contacts : PhoneNo= " + d.Extension +
                    " PhoneUnique=" + d.NumberRef + " Date/Time(" + LogDateTime() + ")");
        target->Numbers.Add(std::move(member));
    }
    GroupRows.SetCell(GroupRows.RowOf(target), 0, name);
    group_ = target;
    UpdateEnabled = false;
    editor_.MarkModified();
    return true;
}

bool TDirectoryGroupsPage::DeleteGroup() {
    if (group_ == nullptr || DefaultShown)
        return false;
    if (!askYes(kDeleteDirectoryGroupQuestion))
        return false;
    TDirectoryGroupList& groups = graph().DirectoryGroups;
    for (const auto& a : groups.ConsoleAllocations)
        if (a->Group == group_) {
            inform("This directory group is currently allocated to system users.\n\r"
                   "Please remove directory allocations before deleting this group.");
            return false;
        }
    for (const auto& a : groups.RouteAllocations)
        if (a->Group == group_) {
            inform("This directory group is currently allocated to system call filters.\n\r"
                   "Please remove directory allocations before deleting this group.");
            return false;
        }
    const TLDAPSchedulerList& sources = graph().LDAPSources;
    for (int s = 0; s < sources.Count(); ++s) {
        const TLDAPRulesList& rules = sources.Items(s)->Rules;
        for (int r = 0; r < rules.Count(); ++r)
            if (rules.Items(r)->RuleGroups.IndexOfRuleGroup(group_->GroupRef) >= 0) {
                inform("This directory group is currently allocated to LDAP Directory Rule Groups.\n\r"
                       "Please remove LDAP Directory Rule Groups before deleting this group.");
                return false;
            }
    }
    GroupRows.Remove(GroupRows.RowOf(group_));
    if (groups.DefaultGroup == group_)
        groups.DefaultGroup = nullptr;
    const int at = groups.IndexOfRef(group_->GroupRef);
    group_ = nullptr;
    if (at >= 0)
        groups.Delete(at);
    UpdateEnabled = false;
    editor_.MarkModified();
    ClearDirectoryGroupDetails();
    return true;
}

void TDirectoryGroupsPage::move(std::vector<TDirectoryDevice>& from, std::vector<TDirectoryDevice>& to,
                                std::vector<int> rows) {
    if (!DetailsEnabled || DefaultShown)
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        if (*r < 0 || *r >= static_cast<int>(from.size()))
            continue;
        TDirectoryDevice d = from[static_cast<size_t>(*r)];
        d.Blf = "N";
        to.push_back(d);
        from.erase(from.begin() + *r);
    }
    sortDevices(to);
    UpdateEnabled = true;
}

void TDirectoryGroupsPage::AddDevices(std::vector<int> rows) {
    move(Available, Used, std::move(rows));
}

void TDirectoryGroupsPage::RemoveDevices(std::vector<int> rows) {
    move(Used, Available, std::move(rows));
}

void TDirectoryGroupsPage::AddAllDevices() {
    std::vector<int> rows(Available.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    AddDevices(std::move(rows));
}

void TDirectoryGroupsPage::RemoveAllDevices() {
    std::vector<int> rows(Used.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    RemoveDevices(std::move(rows));
}

void TDirectoryGroupsPage::SetBlf(int usedRow, bool on) {
    if (usedRow < 0 || usedRow >= static_cast<int>(Used.size()))
        return;
    Used[static_cast<size_t>(usedRow)].Blf = on ? "Y" : "N";
    UpdateEnabled = true;
}

void TDirectoryGroupsPage::SetAllBlf(bool on) {
    for (TDirectoryDevice& d : Used)
        d.Blf = on ? "Y" : "N";
    UpdateEnabled = true;
}

} // namespace admin
