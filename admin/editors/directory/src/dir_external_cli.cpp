// The gateway editor's "External CLI" page.
#include "admin/directory/dir_groups.h"

#include "admin/editors/editor_boxes.h"
#include "admin/tables/ldap_sources.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

const char* const TExternalCLIPage::kControls[kFieldCount] = {"ExternalFirstNameEdit",
                                                              "ExternalInitialEdit",
                                                              "ExternalLastNameEdit",
                                                              "ExternalCompanyNameEdit",
                                                              "ExternalDepartmentEdit",
                                                              "ExternalBusiness1FilterAlignEdit",
                                                              "ExternalBusiness2FilterAlignEdit",
                                                              "ExternalHomeFilterAlignEdit",
                                                              "ExternalMobileFilterAlignEdit",
                                                              "ExternalFaxFilterAlignEdit",
                                                              "ExternalEmailEdit",
                                                              "ExternalUser1Edit",
                                                              "ExternalUser2Edit",
                                                              "ExternalUser3Edit"};
const char* const TExternalCLIPage::kCaptions[kFieldCount] = {
    "First Name: ", "Middle Initial: ", "Last Name: ",    "Company Name: ", "Department: ",
    "Business 1: ", "Business 2: ",     "Home: ",         "Mobile: ",       "Fax: ",
    "Email: ",      "User Field 1: ",   "User Field 2: ", "User Field 3: "};
const char* const TExternalCLIPage::kSources[kFieldCount] = {
    "FIRST_NAME", "INITIALS", "LAST_NAME", "COMPANY_NAME", "DEPARTMENT",   "BUSN1",        "BUSN2",
    "HOME",       "MOBLE",    "FAX",       "EMAIL",        "USER_FIELD_1", "USER_FIELD_2", "USER_FIELD_3"};

namespace {

bool isNumberField(int f) {
    return f >= TExternalCLIPage::kBusiness1 && f <= TExternalCLIPage::kFax;
}

// The contact's own field of a text edit.
std::string* contactField(TContactDetails& c, int f) {
    switch (f) {
    case TExternalCLIPage::kFirstName:
        return &c.FirstName;
    case TExternalCLIPage::kInitial:
        return &c.Initials;
    case TExternalCLIPage::kLastName:
        return &c.LastName;
    case TExternalCLIPage::kCompany:
        return &c.CompanyName;
    case TExternalCLIPage::kDepartment:
        return &c.Department;
    case TExternalCLIPage::kEmail:
        return &c.Email;
    case TExternalCLIPage::kUser1:
        return &c.UserField1;
    case TExternalCLIPage::kUser2:
        return &c.UserField2;
    case TExternalCLIPage::kUser3:
        return &c.UserField3;
    default:
        return nullptr;
    }
}

bool isLDAPContact(const TContactDetails& c) {
    return !trimmed(c.SourceId).empty();
}

} // namespace

TExternalCLIPage::TExternalCLIPage(TCTGatewayEditor& editor) : editor_(editor) {
    editor_.ExternalCLIPending = [this] { return Pending(); };
    editor_.ExternalCLIAbandon = [this] { UpdateEnabled = false; };
}

TExternalCLIPage::~TExternalCLIPage() {
    editor_.ExternalCLIPending = nullptr;
    editor_.ExternalCLIAbandon = nullptr;
}

bool TExternalCLIPage::refuse(int field, const std::string& text) {
    FocusControl = kControls[field];
    inform(text);
    return false;
}

void TExternalCLIPage::ShowExternalCLIPage() {
    CLIRows.Clear();
    const TQDXStaticDetails& g = *editor_.Graph();
    for (int i = 0; i < g.ExternalContacts.Count(); ++i) {
        TContactDetails* c = g.ExternalContacts.Items(i);
        const std::string first = c->Items.GetItemValue(c->ContactRef, "FIRST_NAME", g.ContactProperties);
        const std::string last = c->Items.GetItemValue(c->ContactRef, "LAST_NAME", g.ContactProperties);
        CLIRows.Add(
            {first + " " + last, c->Items.GetItemValue(c->ContactRef, "COMPANY_NAME", g.ContactProperties)},
            c);
    }
    CLIRows.SortByFirstColumn();
    UpdateEnabled = NewEntry = false;
    NewEnabled = true;
    clearDetails();
}

void TExternalCLIPage::clearDetails() {
    contact_ = nullptr;
    for (std::string& f : Fields)
        f.clear();
    for (bool& r : ReadOnly)
        r = false;
    DetailsEnabled = false;
    UpdateEnabled = DeleteEnabled = false;
    DeleteVisible = true;
}

void TExternalCLIPage::showContact(TContactDetails& c) {
    const TQDXStaticDetails& g = *editor_.Graph();
    clearDetails();
    contact_ = &c;
    for (int f = 0; f < kFieldCount; ++f)
        Fields[f] = isNumberField(f) ? c.Phones.ReturnNumberFromType(kSources[f])
                                     : c.Items.GetItemValue(c.ContactRef, kSources[f], g.ContactProperties);
    DetailsEnabled = true;
    if (isLDAPContact(c)) {
        if (const TLDAPScheduler* source = g.LDAPSources.ByKey(c.SourceRef))
            for (int f = 0; f < kFieldCount; ++f)
                ReadOnly[f] = source->Mappings.IndexOfDestinationProperty(kSources[f]) >= 0;
        DeleteVisible = false;
    }
    NewEntry = false;
    UpdateEnabled = false;
    DeleteEnabled = true;
}

bool TExternalCLIPage::SelectCLIRow(int row) {
    auto* c =
        row < 0 || row >= CLIRows.Count() ? nullptr : static_cast<TContactDetails*>(CLIRows.Object(row));
    if (c != nullptr && c == contact_)
        return true;
    if (UpdateEnabled && !askYes(kExternalCLIQuestion))
        return false;
    if (c == nullptr)
        clearDetails();
    else
        showContact(*c);
    NewEntry = false;
    NewEnabled = true;
    return true;
}

bool TExternalCLIPage::NewCLI() {
    if (UpdateEnabled && !askYes(kExternalCLIQuestion))
        return false;
    clearDetails();
    DetailsEnabled = true;
    NewEntry = true;
    UpdateEnabled = true;
    NewEnabled = false;
    FocusControl = kControls[kFirstName];
    return true;
}

bool TExternalCLIPage::validate() {
    const auto t = [this](int f) { return trimmed(Fields[f]); };
    if (t(kFirstName).empty() && t(kCompany).empty())
        return refuse(kFirstName, "You must specify either a company or a name.");
    if (!t(kFirstName).empty() && t(kLastName).empty())
        return refuse(kLastName, "You must specify a last name.");
    bool anyNumber = false;
    for (int f = kBusiness1; f <= kFax; ++f)
        anyNumber = anyNumber || !t(f).empty();
    if (!anyNumber)
        return refuse(kBusiness1, "You must enter at least one number.");
    if (!t(kBusiness1).empty() && !validDeviceNumber(t(kBusiness1)))
        return refuse(kBusiness1,
                      "Business1  must not contain non numeric characters.\n\rPlease enter a valid number");
    if (!t(kBusiness2).empty() && !validDeviceNumber(t(kBusiness2)))
        return refuse(kBusiness2,
                      "Business2  must not contain non numeric characters.\n\rPlease enter a valid number");
    return true;
}

bool TExternalCLIPage::UpdateCLI() {
    FocusControl.clear();
    if (!DetailsEnabled || !validate())
        return false;
    TQDXStaticDetails& g = *editor_.Graph();
    const bool made = NewEntry || contact_ == nullptr;
    std::unique_ptr<TContactDetails> fresh;
    TContactDetails* c = contact_;
    if (made) {
        const std::string ref = editor_.NewReference(kContactRefKind).substr(0, 9);
        if (trimmed(ref).empty())
            return false;
        fresh = std::make_unique<TContactDetails>();
        fresh->ContactRef = ref;
        fresh->ContactType = "EXTNL";
        c = fresh.get();
    }
    for (int f = 0; f < kFieldCount; ++f)
        if (std::string* own = contactField(*c, f))
            *own = Fields[f];
    for (int f = kBusiness1; f <= kFax; ++f)
        c->Phones.UpdatePhoneDetails(Fields[f], kSources[f]);
    for (int f = 0; f < kFieldCount; ++f) {
        if (isNumberField(f))
            continue;
        const int at = c->Items.IndexOfItem(c->ContactRef, kSources[f], g.ContactProperties);
        if (at >= 0) {
            c->Items.Items(at)->PropertyData = Fields[f];
            continue;
        }
        const TQDXContactProperties* property = g.ContactProperties.FindByName(kSources[f]);
        if (property == nullptr)
            continue;
        const std::string ref = editor_.NewReference(kItemRefKind).substr(0, 9);
        if (trimmed(ref).empty())
            continue;
        auto item = std::make_unique<TQDXContactItems>();
        item->ItemRef = ref;
        item->ContactRef = c->ContactRef.substr(0, 9);
        item->PropertyRef = property->PropertyRef.substr(0, 9);
        item->PropertyData = Fields[f];
        item->PropertySeq = 1;
        c->Items.Add(std::move(item));
    }
    for (int f = kBusiness1; f <= kFax; ++f) {
        const int at = c->Phones.ReturnPhoneIndexFromType(kSources[f]);
        if (at >= 0) {
            c->Phones.Items(at)->DeviceNumber = Fields[f];
            continue;
        }
        auto phone = std::make_unique<TPhoneDetails>();
        phone->NumberRef = editor_.NewReference(kNumberRefKind).substr(0, 9);
        phone->DeviceType = kSources[f];
        phone->DeviceNumber = Fields[f];
        phone->ContactRef = c->ContactRef;
        c->Phones.Add(std::move(phone));
    }
    for (const auto& phone : c->Phones) {
        if (trimmed(phone->NumberRef).empty())
            phone->NumberRef = editor_.NewReference(kNumberRefKind).substr(0, 9);
        phone->ContactRef = c->ContactRef;
    }
    const std::string caption = trimmed(Fields[kFirstName] + " " + Fields[kLastName]);
    if (made) {
        c = g.ExternalContacts.AddContact(std::move(fresh));
        CLIRows.Add({caption, Fields[kCompany]}, c);
        contact_ = c;
    } else {
        const int row = CLIRows.RowOf(c);
        CLIRows.SetCell(row, 0, caption);
        CLIRows.SetCell(row, 1, Fields[kCompany]);
    }
    NewEntry = false;
    NewEnabled = true;
    UpdateEnabled = false;
    DeleteEnabled = true;
    editor_.MarkModified();
    return true;
}

bool TExternalCLIPage::DeleteCLI() {
    if (contact_ == nullptr || NewEntry)
        return false;
    if (!askYes(kDeleteExternalCLIQuestion))
        return false;
    // An LDAP contact belongs to its source: it is never deleted here.
    if (isLDAPContact(*contact_))
        return false;
    TContactList& list = editor_.Graph()->ExternalContacts;
    CLIRows.Remove(CLIRows.RowOf(contact_));
    const int at = list.GetItemIndexFromRef(contact_->ContactRef);
    contact_ = nullptr;
    if (at >= 0)
        list.Free(at);
    clearDetails();
    editor_.MarkModified();
    return true;
}

} // namespace admin
