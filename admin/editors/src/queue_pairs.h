// The routines the console and application queue editors share for their queue pairs: a queue
// with its companion call queue, its system skill and its location filter. Internal to the
// library. Main thread only.
#pragma once

#include <string>
#include <string_view>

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
