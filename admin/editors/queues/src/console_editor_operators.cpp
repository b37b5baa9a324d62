// The console queue editor's "Zarazeri Queues", "Zarazeri Groups" and "Routing Tag Groups" pages
// (console_editor.h): owners, each holding some of a set of candidates, applied at Update.
#include <algorithm>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/console_editor.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Both operator group pages fall into the default case and share one pending flag, so an edit on
// either makes askPagePending ask on both.
ConsolePending pendingOf(TConsoleConfigEditor::Page page) {
    switch (page) {
    case TConsoleConfigEditor::OperatorQueues:
        return ConsolePending::OperatorQueues;
    case TConsoleConfigEditor::RouteGroups:
        return ConsolePending::RouteGroups;
    default:
        return ConsolePending::OperatorGroups;
    }
}

// Indexed directly by Page in askPagePending, so the texts must keep the order of that
// enumeration, and a page added there needs an entry here.
constexpr const char* kPageQuestions[] = {
    "The current operator queue details have been changed.\n\rDo you want to abandon changes?",
    "The current operator group details have been changed.\n\rDo you want to abandon changes?",
    "The current operator group details have been changed.\n\rDo you want to abandon changes?",
    "The current call routing group details have been changed.\n\rDo you want to abandon changes?",
};

} // namespace

std::vector<TQDXAgentDetails*> TConsoleConfigEditor::operators() const {
    std::vector<TQDXAgentDetails*> out;
    for (const auto& agent : graph_->Agents)
        if (trimmed(agent->LoginType) == "CNSLA")
            out.push_back(agent.get());
    return out;
}

// Leaves one skill out of the count when ServiceQueueDevices is on, because UpdateAssignment links
// the service queue's skill besides the chosen ones. Four skills read as 3 with the setting on and
// 4 with it off; no skills read as 0 either way, not -1.
std::string TConsoleConfigEditor::QueueCountText(const TQDXAgentDetails& op) const {
    int count = op.Skills.Count();
    if (registry_->ServiceQueueDevices && count > 0)
        --count;
    return std::to_string(count);
}

// The page decides what the untyped owner really is: a TQDXQueueFilterItem for RouteGroups, a
// TQDXAgentDetails for the others. A wrong pairing compiles but reads the wrong type, so owner
// must come from the same page's rows.
std::string TConsoleConfigEditor::ownerCount(Page page, void* owner) const {
    switch (page) {
    case OperatorQueues:
        return QueueCountText(*static_cast<TQDXAgentDetails*>(owner));
    case OperatorGroups:
        return std::to_string(static_cast<TQDXAgentDetails*>(owner)->DirectoryGroups.size());
    case OperatorPageGroups:
        return std::to_string(static_cast<TQDXAgentDetails*>(owner)->PageGroups.size());
    case RouteGroups:
        return std::to_string(static_cast<TQDXQueueFilterItem*>(owner)->DirectoryGroups.size());
    }
    return {};
}

// For OperatorQueues the pairs come from queueRows_ and not from the graph, so those rows must be
// filled first. The other pages offer directory groups: type PAGE on the page-group page, blank
// type elsewhere. A group of some third type is not offered.
std::vector<std::pair<std::string, void*>> TConsoleConfigEditor::candidates(Page page) const {
    std::vector<std::pair<std::string, void*>> out;
    if (page == OperatorQueues) {
        for (int i = 0; i < queueRows_.Count(); ++i)
            out.emplace_back(queueRows_.CellText(i, 0), queueRows_.Object(i));
        return out;
    }
    const std::string type = page == OperatorPageGroups ? "PAGE" : "";
    for (const auto& group : graph_->DirectoryGroups)
        if (trimmed(group->GroupType) == type)
            out.emplace_back(trimmed(group->GroupName), group.get());
    return out;
}

// Finds what the owner already has, as pointers that showOwner compares with those from
// candidates. An operator stores no queues: a queue counts as held when one of the operator's
// skills is that queue's system skill. Matching is by address, so both sides must come from the
// same graph.
std::vector<void*> TConsoleConfigEditor::held(Page page, void* owner) const {
    std::vector<void*> out;
    if (owner == nullptr)
        return out;
    if (page == OperatorQueues) {
        const auto* op = static_cast<TQDXAgentDetails*>(owner);
        for (int i = 0; i < queueRows_.Count(); ++i) {
            auto* queue = static_cast<TQDXQueueDetails*>(queueRows_.Object(i));
            // A queue may have no system skill; the null test below keeps a link with an empty
            // Skill from matching it.
            const TQDXSkillDetails* skill = queue_pairs::SystemSkill(*queue);
            for (const auto& link : op->Skills)
                if (skill != nullptr && link->Skill == skill)
                    out.push_back(queue);
        }
        return out;
    }
    const std::vector<TDirectoryGroup*>& groups =
        page == RouteGroups          ? static_cast<TQDXQueueFilterItem*>(owner)->DirectoryGroups
        : page == OperatorPageGroups ? static_cast<TQDXAgentDetails*>(owner)->PageGroups
                                     : static_cast<TQDXAgentDetails*>(owner)->DirectoryGroups;
    // Must stay the same type rule as in candidates: a group let through here but not offered
    // there would be shown with an empty name.
    const std::string type = page == OperatorPageGroups ? "PAGE" : "";
    for (TDirectoryGroup* group : groups)
        if (group != nullptr && trimmed(group->GroupType) == type)
            out.push_back(group);
    return out;
}

// Rebuilds the owner rows, selects the first one, or -1 in an empty list, and shows what it holds.
// Moves not yet applied are lost, so the question has to come before the call, as in
// SelectRoutingQueue.
void TConsoleConfigEditor::fillOwners(Page page) {
    TAssignmentPage& p = pages_[page];
    p.Owners.Clear();
    if (page == RouteGroups) {
        if (routingQueue_ != nullptr)
            for (TQDXQueueDetails* owner : {Companion(routingQueue_), routingQueue_})
                if (owner != nullptr)
                    for (const auto& filter : *owner->Filters)
                        for (const auto& item : filter->Items)
                            p.Owners.Add({trimmed(item->RouteTag), ownerCount(page, item.get())}, item.get());
    } else {
        for (TQDXAgentDetails* op : operators())
            p.Owners.Add({trimmed(op->FullName), ownerCount(page, op)}, op);
    }
    p.Owner = p.Owners.Count() > 0 ? 0 : -1;
    showOwner(page);
}

// Splits the candidates into Used and Available from the stored data, which also drops edits not
// yet applied. A row out of range gives a null owner: held then returns nothing, and the whole
// candidate list lands in Available.
void TConsoleConfigEditor::showOwner(Page page) {
    TAssignmentPage& p = pages_[page];
    void* owner = p.Owner >= 0 && p.Owner < p.Owners.Count() ? p.Owners.Object(p.Owner) : nullptr;
    const std::vector<void*> holds = held(page, owner);
    p.Available.Clear();
    p.Used.Clear();
    for (const auto& [name, object] : candidates(page)) {
        if (std::find(holds.begin(), holds.end(), object) == holds.end())
            p.Available.Add({name}, object);
    }
    for (void* object : holds) {
        std::string name;
        for (const auto& c : candidates(page))
            if (c.second == object)
                name = c.first;
        p.Used.Add({name}, object);
    }
    p.Changed = false;
    SetPending(pendingOf(page), false);
}

// True means the caller may go on, with nothing pending or with the user's consent to drop it. The
// flag itself stays set until showOwner clears it.
bool TConsoleConfigEditor::askPagePending(Page page) {
    return !Pending(pendingOf(page)) || askYes(kPageQuestions[page]);
}

// Choosing the current row asks nothing and keeps the edits. A row out of range selects no owner
// (-1), after which AddEntry, RemoveEntry and UpdateAssignment refuse.
bool TConsoleConfigEditor::SelectOwner(Page page, int row) {
    TAssignmentPage& p = pages_[page];
    if (row == p.Owner)
        return true;
    if (!askPagePending(page))
        return false;
    p.Owner = row >= 0 && row < p.Owners.Count() ? row : -1;
    showOwner(page);
    return true;
}

bool TConsoleConfigEditor::AddEntry(Page page, int availableRow) {
    TAssignmentPage& p = pages_[page];
    if (p.Owner < 0 || availableRow < 0 || availableRow >= p.Available.Count())
        return false;
    // Copied before the removal, since Remove shifts the later rows and availableRow would then
    // name another entry.
    p.Used.Add({p.Available.CellText(availableRow, 0)}, p.Available.Object(availableRow));
    p.Available.Remove(availableRow);
    p.Changed = true;
    SetPending(pendingOf(page), true);
    return true;
}

bool TConsoleConfigEditor::RemoveEntry(Page page, int usedRow) {
    TAssignmentPage& p = pages_[page];
    if (p.Owner < 0 || usedRow < 0 || usedRow >= p.Used.Count())
        return false;
    p.Available.Add({p.Used.CellText(usedRow, 0)}, p.Used.Object(usedRow));
    p.Used.Remove(usedRow);
    p.Changed = true;
    SetPending(pendingOf(page), true);
    return true;
}

// Replaces what the selected owner holds with the Used rows. Queues become skill links; groups
// become both a pointer list on the owner and allocation rows in the graph, and the two must
// agree. A false result leaves the owner and the allocations as they were.
bool TConsoleConfigEditor::UpdateAssignment(Page page) {
    assertMainThread();
    TAssignmentPage& p = pages_[page];
    if (p.Owner < 0 || p.Owner >= p.Owners.Count())
        return false;
    void* owner = p.Owners.Object(p.Owner);
    std::vector<void*> used;
    for (int i = 0; i < p.Used.Count(); ++i)
        used.push_back(p.Used.Object(i));
    if (page == OperatorQueues) {
        auto& op = *static_cast<TQDXAgentDetails*>(owner);
        // The links are rebuilt from nothing, so the service queue's skill has to be linked again
        // here, ahead of the skills of the queues in Used.
        queue_pairs::ClearAgentSkills(op);
        if (TQDXQueueDetails* service = graph_->Queues.FindByRef(kServiceQueueRef))
            if (TQDXSkillDetails* skill = queue_pairs::SystemSkill(*service))
                queue_pairs::LinkAgentSkill(op, *skill, 1);
        for (void* object : used)
            if (TQDXSkillDetails* skill = queue_pairs::SystemSkill(*static_cast<TQDXQueueDetails*>(object)))
                queue_pairs::LinkAgentSkill(op, *skill, 1);
    } else {
        // The filter supplies the allocation type, so it is found before anything changes: first
        // on the routing queue, then on its companion. Without a match the update is refused.
        TQDXQueueFilter* filter = nullptr;
        if (page == RouteGroups) {
            auto* item = static_cast<TQDXQueueFilterItem*>(owner);
            if (routingQueue_ != nullptr) {
                filter = FindQueueFilterByRef(*routingQueue_->Filters, item->FilterRef);
                if (filter == nullptr)
                    if (TQDXQueueDetails* companion = Companion(routingQueue_))
                        filter = FindQueueFilterByRef(*companion->Filters, item->FilterRef);
            }
            if (filter == nullptr)
                return false;
        }
        // Every reference first: no allocation is made with an empty or failed one.
        std::vector<std::string> refs;
        for (size_t i = 0; i < used.size(); ++i) {
            refs.push_back(newRef(kAllocationRefKind));
            if (refs.back() == kUniqueFailed) {
                inform(kNoReferenceMessage);
                return false;
            }
        }
        TDirectoryGroupList& groups = graph_->DirectoryGroups;
        const std::string type = page == OperatorPageGroups ? "PAGE" : "";
        std::string targetRef, allocationType;
        std::vector<TDirectoryGroup*>* list = nullptr;
        TGroupAllocationsList* allocations = nullptr;
        if (page == RouteGroups) {
            auto* item = static_cast<TQDXQueueFilterItem*>(owner);
            targetRef = item->ItemRef;
            allocationType = filter->FilterType;
            list = &item->DirectoryGroups;
            allocations = &groups.RouteAllocations;
        } else {
            auto* op = static_cast<TQDXAgentDetails*>(owner);
            targetRef = op->AgentRef;
            allocationType = "CNSLA";
            list = page == OperatorPageGroups ? &op->PageGroups : &op->DirectoryGroups;
            allocations = &groups.ConsoleAllocations;
        }
        list->clear();
        // An operator's page groups and directory groups share ConsoleAllocations and the same
        // AgentRef; passing type tells the two pages' rows apart.
        DeleteGroupAllocations(*allocations, targetRef, type);
        for (size_t i = 0; i < used.size(); ++i) {
            auto* group = static_cast<TDirectoryGroup*>(used[i]);
            auto allocation = std::make_unique<TDirGroupAllocation>();
            allocation->AllocationRef = refs[i];
            allocation->Group = group;
            allocation->AllocationType = allocationType;
            allocation->TargetRef = targetRef;
            allocations->Add(std::move(allocation));
            list->push_back(group);
        }
    }
    // Must run after the new links are stored, because ownerCount reads them, and while p.Owner
    // still names the updated row.
    p.Owners.SetCell(p.Owner, 1, ownerCount(page, owner));
    // The selection moves to the first owner.
    p.Owner = p.Owners.Count() > 0 ? 0 : -1;
    showOwner(page);
    modified_ = true;
    return true;
}

std::vector<TQDXQueueDetails*> TConsoleConfigEditor::RoutingQueues() const {
    std::vector<TQDXQueueDetails*> out;
    for (const auto& queue : graph_->Queues) {
        const std::string type = trimmed(queue->QueueType);
        if (type == "CNSLQ" || type == "CONDQ" || type == "AUTO")
            out.push_back(queue.get());
    }
    return out;
}

// The question comes before routingQueue_ changes, so a No keeps the old queue, its owners and the
// edit together. A null queue is accepted and empties the owner list.
bool TConsoleConfigEditor::SelectRoutingQueue(TQDXQueueDetails* queue) {
    if (!askPagePending(RouteGroups))
        return false;
    routingQueue_ = queue;
    fillOwners(RouteGroups);
    return true;
}

} // namespace admin
