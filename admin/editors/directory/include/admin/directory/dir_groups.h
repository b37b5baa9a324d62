// The gateway editor's "Directory Groups" and "External CLI" pages: the directory groups with
// their member devices and busy-lamp flags, and the external contacts known by their outside
// numbers. Qt-free, over the gateway editor's graph, joining its pending question; its OK saves
// them. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <string>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/gateway/ctgateway.h"
#include "admin/tables/directory_structure.h"

namespace admin {

// One internal number of one internal contact, as the device grids show it.
struct TDirectoryDevice {
    std::string ContactRef, Extension, NumberRef;
    // "Y" or "N".
    std::string Blf = "N";
};

class TDirectoryGroupsPage {
public:
    static constexpr int kGroupRefKind = 13, kMemberRefKind = 14;

    explicit TDirectoryGroupsPage(TCTGatewayEditor& editor);
    ~TDirectoryGroupsPage();
    TDirectoryGroupsPage(const TDirectoryGroupsPage&) = delete;
    TDirectoryGroupsPage& operator=(const TDirectoryGroupsPage&) = delete;

    // The control a refusal focused ("" none), for the view.
    std::string FocusControl;

    TEditorRows GroupRows{{"Directory Group"}};
    // Every internal number of the internal contacts; the ones the shown group does not use; the
    // shown group's members (pending until Update).
    std::vector<TDirectoryDevice> Devices, Available, Used;
    std::string GroupName, GroupDesc;
    // The details box enabled; the "Default" group shown (its name, description and members
    // stay; only its busy-lamp flags may change); Update pending.
    bool DetailsEnabled = false, DefaultShown = false, UpdateEnabled = false;

    static const std::vector<std::string>& AvailableHeadings();
    static const std::vector<std::string>& UsedHeadings();
    // The grid text of the device under the heading.
    std::string CellText(const TDirectoryDevice& device, const std::string& heading) const;

    void ShowDirectoryGroups();
    // A click or an arrow key (-1: none): pending changes are offered for Update first ("Update
    // Changes", Yes/No/Cancel); false when the current group stays.
    bool SelectGroupRow(int row);
    // "&New": the next Update makes a new group.
    bool NewGroup();
    void Edited() { UpdateEnabled = true; }
    bool UpdateGroup();
    bool DeleteGroup();
    // Moves the rows (of Available, or of Used) to the other list, each with BLF "N".
    void AddDevices(std::vector<int> rows);
    void RemoveDevices(std::vector<int> rows);
    void AddAllDevices();
    void RemoveAllDevices();
    void SetBlf(int usedRow, bool on);
    void SetAllBlf(bool on);
    TDirectoryGroup* ShownGroup() const { return group_; }
    bool Pending() const { return UpdateEnabled; }
    // No group shown: the details emptied and disabled, every device available.
    void ClearDirectoryGroupDetails();

private:
    void refillAvailable();
    void move(std::vector<TDirectoryDevice>& from, std::vector<TDirectoryDevice>& to, std::vector<int> rows);
    bool refuse(const char* control, const std::string& text);
    TQDXStaticDetails& graph() const { return *editor_.Graph(); }

    TCTGatewayEditor& editor_;
    TDirectoryGroup* group_ = nullptr;
};

class TExternalCLIPage {
public:
    static constexpr int kContactRefKind = 11, kNumberRefKind = 12, kItemRefKind = 22;
    enum Field {
        kFirstName,
        kInitial,
        kLastName,
        kCompany,
        kDepartment,
        kBusiness1,
        kBusiness2,
        kHome,
        kMobile,
        kFax,
        kEmail,
        kUser1,
        kUser2,
        kUser3,
        kFieldCount
    };
    // The edits' names, their captions, and the contact property or number type each fills.
    static const char* const kControls[kFieldCount];
    static const char* const kCaptions[kFieldCount];
    static const char* const kSources[kFieldCount];

    explicit TExternalCLIPage(TCTGatewayEditor& editor);
    ~TExternalCLIPage();
    TExternalCLIPage(const TExternalCLIPage&) = delete;
    TExternalCLIPage& operator=(const TExternalCLIPage&) = delete;

    std::string FocusControl;
    TEditorRows CLIRows{{"Name", "Company"}};
    std::string Fields[kFieldCount];
    // An LDAP contact's fields its source fills.
    bool ReadOnly[kFieldCount] = {};
    bool DetailsEnabled = false, UpdateEnabled = false, DeleteEnabled = false, DeleteVisible = true,
         NewEnabled = true, NewEntry = false;

    void ShowExternalCLIPage();
    // A click or an arrow key (-1: none); false when the user kept pending changes.
    bool SelectCLIRow(int row);
    bool NewCLI();
    void Edited() { UpdateEnabled = true; }
    bool UpdateCLI();
    bool DeleteCLI();
    TContactDetails* ShownContact() const { return contact_; }
    bool Pending() const { return UpdateEnabled; }

private:
    void clearDetails();
    void showContact(TContactDetails& contact);
    bool validate();
    bool refuse(int field, const std::string& text);

    TCTGatewayEditor& editor_;
    TContactDetails* contact_ = nullptr;
};

inline constexpr const char* kUpdateDirectoryGroupQuestion =
    "Do you want to update the changes you have made to this directory group?";
inline constexpr const char* kDeleteDirectoryGroupQuestion =
    "Are you sure you want to delete this directory group?";
inline constexpr const char* kExternalCLIQuestion =
    "The current external CLI details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kDeleteExternalCLIQuestion =
    "Are you sure you want to delete the selected External CLI?";

} // namespace admin
