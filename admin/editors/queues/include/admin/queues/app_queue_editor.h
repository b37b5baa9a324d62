// The application queue editor's controller: the application queues with their companions,
// system skills, location filters, application agents and overflows, and their call filters,
// with the DDI and CLI number tables kept in step. Qt-free, on the ACD editor's pattern
// (acd_editor.h); the view is app_queue_editor_form.h. See docs/admin.md "The editors". Main thread only.
#pragma once

#include "admin/queues/acd_editor.h"
#include "admin/queues/queue_editor_core.h"

namespace admin {

struct TAppQueueFields {
    std::string Name, Location;
};

// The edits asked about before they are dropped.
enum class AppPending { Queue, FilterItem };

extern template class TQueueEditorCore<TAQStaticDetails, AppPending>;

class TAQConfigEditor final : public TQueueEditorCore<TAQStaticDetails, AppPending> {
public:
    static constexpr int kAgentRefKind = 0, kSkillRefKind = 1, kQueueRefKind = 2, kFilterRefKind = 3,
                         kFilterItemRefKind = 6, kDDIRefKind = 8, kCLIRefKind = 9, kDeviceRefKind = 35;
    // The setting that holds the application agent's password (scrambled as stored passwords
    // are), under "Configuration\Defaults"; without it the agent's password is its queue's name,
    // which the application logging in as that agent expects.
    static constexpr const char* kAgentPasswordSetting = "Application Agent Password";

    explicit TAQConfigEditor(TAdminContext& context);
    ~TAQConfigEditor() override;

    void SetView(TQDXConfigView* view) { view_ = view; }
    bool FormInitialise() override;
    void PopulateLists();
    bool OK() override;
    // One question: the queue's, else the filter's; 7 at No, else 6.
    int ConfirmAbandonChanges() override;
    bool QueueChanged() const { return Pending(AppPending::Queue); }
    bool FilterChanged() const { return Pending(AppPending::FilterItem); }

    // ---- Application Queues page: the application queues ("APPQ") ----
    TAppQueueFields Fields;
    void ShowQueue(TQDXQueueDetails* queue) override;
    bool SelectQueueRow(int row) { return selectOwnQueueRow(row); }
    void QueueEdited() { SetQueueChanged(true); }
    void SetQueueChanged(bool on) { SetPending(AppPending::Queue, on); }
    bool NewQueue();
    bool ValidateQueue() override;
    bool UpdateQueue();
    bool DeleteQueue();
    // The first agent holding a link to the queue's system skill.
    TQDXAgentDetails* ApplicationAgent(const TQDXQueueDetails& queue) const;
    // The password the application agent of a queue of that name is given, as stored.
    std::string AgentPassword(const std::string& queueName) const;

    // ---- Application Call Filters page (queue_editor_core.h) ----
    TFilterItemFields FilterFields;
    // Choosing another queue, type or item drops unapplied filter edits without a question.
    void SelectFilterQueueRow(int row);
    void SelectFilterTypeRow(int row);
    // After the pending questions; false when the user stayed.
    bool SelectFilterItemRow(int row);
    void FilterItemEdited() { SetPending(AppPending::FilterItem, true); }
    bool NewFilterItem();
    bool ValidateFilterItem();
    bool UpdateFilterItem();
    bool DeleteFilterItem();
    // The DDI or CLI entry of the item's number follows the item's route tag.
    void UpdateNumberTables(const TQDXQueueFilterItem& item, const std::string& filterType,
                            const std::string& previousNumber);

private:
    std::string ownQueueName() const override { return Fields.Name; }
    std::string ownQueueLocation() const override { return Fields.Location; }
    void updateDataObject(TQDXQueueDetails& queue) override;
    TQDXQueueFilterItem* updateOwnLocationFilter(TQDXQueueDetails& queue,
                                                 const std::string& oldLocation) override;
    void showFilterItem(TQDXQueueFilterItem* item) override;
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const override;
};

} // namespace admin
