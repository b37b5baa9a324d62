// The console queue editor's controller: the console queues with their companions, system skills,
// location filters and overflows, their call filters, the operators' queues and groups, the
// routing tags' groups, and the "Break Hours" page set up for console queues. Qt-free, on the
// ACD editor's pattern (acd_editor.h); the view is console_editor_form.h. See docs/admin.md "The
// editors". Main thread only.
#pragma once

#include "admin/queues/acd_editor.h"

namespace admin {

// What the "Queue Details" sub-page shows of a console queue.
struct TConsoleQueueFields {
    std::string Name, Location;
    bool ForcedDelivery = false, LongestWaiting = false, Circular = false;
};

// What the "Console Call Filters" page shows of a filter item.
struct TConsoleFilterFields {
    std::string Number, RouteTag, Salutation;
    int32_t Priority = 0;
    // The resource group of the combo; none is "None".
    TResourceGroup* Group = nullptr;
};

// One page of owners, each with the entries it holds out of a set of candidates: the operators'
// queues, directory groups and page groups, and the routing tags' groups. Nothing reaches the
// graph before Update.
class TAssignmentPage {
public:
    TAssignmentPage(std::vector<std::string> ownerHeadings, std::string available, std::string used)
        : Owners(std::move(ownerHeadings)), Available({std::move(available)}), Used({std::move(used)}) {}
    TEditorRows Owners, Available, Used;
    // The accepted owner row (-1) and whether the used list was changed since it was shown.
    int Owner = -1;
    bool Changed = false;
};

enum class ConsolePending { Queue, OperatorQueues, OperatorGroups, FilterItem, RouteGroups, QueueBreak };

extern template class TQueueEditorCore<TCnslStaticDetails, ConsolePending>;

class TConsoleConfigEditor final : public TQueueEditorCore<TCnslStaticDetails, ConsolePending> {
public:
    static constexpr int kSkillRefKind = 1, kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6,
                         kAllocationRefKind = 15, kDeviceRefKind = 35;
    // The queue the gateway editor keeps as the service queue; every operator keeps its skill.
    static constexpr const char* kServiceQueueRef = "QUE000001";

    explicit TConsoleConfigEditor(TAdminContext& context);
    ~TConsoleConfigEditor() override;

    void SetView(TQDXConfigView* view) { view_ = queueView_ = view; }
    bool FormInitialise() override;
    // Fills every page from the graph (the queue page shows no queue).
    void PopulateLists();
    bool OK() override;
    // The pending questions in their order; 7 at the first No (the page of that edit is to be
    // shown: PageOfNo), else 6.
    int ConfirmAbandonChanges() override;
    ConsolePending PageOfNo() const { return pageOfNo_; }

    // ---- Console Queues page: the console queues ("CNSLQ", "CONDQ") ----
    TConsoleQueueFields Fields;
    void ShowQueue(TQDXQueueDetails* queue) override;
    bool SelectQueueRow(int row) { return selectOwnQueueRow(row); }
    void QueueEdited() { SetPending(ConsolePending::Queue, true); }
    bool NewQueue();
    bool ValidateQueue() override;
    bool UpdateQueue();
    bool DeleteQueue();

    // ---- Console Call Filters page (queue_editor_core.h) ----
    TConsoleFilterFields FilterFields;
    // Entering the page: the first queue chosen.
    void EnterFiltersPage();
    bool SelectFilterQueueRow(int row);
    bool SelectFilterTypeRow(int row);
    bool SelectFilterItemRow(int row);
    // The number, routing tag, priority or resource group edited (the salutation alone is not).
    void FilterItemEdited() { SetPending(ConsolePending::FilterItem, true); }
    // Whether the number of the item shown (or of the new item) may be edited.
    bool FilterNumberEditable() const;
    bool NewFilterItem();
    bool ValidateFilterItem();
    bool UpdateFilterItem();
    bool DeleteFilterItem();

    // ---- Zarazeri Queues, Zarazeri Groups and Routing Tag Groups pages ----
    enum Page { OperatorQueues, OperatorGroups, OperatorPageGroups, RouteGroups };
    TAssignmentPage& Assignment(Page page) { return pages_[page]; }
    // An owner row chosen: after the page's question; false when the user stayed.
    bool SelectOwner(Page page, int row);
    bool AddEntry(Page page, int availableRow);
    bool RemoveEntry(Page page, int usedRow);
    bool UpdateAssignment(Page page);
    // The queues of the routing page's combo ("CNSLQ", "CONDQ", "AUTO"), graph order.
    std::vector<TQDXQueueDetails*> RoutingQueues() const;
    TQDXQueueDetails* RoutingQueue() const { return routingQueue_; }
    bool SelectRoutingQueue(TQDXQueueDetails* queue);
    // The "Queue Count" of an operator.
    std::string QueueCountText(const TQDXAgentDetails& op) const;

private:
    std::string ownQueueName() const override { return Fields.Name; }
    std::string ownQueueLocation() const override { return Fields.Location; }
    void focusQueue(const std::string& control) override;
    void updateDataObject(TQDXQueueDetails& queue) override;
    // The routing allocations naming an item go with it: a save would keep them pointing at nothing.
    void removeRouteAllocations(const TQDXQueueFilterItem& item);
    void removeRouteAllocations(const TQDXQueueDetails& queue);
    // Filters page.
    void showFilterItem(TQDXQueueFilterItem* item) override;
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const override;
    bool askFilterPending();
    // Assignment pages.
    std::vector<TQDXAgentDetails*> operators() const;
    void fillOwners(Page page);
    void showOwner(Page page);
    std::vector<std::pair<std::string, void*>> candidates(Page page) const;
    std::vector<void*> held(Page page, void* owner) const;
    std::string ownerCount(Page page, void* owner) const;
    bool askPagePending(Page page);

    TQDXConfigView* queueView_ = nullptr;
    ConsolePending pageOfNo_ = ConsolePending::Queue;
    std::array<TAssignmentPage, 4> pages_{
        TAssignmentPage({"Zarazeri Name", "Queue Count"}, "Available Queues", "Zarazeri Queues"),
        TAssignmentPage({"Zarazeri Name", "Group Count"}, "Available Groups", "Zarazeri Groups"),
        TAssignmentPage({"Zarazeri Name", "Group Count"}, "Available Groups", "Zarazeri Groups"),
        TAssignmentPage({"Call Routing Tag", "Group Count"}, "Available Groups", "Routing Tag Groups")};
    TQDXQueueDetails* routingQueue_ = nullptr;
};

inline constexpr const char* kConsoleFilterChangedQuestion = kFilterChangedQuestion;

} // namespace admin
