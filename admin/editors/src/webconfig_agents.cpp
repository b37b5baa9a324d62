// The web queue editor's "Agent  Skills" page (webconfig.h): the web agents' levels in the web
// skills. See docs/admin.md "The web queue editor".
#include <algorithm>

#include "admin/admin_context.h"
#include "admin/editor_boxes.h"
#include "admin/webconfig.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::trimmed;

namespace {

bool webSkill(const TQDXSkillDetails& skill) {
    return trimmed(skill.SystemSkill) != "Y" && trimmed(skill.ProcessType) == "INT";
}

void unlinkAgentSkill(TQDXAgentSkill& link) {
    if (link.Skill != nullptr) {
        auto& own = link.Skill->AgentSkills;
        own.erase(std::remove(own.begin(), own.end(), &link), own.end());
    }
}

} // namespace

std::string TWebConfigEditor::SkillCountText(const TQDXAgentDetails& agent) {
    int count = 0;
    for (const auto& link : agent.Skills)
        if (link->Skill != nullptr && trimmed(link->Skill->ProcessType) == "INT")
            ++count;
    return count == 0 ? "No skills" : std::to_string(count);
}

void TWebConfigEditor::FillAgentSkillsPage() {
    agentRows_.Clear();
    std::vector<TQDXAgentDetails*> agents;
    for (const auto& agent : graph_->Agents)
        if (trimmed(agent->LoginType) == "AGT" && agent->Options && agent->Options->WebInd)
            agents.push_back(agent.get());
    std::stable_sort(agents.begin(), agents.end(), [](const TQDXAgentDetails* a, const TQDXAgentDetails* b) {
        return trimmed(a->FullName) < trimmed(b->FullName);
    });
    for (TQDXAgentDetails* agent : agents)
        agentRows_.Add({trimmed(agent->FullName), SkillCountText(*agent)}, agent);
    selectAgent(agents.empty() ? nullptr : agents.front());
    SetPending(WebPending::AgentSkills, false);
}

void TWebConfigEditor::fillAgentSkillLists() {
    agentSkillRows_.Clear();
    availableSkillRows_.Clear();
    if (agent_ == nullptr)
        return;
    for (const auto& link : agent_->Skills)
        if (link->Skill != nullptr && webSkill(*link->Skill))
            agentSkillRows_.Add(
                {trimmed(link->Skill->SkillName), TQDXConfigEditor::LevelText(link->SkillLevel)}, link.get());
    for (TQDXSkillDetails* skill : OfferedSkills()) {
        bool held = false;
        for (const auto& link : agent_->Skills)
            held = held || link->Skill == skill;
        if (!held)
            availableSkillRows_.Add({trimmed(skill->SkillName)}, skill);
    }
}

void TWebConfigEditor::selectAgent(TQDXAgentDetails* agent) {
    agent_ = agent;
    agentCopy_.clear();
    haveAgentCopy_ = agent != nullptr;
    if (agent != nullptr)
        for (const auto& link : agent->Skills)
            agentCopy_.emplace_back(link->Skill, link->SkillLevel);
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
    for (int i = 0; i < agentRows_.Count(); ++i)
        recountAgentRow(*static_cast<TQDXAgentDetails*>(agentRows_.Object(i)));
    SetPending(WebPending::AgentSkills, false);
    return true;
}

bool TWebConfigEditor::AddAgentSkill(int availableRow, const std::string& levelText) {
    if (agent_ == nullptr || availableRow < 0 || availableRow >= availableSkillRows_.Count())
        return false;
    auto* skill = static_cast<TQDXSkillDetails*>(availableSkillRows_.Object(availableRow));
    auto link = std::make_unique<TQDXAgentSkill>();
    link->Agent = agent_;
    link->Skill = skill;
    link->SkillLevel = TQDXConfigEditor::LevelNumber(levelText);
    skill->AgentSkills.push_back(agent_->Skills.Add(std::move(link)));
    fillAgentSkillLists();
    SetPending(WebPending::AgentSkills, true);
    recountAgentRow(*agent_);
    return true;
}

bool TWebConfigEditor::RemoveAgentSkill(int assignedRow) {
    if (agent_ == nullptr || assignedRow < 0 || assignedRow >= agentSkillRows_.Count())
        return false;
    if (agentSkillRows_.Count() == 1 && !askYes(kNoSkillsQuestion))
        return false;
    auto* link = static_cast<TQDXAgentSkill*>(agentSkillRows_.Object(assignedRow));
    for (int i = 0; i < agent_->Skills.Count(); ++i)
        if (agent_->Skills.Items(i) == link) {
            unlinkAgentSkill(*link);
            agent_->Skills.Delete(i);
            break;
        }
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
    agentSkillRows_.SetCell(assignedRow, 1, TQDXConfigEditor::LevelText(link->SkillLevel));
    SetPending(WebPending::AgentSkills, true);
    return true;
}

bool TWebConfigEditor::UpdateAgentSkills() {
    assertMainThread();
    if (!Pending(WebPending::AgentSkills))
        return false;
    modified_ = true;
    SetPending(WebPending::AgentSkills, false);
    // The applied links are the ones a later revert goes back to.
    agentCopy_.clear();
    if (agent_ != nullptr)
        for (const auto& link : agent_->Skills)
            agentCopy_.emplace_back(link->Skill, link->SkillLevel);
    haveAgentCopy_ = agent_ != nullptr;
    return true;
}

void TWebConfigEditor::RevertAgentSkills() {
    if (!Pending(WebPending::AgentSkills) || !haveAgentCopy_ || agent_ == nullptr)
        return;
    // Both sides of each link, so that a reverted link leaves no trace in its skill.
    for (const auto& link : agent_->Skills)
        unlinkAgentSkill(*link);
    agent_->Skills.Clear();
    for (const auto& [skill, level] : agentCopy_) {
        auto link = std::make_unique<TQDXAgentSkill>();
        link->Agent = agent_;
        link->Skill = skill;
        link->SkillLevel = level;
        TQDXAgentSkill* added = agent_->Skills.Add(std::move(link));
        if (skill != nullptr)
            skill->AgentSkills.push_back(added);
    }
    agentCopy_.clear();
    haveAgentCopy_ = false;
    recountAgentRow(*agent_);
    SetPending(WebPending::AgentSkills, false);
}

} // namespace admin
