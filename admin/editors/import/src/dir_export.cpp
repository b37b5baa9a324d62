#include "admin/import/dir_export.h"

#include <algorithm>
#include <cctype>

#include "admin/editors/editor_boxes.h"
#include "admin/import/import_workbook.h"
#include "admin/import/xls_writer.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/contact_records.h"
#include "admin/tables/directory_structure.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;

const char* const kExportHeadings[kExportColumnCount] = {"Title",
                                                         "Initials",
                                                         "First Name",
                                                         "Middle Name",
                                                         "Last Name",
                                                         "Alternate First Names List",
                                                         "Alternate Last Names List",
                                                         "Email",
                                                         "Home Address Line 1",
                                                         "Home Address Line 2",
                                                         "Home Address Line 3",
                                                         "Home Address Line 4",
                                                         "Home Post Code",
                                                         "User Field 1",
                                                         "User Field 2",
                                                         "User Field 3",
                                                         "User Profile",
                                                         "PIN",
                                                         "Pickup Extension",
                                                         "Device",
                                                         "Monitored",
                                                         "Business 1",
                                                         "Business 2",
                                                         "Home",
                                                         "Fax",
                                                         "Mobile",
                                                         "Pager",
                                                         "Company Name",
                                                         "Room Name",
                                                         "Job Title",
                                                         "Full Job Title",
                                                         "Company Section",
                                                         "Location",
                                                         "Cost Centre",
                                                         "Branch",
                                                         "Department",
                                                         "Alternate Branches List",
                                                         "Alternate Department List",
                                                         "Keywords",
                                                         "Alternate Device 1",
                                                         "Alternate Device 2",
                                                         "Alternate Device 3",
                                                         "Assistant Device",
                                                         "Contact Icon Set",
                                                         "Available Icon",
                                                         "Unavailable Icon",
                                                         "Forward Icon",
                                                         "RingingIn Icon",
                                                         "CC",
                                                         "Web Directory Indicator",
                                                         "Web Directory Ext",
                                                         "Windows Login Name",
                                                         "Contact Info",
                                                         "Absent Message"};

namespace {

std::vector<std::string> values(const TQDXContactItemsList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i)->PropertyData);
    return out;
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::vector<std::string> contactRow(const TQDXStaticDetails& g, const TContactDetails& c) {
    const TDirectoryDetails& d = g.DirectoryDetails;
    auto item = [&](const char* name) {
        return c.Items.GetItemValue(c.ContactRef, name, g.ContactProperties);
    };
    auto number = [&](const char* kind) { return c.Phones.ReturnNumberFromType(kind); };
    std::vector<std::string> row;
    row.reserve(kExportColumnCount);
    for (const char* name : {"TITLE", "INITIALS", "FIRST_NAME", "MIDDLE_NAME", "LAST_NAME"})
        row.push_back(item(name));
    row.push_back(JoinItemValues(values(c.AlternateFirstNames)));
    row.push_back(JoinItemValues(values(c.AlternateLastNames)));
    for (const char* name : {"EMAIL", "HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2", "HOME_ADDRESS_LINE_3",
                             "HOME_ADDRESS_LINE_4", "HOME_POSTCODE", "USER_FIELD_1", "USER_FIELD_2",
                             "USER_FIELD_3", "USER_PROFILE", "PIN", "PICKUP_EXTENSION"})
        row.push_back(item(name));
    row.push_back(number("INTNL"));
    row.emplace_back(); // Monitored
    for (const char* kind : {"BUSN1", "BUSN2", "HOME", "FAX", "MOBLE", "PAGER"})
        row.push_back(number(kind));
    row.push_back(item("COMPANY_NAME"));
    row.push_back(item("ROOM_NAME"));
    const TDirectoryJobTitle* title = d.JobTitles.ByKey(trimmed(item("JOB_TITLE_REF")));
    row.push_back(title != nullptr ? title->ShortTitle : item("JOB_TITLE"));
    row.push_back(title != nullptr ? title->FullTitle : item("FULL_JOB_TITLE"));
    row.push_back(item("COMPANY_SECTION"));
    std::string location = item("LOCATION");
    if (trimmed(c.Category).empty() && !trimmed(location).empty())
        location = d.Regions.ReturnRegionName(location);
    row.push_back(location);
    row.push_back(item("COST_CENTER"));
    row.push_back(d.Branches.ReturnBranchName(trimmed(item("BRANCH_REF"))));
    const TDirectoryDepartment* dept = d.Departments.ByKey(trimmed(item("DEPT_REF")));
    row.push_back(dept != nullptr ? dept->DeptName : c.Department);
    std::vector<std::string> altBranches, altDepts;
    for (int i = 0; i < c.AlternateDepartments.Count(); ++i)
        if (const TDirectoryDepartment* alt =
                d.Departments.ByKey(trimmed(c.AlternateDepartments.Items(i)->PropertyData))) {
            altBranches.push_back(d.Branches.ReturnBranchName(alt->BranchRef));
            altDepts.push_back(alt->DeptName);
        }
    row.push_back(JoinItemValues(altBranches));
    row.push_back(JoinItemValues(altDepts));
    row.push_back(JoinItemValues(values(c.Keywords)));
    for (const char* kind : {"INTN2", "INTN3", "INTN4", "INTNA"})
        row.push_back(number(kind));
    const TDirectoryIconSet* set = d.IconSets.ByKey(trimmed(item("CONTACT_ICON_SET_REF")));
    row.push_back(set != nullptr ? set->SetName : "");
    row.push_back(set != nullptr ? set->AvailableIcon.FileName : "");
    row.push_back(set != nullptr ? set->UnavailableIcon.FileName : "");
    row.push_back(set != nullptr ? set->ForwardedIcon.FileName : "");
    row.push_back(set != nullptr ? set->RingingIcon.FileName : "");
    const bool linked = !trimmed(c.UserRef).empty();
    const TQDXAgentDetails* user = linked ? g.Agents.FindByRef(c.UserRef) : nullptr;
    const std::string type = user != nullptr ? trimmed(user->LoginType) : "";
    const bool web = type == "AGT" || type == "WDIR";
    row.push_back(!linked ? "NO" : type == "AGT" ? "YES" : type == "WDIR" ? "NO" : "");
    row.push_back(!linked ? "NO" : web ? "YES" : "");
    row.push_back(web ? user->WebDirExtension : "");
    row.push_back(web ? user->WebDirWindowsLogin : "");
    row.push_back(withoutCarriageReturns(c.Information));
    row.push_back(withoutCarriageReturns(c.AbsentMessage));
    return row;
}

} // namespace

std::string JoinItemValues(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ",";
        out += values[i].find(' ') != std::string::npos ? " \"" + values[i] + "\"" : values[i];
    }
    return out;
}

std::vector<std::vector<std::string>> ExportContactRows(const TQDXStaticDetails& graph) {
    std::vector<std::vector<std::string>> rows;
    rows.emplace_back(std::begin(kExportHeadings), std::end(kExportHeadings));
    for (int i = 0; i < graph.InternalContacts.Count(); ++i)
        rows.push_back(contactRow(graph, *graph.InternalContacts.Items(i)));
    return rows;
}

bool ExportContactsToExcel(const TQDXStaticDetails& graph, const std::string& fileName,
                           std::string* written) {
    std::string path = fileName;
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::toupper(ch); });
    if (ext != ".XLS")
        path += ".xls";
    if (written != nullptr)
        *written = path;
    std::string error;
    if (!WriteXlsWorkbook(path, kImportSheetName, ExportContactRows(graph), &error)) {
        inform(error);
        return false;
    }
    inform("Contacts exported successfully.");
    return true;
}

} // namespace admin
