// The routines the console and application queue editors share for their queue pairs: a queue
// with its companion call queue, its system skill and its location filter. Internal to the
// library. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/config_graphs.h"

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

// Links the queue (and the skill's list) to the skill at `level`.
void LinkQueueSkill(TQDXQueueDetails& queue, TQDXSkillDetails& skill, int32_t level);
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
// Frees and removes the skill from the list (its links are the caller's concern).
void EraseSkill(TQDXSkillList& skills, const TQDXSkillDetails* skill);
// Frees and removes the queue of the trimmed reference, its skill links taken out of their
// skills; false when there is none.
bool DeleteQueue(TQDXQueueList& queues, std::string_view ref);
// Frees and removes the skill, with every agent's and queue's link to it.
void DeleteSkill(TQDXSkillList& skills, TQDXQueueList& queues, TQDXAgentList& agents,
                 TQDXSkillDetails* skill);
// The skill of the queue's first link, or nullptr.
TQDXSkillDetails* SystemSkill(const TQDXQueueDetails& queue);
// Frees and removes the filter item, and its filter when it is left empty.
void DeleteFilterItem(TQDXQueueFiltersList& filters, TQDXQueueFilterItem* item);

} // namespace queue_pairs
} // namespace admin
