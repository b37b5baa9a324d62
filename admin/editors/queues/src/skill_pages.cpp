/*
 * Drives two editor pages: one links agents to skills, the other keeps named templates that hold a
 * set of skills. Both reach the editor around them through f_, which carries its pending and
 * modified flags, its questions and the skills on offer. On the agent page an edit goes straight
 * into the agent's own links, and a copy taken when the agent was selected makes a revert
 * possible. On the template page edits live in the row lists and reach the template list only
 * through UpdateTemplate. Each page starts from Fill, which supplies the objects that the rows
 * point at.
 */
#include "admin/queues/skill_pages.h"

#include <algorithm>

#include "admin/base/admin_context.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "platform/clock.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr const char* kDuplicateTemplate = "Skill set template name cannot be duplicated.";

} // namespace

// ---- Agent Skills ----

TAgentSkillsPage::TAgentSkillsPage(TAgentSkillsSetup setup, TSkillPageFrame frame)
    : s_(std::move(setup)), f_(std::move(frame)) {}

std::string TAgentSkillsPage::SkillCountText(const TQDXAgentDetails& agent) const {
    return queue_pairs::SkillCountText(agent, s_.ProcessType);
}

// The first listed agent is selected straight away, so a copy for a revert exists from the start.
// An empty list selects nobody and leaves both skill lists empty. A pending edit is not asked
// about here; its flag is simply cleared.
void TAgentSkillsPage::Fill(const TQDXAgentList& agents) {
    agentRows_.Clear();
    const std::vector<TQDXAgentDetails*> listed = queue_pairs::SkillAgents(agents, s_.Option);
    for (TQDXAgentDetails* agent : listed)
        agentRows_.Add({trimmed(agent->FullName), SkillCountText(*agent)}, agent);
    selectAgent(listed.empty() ? nullptr : listed.front());
    f_.SetPending(false);
}

// Rebuilds both lists, so row numbers taken earlier no longer apply. An assigned row carries the
// link object and an available row the skill itself; the casts in the add, remove and level
// methods rely on that difference.
void TAgentSkillsPage::fillLists() {
    agentSkillRows_.Clear();
    availableSkillRows_.Clear();
    if (agent_ == nullptr)
        return;
    // Links without a skill, to system skills or of another process type stay on the agent but get
    // no row. A row number is therefore not an index into Skills.
    for (const auto& link : agent_->Skills)
        if (link->Skill != nullptr && trimmed(link->Skill->SystemSkill) != "Y" &&
            trimmed(link->Skill->ProcessType) == s_.ProcessType)
            agentSkillRows_.Add(
                {trimmed(link->Skill->SkillName), TQDXConfigEditor::LevelText(link->SkillLevel)}, link.get());
    // Compares with all of the agent's links, those without a row included, so a skill the agent
    // already has is not offered again.
    for (TQDXSkillDetails* skill : f_.OfferedSkills()) {
        bool held = false;
        for (const auto& link : agent_->Skills)
            held = held || link->Skill == skill;
        if (!held)
            availableSkillRows_.Add({trimmed(skill->SkillName)}, skill);
    }
}

// The copy is taken before an edit can touch the links, so it holds the state RevertAgentSkills
// goes back to. haveCopy_ is needed besides the copy because an agent without skills also has an
// empty one.
void TAgentSkillsPage::selectAgent(TQDXAgentDetails* agent) {
    agent_ = agent;
    copy_ = agent != nullptr ? queue_pairs::CopyAgentSkills(*agent) : queue_pairs::TAgentSkillCopy{};
    haveCopy_ = agent != nullptr;
    fillLists();
}

// Rewrites the count cell alone and leaves the row order as it is. A negative row means the agent
// is not listed, and then nothing happens.
void TAgentSkillsPage::recount(const TQDXAgentDetails& agent) {
    const int row = agentRows_.RowOf(&agent);
    if (row >= 0)
        agentRows_.SetCell(row, 1, SkillCountText(agent));
}

// Callers must have made sure that agent_ is set. When EditsModify is off, the editor is marked
// modified only later, by UpdateAgentSkills.
void TAgentSkillsPage::edited() {
    f_.SetPending(true);
    recount(*agent_);
    if (s_.EditsModify)
        f_.SetModified();
}

// The question has to come before the switch: RevertAgentSkills works on agent_ and copy_, and
// selectAgent replaces both. A row out of range, such as -1, clears the selection and still counts
// as success.
bool TAgentSkillsPage::SelectAgentRow(int row) {
    if (f_.ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    selectAgent(row >= 0 && row < agentRows_.Count() ? static_cast<TQDXAgentDetails*>(agentRows_.Object(row))
                                                     : nullptr);
    for (int i = 0; i < agentRows_.Count(); ++i)
        recount(*static_cast<TQDXAgentDetails*>(agentRows_.Object(i)));
    f_.SetPending(false);
    return true;
}

// The link is made on the agent at once, not when the update is confirmed. fillLists then moves
// the skill from the available rows to the assigned ones, and only after that does edited() bring
// the agent's count up to date.
bool TAgentSkillsPage::AddAgentSkill(int availableRow, const std::string& levelText) {
    if (agent_ == nullptr || availableRow < 0 || availableRow >= availableSkillRows_.Count())
        return false;
    auto* skill = static_cast<TQDXSkillDetails*>(availableSkillRows_.Object(availableRow));
    queue_pairs::LinkAgentSkill(*agent_, *skill, TQDXConfigEditor::LevelNumber(levelText));
    fillLists();
    edited();
    return true;
}

bool TAgentSkillsPage::RemoveAgentSkill(int assignedRow) {
    if (agent_ == nullptr || assignedRow < 0 || assignedRow >= agentSkillRows_.Count())
        return false;
    // Counts the rows shown, so the question appears when the last visible skill is to go, even if
    // the agent has links without a row.
    if (agentSkillRows_.Count() == 1 && !askYes(kNoSkillsQuestion))
        return false;
    auto* link = static_cast<TQDXAgentSkill*>(agentSkillRows_.Object(assignedRow));
    // The row yields a pointer but Delete wants an index, so the link is searched for.
    // UnlinkAgentSkill needs the link itself and must run before Delete takes its owning entry out
    // of the list.
    for (int i = 0; i < agent_->Skills.Count(); ++i)
        if (agent_->Skills.Items(i) == link) {
            queue_pairs::UnlinkAgentSkill(*link);
            agent_->Skills.Delete(i);
            break;
        }
    fillLists();
    edited();
    return true;
}

// The cell is written from the stored number, not from the typed text, so it shows what
// LevelNumber made of the input. Only the pending flag is set here; UpdateAgentSkills marks the
// editor modified.
bool TAgentSkillsPage::SetAgentSkillLevel(int assignedRow, const std::string& levelText) {
    if (assignedRow < 0 || assignedRow >= agentSkillRows_.Count())
        return false;
    auto* link = static_cast<TQDXAgentSkill*>(agentSkillRows_.Object(assignedRow));
    link->SkillLevel = TQDXConfigEditor::LevelNumber(levelText);
    agentSkillRows_.SetCell(assignedRow, 1, TQDXConfigEditor::LevelText(link->SkillLevel));
    f_.SetPending(true);
    return true;
}

// The links already contain the edits, so applying them means clearing the pending flag, marking
// the editor modified and taking a fresh copy. With nothing pending it returns false and the old
// copy stays.
bool TAgentSkillsPage::UpdateAgentSkills() {
    assertMainThread();
    if (!f_.Pending())
        return false;
    f_.SetModified();
    f_.SetPending(false);
    // The applied links are the ones a later revert goes back to.
    if (s_.UpdateRelists) {
        // Selecting the same agent again renews the copy and also rebuilds both skill lists; the
        // other branch renews the copy alone.
        selectAgent(agent_);
    } else {
        copy_ = agent_ != nullptr ? queue_pairs::CopyAgentSkills(*agent_) : queue_pairs::TAgentSkillCopy{};
        haveCopy_ = agent_ != nullptr;
    }
    return true;
}

// A copy serves for one revert and is then dropped. The next one comes from selectAgent or from an
// applied update. The pending flag is tested first, so a caller must not clear it before calling
// this.
void TAgentSkillsPage::RevertAgentSkills() {
    if (!f_.Pending() || !haveCopy_ || agent_ == nullptr)
        return;
    queue_pairs::RestoreAgentSkills(*agent_, copy_);
    ForgetCopy();
    recount(*agent_);
    f_.SetPending(false);
}

// haveCopy_ is what RevertAgentSkills tests, so after this call a revert does nothing until a new
// copy is taken.
void TAgentSkillsPage::ForgetCopy() {
    copy_.clear();
    haveCopy_ = false;
}

// ---- Skill-set templates ----

TSkillTemplatesPage::TSkillTemplatesPage(TSkillTemplatesSetup setup, TSkillPageFrame frame)
    : s_(std::move(setup)), f_(std::move(frame)) {}

// Sorts a vector of pointers, so the list itself keeps its order. Templates with equal
// descriptions stay in list order, and the comparison goes by character code, which puts "Zulu"
// before "alpha". Before Fill the result is empty.
std::vector<TSkillTemplate*> TSkillTemplatesPage::Templates() const {
    std::vector<TSkillTemplate*> templates;
    if (list_ != nullptr)
        for (int i = 0; i < list_->Count(); ++i)
            if (trimmed(list_->Items(i)->TemplateType) == s_.TemplateType)
                templates.push_back(list_->Items(i));
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TSkillTemplate* a, const TSkillTemplate* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    return templates;
}

void TSkillTemplatesPage::refreshRows() {
    templateRows_.Clear();
    for (TSkillTemplate* t : Templates())
        templateRows_.Add({trimmed(t->Description)}, t);
}

// Keeps a pointer to the caller's list, which must therefore live as long as the page uses it.
void TSkillTemplatesPage::Fill(TSkillTemplateList& templates) {
    list_ = &templates;
    refreshRows();
    ShowSkillTemplate(templateRows_.Count() > 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(0))
                                                : nullptr);
}

// Loads one template as an unedited state, or a blank name for nullptr. All three flags are
// cleared, so a caller that wants them set must do so afterwards.
void TSkillTemplatesPage::ShowSkillTemplate(TSkillTemplate* skillTemplate) {
    template_ = skillTemplate;
    isNew_ = changed_ = skillsChanged_ = false;
    TemplateName = skillTemplate == nullptr ? std::string() : trimmed(skillTemplate->Description);
    queue_pairs::FillTemplateSkillRows(skillTemplate, f_.OfferedSkills(), skillRows_, availableRows_);
}

// Two separate edits each get their own question: first the skill details, then the template. A No
// stops at once and leaves that edit's flag set. A Yes only clears the flag; the edited fields are
// replaced when the caller shows another template.
int TSkillTemplatesPage::ConfirmTemplateAbandon() {
    if (f_.Pending()) {
        if (!askYes("The current skill details have been changed.\n\rDo you want to abandon changes?"))
            return static_cast<int>(ModalAnswer::No);
        f_.SetPending(false);
    }
    if (changed_) {
        if (!askYes("The current skill template have been changed.\n\rDo you want to abandon changes?"))
            return static_cast<int>(ModalAnswer::No);
        changed_ = false;
    }
    return static_cast<int>(ModalAnswer::Yes);
}

bool TSkillTemplatesPage::SelectTemplateRow(int row) {
    if (ConfirmTemplateAbandon() != static_cast<int>(ModalAnswer::Yes))
        return false;
    ShowSkillTemplate(row >= 0 && row < templateRows_.Count()
                          ? static_cast<TSkillTemplate*>(templateRows_.Object(row))
                          : nullptr);
    return true;
}

// Leaves skillsChanged_ alone, which is how UpdateTemplate tells a mere change of name from a
// change of skills.
void TSkillTemplatesPage::TemplateNameEdited() {
    changed_ = true;
    if (s_.NameEditModifies)
        f_.SetModified();
}

// The flags are set after ShowSkillTemplate because that call clears them. No template object
// exists yet; template_ stays null until UpdateTemplate adds one to the list.
void TSkillTemplatesPage::NewTemplate() {
    f_.SetModified();
    ShowSkillTemplate(nullptr);
    isNew_ = changed_ = true;
}

void TSkillTemplatesPage::edited() {
    f_.SetModified();
    skillsChanged_ = changed_ = true;
}

// Moves a skill between the two row lists only. The template's own items stay as they are until
// UpdateTemplate, so abandoning the edit needs no undo.
bool TSkillTemplatesPage::AddTemplateSkill(int availableRow, const std::string& levelText) {
    if (!queue_pairs::AddTemplateSkillRow(availableRows_, skillRows_, availableRow, levelText))
        return false;
    edited();
    return true;
}

bool TSkillTemplatesPage::RemoveTemplateSkill(int assignedRow) {
    if (!queue_pairs::RemoveTemplateSkillRow(skillRows_, availableRows_, assignedRow))
        return false;
    edited();
    return true;
}

// The result is false every time, so a caller can tell the user, move the focus and fail in a
// single return.
bool TSkillTemplatesPage::refuseName(const char* text) {
    inform(text);
    f_.Focus("txtTemplateName");
    return false;
}

// The checks and the request for a new reference come before the first write to the list, so a
// refusal leaves both the stored templates and the current edit as they were.
bool TSkillTemplatesPage::UpdateTemplate() {
    assertMainThread();
    if (list_ == nullptr)
        return false;
    const std::string name = trimmed(TemplateName);
    if (name.empty())
        return refuseName("Template Name cannot be empty");
    if (skillRows_.Count() == 0) {
        inform("Please select atleast one available skill");
        return false;
    }
    bool nameUsed = false;
    for (int i = 0; i < templateRows_.Count(); ++i)
        nameUsed = nameUsed || templateRows_.CellText(i, 0) == name;
    TSkillTemplate* target = template_;
    if (isNew_) {
        if (nameUsed)
            return refuseName(kDuplicateTemplate);
        // Failure comes back as the value kUniqueFailed and has to be tested before the reference
        // is used as a key.
        const std::string ref = f_.NewRef(kTemplateRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TSkillTemplate>();
        made->Description = name.substr(0, 50);
        made->TemplateRef = ref;
        made->DefaultTemplate = "N";
        made->DateTime = platform::nowDateTime();
        made->TemplateType = s_.TemplateType;
        if (s_.LogNew)
            f_.WriteLog("cmdUpdateTemplateClick()-> SkillTemplate : Skill_Template_Desc=" +
                        made->Description + " Skill_Template_Type=" + s_.TemplateType +
                        " Skill_Default_Template=N, Date/Time(" + LogDateTime() + ")");
        // Ownership passes to the list here, so the steps below work through the pointer that Add
        // returns.
        target = list_->Add(ref, std::move(made));
    } else {
        if (target == nullptr)
            return false;
        // Without a change of skills the name alone must be new (its own row's included).
        if (s_.RenameChecked && !skillsChanged_ && nameUsed)
            return refuseName(kDuplicateTemplate);
        // The old items are dropped and built again from the rows, which saves working out what
        // was added, removed or given another level.
        target->Items.Clear();
        target->Description = name.substr(0, 50);
    }
    for (int i = 0; i < skillRows_.Count(); ++i) {
        const auto* skill = static_cast<const TQDXSkillDetails*>(skillRows_.Object(i));
        auto item = std::make_unique<TSkillTemplateItem>();
        item->TemplateRef = target->TemplateRef;
        item->SkillRef = skill->SkillRef;
        item->SkillLevel = TQDXConfigEditor::LevelNumber(skillRows_.CellText(i, 1));
        if (isNew_ && s_.LogNew)
            f_.WriteLog("cmdUpdateTemplateClick()-> SkillTemplate : Skill_Template_Ref=" + item->TemplateRef +
                        " Skill_Unique_Ref=" + item->SkillRef + " Skill_Level=" +
                        std::to_string(item->SkillLevel) + ", Date/Time(" + LogDateTime() + ")");
        // The key is the template reference followed by the skill reference: "T1" and "S7" give
        // "T1S7". It is built before the move, after which item is empty.
        const std::string key = target->TemplateRef + item->SkillRef;
        target->Items.Add(key, std::move(item));
    }
    refreshRows();
    // isNew_ has to keep its value until here, because the loop above reads it to decide whether
    // to log.
    isNew_ = skillsChanged_ = changed_ = false;
    template_ = target;
    f_.SetModified();
    return true;
}

// The row is looked up by the template's pointer, so this must happen before the template is
// freed. A new template that was never stored has no row and is refused here.
bool TSkillTemplatesPage::DeleteTemplate() {
    assertMainThread();
    const int row = templateRows_.RowOf(template_);
    if (list_ == nullptr || template_ == nullptr || row < 0)
        return false;
    if (!askYes("Are you sure you want to delete the selected Skill Set Template?"))
        return false;
    queue_pairs::FreeSkillTemplate(*list_, template_);
    // Cleared at once so that nothing reaches the freed template through this member.
    template_ = nullptr;
    templateRows_.Remove(row);
    // The row now at the deleted one's place, or the new last row.
    const int select = std::min(row, templateRows_.Count() - 1);
    // With rows 0 to 3, deleting row 3 leaves three rows and selects min(3, 2) = 2. Deleting the
    // only row gives min(0, -1) = -1, and the page is shown blank.
    ShowSkillTemplate(select >= 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(select)) : nullptr);
    f_.SetModified();
    return true;
}

} // namespace admin
