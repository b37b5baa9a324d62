// The contact properties editor: preparing the working copy, its checks, and "&Update".
#include "admin/gateway/props_form.h"

#include <algorithm>
#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/directory/dir_structure.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/master/graph_routines.h"
#include "admin/sql/sql_layer.h"

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Digits, space, "#", "(", ")", "*", "+" and ".".
bool numberText(std::string_view text) {
    return editor_detail::validDeviceNumber(trimmed(text));
}

// Replaces a list with copies of another's items. A non-null contactRef gives the copies a new
// owner, and renumber counts them from 1 in list order. The two lists must be different ones,
// because the target is cleared first.
void copyItems(const TQDXContactItemsList& from, TQDXContactItemsList& to, const std::string* contactRef,
               bool renumber) {
    to.Clear();
    int seq = 0;
    for (const auto& item : from) {
        auto copy = std::make_unique<TQDXContactItems>(*item);
        if (contactRef != nullptr)
            copy->ContactRef = *contactRef;
        if (renumber)
            copy->PropertySeq = ++seq;
        to.Add(std::move(copy));
    }
}

// Copies the five fields named here; anything else in a phone record starts at its default. The
// target is cleared first, so it must not be the source.
void copyPhones(const TPhoneList& from, TPhoneList& to) {
    to.Clear();
    for (const auto& phone : from) {
        auto copy = std::make_unique<TPhoneDetails>();
        copy->NumberRef = phone->NumberRef;
        copy->DeviceType = phone->DeviceType;
        copy->DeviceNumber = phone->DeviceNumber;
        copy->ContactRef = phone->ContactRef;
        copy->DataSourceType = phone->DataSourceType;
        to.Add(std::move(copy));
    }
}

// These plain fields stand beside the property items and hold some of the same values.
// setListFields writes them again from the form at Update.
void copyDisplay(const TContactDetails& s, TContactDetails& d) {
    d.FirstName = s.FirstName;
    d.LastName = s.LastName;
    d.Initials = s.Initials;
    d.CompanyName = s.CompanyName;
    d.Department = s.Department;
    d.UserField1 = s.UserField1;
    d.UserField2 = s.UserField2;
    d.UserField3 = s.UserField3;
    d.Email = s.Email;
    d.MobileNumber = s.MobileNumber;
    d.Business1Number = s.Business1Number;
    d.HomeNumber = s.HomeNumber;
    d.FaxNumber = s.FaxNumber;
}

// Spaces at the ends and case do not count. Two blank references are equal, so callers that must
// not match a blank one test for it.
bool sameRef(std::string_view a, std::string_view b) {
    return platform::upperCase(trimmed(a)) == platform::upperCase(trimmed(b));
}

// Chooses the entry whose object's reference equals the trimmed reference; entry 0 when none.
template <class T, class RefOf> void selectByRef(TPropsChoices<T>& list, std::string_view ref, RefOf refOf) {
    // Entry 0 is the "None" or default entry with no object behind it, so the search starts at 1.
    // A blank or unknown reference leaves 0 selected, and an empty list gives -1.
    list.Selected = list.Objects.empty() ? -1 : 0;
    const std::string wanted = trimmed(ref);
    if (wanted.empty())
        return;
    for (size_t i = 1; i < list.Objects.size(); ++i)
        if (list.Objects[i] != nullptr && trimmed(refOf(*list.Objects[i])) == wanted) {
            list.Selected = static_cast<int>(i);
            return;
        }
}

template <class T> std::string chosenText(const TPropsChoices<T>& list) {
    // A selection outside the list, such as -1, gives an empty text.
    return list.Selected >= 0 && list.Selected < static_cast<int>(list.Texts.size())
               ? list.Texts[size_t(list.Selected)]
               : std::string();
}

// An icon's file name without its folder.
std::string iconFileName(const TDirectoryIcon& icon) {
    const std::string name = trimmed(icon.FileName.empty() ? icon.FilePath : icon.FileName);
    // Either kind of slash ends the folder part: "icons\big/free.ico" gives "free.ico", and a name
    // without a slash comes back whole.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The mapped destination properties that make a field of the form read-only.
constexpr std::pair<const char*, const char*> kMappedFields[] = {
    {"FIRST_NAME", "txtFirstName"},
    {"LAST_NAME", "txtLastName"},
    {"COMPANY_NAME", "txtCompany"},
    {"TITLE", "txtTitle"},
    {"INITIALS", "txtInitals"},
    {"USER_FIELD_1", "txtUserField1"},
    {"USER_FIELD_2", "txtUserField2"},
    {"USER_FIELD_3", "txtUserField3"},
    {"COMPANY_SECTION", "txtSection"},
    {"ROOM_NAME", "txtRoomName"},
    {"LOCATION", "txtLocation"},
    {"COST_CENTER", "txtCostCenter"},
    {"HOME_ADDRESS_LINE_1", "txtAddressLine1"},
    {"HOME_ADDRESS_LINE_2", "txtAddressLine2"},
    {"HOME_ADDRESS_LINE_3", "txtAddressLine3"},
    {"HOME_ADDRESS_LINE_4", "txtAddressLine4"},
    {"HOME_POSTCODE", "txtPostCode"},
    {"PICKUP_EXTENSION", "txtPickupExtension"},
    {"EMAIL", "txtEmail"},
    {"MIDDLE_NAME", "txtMiddleName"},
    {"PIN", "txtPIN"},
    {"USER_PROFILE", "UserProfileEdit"},
    {"INTNL", "txtExtension"},
    {"MOBLE", "txtMobile"},
    {"HOME", "txtHome"},
    {"BUSN1", "txtBuisness"},
    {"BUSN2", "txtBuisnessNumber2"},
    {"FAX", "txtFax"},
    {"PAGER", "txtPager"},
    {"FULL_JOB_TITLE", "cmbJobTitle"},
    {"MAIN_DEPARTMENT", "cmbMainDept"},
};

} // namespace

TPropsEditor::TPropsEditor(TCTGatewayEditor& gateway, TGatewayDirectory& directory, TAdminContext& context)
    : gateway_(gateway), directory_(directory), context_(context) {}

TPropsEditor::~TPropsEditor() = default;

// Asked of the gateway editor at each call and not kept, so the properties editor works on the
// graph the gateway holds at that moment.
TQDXStaticDetails& TPropsEditor::Graph() const {
    return *gateway_.Graph();
}

// Passes on what GetUniqueReference left in ref, without judging it. prepareNew tests its result
// for blank and for kUniqueFailed.
std::string TPropsEditor::newRef(int kind) const {
    std::string ref;
    GetUniqueReference(kind, *gateway_.Master(), ref);
    return ref;
}

void TPropsEditor::log(const std::string& line) const {
    // Without an operation log the line is dropped and the work goes on.
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

std::string TPropsEditor::itemValue(const TContactDetails& c, const char* property) const {
    return c.Items.GetItemValue(c.ContactRef, property, gateway_.Graph()->ContactProperties);
}

// Joins the first, middle and last name with single spaces, skipping blank ones: "Ann", "" and
// "Lee" give "Ann Lee". The names come from the contact's items, not from the form, so the items
// must be written first.
std::string TPropsEditor::BuildFullName(const TContactDetails& c) const {
    std::string name;
    for (const char* p : {"FIRST_NAME", "MIDDLE_NAME", "LAST_NAME"}) {
        const std::string part = trimmed(itemValue(c, p));
        if (part.empty())
            continue;
        if (!name.empty())
            name += ' ';
        name += part;
    }
    return name;
}

// ---- Preparing ----

std::unique_ptr<TContactDetails> TPropsEditor::clone(const TContactDetails& s) const {
    auto c = std::make_unique<TContactDetails>();
    // The references are kept, since the copy stands for the same contact and Update finds the
    // stored one by them. UserRef is not copied: Update reads it from the stored contact.
    c->ContactRef = s.ContactRef;
    c->ContactType = s.ContactType;
    c->InfoRef = s.InfoRef;
    c->Information = s.Information;
    c->AbsentMessage = s.AbsentMessage;
    c->Category = s.Category;
    c->SourceRef = s.SourceRef;
    c->SourceId = s.SourceId;
    copyItems(s.Items, c->Items, nullptr, false);
    copyItems(s.Keywords, c->Keywords, nullptr, false);
    copyItems(s.AlternateFirstNames, c->AlternateFirstNames, nullptr, false);
    copyItems(s.AlternateLastNames, c->AlternateLastNames, nullptr, false);
    copyItems(s.AlternateContactRefs, c->AlternateContactRefs, nullptr, false);
    // Alternate departments belong to web directory contacts; for another category the copy has
    // none.
    if (trimmed(s.Category) == "WDIR")
        copyItems(s.AlternateDepartments, c->AlternateDepartments, nullptr, false);
    copyPhones(s.Phones, c->Phones);
    copyDisplay(s, *c);
    c->DDINumber = s.DDINumber;
    return c;
}

// Builds a separate contact from an existing one: contact, notes, items and phones each get a new
// reference. SourceRef and SourceId are left blank, so Source() finds no directory source for the
// copy.
std::unique_ptr<TContactDetails> TPropsEditor::copyWithNewRefs(const TContactDetails& s) {
    auto c = std::make_unique<TContactDetails>();
    c->ContactRef = newRef(kContactKind);
    c->ContactType = s.ContactType;
    c->InfoRef = newRef(kInfoKind);
    c->Information = s.Information;
    c->AbsentMessage = s.AbsentMessage;
    c->Category = s.Category;
    using List = TQDXContactItemsList TContactDetails::*;
    // The six item lists share one loop through pointers to members. A new item list in
    // TContactDetails must be added here, and in clone and Update, to be carried over.
    for (List list : {&TContactDetails::Items, &TContactDetails::Keywords,
                      &TContactDetails::AlternateDepartments, &TContactDetails::AlternateFirstNames,
                      &TContactDetails::AlternateLastNames, &TContactDetails::AlternateContactRefs})
        for (const auto& item : s.*list) {
            auto copy = std::make_unique<TQDXContactItems>(*item);
            copy->ItemRef = newRef(kItemKind);
            copy->ContactRef = c->ContactRef;
            ((*c).*list).Add(std::move(copy));
        }
    for (const auto& phone : s.Phones) {
        auto copy = std::make_unique<TPhoneDetails>();
        copy->NumberRef = newRef(kNumberKind);
        copy->DeviceType = phone->DeviceType;
        copy->DeviceNumber = phone->DeviceNumber;
        copy->ContactRef = c->ContactRef;
        c->Phones.Add(std::move(copy));
    }
    // The source contact's user is copied now but joins the graph at Update, so giving up the copy
    // leaves no user behind. Its reference is cleared because a new one is assigned there. An
    // earlier held user is dropped first.
    heldUser_.reset();
    if (!s.UserRef.empty())
        if (const TQDXAgentDetails* user = gateway_.Graph()->Agents.FindByRef(s.UserRef)) {
            heldUser_ = CopyAgentDetails(*user);
            heldUser_->AgentRef.clear();
        }
    return c;
}

void TPropsEditor::loadFields(const TContactDetails& c) {
    TContactFields& f = Fields;
    // Cleared first, so that nothing of the contact shown before remains in a field that is not
    // set below, such as JobTitle.
    f = {};
    f.Title = itemValue(c, "TITLE");
    f.Initials = itemValue(c, "INITIALS");
    f.FirstName = itemValue(c, "FIRST_NAME");
    f.MiddleName = itemValue(c, "MIDDLE_NAME");
    f.LastName = itemValue(c, "LAST_NAME");
    f.Email = itemValue(c, "EMAIL");
    const char* address[] = {"HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2", "HOME_ADDRESS_LINE_3",
                             "HOME_ADDRESS_LINE_4"};
    for (int i = 0; i < 4; ++i)
        f.Address[i] = itemValue(c, address[i]);
    f.PostCode = itemValue(c, "HOME_POSTCODE");
    const char* user[] = {"USER_FIELD_1", "USER_FIELD_2", "USER_FIELD_3"};
    for (int i = 0; i < 3; ++i)
        f.UserField[i] = itemValue(c, user[i]);
    f.WindowsLogin = itemValue(c, "USER_PROFILE");
    f.PIN = itemValue(c, "PIN");
    // Numbers come from the phone list by device type, not from the property items.
    f.Extension = c.Phones.ReturnNumberFromType("INTNL");
    f.Business = c.Phones.ReturnNumberFromType("BUSN1");
    f.Business2 = c.Phones.ReturnNumberFromType("BUSN2");
    f.Home = c.Phones.ReturnNumberFromType("HOME");
    f.Fax = c.Phones.ReturnNumberFromType("FAX");
    f.Mobile = c.Phones.ReturnNumberFromType("MOBLE");
    f.Pager = c.Phones.ReturnNumberFromType("PAGER");
    f.PickupExtension = trimmed(itemValue(c, "PICKUP_EXTENSION"));
    f.Company = itemValue(c, "COMPANY_NAME");
    f.RoomName = itemValue(c, "ROOM_NAME");
    f.Section = itemValue(c, "COMPANY_SECTION");
    f.Location = itemValue(c, "LOCATION");
    f.CostCentre = itemValue(c, "COST_CENTER");
    f.Department = itemValue(c, "DEPARTMENT");
    // A category that is not blank marks a web directory contact. FillSelectionLists relies on
    // this flag, so the fields must be loaded before the lists are filled.
    f.WebDirectory = !trimmed(c.Category).empty();
}

bool TPropsEditor::prepareNew() {
    const std::string ref = newRef(kContactKind);
    // Tested before work_ is replaced, so a failure to get a reference keeps the working copy
    // there was.
    if (ref.empty() || ref == kUniqueFailed)
        return false;
    work_ = std::make_unique<TContactDetails>();
    work_->ContactRef = ref;
    work_->ContactType = "INTNL";
    copy_ = false;
    heldUser_.reset();
    Fields = {};
    // An untouched new contact counts as no change, so Close will not ask about it. The first edit
    // sets the flags.
    ChangesPending = false;
    UpdateEnabled = NewEnabled = false;
    FillSelectionLists();
    return true;
}

// ---- The selection lists ----

void TPropsEditor::fillDepartments(const std::string& deptRef) {
    const TDirectoryDetails& d = gateway_.Graph()->DirectoryDetails;
    Departments.Clear();
    Departments.Add("None", nullptr);
    for (int i = 0; i < d.Departments.Count(); ++i) {
        const TDirectoryDepartment* dept = d.Departments.Items(i);
        bool alternate = false;
        // A department that is already an alternate of this contact cannot also be its main one,
        // so it is not offered.
        for (const auto& item : work_->AlternateDepartments)
            alternate = alternate || sameRef(item->PropertyData, dept->DeptRef);
        if (alternate)
            continue;
        std::string text = dept->DeptName;
        // The branch name tells apart departments of the same name, as in "Sales - North" and
        // "Sales - South". With an unknown branch the department's name stands alone.
        if (d.Branches.ByKey(trimmed(dept->BranchRef)) != nullptr)
            text += " - " + d.Branches.ReturnBranchName(dept->BranchRef);
        Departments.Add(std::move(text), dept);
    }
    // If the wanted department was left out above, this falls back to "None".
    selectByRef(Departments, deptRef, [](const TDirectoryDepartment& x) { return x.DeptRef; });
}

void TPropsEditor::FillSelectionLists() {
    if (!work_)
        return;
    try {
        const TDirectoryDetails& d = gateway_.Graph()->DirectoryDetails;
        // Each list is filled and then set to the entry the working copy refers to. The selections
        // must be made before the field texts are taken from them further down.
        fillDepartments(itemValue(*work_, "DEPT_REF"));
        JobTitles.Clear();
        JobTitles.Add("None", nullptr);
        for (int i = 0; i < d.JobTitles.Count(); ++i) {
            const TDirectoryJobTitle* t = d.JobTitles.Items(i);
            JobTitles.Add(trimmed(t->FullTitle) + " - [" + trimmed(t->ShortTitle) + "]", t);
        }
        selectByRef(JobTitles, itemValue(*work_, "JOB_TITLE_REF"),
                    [](const TDirectoryJobTitle& x) { return x.TitleRef; });
        // The default set is entry 0 and never offered by its name.
        IconSets.Clear();
        IconSets.Add(TDirectoryStructurePages::kDefaultIconSetName, nullptr);
        for (int i = 0; i < d.IconSets.Count(); ++i) {
            const TDirectoryIconSet* set = d.IconSets.Items(i);
            // Both tests are needed: a set may be marked as the default or be recognised as it by
            // IsDefaultIconSet.
            if (!set->IsDefault && !TDirectoryStructurePages::IsDefaultIconSet(*set))
                IconSets.Add(set->SetName, set);
        }
        selectByRef(IconSets, itemValue(*work_, "CONTACT_ICON_SET_REF"),
                    [](const TDirectoryIconSet& x) { return x.SetRef; });
        Regions.Clear();
        Regions.Add("None", nullptr);
        for (int i = 0; i < d.Regions.Count(); ++i)
            Regions.Add(d.Regions.Items(i)->RegionName, d.Regions.Items(i));
        selectByRef(Regions, itemValue(*work_, "REGION_REF"),
                    [](const TDirectoryRegion& x) { return x.RegionRef; });
        // A web directory contact shows the chosen entries of the lists, while another shows the
        // free text held in its items.
        if (Fields.WebDirectory) {
            Fields.JobTitle = chosenText(JobTitles);
            Fields.Department = chosenText(Departments);
        } else {
            Fields.JobTitle = itemValue(*work_, "FULL_JOB_TITLE");
            Fields.Department = itemValue(*work_, "DEPARTMENT");
        }
        // Alternate departments need a main one, so their button depends on a department being
        // chosen.
        DeptAlternatesEnabled = Fields.WebDirectory && Departments.Chosen() != nullptr;
    } catch (const std::exception& e) {
        LogException("TPropsForm.FillSelectionLists", e.what());
    }
}

void TPropsEditor::RefillDepartments() {
    // The pointer leads to the directory's own department, not to a list entry, so it is still
    // good after the list is cleared. The choice is found again by reference, since its index may
    // have shifted.
    const TDirectoryDepartment* before = Departments.Chosen();
    fillDepartments(before != nullptr ? before->DeptRef : std::string());
    if (Fields.WebDirectory)
        Fields.Department = chosenText(Departments);
    DeptAlternatesEnabled = Fields.WebDirectory && Departments.Chosen() != nullptr;
}

void TPropsEditor::CategoryChosen(bool webDirectory) {
    Fields.WebDirectory = webDirectory;
    // Changing to a web directory contact replaces typed texts with the chosen list entries.
    // Changing back keeps the texts, which can then be edited freely.
    if (webDirectory) {
        Fields.JobTitle = chosenText(JobTitles);
        Fields.Department = chosenText(Departments);
    }
    DeptAlternatesEnabled = webDirectory && Departments.Chosen() != nullptr;
    Edited();
}

void TPropsEditor::DepartmentChosen(int index) {
    Departments.Selected = index;
    if (Fields.WebDirectory)
        Fields.Department = chosenText(Departments);
    DeptAlternatesEnabled = Fields.WebDirectory && Departments.Chosen() != nullptr;
    Edited();
}

// ---- The directory source ----

const TLDAPScheduler* TPropsEditor::Source() const {
    // A blank SourceId means the contact was not brought in from a directory, whatever SourceRef
    // holds.
    if (!work_ || trimmed(work_->SourceId).empty())
        return nullptr;
    return gateway_.Graph()->LDAPSources.ByKey(trimmed(work_->SourceRef));
}

// True when the contact's source fills the named property. The form and the sub-dialogs use it to
// lock fields, and a contact without a source locks none.
bool TPropsEditor::SourceMaps(std::string_view destination) const {
    const TLDAPScheduler* source = Source();
    if (source == nullptr)
        return false;
    for (int i = 0; i < source->Mappings.Count(); ++i)
        if (sameRef(source->Mappings.Items(i)->DestinationProperty, destination))
            return true;
    return false;
}

void TPropsEditor::applySourceMappings() {
    // A contact of its own keeps the settings ShowContact has just made: all fields editable and
    // Update visible.
    if (!work_ || trimmed(work_->SourceId).empty())
        return;
    // Its source gone, the contact cannot be updated here.
    if (Source() == nullptr) {
        UpdateVisible = false;
        return;
    }
    for (const auto& [destination, control] : kMappedFields)
        if (SourceMaps(destination))
            ReadOnlyFields.insert(control);
    KeywordEditEnabled = !SourceMaps("KEYWORDS");
}

bool TPropsEditor::ShowContact(bool copyOrNew, const std::string& contactRef) {
    try {
        // What an earlier contact left in the form's state is reset first, because the steps below
        // just add read-only fields and switch things off.
        Stored = false;
        FocusControl.clear();
        ReadOnlyFields.clear();
        UpdateVisible = KeywordEditEnabled = true;
        const int configured = gateway_.Graph()->DefaultDetails.Max_Int_Device_Digit_Size;
        ExtensionLimit = configured;
        // With copyOrNew set, a blank reference asks for a new contact and any other for a copy of
        // that contact.
        if (copyOrNew && contactRef.empty())
            return prepareNew();
        const TContactDetails* source = gateway_.Graph()->InternalContacts.ByKey(contactRef);
        if (source == nullptr)
            return false;
        loadFields(*source);
        // A stored extension longer than the configured limit must still fit its field: with a
        // limit of 4 and "20155" stored, the limit becomes 5. A configured value of 0 or less is
        // passed on as it is.
        if (configured > 0)
            ExtensionLimit = std::max(configured, static_cast<int>(Fields.Extension.size()));
        if (copyOrNew) {
            // A copy is editable in full: the source's mappings do not apply to it.
            work_ = copyWithNewRefs(*source);
            copy_ = true;
            // A copy is not in the graph yet, so it counts as a change at once: it can be updated
            // without an edit, and Close asks before dropping it.
            ChangesPending = UpdateEnabled = true;
            NewEnabled = false;
            FillSelectionLists();
            return true;
        }
        work_ = clone(*source);
        copy_ = false;
        // Loading the fields is no change.
        ChangesPending = UpdateEnabled = false;
        NewEnabled = true;
        FillSelectionLists();
        // Needs the new working copy, whose SourceId and SourceRef decide which fields are locked.
        applySourceMappings();
        return true;
    } catch (const std::exception& e) {
        LogException("TPropsForm.ShowContact", e.what());
        return false;
    }
}

bool TPropsEditor::New() {
    // ShowContact clears Stored. It is put back so that an Update made before the new contact was
    // begun is still reported.
    const bool stored = Stored;
    const bool ok = ShowContact(true, "");
    Stored = stored;
    return ok;
}

void TPropsEditor::Edited() {
    ChangesPending = UpdateEnabled = true;
    NewEnabled = false;
}

bool TPropsEditor::Close() {
    // No question when nothing could be saved, as for a contact whose directory source is gone.
    if (ChangesPending && UpdateEnabled && UpdateVisible && !askYes(kGatewayGeneralQuestion))
        return false;
    // The working copy ends here. The sub-dialogs read it through Working(), so they must be
    // finished before.
    work_.reset();
    return true;
}

// ---- Checks ----

bool TPropsEditor::ValidateDetails() {
    const TContactFields& f = Fields;
    // Returns false so that a check can refuse in a single return statement.
    auto refuse = [this](const char* focus, const std::string& text) {
        FocusControl = focus;
        inform(text);
        return false;
    };
    if (trimmed(f.FirstName).empty() && trimmed(f.LastName).empty())
        return refuse("txtFirstName", "First Name or Last Name cannot be empty.");
    if (trimmed(f.Extension).empty())
        return refuse("txtExtension", "Extension cannot be empty");
    const struct {
        const std::string& text;
        const char *focus, *message;
    } numbers[] = {
        {f.Extension, "txtExtension", "Extension Number cannot be a non numeric"},
        {f.Business, "txtBuisness", "Buisness Number cannot be a non numeric"},
        {f.Home, "txtHome", "Home Number cannot be a non numeric"},
        {f.Fax, "txtFax", "Fax Number cannot be a non numeric"},
        {f.Mobile, "txtMobile", "Mobile Number cannot be a non numeric"},
        {f.Pager, "txtPager", "Pager Number cannot be a non numeric"},
    };
    for (const auto& n : numbers)
        if (!numberText(n.text))
            return refuse(n.focus, n.message);
    for (const auto& phone : work_->Phones) {
        const std::string kind = trimmed(phone->DeviceType);
        // The contact's other internal numbers are searched for the same extension. The INTNL
        // entry is skipped, because it is the one this field will overwrite.
        if (kind != "INTNL" && IsInternalNumberKind(kind) && phone->DeviceNumber == f.Extension)
            return refuse("txtExtension", "Extenison is already in the list.");
    }
    if (!numberText(f.PickupExtension))
        return refuse("txtPickupExtension", "Pickup Extension Number cannot be a non numeric");
    if (Departments.Chosen() == nullptr && work_->AlternateDepartments.Count() > 0)
        return refuse(
            "cmbMainDept",
            "A Contact cannot have Alternate Departments\n\rwithout having Main Department assigned.");
    FocusControl.clear();
    return true;
}

// ---- Writing the fields ----

void TPropsEditor::setItem(const char* property, const char* label, const std::string& text, ItemLog how,
                           bool always) {
    TQDXContactPropertiesList& properties = gateway_.Graph()->ContactProperties;
    const int at = work_->Items.IndexOfItem(work_->ContactRef, property, properties);
    if (at >= 0) {
        work_->Items.Items(at)->PropertyData = text;
        return;
    }
    if (!always && trimmed(text).empty())
        return;
    const TQDXContactProperties* p = properties.FindByName(property);
    if (p == nullptr)
        return;
    auto item = std::make_unique<TQDXContactItems>();
    item->ItemRef = newRef(kItemKind);
    item->ContactRef = work_->ContactRef;
    item->PropertyRef = p->PropertyRef;
    item->PropertyData = text;
    item->PropertySeq = 1;
    work_->Items.Add(std::move(item));
    if (how == ItemLog::None)
        return;
    // The PIN is a secret: its line names the field only. A label ending in " : " takes the
    // value as it stands.
    const std::string_view l(label);
    // The label "Title" with "Dr" gives "Title: Dr", while "Iconset Ref : " gets its value
    // straight after it, without a second colon.
    const std::string separator = l.size() >= 3 && l.substr(l.size() - 3) == " : " ? "" : ": ";
    log("UpdateObject() : Contact Items -> " + std::string(label) +
        (how == ItemLog::Value ? separator + text : std::string()) + " Date/Time(" + LogDateTime() + ")");
}

// Blanks the value but leaves the item and its reference in place. Where there is no item, none is
// made.
void TPropsEditor::emptyItem(const char* property) {
    const int at = work_->Items.IndexOfItem(work_->ContactRef, property, gateway_.Graph()->ContactProperties);
    if (at >= 0)
        work_->Items.Items(at)->PropertyData.clear();
}

// Writes job title, department, region and icon set, which depend on each other or on the kind of
// contact. Values that no longer apply are emptied, so that a change of category or choice leaves
// none of the old ones behind.
void TPropsEditor::updateStructureItems() {
    const bool web = Fields.WebDirectory;
    const TDirectoryJobTitle* title = JobTitles.Chosen();
    const char* fullTitleLabel = "WebDirContactRadioButton.Checked = True : Full Job Title : ";
    // A console contact's typed title: no empty item is made for it.
    if (!web)
        setItem("FULL_JOB_TITLE", fullTitleLabel, Fields.JobTitle);
    else if (title != nullptr)
        setItem("FULL_JOB_TITLE", fullTitleLabel, trimmed(title->FullTitle));
    else
        emptyItem("FULL_JOB_TITLE");
    const TDirectoryDepartment* dept = Departments.Chosen();
    if (!web) {
        setItem("DEPARTMENT", "Main Department ", Fields.Department);
        // A typed department is plain text, so the references to a directory department and its
        // branch would be wrong beside it. The region is the one chosen in its own list.
        emptyItem("DEPT_REF");
        emptyItem("BRANCH_REF");
        if (const TDirectoryRegion* region = Regions.Chosen())
            setItem("REGION_REF", "", region->RegionRef, ItemLog::None);
        else
            emptyItem("REGION_REF");
    } else if (dept == nullptr) {
        // With "None" as main department, the values that follow from it go as well.
        for (const char* p : {"DEPARTMENT", "DEPT_REF", "BRANCH_REF", "REGION_REF"})
            emptyItem(p);
    } else {
        setItem("DEPARTMENT", "WebDirContactRadioButton.Checked = True : Main Department : ", dept->DeptName);
        setItem("DEPT_REF", "WebDirContactRadioButton.Checked = True : Department Ref : ", dept->DeptRef);
        setItem("BRANCH_REF", "WebDirContactRadioButton.Checked = True : Branch Ref : ", dept->BranchRef);
        // A branch the graph lacks: the other fields are still written, the region left empty.
        const TDirectoryBranch* branch =
            gateway_.Graph()->DirectoryDetails.Branches.ByKey(trimmed(dept->BranchRef));
        if (branch != nullptr) {
            // For a web directory contact the region is that of the department's branch; the
            // region list is not asked.
            setItem("REGION_REF", " Region Ref : ", branch->RegionRef);
        } else {
            emptyItem("REGION_REF");
            inform(kContactBranchMissing);
        }
    }
    // The default set has no object, so choosing it leads to the other branch and empties the four
    // icon items.
    if (const TDirectoryIconSet* set = IconSets.Chosen()) {
        setItem("CONTACT_ICON_SET_REF", "Iconset Ref : ", set->SetRef);
        setItem("AVAILABLE_ICON", "Available Icon : ", iconFileName(set->AvailableIcon));
        setItem("UNAVAILABLE_ICON", "UnAvailable Icon : ", iconFileName(set->UnavailableIcon));
        setItem("FORWARD_ICON", "Fw Icon : ", iconFileName(set->ForwardedIcon));
    } else {
        for (const char* p : {"CONTACT_ICON_SET_REF", "AVAILABLE_ICON", "UNAVAILABLE_ICON", "FORWARD_ICON"})
            emptyItem(p);
    }
}

// Sets the number of one device type in the working copy. An existing phone is overwritten, even
// with a blank text, and keeps its reference. Otherwise a phone is added and logged unless the
// number is empty; with trimNew, spaces alone count as empty.
void TPropsEditor::setNumber(const char* kind, const char* label, const std::string& text, bool trimNew) {
    const int at = work_->Phones.ReturnPhoneIndexFromType(kind);
    if (at >= 0) {
        work_->Phones.Items(at)->DeviceNumber = text;
        return;
    }
    const std::string number = trimNew ? trimmed(text) : text;
    if (number.empty())
        return;
    auto phone = std::make_unique<TPhoneDetails>();
    phone->NumberRef = newRef(kNumberKind);
    phone->DeviceType = kind;
    phone->DeviceNumber = number;
    phone->ContactRef = work_->ContactRef;
    work_->Phones.Add(std::move(phone));
    log("UpdateObject() : Contact Items -> " + std::string(label) + ": " + number + " Date/Time(" +
        LogDateTime() + ")");
}

// Carries the form's fields into the working copy's items and phones; the graph's contact is
// untouched by it. Update calls it after the checks and copies the result to the stored contact.
void TPropsEditor::updateObject() {
    const TContactFields& f = Fields;
    setItem("TITLE", "Title", f.Title);
    setItem("INITIALS", "Initials", f.Initials);
    setItem("FIRST_NAME", "First Name", f.FirstName);
    setItem("MIDDLE_NAME", "Middle Name", f.MiddleName);
    setItem("LAST_NAME", "Last Name", f.LastName);
    setItem("USER_PROFILE", "UserProfile", f.WindowsLogin);
    setItem("PIN", "PIN", f.PIN, ItemLog::LabelOnly);
    setItem("EMAIL", "Email", f.Email);
    const char* address[] = {"HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2", "HOME_ADDRESS_LINE_3",
                             "HOME_ADDRESS_LINE_4"};
    const char* addressLabel[] = {"Address 1", "Address 2", "Address 3", "Address 4"};
    for (int i = 0; i < 4; ++i)
        setItem(address[i], addressLabel[i], f.Address[i]);
    setItem("HOME_POSTCODE", "Post Code", f.PostCode);
    const char* user[] = {"USER_FIELD_1", "USER_FIELD_2", "USER_FIELD_3"};
    const char* userLabel[] = {"User Field 1", "User Field 2", "User Field 3"};
    for (int i = 0; i < 3; ++i)
        setItem(user[i], userLabel[i], f.UserField[i]);
    work_->Category = f.WebDirectory ? "WDIR" : "";
    // Must follow the three name items, because BuildFullName reads them. "always" makes the item
    // exist even if the name is blank.
    setItem("FULL_NAME", "Full Name", BuildFullName(*work_), ItemLog::Value, true);
    setNumber("INTNL", "Extension", f.Extension, false);
    setNumber("BUSN1", "Bus", f.Business, true);
    setNumber("BUSN2", "Bus", f.Business2, true);
    setNumber("HOME", "Home", f.Home, false);
    setNumber("MOBLE", "Mobile", f.Mobile, false);
    setNumber("PAGER", "Pager", f.Pager, true);
    setNumber("FAX", "Fax", f.Fax, true);
    setItem("PICKUP_EXTENSION", "Pickup Extension", trimmed(f.PickupExtension));
    setItem("COMPANY_NAME", "Company", f.Company);
    setItem("ROOM_NAME", "Room Name", f.RoomName);
    const TDirectoryJobTitle* title = JobTitles.Chosen();
    // The short title and its reference go with a title from the directory. A typed title is
    // written by updateStructureItems as FULL_JOB_TITLE.
    if (!f.WebDirectory) {
        emptyItem("JOB_TITLE_REF");
    } else if (title != nullptr) {
        setItem("JOB_TITLE_REF", "JobTitleRef", title->TitleRef);
        setItem("JOB_TITLE", "JobTitle", trimmed(title->ShortTitle));
    } else {
        emptyItem("JOB_TITLE");
    }
    setItem("COMPANY_SECTION", "Section", f.Section);
    setItem("LOCATION", "Location", f.Location);
    setItem("COST_CENTER", "Cost Center", f.CostCentre);
    updateStructureItems();
}

// Fills the plain fields that copyDisplay also carries. Update calls it for the working copy and
// for the stored contact, so both agree with the form.
void TPropsEditor::setListFields(TContactDetails& c) const {
    const TContactFields& f = Fields;
    c.FirstName = f.FirstName;
    c.LastName = f.LastName;
    c.Initials = f.Initials;
    c.CompanyName = f.Company;
    c.UserField1 = f.UserField[0];
    c.UserField2 = f.UserField[1];
    c.UserField3 = f.UserField[2];
    c.Email = f.Email;
    c.Department = f.Department;
    c.HomeNumber = f.Home;
    c.FaxNumber = f.Fax;
    c.MobileNumber = f.Mobile;
    c.Business1Number = f.Business;
}

// ---- Update ----

bool TPropsEditor::Update() {
    try {
        // A contact whose directory source is gone is not updated here.
        if (!work_ || !UpdateVisible || !ValidateDetails())
            return false;
        TQDXStaticDetails& graph = *gateway_.Graph();
        TContactList& contacts = graph.InternalContacts;
        // Looks for another contact with the same first name, last name and extension; passing the
        // contact's own reference keeps it from matching itself. The user may accept the double.
        if (contacts.FindMatchingContact({"FIRST_NAME", "LAST_NAME", "INTNL"},
                                         {Fields.FirstName, Fields.LastName, Fields.Extension},
                                         work_->ContactRef, graph) >= 0 &&
            !askYes(kContactDuplicateQuestion))
            return false;
        // Null means the contact has not yet been added, either as new or as a copy. With copy_
        // this picks one of the three ways of storing below.
        TContactDetails* stored = contacts.ByKey(work_->ContactRef);
        // The user record first: when it cannot be had the Update is refused before anything of
        // it reached the graph, so an existing contact stays as it was.
        TQDXAgentDetails* user = nullptr;
        // A copy that is being added with a held user skips this, because that user is added
        // further down. Other web directory contacts get theirs here.
        if (Fields.WebDirectory && !(copy_ && stored == nullptr && heldUser_)) {
            // The working copy has no user reference, so it is read from the stored contact. It is
            // blank for a contact being added.
            const std::string userRef = stored != nullptr ? trimmed(stored->UserRef) : std::string();
            const TQDXAgentDetails* existing = graph.Agents.FindByRef(userRef);
            // The department and branch the Update writes.
            const TDirectoryDepartment* dept = Departments.Chosen();
            user = CreateAgentForContact(
                graph, *gateway_.Master(), userRef, trimmed(Fields.FirstName), trimmed(Fields.LastName),
                dept != nullptr ? trimmed(dept->BranchRef).substr(0, 9) : std::string(),
                dept != nullptr ? trimmed(dept->DeptRef).substr(0, 9) : std::string(), false, true,
                trimmed(Fields.Extension),
                existing != nullptr ? trimmed(existing->WebDirWindowsLogin) : std::string());
            if (user == nullptr) {
                inform(kContactAgentFailed);
                return false;
            }
        }
        if (stored == nullptr && !copy_) {
            // A new contact is filled in first and then cloned into the graph, so the clone holds
            // everything. The graph gets its own object, and the working copy stays with the form.
            updateObject();
            stored = contacts.AddContact(clone(*work_));
        } else if (stored == nullptr) {
            stored = contacts.AddContact(clone(*work_));
            updateObject();
            // The clone was added before the fields were written, so the items and phones are
            // copied over once more.
            copyItems(work_->Items, stored->Items, nullptr, false);
            copyPhones(work_->Phones, stored->Phones);
            copyItems(work_->AlternateContactRefs, stored->AlternateContactRefs, nullptr, true);
            if (heldUser_) {
                // The user gets its reference now, and its options must carry the same one. The
                // names follow after the items were copied, as BuildFullName reads them from the
                // stored contact.
                heldUser_->AgentRef = newRef(kUserKind);
                heldUser_->Options->AgentRef = heldUser_->AgentRef;
                heldUser_->FullName = BuildFullName(*stored).substr(0, 50);
                // Login names are made unique, because the copied user still has those of the user
                // it was copied from.
                heldUser_->LoginName = MakeUniqueLoginName(Fields.FirstName, graph).substr(0, 40);
                if (!heldUser_->WebDirWindowsLogin.empty())
                    heldUser_->WebDirWindowsLogin =
                        MakeUniqueWindowsLogin(heldUser_->WebDirWindowsLogin, graph).substr(0, 30);
                stored->UserRef = heldUser_->AgentRef;
                // Ownership passes to the graph and heldUser_ is null from here on, so the held
                // user cannot be added twice.
                user = graph.Agents.Add(std::move(heldUser_));
            }
        } else {
            stored->InfoRef = work_->InfoRef;
            stored->Information = work_->Information;
            stored->AbsentMessage = work_->AbsentMessage;
            updateObject();
            // Must come after updateObject, which sets the working copy's category from the form.
            stored->Category = work_->Category;
            copyItems(work_->Items, stored->Items, nullptr, false);
            copyItems(work_->Keywords, stored->Keywords, nullptr, true);
            // A contact that is no longer in the web directory loses its alternate departments.
            if (Fields.WebDirectory)
                copyItems(work_->AlternateDepartments, stored->AlternateDepartments, nullptr, true);
            else
                stored->AlternateDepartments.Clear();
            copyItems(work_->AlternateFirstNames, stored->AlternateFirstNames, nullptr, true);
            copyItems(work_->AlternateLastNames, stored->AlternateLastNames, nullptr, true);
            copyPhones(work_->Phones, stored->Phones);
            copyItems(work_->AlternateContactRefs, stored->AlternateContactRefs, nullptr, true);
        }
        // The contact is in the graph now, so a further Update takes the way of an existing
        // contact.
        copy_ = false;
        setListFields(*work_);
        // The directory devices: asked of the groups themselves, so a second Update adds none twice.
        directory_.UpdateDirectoryDevices(*stored);
        if (Fields.WebDirectory) {
            stored->FirstName = trimmed(itemValue(*stored, "FIRST_NAME"));
            stored->LastName = trimmed(itemValue(*stored, "LAST_NAME"));
            if (user != nullptr)
                stored->UserRef = trimmed(user->AgentRef);
        } else {
            // A contact outside the web directory has no user. One left from an earlier category
            // is removed, and the reference is cleared so that it does not name a user that is
            // gone.
            RemoveAgent(graph, trimmed(stored->UserRef));
            stored->UserRef.clear();
        }
        setListFields(*stored);
        // Derived from the phones, so it is read after they were copied to the stored contact.
        stored->DDINumber = stored->Phones.GetDDINumber();
        ChangesPending = UpdateEnabled = false;
        NewEnabled = true;
        Stored = true;
        gateway_.MarkModified();
        return true;
    } catch (const std::exception& e) {
        LogException("TPropsForm.cmdUpdateClick", e.what());
        return false;
    }
}

} // namespace admin
