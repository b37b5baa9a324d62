#include "admin/tables/structure_tables.h"

#include <map>
#include <set>
#include <unordered_set>

#include "admin/base/gen_proc.h"
#include "loader_pace.h"
#include "table_writes.h"

namespace admin {

using platform::db::Row;
using platform::db::Value;

namespace structure {

using table_writes::trimmedCut;
// An empty text as NULL, as the structure's writers store it.
Value textOrNull(std::string_view text) {
    return text.empty() ? Value::null(platform::db::ValueKind::Text) : Value(text);
}
Value trimmedOrNull(std::string_view text) {
    return textOrNull(TrimText(text));
}

// Deletes the rows of `table` whose `column` is one of `refs`.
void deleteByRef(platform::db::Connection& link, const std::string& table, const std::string& column,
                 const std::set<std::string>& refs) {
    platform::db::Statement remove(link, "DELETE FROM " + table + " WHERE " + column + " = ?");
    for (const std::string& ref : refs) {
        remove.bind(1, Value(ref));
        remove.execute();
    }
}

TableWrite writeOf(std::string routine, std::string progress, std::string deleteSql, std::string insertInto,
                   size_t columns) {
    TableWrite write;
    write.routine = std::move(routine);
    write.progress = std::move(progress);
    write.deleteSql = std::move(deleteSql);
    write.insertInto = std::move(insertInto);
    write.columns = columns;
    return write;
}

} // namespace structure

// ---- Directory groups and page groups ----

void ReadPagerGroupDetails(TSQLConnection& connection, TCnslStaticDetails& graph, bool& Failed) {
    RunTableLoader(
        connection, "Loading Page_Group Details ", "select * from Page_Group", {},
        [&](const Row& row) {
            auto group = std::make_unique<TPagerGroup>();
            group->GroupDescription = row["Group_Description"].asText();
            group->GroupNo = IntegerColumn(row["Group_No"]);
            graph.PagerGroups.Add(std::move(group));
        },
        Failed);
}

void WritePagerGroupDetails(TSQLConnection& connection, TCnslStaticDetails& graph, bool& Failed) {
    TableWrite write =
        structure::writeOf("WritePagerGroupDetails", "Writing Page_Group Details ", "DELETE FROM Page_Group",
                           "INSERT INTO PAGE_GROUP (Group_No, Group_Description)", 2);
    for (const auto& group : graph.PagerGroups)
        write.rows.push_back({group->GroupNo, group->GroupDescription});
    RunTableWriter(connection, write, Failed);
}

void ReadDirectoryGroups(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed) {
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    RunTableLoader(
        connection, "Loading Directory Group Details ", "select * from Directory_Groups", {},
        [&](const Row& row) {
            auto group = std::make_unique<TDirectoryGroup>();
            group->GroupRef = row["Directory_Group_Unique_Ref"].asText();
            group->GroupName = row["Directory_Group_Name"].asText();
            group->GroupDescription = row["Directory_Group_Description"].asText();
            group->GroupType = row["Directory_Group_Type"].asText();
            group->Location = TextColumn(row["Directory_Group_Location"], 9);
            TDirectoryGroup* added = groups.Add(std::move(group));
            if (TrimText(added->GroupName) == "Default" && TrimText(added->GroupType).empty())
                groups.DefaultGroup = added;
        },
        Failed);
}

void WriteDirectoryGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = structure::writeOf(
        "WriteDirectoryGroups", "Writing Directory Group Details ", "DELETE FROM Directory_Groups",
        "INSERT INTO Directory_Groups (Directory_Group_Unique_Ref,Directory_Group_Name,"
        "Directory_Group_Description,Directory_Group_Type,Directory_Group_Location)",
        5);
    for (const auto& g : graph.DirectoryGroups)
        write.rows.push_back({g->GroupRef, g->GroupName, g->GroupDescription, g->GroupType, g->Location});
    RunTableWriter(connection, write, Failed);
}

void ReadDirectoryGroupNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using namespace loader_pace;
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    runLoader(
        connection, "Loading Directory Group Number Details ",
        [&] {
            LoaderPace pace("Loading Directory Group Numbers...");
            if (LoaderPace::aborted())
                return false;
            platform::db::Connection& link = connection.Link();
            pace.setMaximum(link, "select count(*) from Directory_Group_Numbers");
            if (LoaderPace::aborted())
                return false;
            return pacedRows(link, pace, "select * from Directory_Group_Numbers", {}, [&](const Row& row) {
                       TDirectoryGroup* group = groups.FindByRef(row["Directory_Group_Unique_Ref"].asText());
                       if (group == nullptr)
                           return;
                       auto entry = std::make_unique<TDirectoryGroupNumber>();
                       entry->EntryRef = row["Directory_Group_Number_Ref"].asText();
                       entry->Blf = TrimText(row["BLF"].asText()) == "Y" ? "Y" : "N";
                       entry->NumberRef = row["Number_Unique_Ref"].asText();
                       // Only the internal numbers of internal contacts belong in a group.
                       const TPhoneDetails* number = graph.InternalNumberIndex.ByRef(entry->NumberRef);
                       if (number == nullptr)
                           return;
                       entry->DeviceNumber = number->DeviceNumber;
                       entry->TrimmedNumberRef = std::string(TrimText(entry->NumberRef));
                       TContactDetails* contact = graph.InternalContacts.ByKey(number->ContactRef);
                       if (contact == nullptr)
                           return;
                       entry->Contact = contact;
                       contact->GroupNumberRef = entry->NumberRef;
                       groups.LoadedNumberRefs.insert(entry->EntryRef);
                       group->Numbers.Add(std::move(entry));
                   }) == Paced::Done;
        },
        Failed);
}

void WriteDirectoryGroupNumbers(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    TableWrite write =
        structure::writeOf("WriteDirectoryGroupNumbers", "Writing Directory Group Number Details ", {},
                           "INSERT INTO Directory_Group_Numbers (Directory_Group_Number_Ref,"
                           "Directory_Group_Unique_Ref,Number_Unique_Ref,BLF)",
                           4);
    // An entry's contact is written only while it is a contact of the list: the pointer is
    // compared, never followed, since a deleted contact is freed.
    std::unordered_set<const TContactDetails*> live;
    for (int i = 0; i < graph.InternalContacts.Count(); ++i)
        live.insert(graph.InternalContacts.Items(i));
    std::set<std::string> owned = groups.LoadedNumberRefs, written;
    for (const auto& g : groups)
        for (const auto& entry : g->Numbers) {
            owned.insert(entry->EntryRef);
            if (entry->Contact != nullptr && live.count(entry->Contact) != 0) {
                write.rows.push_back({entry->EntryRef, g->GroupRef, entry->NumberRef, TrimText(entry->Blf)});
                written.insert(entry->EntryRef);
            }
        }
    write.deleteRows = [&owned](platform::db::Connection& link) {
        structure::deleteByRef(link, "Directory_Group_Numbers", "Directory_Group_Number_Ref", owned);
    };
    RunTableWriter(connection, write, Failed);
    if (!Failed)
        groups.LoadedNumberRefs = std::move(written);
}

void ReadDirectoryGroupAllocations(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed) {
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    RunTableLoader(
        connection, "Loading Directory Group Allocation Details ",
        "select * from Directory_Group_Allocations", {},
        [&](const Row& row) {
            TDirectoryGroup* group = groups.FindByRef(row["Directory_Group_Unique_Ref"].asText());
            if (group == nullptr)
                return;
            auto allocation = std::make_unique<TDirGroupAllocation>();
            allocation->AllocationRef = row["Allocation_Unique_Ref"].asText();
            allocation->Group = group;
            allocation->AllocationType = row["Group_Allocation_Type"].asText();
            allocation->TargetRef = row["Allocation_Ref"].asText();
            if (allocation->AllocationType == "CNSLA") {
                TQDXAgentDetails* user = graph.Agents.FindByRef(allocation->TargetRef);
                if (user == nullptr)
                    return;
                (group->GroupType == "PAGE" ? user->PageGroups : user->DirectoryGroups).push_back(group);
                groups.LoadedAllocationRefs.insert(allocation->AllocationRef);
                groups.ConsoleAllocations.Add(std::move(allocation));
                return;
            }
            TQDXQueueFilter* filter = graph.Queues.FindFilterByItemRef(allocation->TargetRef);
            TQDXQueueFilterItem* item =
                filter ? FindFilterItemByRef(filter->Items, allocation->TargetRef) : nullptr;
            if (item == nullptr)
                return;
            item->DirectoryGroups.push_back(group);
            groups.LoadedAllocationRefs.insert(allocation->AllocationRef);
            groups.RouteAllocations.Add(std::move(allocation));
        },
        Failed);
}

void WriteDirectoryGroupAllocations(TSQLConnection& connection, DirectoryGroupGraph graph, bool& Failed) {
    TDirectoryGroupList& groups = graph.DirectoryGroups;
    TableWrite write = structure::writeOf(
        "WriteDirectoryGroupAllocations", "Writing Directory Group Allocation Details ", {},
        "INSERT INTO Directory_Group_Allocations (Allocation_Unique_Ref,Directory_Group_Unique_Ref,"
        "Group_Allocation_Type,Allocation_Ref)",
        4);
    std::set<std::string> owned = groups.LoadedAllocationRefs, written;
    for (const TGroupAllocationsList* list : {&groups.ConsoleAllocations, &groups.RouteAllocations})
        for (const auto& a : *list) {
            owned.insert(a->AllocationRef);
            if (a->Group == nullptr)
                continue;
            write.rows.push_back({a->AllocationRef, a->Group->GroupRef, a->AllocationType, a->TargetRef});
            written.insert(a->AllocationRef);
        }
    write.deleteRows = [&owned](platform::db::Connection& link) {
        structure::deleteByRef(link, "Directory_Group_Allocations", "Allocation_Unique_Ref", owned);
    };
    RunTableWriter(connection, write, Failed);
    if (!Failed)
        groups.LoadedAllocationRefs = std::move(written);
}

// ---- Directory structure ----

void ReadDirectoryRegions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryRegionsList& regions = graph.DirectoryDetails.Regions;
    RunTableLoader(
        connection, "Loading Directory Regions Details ", "Select * from Directory_Regions", {},
        [&](const Row& row) {
            const std::string ref = structure::trimmedCut(row["Dir_Region_Ref"], 9);
            TDirectoryRegion* region = regions.ByKey(ref);
            if (region == nullptr) {
                auto made = std::make_unique<TDirectoryRegion>();
                made->RegionRef = ref;
                region = regions.Add(ref, std::move(made));
            }
            region->RegionName = structure::trimmedCut(row["Region_Name"], 40);
        },
        Failed);
}

void WriteDirectoryRegions(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TableWrite write = structure::writeOf("WriteDirectoryRegions", "Writing Directory Regions Details ",
                                          "DELETE FROM Directory_Regions",
                                          "INSERT INTO Directory_Regions (Dir_Region_Ref,Region_Name)", 2);
    const TDirectoryRegionsList& regions = graph.DirectoryDetails.Regions;
    for (int i = 0; i < regions.Count(); ++i)
        write.rows.push_back({structure::textOrNull(regions.Items(i)->RegionRef),
                              structure::textOrNull(regions.Items(i)->RegionName)});
    RunTableWriter(connection, write, Failed);
}

void ReadDirectoryBranches(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryBranchesList& branches = graph.DirectoryDetails.Branches;
    RunTableLoader(
        connection, "Loading Directory Branches Details ", "Select * from Directory_Branches", {},
        [&](const Row& row) {
            const std::string ref = structure::trimmedCut(row["Dir_Branch_Ref"], 9);
            TDirectoryBranch* branch = branches.ByKey(ref);
            if (branch == nullptr) {
                auto made = std::make_unique<TDirectoryBranch>();
                made->BranchRef = ref;
                branch = branches.Add(ref, std::move(made));
            }
            branch->BranchName = structure::trimmedCut(row["Branch_Name"], 40);
            branch->BranchCode = structure::trimmedCut(row["Branch_Code"], 4);
            branch->RegionRef = structure::trimmedCut(row["Dir_Region_Ref"], 9);
        },
        Failed);
    if (Failed)
        return;
    RunTableLoader(
        connection, "Loading Directory Branches Details ", "Select * from Directory_Branch_Queues", {},
        [&](const Row& row) {
            TDirectoryBranch* branch = branches.ByKey(structure::trimmedCut(row["Dir_Branch_Ref"], 9));
            const std::string queueRef = structure::trimmedCut(row["Queue_Unique_Ref"], 9);
            if (branch == nullptr || queueRef.empty())
                return;
            TQDXQueueDetails* queue = graph.Queues.FindByRef(queueRef);
            if (queue == nullptr)
                return;
            if (branch->Queues.Find(queue->QueueRef) < 0)
                branch->Queues.AddKeyed(queue->QueueRef, queue);
            branches.LoadedQueueRows.emplace(row["Dir_Branch_Ref"].asText(),
                                             row["Queue_Unique_Ref"].asText());
        },
        Failed);
}

void WriteDirectoryBranches(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryBranchesList& branches = graph.DirectoryDetails.Branches;
    TableWrite write = structure::writeOf(
        "WriteDirectoryBranches", "Writing Directory Branches and their Queues Details ",
        "DELETE FROM Directory_Branches",
        "INSERT INTO Directory_Branches (Dir_Branch_Ref,Dir_Region_Ref,Branch_Name,Branch_Code)", 4);
    TableWrite queues = structure::writeOf(
        {}, {}, {}, "INSERT INTO Directory_Branch_Queues (Dir_Branch_Ref,Queue_Unique_Ref)", 2);
    std::set<std::pair<std::string, std::string>> owned = branches.LoadedQueueRows, written;
    for (int i = 0; i < branches.Count(); ++i) {
        const TDirectoryBranch& b = *branches.Items(i);
        write.rows.push_back({structure::textOrNull(b.BranchRef), structure::textOrNull(b.RegionRef),
                              structure::textOrNull(b.BranchName), structure::textOrNull(b.BranchCode)});
        for (int q = 0; q < b.Queues.Count(); ++q) {
            const std::string& queueRef = b.Queues.Queue(q)->QueueRef;
            queues.rows.push_back({structure::textOrNull(b.BranchRef), structure::textOrNull(queueRef)});
            written.emplace(b.BranchRef, queueRef);
        }
    }
    owned.insert(written.begin(), written.end());
    // The rows of a missing branch or queue were not loaded and stay.
    queues.deleteRows = [&owned](platform::db::Connection& link) {
        platform::db::Statement remove(
            link, "DELETE FROM Directory_Branch_Queues WHERE Dir_Branch_Ref = ? AND Queue_Unique_Ref = ?");
        for (const auto& [branch, queue] : owned) {
            remove.bind(1, Value(branch));
            remove.bind(2, Value(queue));
            remove.execute();
        }
    };
    write.more.push_back(std::move(queues));
    RunTableWriter(connection, write, Failed);
    if (!Failed)
        branches.LoadedQueueRows = std::move(written);
}

namespace structure {

constexpr const char* kDepartmentUrl = "DURL";

} // namespace structure

void ReadDirectoryDepartments(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryDepartmentsList& departments = graph.DirectoryDetails.Departments;
    RunTableLoader(
        connection, "Loading Directory Departments Details ", "Select * from Directory_Depts", {},
        [&](const Row& row) {
            const std::string ref = structure::trimmedCut(row["Dir_Dept_Ref"], 9);
            TDirectoryDepartment* dept = departments.ByKey(ref);
            if (dept == nullptr) {
                auto made = std::make_unique<TDirectoryDepartment>();
                made->DeptRef = ref;
                dept = departments.Add(ref, std::move(made));
            }
            dept->DeptName = structure::trimmedCut(row["Dept_Name"], 40);
            dept->BranchRef = structure::trimmedCut(row["Dir_Branch_Ref"], 9);
            dept->Notes = structure::trimmedCut(row["Dept_Notes"]);
            dept->UrlRef = structure::trimmedCut(row["Dept_URL_Ref"], 9);
            dept->Priority = structure::trimmedCut(row["Dept_Priority"]);
            if (dept->Priority.empty() || ContainsInvalidPhoneChars(dept->Priority))
                dept->Priority = "0";
        },
        Failed);
    if (Failed)
        return;
    // The addresses in one round trip: the first "DURL" row of each department's reference.
    std::map<std::string, std::string> urls;
    RunTableLoader(
        connection, "Loading Directory Departments Details ",
        "Select Property_Unique, Property_Data From Environment_Properties WHERE Property_Type = ?",
        {structure::kDepartmentUrl},
        [&](const Row& row) {
            if (!row.at(0).isNull())
                urls.emplace(row.at(0).asText(), structure::trimmedCut(row.at(1)));
        },
        Failed);
    for (int i = 0; i < departments.Count(); ++i) {
        TDirectoryDepartment& dept = *departments.Items(i);
        if (dept.UrlRef.empty())
            continue;
        departments.LoadedUrlRefs.insert(dept.UrlRef);
        if (const auto url = urls.find(dept.UrlRef); url != urls.end())
            dept.Url = url->second;
    }
}

void WriteDirectoryDepartments(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryDepartmentsList& departments = graph.DirectoryDetails.Departments;
    TableWrite write = structure::writeOf(
        "WriteDirectoryDepartments", "Writing Directory Departments Details ", "DELETE FROM Directory_Depts",
        "INSERT INTO Directory_Depts (Dir_Dept_Ref,Dir_Branch_Ref,Dept_Name,"
        "Dept_URL_Ref,Dept_Notes,Dept_Priority)",
        6);
    TableWrite addresses =
        structure::writeOf({}, {}, {},
                           "INSERT INTO Environment_Properties (Property_Name,Property_Unique,"
                           "Property_Data,Property_Value,Property_Type)",
                           5);
    std::set<std::string> owned = departments.LoadedUrlRefs, written;
    for (int i = 0; i < departments.Count(); ++i) {
        TDirectoryDepartment& d = *departments.Items(i);
        if (TrimText(d.Priority).empty() || ContainsInvalidPhoneChars(d.Priority))
            d.Priority = "0";
        write.rows.push_back({structure::trimmedOrNull(d.DeptRef), structure::trimmedOrNull(d.BranchRef),
                              structure::trimmedOrNull(d.DeptName), structure::trimmedOrNull(d.UrlRef),
                              structure::trimmedOrNull(d.Notes), structure::trimmedOrNull(d.Priority)});
        addresses.rows.push_back({"", structure::textOrNull(d.UrlRef), structure::textOrNull(d.Url), 0,
                                  structure::kDepartmentUrl});
        if (!d.UrlRef.empty())
            written.insert(d.UrlRef);
    }
    owned.insert(written.begin(), written.end());
    // The addresses of the departments loaded or written, and the rows without a reference that
    // this writer gives each department without one; other "DURL" rows stay.
    addresses.deleteRows = [&owned](platform::db::Connection& link) {
        link.execute(
            "DELETE FROM Environment_Properties WHERE Property_Type = ? AND (Property_Unique IS NULL "
            "OR Property_Unique = '')",
            {structure::kDepartmentUrl});
        platform::db::Statement remove(link, "DELETE FROM Environment_Properties WHERE Property_Type = ? AND "
                                             "Property_Unique = ?");
        for (const std::string& ref : owned) {
            remove.bind(1, Value(structure::kDepartmentUrl));
            remove.bind(2, Value(ref));
            remove.execute();
        }
    };
    write.more.push_back(std::move(addresses));
    RunTableWriter(connection, write, Failed);
    if (!Failed)
        departments.LoadedUrlRefs = std::move(written);
}

// ---- Icon sets and job titles ----

namespace structure {

struct IconTypes {
    const char* set;
    const char* available;
    const char* unavailable;
    const char* forwarded;
    const char* ringing;
};
constexpr IconTypes kDefaultIcons{"DISET", "DIAVL", "DIUAL", "DIFWD", "DRGIN"};
constexpr IconTypes kNormalIcons{"ISET", "IAVL", "IUAL", "IFWD", "RGIN"};

// One pass over the rows of a kind of set: the sets first, then the icons of the sets of this
// kind. The default set is the one of the "DISET" row, whatever its place in the list.
void readIconPass(TSQLConnection& connection, TDirectoryIconSetsList& sets, const IconTypes& types,
                  bool& Failed) {
    const bool isDefault = &types == &kDefaultIcons;
    std::vector<std::array<std::string, 5>> rows;
    RunTableLoader(
        connection, "Loading Directory Icon Set Details ",
        "SELECT Property_Name, Property_Unique, Property_Data, Property_Description, Property_Type FROM "
        "Environment_Properties WHERE Property_Type IN (?, ?, ?, ?, ?) ORDER BY Property_Name, "
        "Property_Unique",
        {types.set, types.available, types.unavailable, types.forwarded, types.ringing},
        [&](const Row& row) {
            rows.push_back({row.at(0).asText(), row.at(1).asText(), row.at(2).asText(), row.at(3).asText(),
                            std::string(TrimText(row.at(4).asText()))});
        },
        Failed);
    if (Failed)
        return;
    for (const auto& row : rows) {
        if (row[4] != types.set)
            continue;
        const std::string ref(TrimText(row[1]).substr(0, 9));
        TDirectoryIconSet* set = sets.ByKey(ref);
        if (set == nullptr) {
            auto made = std::make_unique<TDirectoryIconSet>();
            made->SetRef = ref;
            set = sets.Add(ref, std::move(made));
        }
        set->SetName = std::string(TrimText(row[3]).substr(0, 40));
        set->IsDefault = isDefault;
    }
    for (const auto& row : rows) {
        TDirectoryIcon TDirectoryIconSet::*icon =
            row[4] == types.available     ? &TDirectoryIconSet::AvailableIcon
            : row[4] == types.unavailable ? &TDirectoryIconSet::UnavailableIcon
            : row[4] == types.forwarded   ? &TDirectoryIconSet::ForwardedIcon
            : row[4] == types.ringing     ? &TDirectoryIconSet::RingingIcon
                                          : nullptr;
        // An icon belongs to the set its Property_Name names exactly; one without that set's row
        // is not taken in.
        TDirectoryIconSet* set = icon ? sets.ByKey(row[0]) : nullptr;
        if (set == nullptr || set->SetRef != row[0] || set->IsDefault != isDefault)
            continue;
        TDirectoryIcon& i = (*set).*icon;
        i.IconRef = std::string(TrimText(row[1]).substr(0, 9));
        i.FilePath = std::string(TrimText(row[2]));
        i.FileName = std::string(TrimText(row[3]).substr(0, 40));
    }
}

} // namespace structure

void ReadDirectoryIconSets(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryIconSetsList& sets = graph.DirectoryDetails.IconSets;
    // A failed default pass does not keep the normal sets from loading; Failed is the normal pass's.
    structure::readIconPass(connection, sets, structure::kDefaultIcons, Failed);
    structure::readIconPass(connection, sets, structure::kNormalIcons, Failed);
}

void WriteDirectoryIconsets(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using structure::kNormalIcons;
    using structure::textOrNull;
    TableWrite write = structure::writeOf(
        "WriteDirectoryIconsets", "Writing Directory Icons Details ",
        "DELETE FROM Environment_Properties WHERE Property_Type IN (?, ?, ?, ?, ?)",
        "INSERT INTO Environment_Properties (Property_Name,Property_Unique,Property_Data,Property_Value,"
        "Property_Description,Property_Type)",
        6);
    write.deleteParams = {kNormalIcons.set, kNormalIcons.available, kNormalIcons.unavailable,
                          kNormalIcons.forwarded, kNormalIcons.ringing};
    const TDirectoryIconSetsList& sets = graph.DirectoryDetails.IconSets;
    for (int i = 0; i < sets.Count(); ++i) {
        const TDirectoryIconSet& s = *sets.Items(i);
        if (s.IsDefault)
            continue;
        write.rows.push_back({" ", textOrNull(s.SetRef), " ", 0, textOrNull(s.SetName), kNormalIcons.set});
        const std::pair<const TDirectoryIcon*, const char*> icons[] = {
            {&s.AvailableIcon, kNormalIcons.available},
            {&s.UnavailableIcon, kNormalIcons.unavailable},
            {&s.ForwardedIcon, kNormalIcons.forwarded},
            {&s.RingingIcon, kNormalIcons.ringing}};
        for (const auto& [icon, type] : icons)
            write.rows.push_back({textOrNull(s.SetRef), textOrNull(icon->IconRef), textOrNull(icon->FilePath),
                                  0, textOrNull(icon->FileName), type});
    }
    RunTableWriter(connection, write, Failed);
}

void ReadDirectoryJobTitles(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    TDirectoryJobTitlesList& titles = graph.DirectoryDetails.JobTitles;
    RunTableLoader(
        connection, "Loading Directory Job Titles Details ",
        "Select * from Environment_Properties Where Property_Type = ?", {"JOB"},
        [&](const Row& row) {
            const std::string ref = structure::trimmedCut(row["Property_Unique"], 9);
            TDirectoryJobTitle* title = titles.ByKey(ref);
            if (title == nullptr) {
                auto made = std::make_unique<TDirectoryJobTitle>();
                made->TitleRef = ref;
                title = titles.Add(ref, std::move(made));
            }
            title->FullTitle = structure::trimmedCut(row["Property_Data"], 40);
            title->ShortTitle = structure::trimmedCut(row["Property_Description"], 3);
        },
        Failed);
}

void WriteDirectoryJobTitles(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using structure::textOrNull;
    TableWrite write = structure::writeOf("WriteDirectoryJobTitles", "Writing Directory Job Titles Details ",
                                          "DELETE FROM Environment_Properties WHERE Property_Type = ?",
                                          "INSERT INTO Environment_Properties (Property_Name,Property_Unique,"
                                          "Property_Data,Property_Value,Property_Description,Property_Type)",
                                          6);
    write.deleteParams = {"JOB"};
    const TDirectoryJobTitlesList& titles = graph.DirectoryDetails.JobTitles;
    for (int i = 0; i < titles.Count(); ++i) {
        const TDirectoryJobTitle& t = *titles.Items(i);
        write.rows.push_back(
            {"", textOrNull(t.TitleRef), textOrNull(t.FullTitle), 0, textOrNull(t.ShortTitle), "JOB"});
    }
    RunTableWriter(connection, write, Failed);
}

} // namespace admin
