/*
 * Edits the in-memory configuration records behind the queue, skill and filter editors, and
 * decides when a delete must be refused. A skill link is owned by its queue or agent, while the
 * skill holds a plain pointer to the same link, so the two sides are made together and the skill's
 * pointer goes before the link is freed, unless the skill itself is going. Routines that add
 * records obtain their references first and stop on kUniqueFailed, leaving the lists as they were.
 * Lists are handed out as borrowed pointers, usable while the configuration still owns the
 * records. The refusal checks delete nothing themselves; a caller runs them before the matching
 * delete routine.
 */
#include "queue_pairs.h"

#include <algorithm>
#include <array>
#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/graph_routines.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"

namespace admin::queue_pairs {

using editor_detail::inform;
using editor_detail::trimmed;

// Starts from failure, so a call that returns without touching the flag still counts as failed.
// The blank test works on a trimmed copy, but the reference is returned untrimmed.
std::string NewRef(TQDXSQLMaster& master, int kind) {
    bool failed = true;
    std::string ref;
    try {
        master.GetUniqueNumber(kind, failed, ref);
    } catch (const std::exception&) {
        // Set again because the call may have cleared the flag before it threw.
        failed = true;
    }
    return failed || trimmed(ref).empty() ? std::string(kUniqueFailed) : ref;
}

// The suffix is 11 characters, so a name of up to 19 keeps it whole; a name of 25 characters ends
// in " Call" after the cut. The name is not trimmed here.
std::string CallQueueName(std::string_view name) {
    return (std::string(name) + " Call Queue").substr(0, 30);
}

// The suffix is 18 characters, so it stays whole up to a trimmed name of 12. "Customer Support"
// (16) gives 34 characters, cut to "Customer Support Routing for Q".
std::string LocationRouteTag(std::string_view name) {
    return (trimmed(name) + " Routing for Queue").substr(0, 30);
}

void MarkChanged(TAdminContext& context, const std::string& ref) {
    const std::string key = trimmed(ref);
    // A blank reference is dropped silently, and the search keeps a queue edited several times
    // down to one entry.
    if (!key.empty() && std::find(context.ChangedQueues.begin(), context.ChangedQueues.end(), key) ==
                            context.ChangedQueues.end())
        context.ChangedQueues.push_back(key);
}

void ForgetChanged(TAdminContext& context, const std::string& ref) {
    const std::string key = trimmed(ref);
    context.ChangedQueues.erase(std::remove(context.ChangedQueues.begin(), context.ChangedQueues.end(), key),
                                context.ChangedQueues.end());
}

void MovePreQueueDevice(TResourceGroupList& groups, const std::string& oldLocation,
                        const std::string& location, const std::function<std::string()>& newRef) {
    // The two locations are compared exactly as given, so a difference in spaces alone counts as a
    // move.
    if (oldLocation == location)
        return;
    bool moved = false;
    if (!oldLocation.empty() && groups.IsPreQueueDevice(oldLocation)) {
        if (location.empty()) {
            groups.RemoveDevice("PREQ", oldLocation);
            return;
        }
        // When no device takes the new number, `moved` stays false and control falls through to
        // making a device, just as if there had been no old location.
        moved = groups.ChangeDeviceNumber("PREQ", oldLocation, location);
    }
    TResourceGroup* group = groups.DefaultGroup;
    if (moved || location.empty() || group == nullptr)
        return;
    // The reference is requested last, once it is certain that a device will be made, so the early
    // returns use up no number.
    const std::string ref = newRef();
    if (ref == kUniqueFailed) {
        inform(kNoReferenceMessage);
        return;
    }
    auto device = std::make_unique<TQDXDeviceDetails>();
    device->DeviceName = location;
    device->DeviceType = "PREQ";
    device->DeviceRef = ref;
    device->ResourceGroupRef = group->ResourceGroupRef;
    group->Devices.PreQueueDevices.Add(std::move(device));
}

// `queue` must already carry its new location, while `oldLocation` is the key that finds the
// existing item. queue.Filters is dereferenced unchecked, so it must be set.
TQDXQueueFilterItem* UpdateLocationFilter(TQDXSQLMaster& master, TQDXQueueDetails& queue,
                                          const std::string& oldLocation, const TQDXReasonCodeList& reasons,
                                          const TResourceGroupList& groups) {
    const std::string location = trimmed(queue.QueueLocation);
    if (location.empty()) {
        DeleteQueueFilterByType(*queue.Filters, "QUEM");
        return nullptr;
    }
    TQDXQueueFilter* filter = FindQueueFilterByType(*queue.Filters, "QUEM");
    // An old location that matches no item leaves this null, and a new item is then added beside
    // those the filter already has.
    TQDXQueueFilterItem* item =
        filter == nullptr ? nullptr : FindFilterItemByData(filter->Items, oldLocation);
    // Both references first: a filter without its item is not left behind.
    const std::string filterRef =
        filter != nullptr ? filter->FilterRef : NewRef(master, TQDXConfigEditor::kFilterRefKind);
    // The second number is not requested when the item exists or the first request failed; the
    // empty string then means "none needed" and passes the check below.
    const std::string itemRef = item != nullptr || filterRef == kUniqueFailed
                                    ? std::string()
                                    : NewRef(master, TQDXConfigEditor::kFilterItemRefKind);
    if (filterRef == kUniqueFailed || itemRef == kUniqueFailed) {
        inform(kNoReferenceMessage);
        return nullptr;
    }
    if (filter == nullptr) {
        auto made = std::make_unique<TQDXQueueFilter>();
        made->FilterRef = filterRef;
        made->OwnerRef = queue.QueueRef;
        filter = queue.Filters->Add(std::move(made));
    }
    if (item == nullptr) {
        auto made = std::make_unique<TQDXQueueFilterItem>(filter);
        made->ItemRef = itemRef;
        // The group is given to a new item alone; an item found by its old location keeps the
        // group it has.
        if (groups.DefaultGroup != nullptr)
            made->ResourceGroupRef = groups.DefaultGroup->ResourceGroupRef;
        item = filter->Items.Add(std::move(made));
    }
    // From here on the fields are written for found and new records alike, so an existing filter
    // also picks up a renamed queue or a changed reason description.
    filter->FilterType = "QUEM";
    filter->ProcessType = "TEL";
    const TQDXReasonCodeDetails* reason = reasons.FindByCode("QUEM");
    // Without a "QUEM" reason code the description is cleared, not left at its former text.
    filter->FilterDesc = reason == nullptr ? std::string() : reason->Description;
    item->FilterRef = filter->FilterRef;
    item->FilterData = location;
    item->RouteTag = LocationRouteTag(queue.QueueName);
    return item;
}

// Add takes ownership and answers the stored link, whose address goes into the skill's list.
// Existing links are not looked at, so a second call for the same pair makes a second link.
void LinkQueueSkill(TQDXQueueDetails& queue, TQDXSkillDetails& skill, int32_t level) {
    auto link = std::make_unique<TQDXQueueSkill>();
    link->Queue = &queue;
    link->Skill = &skill;
    link->SkillLevel = level;
    skill.QueueSkills.push_back(queue.Skills.Add(std::move(link)));
}

void SetQueueSkill(TQDXQueueDetails& queue, TQDXSkillDetails* skill) {
    for (const auto& link : queue.Skills)
        if (link->Skill != nullptr) {
            // The skill's pointers must go while the links still exist: Clear frees the links, and
            // the skill would keep dangling addresses.
            auto& own = link->Skill->QueueSkills;
            own.erase(std::remove(own.begin(), own.end(), link.get()), own.end());
        }
    queue.Skills.Clear();
    // Linking after the clear leaves the queue with exactly one link, even when it was already
    // linked to this same skill.
    if (skill != nullptr)
        LinkQueueSkill(queue, *skill, 1);
}

// The agent counterpart of LinkQueueSkill, with the same ownership and no check for a duplicate.
void LinkAgentSkill(TQDXAgentDetails& agent, TQDXSkillDetails& skill, int32_t level) {
    auto link = std::make_unique<TQDXAgentSkill>();
    link->Agent = &agent;
    link->Skill = &skill;
    link->SkillLevel = level;
    skill.AgentSkills.push_back(agent.Skills.Add(std::move(link)));
}

void ClearAgentSkills(TQDXAgentDetails& agent) {
    for (const auto& link : agent.Skills)
        if (link->Skill != nullptr) {
            // Entries are matched by the link's address, so the links of other agents in the
            // skill's list stay.
            auto& own = link->Skill->AgentSkills;
            own.erase(std::remove(own.begin(), own.end(), link.get()), own.end());
        }
    agent.Skills.Clear();
}

// link.Skill itself stays set; the caller still has to free the link or point it to another skill.
void UnlinkAgentSkill(TQDXAgentSkill& link) {
    if (link.Skill != nullptr) {
        auto& own = link.Skill->AgentSkills;
        own.erase(std::remove(own.begin(), own.end(), &link), own.end());
    }
}

// The copy holds skill pointers, not references, so it can be restored only while those skills
// still exist.
TAgentSkillCopy CopyAgentSkills(const TQDXAgentDetails& agent) {
    TAgentSkillCopy copy;
    for (const auto& link : agent.Skills)
        copy.emplace_back(link->Skill, link->SkillLevel);
    return copy;
}

void RestoreAgentSkills(TQDXAgentDetails& agent, const TAgentSkillCopy& copy) {
    // Both sides of each link: a reverted link left in its skill's list would keep the skill
    // "used by an agent".
    ClearAgentSkills(agent);
    for (const auto& [skill, level] : copy) {
        // Built by hand instead of through LinkAgentSkill, which needs a skill to refer to,
        // whereas a copied entry may have none.
        auto link = std::make_unique<TQDXAgentSkill>();
        link->Agent = &agent;
        link->Skill = skill;
        link->SkillLevel = level;
        TQDXAgentSkill* added = agent.Skills.Add(std::move(link));
        if (skill != nullptr)
            skill->AgentSkills.push_back(added);
    }
}

// Anything but "Y" in SystemSkill, blank included, counts as an ordinary skill. `processType` is
// compared as given and must come without padding.
std::vector<TQDXSkillDetails*> ListedSkills(const TQDXSkillList& skills, std::string_view processType) {
    std::vector<TQDXSkillDetails*> out;
    for (const auto& skill : skills)
        if (trimmed(skill->SystemSkill) != "Y" && trimmed(skill->ProcessType) == processType)
            out.push_back(skill.get());
    return out;
}

std::vector<TQDXSkillDetails*> ListedSkillsByName(const TQDXSkillList& skills, std::string_view processType) {
    std::vector<TQDXSkillDetails*> out = ListedSkills(skills, processType);
    std::stable_sort(out.begin(), out.end(), [](const TQDXSkillDetails* a, const TQDXSkillDetails* b) {
        // Plain character order, so upper case sorts before lower case: "Zebra" comes ahead of
        // "apple".
        return trimmed(a->SkillName) < trimmed(b->SkillName);
    });
    return out;
}

// Counts links: an agent with two "TEL" links and one "INT" link shows "2" on the telephone page's
// type and "1" for "INT".
std::string SkillCountText(const TQDXAgentDetails& agent, std::string_view processType) {
    // System skills count too: the server offers their calls as well.
    int count = 0;
    for (const auto& link : agent.Skills)
        if (link->Skill != nullptr && trimmed(link->Skill->ProcessType) == processType)
            ++count;
    return count == 0 ? "No skills" : std::to_string(count);
}

std::vector<TQDXAgentDetails*> SkillAgents(const TQDXAgentList& agents, bool TQDXAgentOptions::*option) {
    return AgentsByName(agents, [option](const TQDXAgentDetails& agent) {
        // An agent without an Options record is left out; that test must stay ahead of the
        // dereference.
        return trimmed(agent.LoginType) == "AGT" && agent.Options && (*agent.Options).*option;
    });
}

std::pair<const char*, const char*> SkillFieldsRefusal(const std::string& name,
                                                       const std::string& description,
                                                       const TQDXSkillDetails* existing,
                                                       const TQDXSkillList& skills) {
    const std::string trimmedName = trimmed(name);
    if (trimmedName.empty())
        return {"Skill must have a name.\n\rPlease enter a skill name.", "SkillNameEdit"};
    if (trimmed(description).empty())
        return {"Skill must have a description.\n\rPlease enter a skill description.",
                "SkillDescriptionMemo"};
    // An edited skill is checked for duplicates only when its trimmed name changes, so one that
    // already shares its name can still have its description edited. The comparison is
    // case-sensitive: "sales" is accepted beside "Sales".
    if (existing == nullptr || trimmed(existing->SkillName) != trimmedName)
        for (const auto& other : skills)
            if (other.get() != existing && trimmed(other->SkillName) == trimmedName)
                return {"Skill of this name already exists.\n\rPlease enter a unique skill name.",
                        "SkillNameEdit"};
    return {"", ""};
}

const char* SkillInUse(const TQDXSkillDetails& skill, const TSkillTemplateList& templates,
                       const TQDXAgentList& agents, const TQDXQueueList& queues, bool templatesFirst) {
    // A template item naming a deleted skill would be saved pointing at nothing.
    const auto inTemplate = [&] {
        // Templates name a skill by its reference text, whereas agents and queues point to the
        // record, hence the two ways of searching.
        const std::string ref = trimmed(skill.SkillRef);
        for (int i = 0; i < templates.Count(); ++i)
            if (IndexOfSkillTemplateItem(templates.Items(i)->Items, ref) >= 0)
                return true;
        return false;
    };
    constexpr const char* kTemplateUse = "This skill is used by skill template and cannot be deleted.";
    // The flag decides only which text is shown when a skill has several uses; whether the delete
    // is refused does not depend on it.
    if (templatesFirst && inTemplate())
        return kTemplateUse;
    for (const auto& agent : agents)
        for (const auto& link : agent->Skills)
            if (link->Skill == &skill)
                return "This skill is used by an agent and cannot be deleted.";
    for (const auto& queue : queues)
        for (const auto& link : queue->Skills)
            if (link->Skill == &skill)
                return "This skill is used by queue and cannot be deleted.";
    if (!templatesFirst && inTemplate())
        return kTemplateUse;
    return nullptr;
}

// Walks the offered skills, so each lands in exactly one list, and a template item whose skill is
// not offered appears in neither. A null template puts them all in `available`.
void FillTemplateSkillRows(const TSkillTemplate* skillTemplate, const std::vector<TQDXSkillDetails*>& offered,
                           TEditorRows& assigned, TEditorRows& available) {
    assigned.Clear();
    available.Clear();
    for (TQDXSkillDetails* skill : offered) {
        const int at =
            skillTemplate == nullptr ? -1 : IndexOfSkillTemplateItem(skillTemplate->Items, skill->SkillRef);
        if (at < 0)
            available.Add({trimmed(skill->SkillName)}, skill);
        else
            assigned.Add({trimmed(skill->SkillName),
                          TQDXConfigEditor::LevelText(skillTemplate->Items.Items(at)->SkillLevel)},
                         skill);
    }
}

bool AddTemplateSkillRow(TEditorRows& available, TEditorRows& assigned, int availableRow,
                         const std::string& levelText) {
    // A row outside the list, such as -1, is refused without a message.
    if (availableRow < 0 || availableRow >= available.Count())
        return false;
    if (trimmed(levelText).empty()) {
        inform("Skill level cannot be empty");
        return false;
    }
    // The cast relies on rows whose object is a skill record, as FillTemplateSkillRows stores
    // them. The pointer is fetched before the row is removed.
    auto* skill = static_cast<TQDXSkillDetails*>(available.Object(availableRow));
    assigned.Add({trimmed(skill->SkillName), trimmed(levelText)}, skill);
    available.Remove(availableRow);
    return true;
}

bool RemoveTemplateSkillRow(TEditorRows& assigned, TEditorRows& available, int assignedRow) {
    if (assignedRow < 0 || assignedRow >= assigned.Count())
        return false;
    auto* skill = static_cast<TQDXSkillDetails*>(assigned.Object(assignedRow));
    // The level is not carried back, so assigning the skill again needs a level typed anew.
    available.Add({trimmed(skill->SkillName)}, skill);
    assigned.Remove(assignedRow);
    return true;
}

// The predicate runs once per agent in list order, before sorting. The sort is stable, so agents
// with equal names keep that order.
std::vector<TQDXAgentDetails*> AgentsByName(const TQDXAgentList& agents,
                                            const std::function<bool(const TQDXAgentDetails&)>& wanted) {
    std::vector<TQDXAgentDetails*> out;
    for (const auto& agent : agents)
        if (wanted(*agent))
            out.push_back(agent.get());
    std::stable_sort(out.begin(), out.end(), [](const TQDXAgentDetails* a, const TQDXAgentDetails* b) {
        return trimmed(a->FullName) < trimmed(b->FullName);
    });
    return out;
}

void FreeSkillTemplate(TSkillTemplateList& list, const TSkillTemplate* skillTemplate) {
    // Matched by address; a template that is not in this list is left alone. The loop ends at the
    // hit because the indexes shift after the removal.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == skillTemplate) {
            list.Free(i);
            return;
        }
}

void EraseSkill(TQDXSkillList& skills, const TQDXSkillDetails* skill) {
    for (int i = 0; i < skills.Count(); ++i)
        if (skills.Items(i) == skill) {
            skills.Delete(i);
            return;
        }
}

bool DeleteQueue(TQDXQueueList& queues, std::string_view ref) {
    const std::string key = trimmed(ref);
    // A blank key is turned away so that it cannot match a queue whose own reference is blank.
    if (key.empty())
        return false;
    for (int i = 0; i < queues.Count(); ++i) {
        TQDXQueueDetails* q = queues.Items(i);
        if (trimmed(q->QueueRef) != key)
            continue;
        for (const auto& link : q->Skills)
            if (link->Skill != nullptr) {
                // The queue owns these links and they go with it, so its skills must drop their
                // pointers before the delete.
                auto& own = link->Skill->QueueSkills;
                own.erase(std::remove(own.begin(), own.end(), link.get()), own.end());
            }
        queues.Delete(i);
        return true;
    }
    return false;
}

// Links go first, since they point to the skill, and the skill last. Its own QueueSkills and
// AgentSkills are not updated because they disappear with it. The caller's `skill` pointer is
// invalid afterwards.
void DeleteSkill(TQDXSkillList& skills, TQDXQueueList& queues, TQDXAgentList& agents,
                 TQDXSkillDetails* skill) {
    if (skill == nullptr)
        return;
    for (const auto& agent : agents)
        for (int i = agent->Skills.Count() - 1; i >= 0; --i)
            if (agent->Skills.Items(i)->Skill == skill)
                agent->Skills.Delete(i);
    for (const auto& queue : queues)
        for (int i = queue->Skills.Count() - 1; i >= 0; --i)
            if (queue->Skills.Items(i)->Skill == skill)
                queue->Skills.Delete(i);
    EraseSkill(skills, skill);
}

std::vector<TQDXQueueDetails*> QueuesByName(const TQDXQueueList& queues,
                                            const std::function<bool(const TQDXQueueDetails&)>& wanted) {
    std::vector<TQDXQueueDetails*> out;
    for (const auto& queue : queues)
        if (wanted(*queue))
            out.push_back(queue.get());
    std::stable_sort(out.begin(), out.end(), [](const TQDXQueueDetails* a, const TQDXQueueDetails* b) {
        return trimmed(a->QueueName) < trimmed(b->QueueName);
    });
    return out;
}

std::vector<TQDXQueueDetails*> QueuesOfType(const TQDXQueueList& queues, std::string_view type) {
    // The lambda keeps a view of `type`, which is enough because the predicate is used only during
    // this call.
    return QueuesByName(queues,
                        [type](const TQDXQueueDetails& queue) { return trimmed(queue.QueueType) == type; });
}

TResourceGroup* FilterItemGroup(const TQDXQueueFilterItem& item, const TResourceGroupList& groups) {
    TResourceGroup* group = groups.ByKey(trimmed(item.ResourceGroupRef));
    // The default group also stands in when a location item names a group that is not found. An
    // item without a filter gets no such fallback.
    if (group == nullptr && item.Filter != nullptr && trimmed(item.Filter->FilterType) == "QUEM")
        group = groups.DefaultGroup;
    return group;
}

TQDXSkillDetails* SystemSkill(const TQDXQueueDetails& queue) {
    // SetQueueSkill leaves at most one link, so the first is the one it made. That link may itself
    // have no skill, which also answers null.
    return queue.Skills.Count() > 0 ? queue.Skills.Items(0)->Skill : nullptr;
}

void DeleteFilterItem(TQDXQueueFiltersList& filters, TQDXQueueFilterItem* item) {
    // Read before the item is freed, as the filter is still needed afterwards. item->Filter must
    // be set, and the caller's `item` is invalid after the call.
    TQDXQueueFilter* filter = item->Filter;
    for (int i = 0; i < filter->Items.Count(); ++i)
        if (filter->Items.Items(i) == item) {
            filter->Items.Delete(i);
            break;
        }
    if (filter->Items.Count() > 0)
        return;
    for (int i = 0; i < filters.Count(); ++i)
        if (filters.Items(i) == filter) {
            filters.Delete(i);
            return;
        }
}

TQDXQueueFilterItem* AddFilterItem(TQDXQueueDetails& owner, TQDXQueueFilter* filter,
                                   const TQDXReasonCodeDetails& type, std::string_view processType,
                                   size_t typeLength, const std::function<std::string(int kind)>& newRef,
                                   bool* filterMade) {
    const std::string code = trimmed(type.Code);
    const std::string filterRef =
        filter != nullptr ? filter->FilterRef : newRef(TQDXConfigEditor::kFilterRefKind);
    // A failed filter reference is passed on as the item's, so no second number is requested.
    const std::string itemRef =
        filterRef == kUniqueFailed ? filterRef : newRef(TQDXConfigEditor::kFilterItemRefKind);
    if (filterRef == kUniqueFailed || itemRef == kUniqueFailed) {
        inform(kNoReferenceMessage);
        return nullptr;
    }
    // Written only once both references are there; after a failure the caller's flag keeps its
    // earlier value.
    if (filterMade != nullptr)
        *filterMade = filter == nullptr;
    if (filter == nullptr) {
        auto made = std::make_unique<TQDXQueueFilter>();
        made->FilterRef = filterRef;
        made->OwnerRef = owner.QueueRef;
        // With a typeLength of 4, a code of six characters is stored as its first four; a shorter
        // code is kept whole.
        made->FilterType = code.substr(0, typeLength);
        made->FilterDesc = trimmed(type.Description).substr(0, 50);
        made->ProcessType = std::string(processType);
        filter = owner.Filters->Add(std::move(made));
    }
    auto made = std::make_unique<TQDXQueueFilterItem>(filter);
    made->ItemRef = itemRef;
    made->FilterRef = filter->FilterRef;
    return filter->Items.Add(std::move(made));
}

// `filterType` is compared as given, so it must come trimmed. The new number is always looked up
// first, so an entry is not added twice for it.
void UpdateNumberTables(TQDXDDINumbersList& ddi, TQDXCLINumbersList& cli, const TQDXQueueFilterItem& item,
                        std::string_view filterType, const std::string& previousNumber, bool retag,
                        const std::function<std::string(int kind)>& newRef) {
    static constexpr std::array<std::string_view, 6> kDDITypes{"DDIE", "DDIM", "AGTM", "AGTL", "QUEM", "TNM"};
    static constexpr int kDDIRefKind = 8, kCLIRefKind = 9;
    const std::string data = trimmed(item.FilterData);
    const bool isDDI = std::find(kDDITypes.begin(), kDDITypes.end(), filterType) != kDDITypes.end();
    if (isDDI) {
        if (TQDXDDINumberItem* entry = ddi.FindByStrippedNumber(data)) {
            if (retag)
                entry->DDITag = item.RouteTag;
            return;
        }
        // Reached only when the new number has no entry. Changing 5001 to 5002 renumbers the 5001
        // entry, which keeps its UniqueRef; had 5002 existed, the 5001 entry would have stayed
        // untouched. The tag is written here whatever `retag` says.
        if (!previousNumber.empty())
            if (TQDXDDINumberItem* entry = ddi.FindByStrippedNumber(previousNumber)) {
                entry->DDINumber = data;
                // Must change together with DDINumber, because lookups go by the stripped form.
                entry->StrippedNumber = LeadingDigits(data);
                entry->DDITag = item.RouteTag;
                return;
            }
        const std::string ref = newRef(kDDIRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto entry = std::make_unique<TQDXDDINumberItem>();
        entry->UniqueRef = ref;
        entry->DDINumber = data;
        entry->DDITag = item.RouteTag;
        entry->StrippedNumber = LeadingDigits(data);
        ddi.Add(std::move(entry));
    } else if (filterType == "CLIE" || filterType == "CLIM") {
        // `previousNumber` plays no part for CLI: a number without an entry gets a new one, and
        // the entry of the former number stays.
        if (TQDXCLINumberItem* entry = cli.FindByStrippedNumber(data)) {
            if (retag) {
                entry->CLITag = item.RouteTag;
                entry->RefData.clear();
            }
            return;
        }
        const std::string ref = newRef(kCLIRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto entry = std::make_unique<TQDXCLINumberItem>();
        entry->UniqueRef = ref;
        entry->CLINumber = data;
        entry->CLITag = item.RouteTag;
        entry->StrippedNumber = LeadingDigits(data);
        cli.Add(std::move(entry));
    }
}

// `ref` is compared with trimmed values and must itself be trimmed.
bool RefuseQueueDelete(const TQDXDefaultDetails& d, const std::string& ref, bool breakHours,
                       bool bothDefaults, const TQDXAgentList* agents) {
    bool refused = false;
    if (trimmed(d.Default_Redirection_Type) == "RQUE" && trimmed(d.Default_Redirection_Dest) == ref) {
        inform("This queue has been selected as the default destination queue and cannot be deleted.");
        refused = true;
    }
    // With the first refusal already shown, this test runs only under `bothDefaults`; otherwise
    // one message is enough.
    if (breakHours && (bothDefaults || !refused) && trimmed(d.Default_BHDevice_Number) == ref) {
        inform("This queue has been selected as the default break hours destination queue and cannot be "
               "deleted.");
        refused = true;
    }
    // A default destination refusal ends the check here, so agent forwardings are not searched and
    // the user sees no further message.
    if (refused || agents == nullptr)
        return refused;
    // The array order is the search order: when one agent forwards on busy (3) and another
    // immediately (0), the busy message is shown and the other is not.
    static constexpr std::array<std::pair<int, const char*>, 4> kForwardings{{
        {1, "This queue has been selected as the forwarding on no answer destination for agent "},
        {2, "This queue has been selected as the forwarding on not logged in destination for agent "},
        {3, "This queue has been selected as the forwarding on busy destination for agent "},
        {0, "This queue has been selected as the forwarding immediate destination for agent "},
    }};
    for (const auto& [kind, text] : kForwardings)
        if (const TQDXAgentDetails* agent = agents->FindForwardingToQueue(ref, kind)) {
            inform(text + trimmed(agent->LoginName) + " and cannot be deleted");
            return true;
        }
    return false;
}

// The type is matched untrimmed. The texts are literals, so the caller may keep the pointer and
// must not free it.
const char* FixedFilterRefusal(std::string_view type) {
    return type == "NOQM"   ? "You cannot delete the default queue filter."
           : type == "QUEM" ? "You cannot delete the queue location filter."
           : type == "NODM" ? "You cannot delete the default data queue filter."
                            : nullptr;
}

} // namespace admin::queue_pairs
