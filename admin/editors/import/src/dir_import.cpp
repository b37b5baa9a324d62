// The directory import's run: the workbook opened and its header checked, then each row checked
// and merged into the gateway editor's graph by its matching fields.
#include "admin/import/dir_import.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/ctgateway_directory.h"
#include "admin/import/dir_export.h"
#include "admin/master/graph_routines.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/directory_structure.h"
#include "admin/tables/ldap_sources.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr int kContactKind = 11, kNumberKind = 12, kInfoKind = 19, kItemKind = 22;
enum StatusLine { kFound, kTransferred, kRemaining, kWithErrors, kProcessed };

// The source maps a contact property of that name (compared exactly).
bool isSourceProperty(const TLDAPScheduler* source, std::string_view property) {
    if (source == nullptr)
        return false;
    for (int i = 0; i < source->Mappings.Count(); ++i)
        if (source->Mappings.Items(i)->DestinationProperty == property)
            return true;
    return false;
}

} // namespace

TDirectoryImport::TDirectoryImport(TCTGatewayEditor& editor, TGatewayDirectory& directory)
    : editor_(editor), directory_(directory) {}

TDirectoryImport::~TDirectoryImport() = default;

void TDirectoryImport::SetEnvironment(const std::string& fileName,
                                      const std::vector<std::string>& selectedCaptions) {
    try {
        fileName_ = trimmed(fileName);
        keys_.clear();
        for (const std::string& caption : selectedCaptions) {
            std::string key = ImportMatchingKey(caption);
            if (!key.empty())
                keys_.push_back(std::move(key));
        }
    } catch (const std::exception& e) {
        LogException("TDirectoryImportWizard.SetEnvironment", e.what());
    }
}

std::string TDirectoryImport::newRef(int kind) const {
    std::string ref;
    GetUniqueReference(kind, *editor_.Master(), ref);
    if (ref.empty() || ref == kUniqueFailed)
        throw std::runtime_error("no unique reference of kind " + std::to_string(kind));
    return ref;
}

void TDirectoryImport::setStatus(int line, int value) {
    if (line < static_cast<int>(StatusLines.size()))
        StatusLines[static_cast<size_t>(line)].second = std::to_string(value);
}

void TDirectoryImport::showProgress(int n, int count) {
    const int percent = count == 0 ? 100 : static_cast<int>(std::nearbyint(n * 100.0 / count));
    ProgressLabel = "Directory Import: " + std::to_string(percent) + "% completed with " +
                    std::to_string(Errors) + " error(s) and " + std::to_string(Warnings) + " warning(s).";
}

bool TDirectoryImport::AbortClicked() {
    if (AbortCaption != "&Abort")
        return false;
    if (askYes(kImportAbortQuestion))
        abort_ = true;
    return true;
}

void TDirectoryImport::PerformDataTransfer() {
    assertMainThread();
    abort_ = false;
    AbortCaption = "&Abort";
    Errors = Warnings = 0;
    Lines.clear();
    try {
        TImportSheet sheet;
        // A run that reads no row says so, rather than a count of nothing.
        if (!ReadImportWorkbook(fileName_, kImportSheetName, sheet)) {
            inform(kImportUnableToOpen);
            ProgressLabel = kImportNothingRead;
            AbortCaption = "&Close";
            return;
        }
        TImportColumns columns;
        std::string missing;
        if (!TImportColumns::Map(sheet.Captions, columns, &missing)) {
            inform("The workbook has no column \"" + missing + "\".");
            inform(kImportNotCompatible);
            ProgressLabel = kImportNothingRead;
            AbortCaption = "&Close";
            return;
        }
        const int count = static_cast<int>(sheet.Rows.size());
        StatusLines = {{"Record(s) Found", std::to_string(count)},
                       {"Record(s) Transfered", "0"},
                       {"Record(s) Remaining", "0"},
                       {"Record(s) with error(s)", "0"},
                       {"Record(s) Processed", "0"}};
        ProgressMax = count <= 1 ? 1 : count - 1;
        ProgressPosition = 0;
        const TQDXStaticDetails& graph = *editor_.Graph();
        int last = 0;
        for (int n = 1; n <= count; ++n) {
            last = n;
            ProgressPosition = n;
            showProgress(n, count);
            if (OnRow)
                OnRow();
            if (abort_) {
                AbortMessageShown = true;
                break;
            }
            setStatus(kTransferred, n - Errors);
            setStatus(kRemaining, count - n);
            setStatus(kProcessed, n);
            const TImportSheet::Row& row = sheet.Rows[static_cast<size_t>(n - 1)];
            TDirectoryItem item;
            bool accepted = false;
            // A row that cannot be read is refused whole: nothing of it is written.
            try {
                const std::vector<std::string> cells = ReadRow ? ReadRow(row) : row.Cells;
                accepted = CheckImportRow(cells, columns, graph, row.SheetRow - 1, item, Lines, Warnings);
            } catch (const std::exception&) {
                accepted = false;
            }
            if (!accepted) {
                ++Errors;
                setStatus(kWithErrors, Errors);
                continue;
            }
            // A field read with the nearest letters of characters the suite cannot hold.
            for (size_t at : row.Substituted)
                for (size_t c = 0; c < kExportColumnCount; ++c)
                    if (columns.At[c] == static_cast<int>(at)) {
                        ++Warnings;
                        Lines.push_back({row.SheetRow - 1, 2,
                                         "[" + std::string(kExportHeadings[c]) + "] " + kImportSubstituted,
                                         "Modified"});
                    }
            finishRow(item);
        }
        if (count == 0)
            ProgressPosition = ProgressMax;
        setStatus(kTransferred, last - Errors);
        showProgress(last, count);
        AbortCaption = "&Close";
        if (count == 0)
            ProgressLabel = "Directory Import: 100% completed with 0 error(s) and 0 warning(s).";
    } catch (const std::exception& e) {
        LogException("TDirectoryImportWizard.PerformDataTransfer", e.what());
        AbortCaption = "&Close";
    }
}

void TDirectoryImport::finishRow(const TDirectoryItem& item) {
    TQDXStaticDetails& graph = *editor_.Graph();
    const TDirectoryDetails& structure = graph.DirectoryDetails;
    std::string branchRef, deptRef;
    if (const TDirectoryBranch* branch = structure.Branches.FindBranchByName(item.Branch)) {
        branchRef = branch->BranchRef;
        if (const TDirectoryDepartment* dept =
                structure.Departments.FindDepartmentByNameAndBranchRef(trimmed(item.Department), branchRef))
            deptRef = dept->DeptRef;
    }
    auto agent = [&] {
        return CreateAgentForContact(graph, *editor_.Master(), "", trimmed(item.FirstName),
                                     trimmed(item.LastName), branchRef, deptRef, item.Acd, item.Web,
                                     trimmed(item.WebDirectoryExt), trimmed(item.WindowsLoginName));
    };
    if (item.Web) {
        if (TContactDetails* c = writeContact(item)) {
            c->Category = "WDIR";
            if (TQDXAgentDetails* user = agent())
                c->UserRef = user->AgentRef;
        }
    } else if (item.Acd) {
        agent();
    } else {
        writeContact(item);
    }
}

std::vector<std::string> TDirectoryImport::matchingValues(const TDirectoryItem& item) const {
    const TDirectoryDetails& structure = editor_.Graph()->DirectoryDetails;
    std::vector<std::string> values;
    for (const std::string& key : keys_) {
        static const std::pair<const char*, std::string TDirectoryItem::*> kSingle[] = {
            {"TITLE", &TDirectoryItem::Title},
            {"INITIALS", &TDirectoryItem::Initials},
            {"FIRST_NAME", &TDirectoryItem::FirstName},
            {"MIDDLE_NAME", &TDirectoryItem::MiddleName},
            {"LAST_NAME", &TDirectoryItem::LastName},
            {"EMAIL", &TDirectoryItem::Email},
            {"HOME_POSTCODE", &TDirectoryItem::HomePostCode},
            {"COMPANY_NAME", &TDirectoryItem::CompanyName},
            {"ROOM_NAME", &TDirectoryItem::RoomName},
            {"COMPANY_SECTION", &TDirectoryItem::CompanySection},
            {"LOCATION", &TDirectoryItem::Location},
            {"COST_CENTER", &TDirectoryItem::CostCentre},
            {"JOB_TITLE", &TDirectoryItem::JobTitle},
            {"DEPARTMENT", &TDirectoryItem::Department},
            {"INTNL", &TDirectoryItem::Device},
            {"BUSN1", &TDirectoryItem::Business1},
            {"BUSN2", &TDirectoryItem::Business2},
            {"HOME", &TDirectoryItem::Home},
            {"FAX", &TDirectoryItem::Fax},
            {"MOBLE", &TDirectoryItem::Mobile},
            {"PAGER", &TDirectoryItem::Pager},
            {"INTNA", &TDirectoryItem::AssistantDevice},
            {"CONTACT_ICON_SET_REF", &TDirectoryItem::IconSetRef},
            {"AVAILABLE_ICON", &TDirectoryItem::AvailableIcon},
            {"UNAVAILABLE_ICON", &TDirectoryItem::UnavailableIcon},
            {"FORWARD_ICON", &TDirectoryItem::ForwardIcon},
            {"ACD_IND", &TDirectoryItem::CC},
            {"WEB_DIR_IND", &TDirectoryItem::WebDirectoryIndicator},
            {"WEB_DIR_EXT", &TDirectoryItem::WebDirectoryExt},
            {"WINDOWS_LOGIN_NAME", &TDirectoryItem::WindowsLoginName},
        };
        std::string value;
        for (const auto& [name, member] : kSingle)
            if (key == name)
                value = item.*member;
        if (key.rfind("HOME_ADDRESS_LINE_", 0) == 0)
            value = item.HomeAddress[key.back() - '1'];
        else if (key.rfind("USER_FIELD_", 0) == 0)
            value = item.UserField[key.back() - '1'];
        else if (key == "INTN2" || key == "INTN3" || key == "INTN4")
            value = item.AlternateDevice[key.back() - '2'];
        else if (key == "KEYWORDS")
            value = JoinItemValues(item.Keywords);
        else if (key == "ALTERNATE_FIRST_NAME")
            value = JoinItemValues(item.AlternateFirstNames);
        else if (key == "ALTERNATE_LAST_NAME")
            value = JoinItemValues(item.AlternateLastNames);
        else if (key == "ALTERNATE_DEPARTMENT") {
            // The contact holds department references: the row's pairs are looked up first.
            std::vector<std::string> refs;
            for (size_t i = 0; i < item.AlternateDepartments.size(); ++i)
                if (const TDirectoryBranch* b =
                        structure.Branches.FindBranchByName(item.AlternateBranches[i]))
                    if (const TDirectoryDepartment* d =
                            structure.Departments.FindDepartmentByNameAndBranchRef(
                                item.AlternateDepartments[i], b->BranchRef))
                        refs.push_back(d->DeptRef);
            value = JoinItemValues(refs);
        }
        values.push_back(std::move(value));
    }
    return values;
}

void TDirectoryImport::setItem(TContactDetails& c, const char* property, const std::string& value) {
    TQDXContactPropertiesList& properties = editor_.Graph()->ContactProperties;
    const int at = c.Items.IndexOfItem(c.ContactRef, property, properties);
    if (at >= 0) {
        c.Items.Items(at)->PropertyData = value;
        return;
    }
    const TQDXContactProperties* p = properties.FindByName(property);
    if (p == nullptr || value.empty())
        return;
    auto item = std::make_unique<TQDXContactItems>();
    item->ItemRef = newRef(kItemKind);
    item->ContactRef = c.ContactRef;
    item->PropertyRef = p->PropertyRef;
    item->PropertyData = value;
    item->PropertySeq = 1;
    c.Items.Add(std::move(item));
}

void TDirectoryImport::setNumber(TContactDetails& c, const char* kind, const std::string& value) {
    const int at = c.Phones.ReturnPhoneIndexFromType(kind);
    if (at >= 0) {
        c.Phones.Items(at)->DeviceNumber = value;
        return;
    }
    auto phone = std::make_unique<TPhoneDetails>();
    phone->NumberRef = newRef(kNumberKind);
    phone->DeviceType = kind;
    phone->DeviceNumber = value;
    phone->ContactRef = c.ContactRef;
    c.Phones.Add(std::move(phone));
}

TContactDetails* TDirectoryImport::writeContact(const TDirectoryItem& item) {
    TQDXStaticDetails& graph = *editor_.Graph();
    const TDirectoryDetails& structure = graph.DirectoryDetails;
    const int found = graph.InternalContacts.FindMatchingContact(keys_, matchingValues(item), "", graph);
    TContactDetails* c = nullptr;
    const TLDAPScheduler* source = nullptr;
    if (found < 0) {
        auto fresh = std::make_unique<TContactDetails>();
        fresh->ContactType = "INTNL";
        fresh->ContactRef = newRef(kContactKind);
        c = graph.InternalContacts.AddContact(std::move(fresh));
    } else {
        c = graph.InternalContacts.Items(found);
        if (!c->SourceRef.empty())
            source = graph.LDAPSources.ByKey(c->SourceRef);
        if (!isSourceProperty(source, "ALTERNATE_FIRST_NAME"))
            c->AlternateFirstNames.Clear();
        if (!isSourceProperty(source, "ALTERNATE_LAST_NAME"))
            c->AlternateLastNames.Clear();
        if (!isSourceProperty(source, "DEPARTMENT"))
            c->AlternateDepartments.Clear();
        if (!isSourceProperty(source, "KEYWORD"))
            c->Keywords.Clear();
    }
    auto mapped = [&](const char* property) { return isSourceProperty(source, property); };
    auto single = [&](const char* property, const std::string& value, bool always = false) {
        if (!value.empty() && (always || !mapped(property)))
            setItem(*c, property, value);
    };
    single("TITLE", item.Title);
    single("INITIALS", item.Initials);
    single("FIRST_NAME", item.FirstName);
    single("MIDDLE_NAME", item.MiddleName);
    single("LAST_NAME", item.LastName);
    single("EMAIL", item.Email);
    static const char* const kAddress[] = {"HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2",
                                           "HOME_ADDRESS_LINE_3", "HOME_ADDRESS_LINE_4"};
    for (int i = 0; i < 4; ++i)
        single(kAddress[i], item.HomeAddress[i]);
    single("HOME_POSTCODE", item.HomePostCode);
    static const char* const kUserFields[] = {"USER_FIELD_1", "USER_FIELD_2", "USER_FIELD_3"};
    for (int i = 0; i < 3; ++i)
        single(kUserFields[i], item.UserField[i]);
    single("USER_PROFILE", item.UserProfile);
    single("PIN", item.PIN);
    single("COMPANY_NAME", item.CompanyName);
    single("ROOM_NAME", item.RoomName);
    single("JOB_TITLE", item.JobTitle);
    single("FULL_JOB_TITLE", item.FullJobTitle);
    single("JOB_TITLE_REF", item.JobTitleRef, true);
    single("COMPANY_SECTION", item.CompanySection);
    single("LOCATION", item.Location);
    single("COST_CENTER", item.CostCentre);
    // The department with its references, when the pair names an existing department.
    if (!mapped("DEPARTMENT")) {
        if (!item.Branch.empty() && !item.Department.empty()) {
            const TDirectoryBranch* branch = structure.Branches.FindBranchByName(item.Branch);
            const TDirectoryDepartment* dept =
                branch == nullptr ? nullptr
                                  : structure.Departments.FindDepartmentByNameAndBranchRef(item.Department,
                                                                                           branch->BranchRef);
            if (dept != nullptr) {
                setItem(*c, "DEPARTMENT", item.Department);
                setItem(*c, "DEPT_REF", dept->DeptRef);
                if (!dept->BranchRef.empty()) {
                    setItem(*c, "BRANCH_REF", dept->BranchRef);
                    const TDirectoryBranch* of = structure.Branches.ByKey(dept->BranchRef);
                    if (of != nullptr && !of->RegionRef.empty())
                        setItem(*c, "REGION_REF", of->RegionRef);
                }
            }
        } else {
            setItem(*c, "DEPARTMENT", item.Department);
        }
    }
    single("FULL_NAME", item.FullName);
    single("CONTACT_ICON_SET_REF", item.IconSetRef, true);
    single("AVAILABLE_ICON", item.AvailableIcon, true);
    single("UNAVAILABLE_ICON", item.UnavailableIcon, true);
    single("FORWARD_ICON", item.ForwardIcon, true);
    single("RINGINGIN_ICON", item.RingingInIcon, true);
    single("PICKUP_EXTENSION", trimmed(item.PickupExtension), true);

    setNumber(*c, "INTNL", item.Device);
    const std::pair<const char*, const std::string*> numbers[] = {
        {"BUSN1", &item.Business1}, {"BUSN2", &item.Business2}, {"HOME", &item.Home},
        {"FAX", &item.Fax},         {"MOBLE", &item.Mobile},    {"PAGER", &item.Pager}};
    for (const auto& [kind, value] : numbers)
        if (!value->empty() && !mapped(kind))
            setNumber(*c, kind, *value);
    auto notes = [&](const char* property, const std::string& value, std::string& field) {
        if (mapped(property))
            return;
        if (!value.empty() && c->InfoRef.empty())
            c->InfoRef = newRef(kInfoKind);
        field = value;
    };
    notes("NOTES", item.ContactInfo, c->Information);
    notes("ABSENT_MESSAGE", item.AbsentMessage, c->AbsentMessage);
    const std::pair<const char*, const std::string*> internal[] = {{"INTN2", &item.AlternateDevice[0]},
                                                                   {"INTN3", &item.AlternateDevice[1]},
                                                                   {"INTN4", &item.AlternateDevice[2]},
                                                                   {"INTNA", &item.AssistantDevice}};
    for (const auto& [kind, value] : internal)
        if (!value->empty())
            setNumber(*c, kind, *value);
    auto addList = [&](const char* property, const std::vector<std::string>& values,
                       TQDXContactItemsList& list) {
        const TQDXContactProperties* p = graph.ContactProperties.FindByName(property);
        if (p == nullptr || mapped(property))
            return;
        int seq = 0;
        for (const std::string& value : values) {
            auto entry = std::make_unique<TQDXContactItems>();
            entry->ItemRef = newRef(kItemKind);
            entry->ContactRef = c->ContactRef;
            entry->PropertyRef = p->PropertyRef;
            entry->PropertyData = value;
            entry->PropertySeq = ++seq;
            list.Add(std::move(entry));
        }
    };
    addList("KEYWORD", item.Keywords, c->Keywords);
    addList("ALTERNATE_FIRST_NAME", item.AlternateFirstNames, c->AlternateFirstNames);
    addList("ALTERNATE_LAST_NAME", item.AlternateLastNames, c->AlternateLastNames);
    if (const TQDXContactProperties* p = graph.ContactProperties.FindByName("ALTERNATE_DEPARTMENT"))
        for (size_t i = 0; i < item.AlternateDepartments.size(); ++i) {
            if (item.AlternateDepartments[i] == item.Department && item.AlternateBranches[i] == item.Branch)
                continue;
            const TDirectoryBranch* b = structure.Branches.FindBranchByName(item.AlternateBranches[i]);
            const TDirectoryDepartment* d = b == nullptr
                                                ? nullptr
                                                : structure.Departments.FindDepartmentByNameAndBranchRef(
                                                      item.AlternateDepartments[i], b->BranchRef);
            if (d == nullptr)
                continue;
            auto entry = std::make_unique<TQDXContactItems>();
            entry->ItemRef = newRef(kItemKind);
            entry->ContactRef = c->ContactRef;
            entry->PropertyRef = p->PropertyRef;
            entry->PropertyData = d->DeptRef;
            entry->PropertySeq = static_cast<int32_t>(i + 1);
            c->AlternateDepartments.Add(std::move(entry));
        }
    // The list columns.
    c->CompanyName = trimmed(item.CompanyName);
    c->FirstName = trimmed(item.FirstName);
    c->LastName = trimmed(item.LastName);
    c->Department = trimmed(item.Department);
    c->Initials = trimmed(item.Initials);
    c->UserField1 = trimmed(item.UserField[0]);
    c->UserField2 = trimmed(item.UserField[1]);
    c->UserField3 = trimmed(item.UserField[2]);
    c->Email = trimmed(item.Email);
    c->MobileNumber = trimmed(item.Mobile);
    c->Business1Number = trimmed(item.Business1);
    c->HomeNumber = trimmed(item.Home);
    c->FaxNumber = trimmed(item.Fax);
    c->DDINumber = trimmed(item.Device);
    directory_.UpdateDirectoryDevices(*c);
    return c;
}

} // namespace admin
