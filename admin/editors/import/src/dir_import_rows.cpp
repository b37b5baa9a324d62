// The directory import's row checks and its matching keys: what a row of the template becomes
// before anything of it is written. Only the graph's lists are read here.
#include <algorithm>

#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/import/dir_export.h"
#include "admin/import/dir_import.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/contact_search.h"
#include "admin/tables/directory_structure.h"
#include "platform/text.h"

namespace admin {

using editor_detail::trimmed;

namespace {

// The template's columns, in the order of its captions (kExportHeadings).
enum Column {
    // These values index TImportColumns::At, which Map fills by position in kExportHeadings. An
    // entry added, removed or moved here needs the same change there, or later columns would be
    // read from the wrong cells.
    cTitle,
    cInitials,
    cFirstName,
    cMiddleName,
    cLastName,
    cAltFirstNames,
    cAltLastNames,
    cEmail,
    // The four address lines must stay adjacent: CheckImportRow reaches them as cHomeAddress1 + i.
    cHomeAddress1,
    cHomeAddress2,
    cHomeAddress3,
    cHomeAddress4,
    cHomePostCode,
    // The three user fields must stay adjacent too, being reached as cUserField1 + i.
    cUserField1,
    cUserField2,
    cUserField3,
    cUserProfile,
    cPIN,
    cPickupExtension,
    cDevice,
    cMonitored,
    cBusiness1,
    cBusiness2,
    cHome,
    cFax,
    cMobile,
    cPager,
    cCompanyName,
    cRoomName,
    cJobTitle,
    cFullJobTitle,
    cCompanySection,
    cLocation,
    cCostCentre,
    cBranch,
    cDepartment,
    cAltBranches,
    cAltDepartments,
    cKeywords,
    cAltDevice1,
    cAltDevice2,
    cAltDevice3,
    cAssistantDevice,
    cIconSet,
    cAvailableIcon,
    cUnavailableIcon,
    cForwardIcon,
    cRingingInIcon,
    cCC,
    cWebIndicator,
    cWebExt,
    cWindowsLogin,
    cContactInfo,
    cAbsentMessage
};

std::string lengthMessage(const std::string& label) {
    return "[" + label + "] has crossed maximum allowed number of characters.";
}
std::string invalidMessage(const std::string& label) {
    return "[" + label + "] contains invalid information.";
}

// Reads one row through the column map and records what is wrong with it. It holds references to
// the caller's cells, lines and warning count, so it must not outlive the call that made it.
// Messages are appended to the shared list under the row's contact number.
class RowCheck {
public:
    RowCheck(const std::vector<std::string>& cells, const TImportColumns& columns,
             const TQDXStaticDetails& graph, int contactNo, std::vector<TImportLine>& lines, int& warnings)
        : cells_(cells), columns_(columns), graph_(graph), contactNo_(contactNo), lines_(lines),
          warnings_(warnings) {}

    std::string cell(Column c) const {
        // A column that was not mapped and a row shorter than the captions both read as empty:
        // with At 40 and only 30 cells, the result is an empty string.
        const int at = columns_.At[c];
        return at >= 0 && static_cast<size_t>(at) < cells_.size() ? cells_[static_cast<size_t>(at)]
                                                                  : std::string();
    }
    // A property's Property_Size; 0 when it is not defined.
    size_t limit(const char* property) const {
        const TQDXContactProperties* p = graph_.ContactProperties.FindByName(property);
        // A negative size counts as 0 as well. With a limit of 0 only an empty value passes, so
        // text in such a column is dropped, and a non-empty Device gets the whole row refused.
        return p == nullptr || p->PropertySize < 0 ? 0 : static_cast<size_t>(p->PropertySize);
    }
    // Only records the refusal, without adding to the warnings. The caller has to return false
    // itself to stop the row.
    void reject(const std::string& description) {
        lines_.push_back({contactNo_, 0, description, "Not Imported"});
    }
    void ignored(const std::string& description) {
        ++warnings_;
        lines_.push_back({contactNo_, 1, description, "Property Ignored"});
    }
    void modified(const std::string& description) {
        ++warnings_;
        lines_.push_back({contactNo_, 2, description, "Modified"});
    }
    // A text column within its property's limit, else emptied with a warning.
    std::string text(Column c, const char* property, const std::string& label) {
        std::string value = cell(c);
        // A value exactly at the limit passes: with a limit of 20, size 20 is kept and size 21 is
        // emptied. It is never cut short.
        if (value.size() > limit(property)) {
            ignored(lengthMessage(label));
            value.clear();
        }
        return value;
    }
    // A number column: the length first, then the characters; emptied with a warning.
    std::string number(Column c, const char* property, const std::string& label, bool trim = false) {
        // Trimming comes before the length test, so surrounding blanks do not count against the
        // limit when it is asked for. The else below gives a value at most one warning, even if it
        // is both too long and malformed.
        std::string value = trim ? trimmed(cell(c)) : cell(c);
        if (value.size() > limit(property)) {
            ignored(lengthMessage(label));
            value.clear();
        } else if (ContainsInvalidPhoneChars(value)) {
            ignored(invalidMessage(label));
            value.clear();
        }
        return value;
    }

    const std::vector<std::string>& cells_;
    const TImportColumns& columns_;
    const TQDXStaticDetails& graph_;
    const int contactNo_;
    std::vector<TImportLine>& lines_;
    int& warnings_;
};

// Adds a carriage return only before a line feed that lacks one, so "a\nb" becomes "a\r\nb" while
// "a\r\nb" comes out unchanged. Running it twice gives the same text as running it once.
std::string withCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

// Finds each expected heading among the captions, ignoring case and surrounding blanks. If a
// caption occurs twice the first one wins, and unknown captions are passed over. It stops at the
// first heading not found and names it in missing, when given; the later entries of At are then
// not set, so columns is usable only after true.
bool TImportColumns::Map(const std::vector<std::string>& captions, TImportColumns& columns,
                         std::string* missing) {
    for (size_t c = 0; c < kExportColumnCount; ++c) {
        columns.At[c] = -1;
        for (size_t i = 0; i < captions.size() && columns.At[c] < 0; ++i)
            if (platform::equalsIgnoreCase(platform::trim(captions[i]), kExportHeadings[c]))
                columns.At[c] = static_cast<int>(i);
        if (columns.At[c] < 0) {
            if (missing != nullptr)
                *missing = kExportHeadings[c];
            return false;
        }
    }
    return true;
}

// Turns one row into item and returns whether it can be imported. Only the name and device checks
// refuse a row; the steps after them can at most drop or change a property. The order matters,
// since later steps read values that earlier ones have cleaned. After false, item is only partly
// filled.
bool CheckImportRow(const std::vector<std::string>& cells, const TImportColumns& columns,
                    const TQDXStaticDetails& graph, int contactNo, TDirectoryItem& item,
                    std::vector<TImportLine>& lines, int& warnings) {
    RowCheck r(cells, columns, graph, contactNo, lines, warnings);
    const TDirectoryDetails& structure = graph.DirectoryDetails;

    // 1. The names. A row left with no usable name is refused, also when a name was too long.
    item.FirstName = r.cell(cFirstName);
    item.LastName = r.cell(cLastName);
    // Blanks are trimmed for the test only; the stored names keep them.
    const bool firstEmpty = platform::trim(item.FirstName).empty(),
               lastEmpty = platform::trim(item.LastName).empty();
    if (firstEmpty && lastEmpty) {
        r.reject("[First Name/Last Name] contains invalid information.");
        return false;
    }
    const bool firstLong = item.FirstName.size() > r.limit("FIRST_NAME"),
               lastLong = item.LastName.size() > r.limit("LAST_NAME");
    // With both names too long there is nothing to fall back on, so the row ends here. Past this
    // point at most one of the two is too long.
    if (firstLong && lastLong) {
        r.reject("[First Name] and [Last Name] has crossed maximum allowed number of characters.");
        return false;
    }
    if (firstLong || lastLong) {
        const std::string label = firstLong ? "First Name" : "Last Name";
        // The name that is too long would be emptied, so the other must be usable. With a limit of
        // 20, a first name of 25 and a last name "Smith", the row stays and only the first name is
        // dropped; with a blank last name the row is refused.
        if ((firstLong && lastEmpty) || (lastLong && firstEmpty)) {
            r.reject(lengthMessage(label));
            return false;
        }
        r.ignored(lengthMessage(label));
        (firstLong ? item.FirstName : item.LastName).clear();
    }
    // 2. The device: required.
    item.Device = r.cell(cDevice);
    // Unlike the optional numbers, a bad device is not emptied but ends the row.
    if (item.Device.size() > r.limit("INTNL")) {
        r.reject(lengthMessage("Device"));
        return false;
    }
    if (platform::trim(item.Device).empty() || ContainsInvalidPhoneChars(item.Device)) {
        r.reject(invalidMessage("Device"));
        return false;
    }
    // 3-5. The other numbers.
    item.PickupExtension = r.number(cPickupExtension, "PICKUP_EXTENSION", "Pickup Extension", true);
    item.Business1 = r.number(cBusiness1, "BUSN1", "Business 1");
    item.Business2 = r.number(cBusiness2, "BUSN2", "Business 2");
    item.Home = r.number(cHome, "HOME", "Home");
    item.Fax = r.number(cFax, "FAX", "Fax");
    item.Mobile = r.number(cMobile, "MOBLE", "Mobile");
    item.Pager = r.number(cPager, "PAGER", "Pager");
    item.AlternateDevice[0] = r.number(cAltDevice1, "INTN2", "Alternate Device 1");
    item.AlternateDevice[1] = r.number(cAltDevice2, "INTN3", "Alternate Device 2");
    item.AlternateDevice[2] = r.number(cAltDevice3, "INTN4", "Alternate Device 3");
    item.AssistantDevice = r.number(cAssistantDevice, "INTNA", "Assistant Device");
    // 6-10. Texts.
    item.Title = r.text(cTitle, "TITLE", "Title");
    // Taken as it stands, with no length check or warning.
    item.Monitored = r.cell(cMonitored);
    item.Initials = r.text(cInitials, "INITIALS", "Initial");
    item.MiddleName = r.text(cMiddleName, "MIDDLE_NAME", "Middle_Name");
    item.AlternateFirstNames = CommaTextItems(r.cell(cAltFirstNames));
    item.AlternateLastNames = CommaTextItems(r.cell(cAltLastNames));
    item.Email = r.text(cEmail, "EMAIL", "Email");
    static const char* const kAddress[] = {"HOME_ADDRESS_LINE_1", "HOME_ADDRESS_LINE_2",
                                           "HOME_ADDRESS_LINE_3", "HOME_ADDRESS_LINE_4"};
    for (int i = 0; i < 4; ++i)
        item.HomeAddress[i] = r.text(static_cast<Column>(cHomeAddress1 + i), kAddress[i],
                                     "Home Address Line" + std::to_string(i + 1));
    item.HomePostCode = r.text(cHomePostCode, "HOME_POSTCODE", "Home Post Code");
    static const char* const kUserFields[] = {"USER_FIELD_1", "USER_FIELD_2", "USER_FIELD_3"};
    for (int i = 0; i < 3; ++i)
        item.UserField[i] = r.text(static_cast<Column>(cUserField1 + i), kUserFields[i],
                                   "User Field" + std::to_string(i + 1));
    item.UserProfile = r.text(cUserProfile, "USER_PROFILE", "USER PROFILE");
    item.PIN = r.text(cPIN, "PIN", "PIN");
    item.CompanyName = r.text(cCompanyName, "COMPANY_NAME", "Company Name");
    item.RoomName = r.text(cRoomName, "ROOM_NAME", "Room Name");
    // 11. The row's kind, kept for the rest of the row.
    item.CC = r.cell(cCC);
    item.WebDirectoryIndicator = r.cell(cWebIndicator);
    item.WebDirectoryExt = r.cell(cWebExt);
    // Taken from the cells once. Web stays as set here even if the last checks turn
    // WebDirectoryIndicator into "No".
    item.Acd = ReturnYESNOAsBool(item.CC);
    item.Web = ReturnYESNOAsBool(item.WebDirectoryIndicator);
    // A plain row is neither a CC nor a web-directory row. The location check and the job title
    // below depend on it.
    const bool plain = !item.Acd && !item.Web;
    // 12-16.
    item.CompanySection = r.text(cCompanySection, "COMPANY_SECTION", "Company Section");
    item.Location = r.cell(cLocation);
    // On a plain row the location must name a known region and takes that region's own spelling.
    // On the other kinds it is kept as typed. Both then pass the length test.
    if (plain && !item.Location.empty()) {
        if (const TDirectoryRegion* region = structure.Regions.FindRegionByName(item.Location)) {
            item.Location = region->RegionName;
        } else {
            r.ignored(invalidMessage("Location"));
            item.Location.clear();
        }
    }
    if (item.Location.size() > r.limit("LOCATION")) {
        r.ignored(lengthMessage("Location"));
        item.Location.clear();
    }
    item.CostCentre = r.text(cCostCentre, "COST_CENTER", "Cost Center");
    item.Branch = r.cell(cBranch);
    // This limit is fixed here and not read from a contact property: 40 passes, 41 is dropped.
    if (item.Branch.size() > 40) {
        r.ignored(lengthMessage("Branch"));
        item.Branch.clear();
    }
    item.Department = r.text(cDepartment, "DEPARTMENT", "Department");
    // 17. Notes: line feeds become carriage return and line feed.
    auto notes = [&](Column c, const char* property, const char* label) {
        // The length is measured after the conversion. With a limit of 100, a text of 100 that
        // contains one bare line feed grows to 101 and is dropped.
        std::string value = withCarriageReturns(r.cell(c));
        if (value.size() > r.limit(property)) {
            r.ignored(lengthMessage(label));
            value.clear();
        }
        return value;
    };
    item.ContactInfo = notes(cContactInfo, "NOTES", "Contact Notes");
    item.AbsentMessage = notes(cAbsentMessage, "ABSENT_MESSAGE", "Absent Message");
    // 18. A web row's branch and department must name an existing pair.
    if (item.Web && !item.Acd) {
        // Both empty is accepted, and one without the other is wrong. Two given names must exist,
        // the department under that very branch. A branch or department emptied by a length check
        // above counts as missing here, so one long name can bring two warnings.
        const bool noBranch = item.Branch.empty(), noDepartment = item.Department.empty();
        bool wrong = noBranch != noDepartment;
        if (!noBranch && !noDepartment) {
            const TDirectoryBranch* branch = structure.Branches.FindBranchByName(item.Branch);
            wrong = branch == nullptr || structure.Departments.FindDepartmentByNameAndBranchRef(
                                             item.Department, branch->BranchRef) == nullptr;
        }
        if (wrong) {
            r.ignored("[Branch] - [Department] relation contain(s) incorrect information.");
            item.Branch.clear();
            item.Department.clear();
        }
    }
    // 19-20. The alternate departments pair by position.
    item.AlternateBranches = CommaTextItems(r.cell(cAltBranches));
    item.AlternateDepartments = CommaTextItems(r.cell(cAltDepartments));
    // Entries belong together by index, so lists of different length cannot be matched: three
    // branches with two departments empties both lists under a single warning.
    if (item.AlternateBranches.size() != item.AlternateDepartments.size()) {
        r.ignored("[Alternate Branch] - [Alternate Department] relation contain(s) incorrect information.");
        item.AlternateBranches.clear();
        item.AlternateDepartments.clear();
    }
    item.Keywords = CommaTextItems(r.cell(cKeywords));
    // 21. The icon set, by its name or by its four icons.
    if (const TDirectoryIconSet* set = structure.IconSets.FindIconSetByName(trimmed(r.cell(cIconSet)))) {
        // A set found by name supplies all four icon files, and the row's own icon cells are not
        // read.
        item.IconSetRef = set->SetRef;
        item.AvailableIcon = set->AvailableIcon.FileName;
        item.UnavailableIcon = set->UnavailableIcon.FileName;
        item.ForwardIcon = set->ForwardedIcon.FileName;
        item.RingingInIcon = set->RingingIcon.FileName;
    } else {
        item.AvailableIcon = trimmed(r.cell(cAvailableIcon));
        item.UnavailableIcon = trimmed(r.cell(cUnavailableIcon));
        item.ForwardIcon = trimmed(r.cell(cForwardIcon));
        item.RingingInIcon = trimmed(r.cell(cRingingInIcon));
        const TDirectoryIconSet* byIcons = nullptr;
        // The lookup needs all four names. With fewer, the icons are cleared without a warning;
        // only a full set that matches nothing is reported.
        const bool all = !item.AvailableIcon.empty() && !item.UnavailableIcon.empty() &&
                         !item.ForwardIcon.empty() && !item.RingingInIcon.empty();
        if (all) {
            byIcons = structure.IconSets.FindIconSetByIconNames(item.AvailableIcon, item.UnavailableIcon,
                                                                item.ForwardIcon, item.RingingInIcon);
            if (byIcons == nullptr)
                r.modified("Icon Files contain(s) incorrect information.");
        }
        if (byIcons != nullptr) {
            item.IconSetRef = byIcons->SetRef;
        } else {
            // Names without a matching set are not kept, so the item never carries icon files
            // without a set reference.
            item.AvailableIcon.clear();
            item.UnavailableIcon.clear();
            item.ForwardIcon.clear();
            item.RingingInIcon.clear();
        }
    }
    // 22. The job title.
    const size_t fullTitleLimit = r.limit("FULL_JOB_TITLE");
    if (!plain) {
        const std::string full = trimmed(r.cell(cFullJobTitle)), shortTitle = trimmed(r.cell(cJobTitle));
        // The full title is tried first and the short one only if that finds nothing. A match
        // replaces both typed titles with the stored ones, so a row may give either.
        const TDirectoryJobTitle* title = structure.JobTitles.FindByFullJobTitle(full);
        if (title == nullptr)
            title = structure.JobTitles.FindByJobTitle(shortTitle);
        if (title != nullptr) {
            // A stored full title over the limit is left out, while the short title and the
            // reference are still taken.
            item.FullJobTitle = title->FullTitle.size() > fullTitleLimit ? std::string() : title->FullTitle;
            item.JobTitle = title->ShortTitle;
            item.JobTitleRef = title->TitleRef;
        } else if (!full.empty() || !shortTitle.empty()) {
            r.modified("[Job Title] contain(s) incorrect information.");
        }
    } else {
        // A plain row keeps its typed full title without a lookup; one over the limit is emptied
        // without a warning.
        item.FullJobTitle = trimmed(r.cell(cFullJobTitle));
        if (item.FullJobTitle.size() > fullTitleLimit)
            item.FullJobTitle.clear();
    }
    // 23-24. The web-directory user's fields.
    if (ContainsInvalidPhoneChars(item.WebDirectoryExt)) {
        r.ignored("[Web Directory Ext.] contains invalid information.");
        item.WebDirectoryExt.clear();
    }
    item.WindowsLoginName = r.cell(cWindowsLogin);
    if (ReturnYESNOAsBool(item.WebDirectoryIndicator)) {
        // A web user needs both an extension and a Windows login. An extension just emptied for
        // bad characters fails here too, giving the row a second warning and the indicator "No".
        if (item.WebDirectoryExt.empty() || item.WindowsLoginName.empty()) {
            r.modified("[Web Directory] information not complete.");
            item.WebDirectoryIndicator = "No";
        }
    } else {
        // Rows that are not web users get the one spelling "No", whatever the cell held, and lose
        // a leftover extension and login.
        item.WebDirectoryIndicator = "No";
        item.WebDirectoryExt.clear();
        item.WindowsLoginName.clear();
    }
    // 25.
    item.FullName = item.FirstName + " " + item.LastName;
    return true;
}

// Translates a caption chosen for matching into its property key, or returns an empty string if it
// is not listed. The comparison is exact, unlike the one in Map: "First Name" gives "FIRST_NAME",
// while "first name" gives nothing.
std::string ImportMatchingKey(const std::string& caption) {
    // The keys must keep their spelling, as in "COST_CENTER" for "Cost Centre" and "MOBLE" for
    // "Mobile": CheckImportRow looks up its length limits under the same names.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"Title", "TITLE"},
        {"Initials", "INITIALS"},
        {"First Name", "FIRST_NAME"},
        {"Middle Name", "MIDDLE_NAME"},
        {"Last Name", "LAST_NAME"},
        {"Email", "EMAIL"},
        {"Home Address Line 1", "HOME_ADDRESS_LINE_1"},
        {"Home Address Line 2", "HOME_ADDRESS_LINE_2"},
        {"Home Address Line 3", "HOME_ADDRESS_LINE_3"},
        {"Home Address Line 4", "HOME_ADDRESS_LINE_4"},
        {"Home Post Code", "HOME_POSTCODE"},
        {"Home", "HOME"},
        {"User Field 1", "USER_FIELD_1"},
        {"User Field 2", "USER_FIELD_2"},
        {"User Field 3", "USER_FIELD_3"},
        {"Company Name", "COMPANY_NAME"},
        {"Room Name", "ROOM_NAME"},
        {"Company Section", "COMPANY_SECTION"},
        {"Location", "LOCATION"},
        {"Cost Centre", "COST_CENTER"},
        {"Job Title", "JOB_TITLE"},
        {"Department", "DEPARTMENT"},
        {"Device", "INTNL"},
        {"Business 1", "BUSN1"},
        {"Business 2", "BUSN2"},
        {"Fax", "FAX"},
        {"Mobile", "MOBLE"},
        {"Pager", "PAGER"},
        {"Alternate Device 1", "INTN2"},
        {"Alternate Device 2", "INTN3"},
        {"Alternate Device 3", "INTN4"},
        {"Assistant Device", "INTNA"},
        {"Alternate First Names List", "ALTERNATE_FIRST_NAME"},
        {"Alternate Last Names List", "ALTERNATE_LAST_NAME"},
        {"Alternate Department List", "ALTERNATE_DEPARTMENT"},
        {"Keywords", "KEYWORDS"},
        {"Contact Icon Set", "CONTACT_ICON_SET_REF"},
        {"Available Icon", "AVAILABLE_ICON"},
        {"Unavailable Icon", "UNAVAILABLE_ICON"},
        {"Forward Icon", "FORWARD_ICON"},
        {"CC", "ACD_IND"},
        {"Web Directory Indicator", "WEB_DIR_IND"},
        {"Web Directory Ext", "WEB_DIR_EXT"},
        {"Windows Login Name", "WINDOWS_LOGIN_NAME"},
    };
    for (const auto& [text, key] : kKeys)
        if (caption == text)
            return key;
    return {};
}

} // namespace admin
