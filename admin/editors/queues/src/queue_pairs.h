// The routines the console and application queue editors share for their queue pairs: a queue
// with its companion call queue, its system skill and its location filter. Internal to the
// library. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/tables/config_graphs.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;

namespace queue_pairs {

// A reference of the kind, or kUniqueFailed when the allocator failed or gave nothing.
std::string NewRef(TQDXSQLMaster& master, int kind);
// The companion's name: the queue's followed by " Call Queue", cut to 30.
std::string CallQueueName(std::string_view name);
// The location filter's route tag: the queue's name followed by " Routing for Queue", cut to 30.
std::string LocationRouteTag(std::string_view name);
// ChangedQueues of the context: adds the trimmed reference once; takes it out.
void MarkChanged(TAdminContext& context, const std::string& ref);
void ForgetChanged(TAdminContext& context, const std::string& ref);

// The queue's "QUEM" filter follows its location: taken or made, its item the one holding the
// previous location or a new one in the default resource group; an empty location deletes it.
// A filter or item whose reference cannot be had is not made (the message is shown); answers the
// item, or nullptr when there is none.
TQDXQueueFilterItem* UpdateLocationFilter(TQDXSQLMaster& master, TQDXQueueDetails& queue,
                                          const std::string& oldLocation, const TQDXReasonCodeList& reasons,
                                          const TResourceGroupList& groups);

// A queue's pre-queue device follows its location (under "Queue PreQ Locations", which the
// caller checks): the device of the old number takes the new one in every resource group, or goes
// when the new one is empty; with none moved, a new location gets a device of the default group,
// its reference from `newRef` (kUniqueFailed: none is made, the message is shown). Nothing for an
// unchanged location.
void MovePreQueueDevice(TResourceGroupList& groups, const std::string& oldLocation,
                        const std::string& location, const std::function<std::string()>& newRef);

// Links the queue (and the skill's list) to the skill at `level`.
void LinkQueueSkill(TQDXQueueDetails& queue, TQDXSkillDetails& skill, int32_t level);
// The queue's links, taken out of their skills, freed; then, with a skill, the queue linked to
// it at level 1.
void SetQueueSkill(TQDXQueueDetails& queue, TQDXSkillDetails* skill);
// Links the agent (and the skill's list) to the skill at `level`.
void LinkAgentSkill(TQDXAgentDetails& agent, TQDXSkillDetails& skill, int32_t level);
// Frees the agent's links, taking each out of its skill first.
void ClearAgentSkills(TQDXAgentDetails& agent);
// Takes the link out of its skill's list (the agent still owns it).
void UnlinkAgentSkill(TQDXAgentSkill& link);

// The skill and level of each of an agent's links, as the skill pages keep them to revert to.
using TAgentSkillCopy = std::vector<std::pair<TQDXSkillDetails*, int32_t>>;
TAgentSkillCopy CopyAgentSkills(const TQDXAgentDetails& agent);
// The agent's links become the copy's again, both sides of each link (a link without a skill
// stays in the agent alone).
void RestoreAgentSkills(TQDXAgentDetails& agent, const TAgentSkillCopy& copy);

// The skills a skill page lists: not system skills, of the process type ("TEL", "INT").
std::vector<TQDXSkillDetails*> ListedSkills(const TQDXSkillList& skills, std::string_view processType);
// The same sorted by trimmed name, ties in list order.
std::vector<TQDXSkillDetails*> ListedSkillsByName(const TQDXSkillList& skills, std::string_view processType);
// The count column of an agent row: its links to skills of the process type (system skills
// too), "No skills" without one.
std::string SkillCountText(const TQDXAgentDetails& agent, std::string_view processType);
// The agents of login type "AGT" with the option set, by trimmed full name.
std::vector<TQDXAgentDetails*> SkillAgents(const TQDXAgentList& agents, bool TQDXAgentOptions::*option);
// The refusal of a skill's name and description (text and the control to focus), in the checks'
// order; an empty text when they pass. `existing` is the skill edited, null for a new one.
std::pair<const char*, const char*> SkillFieldsRefusal(const std::string& name,
                                                       const std::string& description,
                                                       const TQDXSkillDetails* existing,
                                                       const TQDXSkillList& skills);
// Why a skill cannot be deleted (the text shown), or null when nothing uses it. Template use
// is checked first or last, as the editor asks.
const char* SkillInUse(const TQDXSkillDetails& skill, const TSkillTemplateList& templates,
                       const TQDXAgentList& agents, const TQDXQueueList& queues, bool templatesFirst);
// The skill template page's two lists: of the offered skills, those the template holds
// ("Skills", "Skill Level"; the record is the skill) and the others.
void FillTemplateSkillRows(const TSkillTemplate* skillTemplate, const std::vector<TQDXSkillDetails*>& offered,
                           TEditorRows& assigned, TEditorRows& available);
// A skill moved between the template page's lists: to the template at the typed level (refused,
// with its message, when none is typed), or back to the available skills. False when nothing
// was moved.
bool AddTemplateSkillRow(TEditorRows& available, TEditorRows& assigned, int availableRow,
                         const std::string& levelText);
bool RemoveTemplateSkillRow(TEditorRows& assigned, TEditorRows& available, int assignedRow);
// The sorted users of a skill template page: agents of the filter, by trimmed full name.
std::vector<TQDXAgentDetails*> AgentsByName(const TQDXAgentList& agents,
                                            const std::function<bool(const TQDXAgentDetails&)>& wanted);
// Frees the template from the list.
void FreeSkillTemplate(TSkillTemplateList& list, const TSkillTemplate* skillTemplate);

// Frees and removes the skill from the list (its links are the caller's concern).
void EraseSkill(TQDXSkillList& skills, const TQDXSkillDetails* skill);
// Frees and removes the queue of the trimmed reference, its skill links taken out of their
// skills; false when there is none.
bool DeleteQueue(TQDXQueueList& queues, std::string_view ref);
// Frees and removes the skill, with every agent's and queue's link to it.
void DeleteSkill(TQDXSkillList& skills, TQDXQueueList& queues, TQDXAgentList& agents,
                 TQDXSkillDetails* skill);
// The queues of the filter, by trimmed name, ties in list order.
std::vector<TQDXQueueDetails*> QueuesByName(const TQDXQueueList& queues,
                                            const std::function<bool(const TQDXQueueDetails&)>& wanted);
// The queues of the type ("ACDQ", "APPQ", ...), by trimmed name.
std::vector<TQDXQueueDetails*> QueuesOfType(const TQDXQueueList& queues, std::string_view type);
// The resource group a filter item shows: its own, else for a location ("QUEM") item the
// default group; null for none.
TResourceGroup* FilterItemGroup(const TQDXQueueFilterItem& item, const TResourceGroupList& groups);
// The skill of the queue's first link, or nullptr.
TQDXSkillDetails* SystemSkill(const TQDXQueueDetails& queue);
// Frees and removes the filter item, and its filter when it is left empty.
void DeleteFilterItem(TQDXQueueFiltersList& filters, TQDXQueueFilterItem* item);

// A new item (its fields the caller's) of `filter`, the owner's filter of the type: with none,
// a filter of the type is made in the owner (its type cut to typeLength, of the process type).
// Both references are had first, so that nothing is made with a failed one: the message is shown
// and null answered. `filterMade` tells of a filter made.
TQDXQueueFilterItem* AddFilterItem(TQDXQueueDetails& owner, TQDXQueueFilter* filter,
                                   const TQDXReasonCodeDetails& type, std::string_view processType,
                                   size_t typeLength, const std::function<std::string(int kind)>& newRef,
                                   bool* filterMade = nullptr);
// The DDI or CLI entry of a filter item's number: DDI for the types "DDIE", "DDIM", "AGTM",
// "AGTL", "QUEM" and "TNM", CLI for "CLIE" and "CLIM", nothing for the others. An entry that
// matches the trimmed number (by its leading digits) stays, given the item's route tag when
// `retag` (and, for CLI, no reference data); else the entry of `previousNumber`, when given and
// found, takes the number and tag; else a new entry is added. A reference that cannot be had is
// told and adds nothing.
void UpdateNumberTables(TQDXDDINumbersList& ddi, TQDXCLINumbersList& cli, const TQDXQueueFilterItem& item,
                        std::string_view filterType, const std::string& previousNumber, bool retag,
                        const std::function<std::string(int kind)>& newRef);

// The checks before a queue (its trimmed reference) is deleted, each refusal shown; true when
// refused. The system's default destination first and then its default break hours destination
// (`breakHours`): with `bothDefaults` both are shown when both hold, else the first stops. Then,
// with `agents`, the first forwarding of an agent to the queue.
bool RefuseQueueDelete(const TQDXDefaultDetails& defaults, const std::string& ref, bool breakHours,
                       bool bothDefaults, const TQDXAgentList* agents);

// Why an item of the filter type cannot be deleted: the default queue, queue location and default
// data filters stay. Null for the others.
const char* FixedFilterRefusal(std::string_view type);

} // namespace queue_pairs
} // namespace admin
