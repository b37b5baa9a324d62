// The application queue editor's controller: the application queues with their companions,
// system skills, location filters, application agents and overflows, and their call filters,
// with the DDI and CLI number tables kept in step. Qt-free, on the ACD editor's pattern
// (ccconfigu.h); the view is aqcfgu_form.h. See docs/admin.md "The editors". Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "admin/ccconfigu.h"
#include "admin/config_graphs.h"
#include "admin/editor_rows.h"
#include "admin/graph_routines.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

struct TAppQueueFields {
    std::string Name, Location;
};

class TAQConfigEditor {
public:
    static constexpr int kAgentRefKind = 0, kSkillRefKind = 1, kQueueRefKind = 2, kFilterRefKind = 3,
                         kFilterItemRefKind = 6, kDDIRefKind = 8, kCLIRefKind = 9, kDeviceRefKind = 35;
    // The setting that holds the application agent's password (scrambled as stored passwords
    // are), under "Configuration\Defaults"; without it the agent's password is its queue's name,
    // which the application logging in as that agent expects.
    static constexpr const char* kAgentPasswordSetting = "Application Agent Password";

    explicit TAQConfigEditor(TAdminContext& context);
    ~TAQConfigEditor();
    TAQConfigEditor(const TAQConfigEditor&) = delete;
    TAQConfigEditor& operator=(const TAQConfigEditor&) = delete;

    void SetView(TQDXConfigView* view) { view_ = view; }
    bool FormInitialise();
    std::string Caption() const { return caption_; }
    void PopulateLists();
    bool OK();
    bool Cancel();
    // One question: the queue's, else the filter's; 7 at No, else 6.
    int ConfirmAbandonChanges();
    bool QueueChanged() const { return queueChanged_; }
    bool FilterChanged() const { return filterChanged_; }
    bool Modified() const { return modified_; }

    TAQStaticDetails* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }

    // ---- Application Queues page ----
    TEditorRows& QueueRows() { return queueRows_; }
    TQDXQueueDetails* CurrentQueue() const { return current_; }
    bool QueueIsNew() const { return queueIsNew_; }
    TAppQueueFields Fields;
    void ShowQueue(TQDXQueueDetails* queue);
    bool SelectQueueRow(int row);
    void QueueEdited() { queueChanged_ = true; }
    void SetQueueChanged(bool on) { queueChanged_ = on; }
    bool NewQueue();
    bool ValidateQueue();
    bool UpdateQueue();
    bool DeleteQueue();
    TQDXQueueDetails* Companion(const TQDXQueueDetails* queue) const;
    // The first agent holding a link to the queue's system skill.
    TQDXAgentDetails* ApplicationAgent(const TQDXQueueDetails& queue) const;
    // The password the application agent of a queue of that name is given, as stored.
    std::string AgentPassword(const std::string& queueName) const;

    // ---- Application Call Filters page ----
    TEditorRows& FilterQueueRows() { return filterQueueRows_; }
    TEditorRows& FilterTypeRows() { return filterTypeRows_; }
    TEditorRows& FilterItemRows() { return filterItemRows_; }
    std::vector<TResourceGroupChoice> ResourceGroupChoices;
    TQDXQueueDetails* FilterQueue() const { return filterQueue_; }
    const TQDXReasonCodeDetails* FilterType() const { return filterType_; }
    int FilterItemRow() const { return filterItemRow_; }
    bool FilterItemIsNew() const { return filterItemIsNew_; }
    TFilterItemFields FilterFields;
    // Choosing another queue, type or item drops unapplied filter edits without a question.
    void SelectFilterQueueRow(int row);
    void SelectFilterTypeRow(int row);
    // After the pending questions; false when the user stayed.
    bool SelectFilterItemRow(int row);
    void FilterItemEdited() { filterChanged_ = true; }
    bool FilterItemDeletable() const;
    bool NewFilterItem();
    bool ValidateFilterItem();
    bool UpdateFilterItem();
    bool DeleteFilterItem();
    // The DDI or CLI entry of the item's number follows the item's route tag.
    void UpdateNumberTables(const TQDXQueueFilterItem& item, const std::string& filterType,
                            const std::string& previousNumber);

private:
    bool refuse();
    std::string newRef(int kind);
    bool refuseField(const std::string& text, const std::string& control);
    void writeLog(const std::string& line);
    void applyFields(TQDXQueueDetails& queue);
    void movePreQueueDevice(const std::string& oldLocation, const std::string& location);
    void updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation);
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item);
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const;
    std::string filterTypeOfShown() const;

    TAdminContext& context_;
    TQDXConfigView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TAQStaticDetails> graph_;
    std::string caption_ = "Application Queue Configuration";
    bool modified_ = false, queueIsNew_ = false, queueChanged_ = false, filterChanged_ = false;
    TQDXQueueDetails* current_ = nullptr;
    TEditorRows queueRows_{{"Queue Name"}};
    TEditorRows filterQueueRows_{{"Queue Name"}};
    TEditorRows filterTypeRows_{{"Available Filters"}};
    TEditorRows filterItemRows_{{"Call filter type", "Number", "Routing Tag", "Resource Group"}};
    TQDXQueueDetails* filterQueue_ = nullptr;
    const TQDXReasonCodeDetails* filterType_ = nullptr;
    int filterItemRow_ = -1;
    bool filterItemIsNew_ = false;
};

} // namespace admin
