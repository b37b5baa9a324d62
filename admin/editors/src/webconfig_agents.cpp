// The web queue editor's "Agent  Skills" page (webconfig.h): the web agents' levels in the web
// skills. See docs/admin.md "The web queue editor".
#include <algorithm>

#include "admin/admin_context.h"
#include "admin/editor_boxes.h"
#include "admin/webconfig.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::trimmed;

namespace {

// Both fields are trimmed before the comparison, so a padded "INT " still counts as "INT". A skill
// whose SystemSkill is "Y" is refused whatever its process type.
bool webSkill(const TQDXSkillDetails& skill) {
    return trimmed(skill.SystemSkill) != "Y" && trimmed(skill.ProcessType) == "INT";
}

} // namespace

std::string TWebConfigEditor::SkillCountText(const TQDXAgentDetails& agent) {
    return queue_pairs::SkillCountText(agent, "INT");
}

// Rebuilds the page from the graph and ends on the first agent, or on none when the list is empty.
// The pending flag is cleared last because filling the page is not an edit.
void TWebConfigEditor::FillAgentSkillsPage() {
    agentRows_.Clear();
    const std::vector<TQDXAgentDetails*> agents =
        queue_pairs::SkillAgents(graph_->Agents, &TQDXAgentOptions::WebInd);
    for (TQDXAgentDetails* agent : agents)
        agentRows_.Add({trimmed(agent->FullName), SkillCountText(*agent)}, agent);
    selectAgent(agents.empty() ? nullptr : agents.front());
    SetPending(WebPending::AgentSkills, false);
}

// The two lists hold different objects: an assigned row carries the link, an available row the
// skill itself. The casts in AddAgentSkill and RemoveAgentSkill depend on this. With no agent both
// lists stay empty.
void TWebConfigEditor::fillAgentSkillLists() {
    agentSkillRows_.Clear();
    availableSkillRows_.Clear();
    if (agent_ == nullptr)
        return;
    for (const auto& link : agent_->Skills)
        if (link->Skill != nullptr && webSkill(*link->Skill))
            agentSkillRows_.Add(
                {trimmed(link->Skill->SkillName), TQDXConfigEditor::LevelText(link->SkillLevel)}, link.get());
    // A skill counts as held when a link points to the same object, so the comparison is by
    // address and not by name.
    for (TQDXSkillDetails* skill : OfferedSkills()) {
        bool held = false;
        for (const auto& link : agent_->Skills)
            held = held || link->Skill == skill;
        if (!held)
            availableSkillRows_.Add({trimmed(skill->SkillName)}, skill);
    }
}

// The copy is taken before any edit, since AddAgentSkill, RemoveAgentSkill and SetAgentSkillLevel
// change the agent's own links at once and RevertAgentSkills needs the earlier state.
void TWebConfigEditor::selectAgent(TQDXAgentDetails* agent) {
    agent_ = agent;
    agentCopy_ = agent != nullptr ? queue_pairs::CopyAgentSkills(*agent) : queue_pairs::TAgentSkillCopy{};
    haveAgentCopy_ = agent != nullptr;
    fillAgentSkillLists();
}

void TWebConfigEditor::recountAgentRow(const TQDXAgentDetails& agent) {
    const int row = agentRows_.RowOf(&agent);
    if (row >= 0)
        agentRows_.SetCell(row, 1, SkillCountText(agent));
}

bool TWebConfigEditor::SelectAgentRow(int row) {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    selectAgent(row >= 0 && row < agentRows_.Count() ? static_cast<TQDXAgentDetails*>(agentRows_.Object(row))
                                                     : nullptr);
    // Every row is recounted, not just the new one, so the row being left also shows the links its
    // agent has now.
    for (int i = 0; i < agentRows_.Count(); ++i)
        recountAgentRow(*static_cast<TQDXAgentDetails*>(agentRows_.Object(i)));
    SetPending(WebPending::AgentSkills, false);
    return true;
}

bool TWebConfigEditor::AddAgentSkill(int availableRow, const std::string& levelText) {
    if (agent_ == nullptr || availableRow < 0 || availableRow >= availableSkillRows_.Count())
        return false;
    auto* skill = static_cast<TQDXSkillDetails*>(availableSkillRows_.Object(availableRow));
    queue_pairs::LinkAgentSkill(*agent_, *skill, TQDXConfigEditor::LevelNumber(levelText));
    // The added skill has to move from the available list to the assigned one, so both are
    // refilled from the links.
    fillAgentSkillLists();
    SetPending(WebPending::AgentSkills, true);
    recountAgentRow(*agent_);
    return true;
}

bool TWebConfigEditor::RemoveAgentSkill(int assignedRow) {
    if (agent_ == nullptr || assignedRow < 0 || assignedRow >= agentSkillRows_.Count())
        return false;
    // The count covers the rows shown, which are web skills only. An agent with one web skill and
    // two others is still asked before the web skill goes.
    if (agentSkillRows_.Count() == 1 && !askYes(kNoSkillsQuestion))
        return false;
    auto* link = static_cast<TQDXAgentSkill*>(agentSkillRows_.Object(assignedRow));
    for (int i = 0; i < agent_->Skills.Count(); ++i)
        if (agent_->Skills.Items(i) == link) {
            // The link is unlinked while it still exists; Delete then takes it out of the agent's
            // list. The loop must stop there, because the indexes have shifted.
            queue_pairs::UnlinkAgentSkill(*link);
            agent_->Skills.Delete(i);
            break;
        }
    // The rows hold raw link pointers, so they are rebuilt at once to drop the one just deleted.
    fillAgentSkillLists();
    SetPending(WebPending::AgentSkills, true);
    recountAgentRow(*agent_);
    return true;
}

bool TWebConfigEditor::SetAgentSkillLevel(int assignedRow, const std::string& levelText) {
    if (assignedRow < 0 || assignedRow >= agentSkillRows_.Count())
        return false;
    auto* link = static_cast<TQDXAgentSkill*>(agentSkillRows_.Object(assignedRow));
    link->SkillLevel = TQDXConfigEditor::LevelNumber(levelText);
    // The cell is written from the stored number, not from the typed text, so the row shows the
    // level as it was understood.
    agentSkillRows_.SetCell(assignedRow, 1, TQDXConfigEditor::LevelText(link->SkillLevel));
    SetPending(WebPending::AgentSkills, true);
    return true;
}

bool TWebConfigEditor::UpdateAgentSkills() {
    assertMainThread();
    if (!Pending(WebPending::AgentSkills))
        return false;
    // The links already carry the edits, so applying them means marking the configuration as
    // modified and taking a new copy.
    modified_ = true;
    SetPending(WebPending::AgentSkills, false);
    // The applied links are the ones a later revert goes back to.
    agentCopy_ = agent_ != nullptr ? queue_pairs::CopyAgentSkills(*agent_) : queue_pairs::TAgentSkillCopy{};
    haveAgentCopy_ = agent_ != nullptr;
    return true;
}

void TWebConfigEditor::RevertAgentSkills() {
    if (!Pending(WebPending::AgentSkills) || !haveAgentCopy_ || agent_ == nullptr)
        return;
    // The links go back first, so that the recount below reads the restored set.
    queue_pairs::RestoreAgentSkills(*agent_, agentCopy_);
    agentCopy_.clear();
    haveAgentCopy_ = false;
    recountAgentRow(*agent_);
    SetPending(WebPending::AgentSkills, false);
}

} // namespace admin
