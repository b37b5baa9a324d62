// The LDAP synchronisation set-up's controller: the directory sources the sync service reads,
// each with its connection, container, schedule, field mappings, rules and rule groups. Qt-free,
// on the pattern of docs/admin.md "The editors": it owns the SQL master, the graph, the LDAP
// client and the change marks, validates, and shows its boxes through the context's
// AdminMessages; a view only shows what it holds and hands it the controls' values. Each tab's
// Update puts its edits into the graph; OK writes the six source tables in one save. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/tables/config_graphs.h"
#include "serverlink/ldap_schedule.h"

namespace serverlink {
class TVelLDAP;
}

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

// What the view is asked to do: focus a control after a refusal, by the control's name.
class TLDAPSyncView {
public:
    virtual ~TLDAPSyncView() = default;
    virtual void FocusControl(const std::string& control) = 0;
};

// The lists' entries, index 0 first.
inline const std::vector<std::string> kPlatformEntries{"iPlanet", "Microsoft Active Directory"};
inline const std::vector<std::string> kProtocolEntries{"LDAP Version 1.0", "LDAP Version 2.0",
                                                       "LDAP Version 3.0"};
inline const std::vector<std::string> kDataAccessEntries{"Read"};
inline const std::vector<std::string> kScopeEntries{"Base Level", "One Level", "Sub Tree Level"};
inline const std::vector<std::string> kScheduleTypeEntries{"None", "Hourly", "Daily", "Weekly", "Monthly"};
inline const std::vector<std::string> kOperatorEntries{"Equal to", "approx. equal to", "less than equal to ",
                                                       "greater than equal to"};
inline const std::vector<std::string> kContactTypeEntries{"Internal Contact", "External Contact"};

// What the first three tabs show of a source. Indexes are into the lists above; DataAccess -1
// shows no entry.
struct TLDAPSourceFields {
    std::string Name;
    int Platform = 0;
    bool Active = false;
    std::string HostName, HostPort, UserDN, Password;
    int ProtocolVersion = 2;
    std::string BaseDN, ObjectClass;
    int DataAccess = 0, Scope = 0;
    bool MonitorNotifications = true;
    // The pickers: the date part and the time part are read from one value each.
    serverlink::TScheduleStart StartDate, StartTime;
    int ScheduleType = 2;
    std::string Every = "1";
    bool OnStartup = true, OnReconnect = true;
};

// The Fields Mapping tab's edit row and property settings.
struct TLDAPMappingFields {
    std::string SourceField, DestinationField, DefaultValue;
    std::string UniqueProperty;
    bool NativeProperty = true;
};

// The Rules tab's rule and filter controls.
struct TLDAPRuleFields {
    std::string Name;
    int ContactType = 0;
    bool BLF = true;
    std::string Field;
    int Operator = 0;
    std::string Value;
};

enum class LDAPMark {
    NewSource,
    Details,
    Container,
    Schedule,
    Mapping,
    MappingRow,
    Rule,
    Filter,
    NewRule,
    Groups
};

enum class LDAPTab { SourceDetails, Container, Schedule, FieldsMapping, Rules, RulesDirectoryGroup };

class TLDAPSync {
public:
    static constexpr int kSourceRefKind = 32, kRuleRefKind = 33, kMappingRefKind = 34;

    explicit TLDAPSync(TAdminContext& context);
    ~TLDAPSync();
    TLDAPSync(const TLDAPSync&) = delete;
    TLDAPSync& operator=(const TLDAPSync&) = delete;

    void SetView(TLDAPSyncView* view) { view_ = view; }
    // The present date and time (tests set another clock).
    std::function<serverlink::TScheduleStart()> Now;

    // The opening: false, with the refusal shown and everything freed, when it cannot open.
    bool FormInitialise();
    std::string Caption() const { return caption_; }

    // "&OK": after the abandon question, saves when something was put into the graph. True when
    // the set-up is to close: a failed save shows its text and keeps it open with its changes.
    bool OK();
    // "&Cancel": nothing written, nothing asked.
    void Cancel();

    // The abandon question; true when the edits may go (the ten marks are then cleared).
    bool ConfirmAbandon();
    bool Mark(LDAPMark mark) const { return marks_[static_cast<size_t>(mark)]; }
    // A control's edit (no mark while the form fills its controls).
    void Edited(LDAPMark mark);
    bool PendingSave() const { return pendingSave_; }

    TQDXStaticDetails* Graph() const { return graph_.get(); }

    // ---- sources ----
    // One column "Source Name", by name; the record is the source header.
    TEditorRows& SourceRows() { return sourceRows_; }
    TLDAPScheduler* CurrentSource() const { return current_; }
    // A click on a row: after the abandon question; false when the previous source stays.
    bool SelectSource(int row);
    // The tab to show: false when the abandon question keeps the present one.
    bool ChangeTab(LDAPTab tab);
    LDAPTab Tab() const { return tab_; }
    TLDAPSourceFields Fields;
    bool NewSource();
    bool UpdateSourceDetails();
    bool UpdateContainer();
    bool UpdateSchedule();
    bool DeleteSource();
    // The directory tests; the result code, whose text was shown.
    int TestLogin();
    int TestContainer();

    // ---- Fields Mapping ----
    // The attribute names last read from the directory.
    const std::vector<std::string>& Attributes() const { return attributes_; }
    // The working copy: columns "Source Fields", "Destination Table", "Destination Fields",
    // "Default Value", "Direction Type"; the record is the copied mapping.
    TEditorRows& MappingRows() { return mappingRows_; }
    int CurrentMappingRow() const { return mappingRow_; }
    void SelectMappingRow(int row);
    TLDAPMappingFields Mapping;
    bool AddMapping();
    bool UpdateMappingRow();
    bool DeleteMappingRow();
    bool UpdateMappings();

    // ---- Rules ----
    // Columns "Rules", "Filter Count"; the record is the rule.
    TEditorRows& RuleRows() { return ruleRows_; }
    TLDAPRuleHeader* CurrentRule() const { return rule_; }
    bool SelectRule(int row);
    TLDAPRuleFields Rule;
    // The filters of the rule being edited, as their lines show them ("name op value").
    std::vector<std::string> FilterLines() const;
    int CurrentFilter() const { return filter_; }
    void SelectFilter(int index);
    bool NewRule();
    bool AddFilter();
    bool UpdateFilter();
    bool RemoveFilter();
    bool UpdateRule();
    bool DeleteRule();

    // ---- Rules Directory Group ----
    // The internal-contact rules: "Rules", "Group Count"; the record is the rule.
    TEditorRows& GroupRuleRows() { return groupRuleRows_; }
    bool SelectGroupRule(int row);
    const std::vector<TDirectoryGroup*>& AvailableGroups() const { return available_; }
    const std::vector<TDirectoryGroup*>& RuleGroups() const { return ruleGroups_; }
    void MoveGroup(TDirectoryGroup* group, bool toRule);
    void MoveAllGroups(bool toRule);
    bool UpdateRuleGroups();

    // The destination fields and the table each belongs to.
    static const std::vector<std::pair<std::string, std::string>>& DestinationFields();

private:
    bool refuse();
    bool refuseField(const std::string& text, const std::string& control);
    void setMark(LDAPMark mark, bool on) { marks_[static_cast<size_t>(mark)] = on; }
    void clearMarks() { marks_.fill(false); }
    std::string newRef(int kind);
    void fillSourceRows();
    void showSource(TLDAPScheduler* source);
    void showTab();
    void setDefaults();
    std::string property(const char* name) const;
    void setProperty(const char* name, const std::string& value);
    // Init and Login from the source's stored properties; the first non-zero code.
    int connectStored(const TLDAPScheduler& source);
    void readAttributes();
    void showMappings();
    bool validateMapping(bool update);
    void showRules();
    void showRule(TLDAPRuleHeader* rule);
    void clearRule();
    bool validateFilter(bool update);
    std::string filterLine(const TLDAPRuleItems& item) const;
    void showGroupRules();
    void focus(const std::string& control);

    TAdminContext& context_;
    TLDAPSyncView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TQDXStaticDetails> graph_;
    std::unique_ptr<serverlink::TVelLDAP> ldap_;
    std::string caption_ = "LDAP Synchronization";
    std::array<bool, 10> marks_{};
    bool loading_ = false, pendingSave_ = false;
    LDAPTab tab_ = LDAPTab::SourceDetails;
    TLDAPScheduler* current_ = nullptr;
    TEditorRows sourceRows_{{"Source Name"}};
    std::vector<std::string> attributes_;
    TLDAPSourceMappingList mappings_;
    TEditorRows mappingRows_{
        {"Source Fields", "Destination Table", "Destination Fields", "Default Value", "Direction Type"}};
    int mappingRow_ = -1;
    uint64_t tmpCounter_ = 0;
    TEditorRows ruleRows_{{"Rules", "Filter Count"}};
    TLDAPRuleHeader* rule_ = nullptr;
    std::vector<std::unique_ptr<TLDAPRuleItems>> filters_;
    int filter_ = -1;
    TEditorRows groupRuleRows_{{"Rules", "Group Count"}};
    TLDAPRuleHeader* groupRule_ = nullptr;
    std::vector<TDirectoryGroup*> available_, ruleGroups_;
};

inline constexpr const char* kLDAPAbandonQuestion =
    "The current tab details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kLDAPPlainBindWarning =
    "This source logs in without encryption: the user DN and password cross the network in the clear. "
    "Use an \"ldaps://\" host name to protect them.";

} // namespace admin
