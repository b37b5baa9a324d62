// The two skill pages the ACD and web queue editors share: "Agent  Skills" (the agents' levels in
// the editor's skills) and the skill-set templates (named sets of skills and levels). Qt-free:
// each editor sets a page up with its process type, agent option or template type, where its
// page differs, and its frame (pending flag, `Modified`, questions, references, focus, log). The
// editors' views show what the pages hold. See docs/admin.md "The editors". Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// What an editor's frame gives one of its skill pages.
struct TSkillPageFrame {
    // The editor's listed skills, by name.
    std::function<std::vector<TQDXSkillDetails*>()> OfferedSkills;
    // The pending flag the page asks about (agent skills; the skill for the templates).
    std::function<bool()> Pending;
    std::function<void(bool)> SetPending;
    std::function<void()> SetModified;
    // The editor's pending questions (6 go on, 7 stay).
    std::function<int()> ConfirmAbandonChanges;
    std::function<std::string(int kind)> NewRef;
    std::function<void(const std::string& control)> Focus;
    std::function<void(const std::string& line)> WriteLog;
};

// Where the editors' "Agent  Skills" pages differ.
struct TAgentSkillsSetup {
    // The skills counted and listed ("TEL", "INT") and the agent option of the agents listed.
    std::string ProcessType;
    bool TQDXAgentOptions::*Option = nullptr;
    // "&Add " and "&Remove" set `Modified`, else only "&Update" does.
    bool EditsModify = true;
    // "&Update" lists the agent again, else the lists stay as they are.
    bool UpdateRelists = true;
};

class TAgentSkillsPage {
public:
    TAgentSkillsPage(TAgentSkillsSetup setup, TSkillPageFrame frame);

    // The agents of login type "AGT" with the option ("Agent Name", "Skill count"), the current
    // agent's listed skills ("Agent Skills", "Skill Level"; the record is the link) and the listed
    // skills it lacks.
    TEditorRows& AgentRows() { return agentRows_; }
    TEditorRows& AgentSkillRows() { return agentSkillRows_; }
    TEditorRows& AvailableSkillRows() { return availableSkillRows_; }
    void Fill(const TQDXAgentList& agents);
    TQDXAgentDetails* CurrentAgent() const { return agent_; }
    // After the pending questions (whose Yes reverts the agent's unapplied links); false when
    // the user stayed.
    bool SelectAgentRow(int row);
    bool AddAgentSkill(int availableRow, const std::string& levelText);
    bool RemoveAgentSkill(int assignedRow);
    bool SetAgentSkillLevel(int assignedRow, const std::string& levelText);
    bool UpdateAgentSkills();
    // The links as they were when the agent was chosen, on both sides of each link.
    void RevertAgentSkills();
    // The links kept as they are now: a later revert leaves them.
    void ForgetCopy();
    // The links whose skill has the page's process type; "No skills" without one.
    std::string SkillCountText(const TQDXAgentDetails& agent) const;

private:
    void fillLists();
    void selectAgent(TQDXAgentDetails* agent);
    void recount(const TQDXAgentDetails& agent);
    void edited();

    TAgentSkillsSetup s_;
    TSkillPageFrame f_;
    TEditorRows agentRows_{{"Agent Name", "Skill count"}};
    TEditorRows agentSkillRows_{{"Agent Skills", "Skill Level"}};
    TEditorRows availableSkillRows_{{"Available Skills"}};
    TQDXAgentDetails* agent_ = nullptr;
    // The current agent's links as they were when it was chosen: skill and level.
    std::vector<std::pair<TQDXSkillDetails*, int32_t>> copy_;
    bool haveCopy_ = false;
};

// Where the editors' skill-set template pages differ.
struct TSkillTemplatesSetup {
    // "CALL" or "DATA": the templates listed and made.
    std::string TemplateType;
    // A rename without a change of skills must give a name no template has.
    bool RenameChecked = true;
    // A new template and its items are written to the operation log.
    bool LogNew = true;
    // A name edit sets `Modified`.
    bool NameEditModifies = false;
};

class TSkillTemplatesPage {
public:
    static constexpr int kTemplateRefKind = 38;

    TSkillTemplatesPage(TSkillTemplatesSetup setup, TSkillPageFrame frame);

    // The templates of the type ("Templates", by name), the shown template's listed skills
    // ("Skills", "Skill Level"; the record is the skill) and the listed skills it lacks.
    TEditorRows& TemplateRows() { return templateRows_; }
    TEditorRows& TemplateSkillRows() { return skillRows_; }
    TEditorRows& TemplateAvailableRows() { return availableRows_; }
    // The templates of the graph's list (which the page keeps) shown, the first selected.
    void Fill(TSkillTemplateList& templates);
    TSkillTemplate* CurrentTemplate() const { return template_; }
    bool TemplateIsNew() const { return isNew_; }
    bool TemplateChanged() const { return changed_; }
    std::string TemplateName;
    // The template's name and skills shown (null: none).
    void ShowSkillTemplate(TSkillTemplate* skillTemplate);
    // The questions of a pending skill and a pending template; 6 to go on, 7 to stay.
    int ConfirmTemplateAbandon();
    bool SelectTemplateRow(int row);
    void TemplateNameEdited();
    void NewTemplate();
    bool AddTemplateSkill(int availableRow, const std::string& levelText);
    bool RemoveTemplateSkill(int assignedRow);
    bool UpdateTemplate();
    bool DeleteTemplate();
    // The templates of the type, by name.
    std::vector<TSkillTemplate*> Templates() const;

private:
    void refreshRows();
    bool refuseName(const char* text);
    void edited();

    TSkillTemplatesSetup s_;
    TSkillPageFrame f_;
    TSkillTemplateList* list_ = nullptr;
    TEditorRows templateRows_{{"Templates"}};
    TEditorRows skillRows_{{"Skills", "Skill Level"}};
    TEditorRows availableRows_{{"Available Skills"}};
    TSkillTemplate* template_ = nullptr;
    bool isNew_ = false, changed_ = false, skillsChanged_ = false;
};

} // namespace admin
