// The CT gateway editor ("CT &Gateway..."): the gateway's general settings, the resource groups
// and their PBX devices, the default resource group and hunt group head, and the DDI tags.
// Qt-free controller on the frame of editor_frame.h; the graph is loaded through the
// load-progress form and saved by SaveGatewayStaticDetails. See docs/admin.md "The gateway
// editor". Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/base/admin_messages.h"
#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_rows.h"
#include "admin/gateway/ctgateway_load.h"
#include "admin/tables/resource_groups.h"
#include "admin/tables/status_records.h"

namespace admin {

// The " General Properties " sub-page: the three times as hours, minutes and seconds, the texts
// as typed.
struct TGatewayGeneralFields {
    int AnswerHours = 0, AnswerMinutes = 0, AnswerSeconds = 0;
    int WrapHours = 0, WrapMinutes = 0, WrapSeconds = 0;
    int DataHours = 0, DataMinutes = 0, DataSeconds = 0;
    std::string ExternalAccess, MinDigits, MaxDigits, FAC, CMC, TopicURL;
};

class TCTGatewayEditor final : public TEditorFrame {
public:
    static constexpr int kDeviceRefKind = 35, kGroupRefKind = 36, kDDIRefKind = 8, kCLIRefKind = 9;

    explicit TCTGatewayEditor(TAdminContext& context) : TEditorFrame(context) {}

    // Loads through the load-progress form; a cancelled load refuses without a box.
    bool FormInitialise();
    // Shows the load-progress form modally (the view sets it); without one the load starts at once.
    std::function<void(TGatewayLoadInfo&)> RunLoadInfo;
    int ConfirmAbandonChanges() override;
    // The gateway's checks before the frame's OK; true when the editor is to close.
    bool OK() override;
    // "Device Numbers": device entries are numeric and ranges can be added.
    bool DeviceNumbers() const;
    // The control a refusal focused ("" none), for the view.
    std::string FocusControl;

    // ---- General ----
    TGatewayGeneralFields General;
    bool GeneralPending = false;
    void GeneralEdited() { GeneralPending = true; }
    void ShowGeneralProperties();
    // Validates and applies the sub-page; false on a refusal (its box shown).
    bool UpdateGeneral();
    // A typed hours, minutes or seconds text as its up-down takes it.
    static int ClampTimeText(const std::string& text, int maximum);
    // The default destination queue: the choices of the combo, and the one selected (nullptr for
    // none); the combo holds only "None" while the graph has no queue.
    std::vector<TQDXQueueDetails*> DefaultQueueChoices;
    TQDXQueueDetails* DefaultQueue = nullptr;
    // The data default: the "INTRQ" queues.
    std::vector<TQDXQueueDetails*> DefaultDataQueueChoices;
    TQDXQueueDetails* DefaultDataQueue = nullptr;
    // "U&pdate" of the default queues: each chosen default moves its linked queue's
    // default-destination filter ("NOQM", for data "NODM") from the old default's linked queue.
    bool UpdateDefaultQueues();

    // ---- Resource groups ----
    TEditorRows GroupRows{{"Resource Group"}};
    void FillResourceGroupList();
    TResourceGroup* CurrentGroup() const { return group_; }
    std::string GroupName;
    bool GroupPending = false;
    void GroupNameEdited() { GroupPending = true; }
    // Shows the group (nullptr for a new one).
    void SelectResourceGroup(TResourceGroup* group);
    void NewResourceGroup() {
        SelectResourceGroup(nullptr);
        GroupPending = true;
    }
    bool UpdateResourceGroup();
    bool DeleteResourceGroup();
    // Leaving the page with an unapplied name: Yes applies it (false when that fails), No drops
    // it, Cancel stays (false).
    bool LeaveResourceGroups();
    // Shows that question (the view gives it its caption); unset, the program's Yes/No/Cancel box.
    std::function<ModalAnswer(const std::string&)> AskUpdateGroup;

    // ---- Resource group devices: the entries of the group's list of one kind ----
    // Shows the group's list of the kind; false when pending device changes were kept.
    bool SelectDevicePage(TResourceGroup* group, const std::string& kind);
    std::vector<std::string> DeviceEntries;
    bool DevicesPending = false;
    // "" when the number may be added, else the refusal text.
    std::string CheckDeviceAvailable(const std::string& number) const;
    // A single number: a refusal is told, not asked.
    bool AddDevice(const std::string& number);
    // A range: a number that cannot be added asks whether to skip it and go on.
    bool AddDeviceRange(const std::string& from, const std::string& to);
    // Removes the entries at the rows (after the question), stopping at the one a call filter
    // needs.
    void DeleteDevices(std::vector<int> rows);
    void ClearDevices();
    // The entries become the group's list of the kind, each with a new reference.
    bool UpdateResourceDevices();

    // ---- Default settings ----
    // The default resource group combo: every group, or "None" (nullptr) when there is none.
    std::vector<TResourceGroup*> DefaultGroupChoices;
    TResourceGroup* DefaultGroupChoice = nullptr;
    bool DefaultGroupPending = false;
    bool UpdateDefaultResourceGroup();
    std::string HuntGroupHead;
    bool HuntGroupPending = false;
    bool UpdateHuntGroupHead();
    // The default break-hours overflow: the type and destination as shown ("None" for none).
    std::string BHDestType = "None", BHDest = "None";
    bool BHPending = false;
    // "Up&date": checked, then stored as its code and value.
    bool UpdateBreakHoursOverflow();

    // ---- DDI tags ----
    TEditorRows DDIRows{{"DDI Number", "DDI Tag"}};
    void ShowDDITagPage();
    std::string DDINumber, DDITag;
    bool NewDDI = false, DDIEdited = false;
    void DDIFieldsEdited() { DDIEdited = true; }
    TQDXDDINumberItem* ShownDDI() const { return ddi_; }
    // A click or an arrow key on a row, or a search that found one: asks about pending changes
    // and shows the row; false when the user stayed.
    bool SelectDDIRow(int row);
    void NewDDITag();
    bool UpdateDDITag();
    bool DeleteDDITag();
    // The first row whose text in the search column begins with the trimmed text, letter case
    // ignored, shown as a click would; -1 when none.
    int SearchDDI(const std::string& text);
    int DDISearchColumn = 0;

    // ---- CLI tags: as the DDI tags, with reference data ----
    TEditorRows CLIRows{{"CLI Number", "CLI Tag", "CLI Reference Data"}};
    void ShowCLITagPage();
    std::string CLINumber, CLITag, CLIRefData;
    bool NewCLI = false, CLIEdited = false;
    TQDXCLINumberItem* ShownCLI() const { return cli_; }
    bool SelectCLIRow(int row);
    void NewCLITag();
    bool UpdateCLITag();
    bool DeleteCLITag();

    // ---- Queue priorities: the "ACDQ" and "INTRQ" queues ----
    TEditorRows PriorityRows{{"Queue Name", "Priority"}};
    void ShowQueuePriorityPage();
    bool PriorityEnabled() const { return PriorityRows.Count() > 0; }
    bool PriorityOn = false;
    TQDXQueueDetails* PriorityQueue = nullptr;
    std::string Priority;
    bool PriorityPending = false;
    void SelectPriorityRow(int row);
    // Stores the switch and the selected queue's priority, on its linked queue too; both are
    // listed for rewriting.
    bool UpdateQueuePriority();

    // ---- Host servers: campaign, inbound scripting, web chat, web collaboration, web directory ----
    std::string HostServers[5];
    bool HostServersPending = false;
    void UpdateHostServers();

    // ---- The service queue's recall timers, as hours, minutes and seconds: hold, transfer,
    // camp-on, call park ----
    int RecallTimers[4][3] = {};
    bool RecallTimersPending = false;
    bool UpdateRecallTimers();
    // The service queue's call park locations: the local ("PCPL") and remote ("PCPR") number and
    // the group its device goes into (nullptr for the list's default group).
    std::string ParkLocation[2];
    TResourceGroup* ParkGroup[2] = {nullptr, nullptr};
    bool ParkPending[2] = {false, false};
    void AssignCallParkingLocations();
    bool UpdateCallParkLocation(int remote);

    // ---- Notes keywords ----
    TEditorRows KeywordRows{{"Keyword", "Description"}};
    void ShowNotesKeywordPage();
    std::string Keyword, KeywordDescription;
    bool NewKeyword = false, KeywordEdited = false;
    bool SelectKeywordRow(int row);
    void NewNotesKeyword();
    bool UpdateNotesKeyword();
    bool DeleteNotesKeyword();
    TNotesKeyword* ShownKeyword() const { return keyword_; }

    // ---- Directory pages (ctgateway_directory.h): the keyword fields moved but not applied ----
    bool KeywordFieldsPending = false;
    // The directory structure sub-pages (dir_structure.h) while they live: their pending test and
    // their abandon, asked with the gateway's own.
    std::function<bool()> StructurePending;
    std::function<void()> StructureAbandon;
    // The directory groups and external CLI pages (dir_groups.h) likewise.
    std::function<bool()> GroupsPending, ExternalCLIPending;
    std::function<void()> GroupsAbandon, ExternalCLIAbandon;

private:
    friend class TDirectoryStructurePages;
    friend class TDirectoryGroupsPage;
    friend class TExternalCLIPage;
    std::string checkDevice(const TResourceGroup* group, const std::string& kind,
                            const std::vector<std::string>& entries, const std::string& number) const;
    TQDXQueueDetails* serviceQueue() const;
    void listChangedQueue(const std::string& ref);
    void showKeyword(TNotesKeyword* keyword);
    void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) override;
    bool groupUsedByFilter(const TResourceGroup& group) const;
    void showDDI(TQDXDDINumberItem* item);
    void showCLI(TQDXCLINumberItem* item);
    void fillDefaultChoices();
    bool moveDefaultQueueFilter(TQDXQueueDetails* from, TQDXQueueDetails* to, const char* type);
    // The overflow's checks; `atOK` asks for a destination whatever the type.
    bool checkBreakHoursOverflow(bool atOK);

    TResourceGroup* group_ = nullptr;
    TResourceGroup* deviceGroup_ = nullptr;
    std::string deviceKind_;
    TQDXDDINumberItem* ddi_ = nullptr;
    TNotesKeyword* keyword_ = nullptr;
    TQDXCLINumberItem* cli_ = nullptr;
};

// Texts of the gateway editor that its tests and view share.
inline constexpr const char* kGatewayGeneralQuestion =
    "The current general details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kGatewayDevicesQuestion =
    "The current device details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kUpdateGroupQuestion =
    "Do you want to update the changes you have made to this resource group?";
inline constexpr const char* kDeleteGroupQuestion = "Are you sure you want to delete this resource group?";
inline constexpr const char* kDeleteGroupDevicesQuestion =
    "If you delete this resource group all the associated devices will be removed from the system.\n\n"
    "Are you sure you want to continue?";

} // namespace admin
