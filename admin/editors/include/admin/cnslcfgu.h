// The console queue editor's controller: the console queues with their companions, system skills,
// location filters and overflows, their call filters, the operators' queues and groups, the
// routing tags' groups, and the "Break Hours" page set up for console queues. Qt-free, on the
// ACD editor's pattern (ccconfigu.h); the view is cnslcfgu_form.h. See docs/admin.md "The
// editors". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/ccconfigu.h"
#include "admin/config_graphs.h"
#include "admin/editor_rows.h"
#include "admin/graph_routines.h"

namespace admin {

class TAdminContext;
class TBusinessHours;
class TQDXSQLMaster;
class TRegistryData;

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

class TConsoleConfigEditor {
public:
    static constexpr int kSkillRefKind = 1, kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6,
                         kAllocationRefKind = 15, kDeviceRefKind = 35;
    // The queue the gateway editor keeps as the service queue; every operator keeps its skill.
    static constexpr const char* kServiceQueueRef = "QUE000001";

    explicit TConsoleConfigEditor(TAdminContext& context);
    ~TConsoleConfigEditor();
    TConsoleConfigEditor(const TConsoleConfigEditor&) = delete;
    TConsoleConfigEditor& operator=(const TConsoleConfigEditor&) = delete;

    void SetView(TQDXConfigView* view) { view_ = view; }
    bool FormInitialise();
    std::string Caption() const { return caption_; }
    // Fills every page from the graph (the queue page shows no queue).
    void PopulateLists();
    bool OK();
    bool Cancel();
    // The pending questions in their order; 7 at the first No (the page of that edit is to be
    // shown: PageOfNo), else 6.
    int ConfirmAbandonChanges();
    ConsolePending PageOfNo() const { return pageOfNo_; }
    bool Pending(ConsolePending kind) const { return pending_[static_cast<size_t>(kind)]; }
    void SetPending(ConsolePending kind, bool on) { pending_[static_cast<size_t>(kind)] = on; }
    void ClearPending() { pending_.fill(false); }
    bool Modified() const { return modified_; }
    TBusinessHours& BusinessHours();

    TCnslStaticDetails* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }

    // ---- Console Queues page ----
    // The console queues ("CNSLQ", "CONDQ"), one column "Queue Name", by name.
    TEditorRows& QueueRows() { return queueRows_; }
    TQDXQueueDetails* CurrentQueue() const { return current_; }
    bool QueueIsNew() const { return queueIsNew_; }
    TConsoleQueueFields Fields;
    void ShowQueue(TQDXQueueDetails* queue);
    bool SelectQueueRow(int row);
    void QueueEdited() { SetPending(ConsolePending::Queue, true); }
    bool NewQueue();
    bool ValidateQueue();
    bool UpdateQueue();
    bool DeleteQueue();
    // The companion of a console queue (the queue whose link is its reference).
    TQDXQueueDetails* Companion(const TQDXQueueDetails* queue) const;

    // ---- Console Call Filters page ----
    TEditorRows& FilterQueueRows() { return filterQueueRows_; }
    TEditorRows& FilterTypeRows() { return filterTypeRows_; }
    TEditorRows& FilterItemRows() { return filterItemRows_; }
    std::vector<TResourceGroupChoice> ResourceGroupChoices;
    TQDXQueueDetails* FilterQueue() const { return filterQueue_; }
    const TQDXReasonCodeDetails* FilterType() const { return filterType_; }
    int FilterItemRow() const { return filterItemRow_; }
    bool FilterItemIsNew() const { return filterItemIsNew_; }
    TConsoleFilterFields FilterFields;
    // Entering the page: the first queue chosen.
    void EnterFiltersPage();
    bool SelectFilterQueueRow(int row);
    bool SelectFilterTypeRow(int row);
    bool SelectFilterItemRow(int row);
    // The number, routing tag, priority or resource group edited (the salutation alone is not).
    void FilterItemEdited() { SetPending(ConsolePending::FilterItem, true); }
    // Whether the number of the item shown (or of the new item) may be edited, and the item deleted.
    bool FilterNumberEditable() const;
    bool FilterItemDeletable() const;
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
    bool refuse();
    std::string newRef(int kind);
    void focus(const std::string& subPage, const std::string& control);
    bool refuseField(const std::string& text, const std::string& subPage, const std::string& control);
    void addQueueRow(TQDXQueueDetails& queue);
    void applyFields(TQDXQueueDetails& queue);
    void movePreQueueDevice(const std::string& oldLocation, const std::string& location);
    // The routing allocations naming an item go with it: a save would keep them pointing at nothing.
    void removeRouteAllocations(const TQDXQueueFilterItem& item);
    void removeRouteAllocations(const TQDXQueueDetails& queue);
    void writeLog(const std::string& line);
    // Filters page.
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item);
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const;
    std::string filterTypeOfShown() const;
    bool askFilterPending();
    // Assignment pages.
    std::vector<TQDXAgentDetails*> operators() const;
    void fillOwners(Page page);
    void showOwner(Page page);
    std::vector<std::pair<std::string, void*>> candidates(Page page) const;
    std::vector<void*> held(Page page, void* owner) const;
    std::string ownerCount(Page page, void* owner) const;
    bool askPagePending(Page page);

    TAdminContext& context_;
    TQDXConfigView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TCnslStaticDetails> graph_;
    std::unique_ptr<TBusinessHours> businessHours_;
    std::string caption_ = "Console Plexa Configuration";
    std::array<bool, 6> pending_{};
    ConsolePending pageOfNo_ = ConsolePending::Queue;
    bool modified_ = false;
    bool queueIsNew_ = false;
    TQDXQueueDetails* current_ = nullptr;
    TEditorRows queueRows_{{"Queue Name"}};
    TEditorRows filterQueueRows_{{"Queue Name"}};
    TEditorRows filterTypeRows_{{"Available Filters"}};
    TEditorRows filterItemRows_{
        {"Call filter type", "Number", "Routing Tag", "Priority", "Resource Group", "Salutaion"}};
    TQDXQueueDetails* filterQueue_ = nullptr;
    const TQDXReasonCodeDetails* filterType_ = nullptr;
    int filterItemRow_ = -1;
    bool filterItemIsNew_ = false;
    std::array<TAssignmentPage, 4> pages_{
        TAssignmentPage({"Zarazeri Name", "Queue Count"}, "Available Queues", "Zarazeri Queues"),
        TAssignmentPage({"Zarazeri Name", "Group Count"}, "Available Groups", "Zarazeri Groups"),
        TAssignmentPage({"Zarazeri Name", "Group Count"}, "Available Groups", "Zarazeri Groups"),
        TAssignmentPage({"Call Routing Tag", "Group Count"}, "Available Groups", "Routing Tag Groups")};
    TQDXQueueDetails* routingQueue_ = nullptr;
};

inline constexpr const char* kConsoleFilterChangedQuestion =
    "The current filter item details have been changed.\n\rDo you want to abandon changes?";

} // namespace admin
