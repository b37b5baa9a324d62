// The web queue editor's "Skill Sets Template" sub-page (webconfig.h): the data templates of web
// skills and levels, and the agents they may be applied to. See docs/admin.md "The web queue
// editor".
#include <algorithm>
#include <array>

#include "admin/admin_context.h"
#include "admin/editor_boxes.h"
#include "admin/sql_master.h"
#include "admin/webconfig.h"
#include "platform/clock.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

// Returns pointers to templates the graph still owns. The sort compares trimmed descriptions byte
// by byte, so "Zeta" comes before "alpha", and equal descriptions keep their order in the graph.
std::vector<TSkillTemplate*> TWebConfigEditor::DataTemplates() const {
    std::vector<TSkillTemplate*> templates;
    for (int i = 0; i < graph_->SkillTemplates.Count(); ++i)
        if (trimmed(graph_->SkillTemplates.Items(i)->TemplateType) == "DATA")
            templates.push_back(graph_->SkillTemplates.Items(i));
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TSkillTemplate* a, const TSkillTemplate* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    return templates;
}

void TWebConfigEditor::FillTemplateList() {
    templateRows_.Clear();
    for (TSkillTemplate* t : DataTemplates())
        templateRows_.Add({trimmed(t->Description)}, t);
    ShowSkillTemplate(templateRows_.Count() > 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(0))
                                                : nullptr);
}

// Makes a template the current one and drops the new and changed marks. Null gives an empty name,
// which is how NewTemplate starts. The rows filled here are a working set: edits to them reach the
// template's Items only through UpdateTemplate.
void TWebConfigEditor::ShowSkillTemplate(TSkillTemplate* skillTemplate) {
    template_ = skillTemplate;
    templateIsNew_ = templateChanged_ = false;
    TemplateName = skillTemplate == nullptr ? std::string() : trimmed(skillTemplate->Description);
    queue_pairs::FillTemplateSkillRows(skillTemplate, OfferedSkills(), templateSkillRows_,
                                       templateAvailableRows_);
}

// Asks about a pending skill first and a changed template second, and the first No ends it. With
// nothing changed it returns Yes without showing a box.
int TWebConfigEditor::ConfirmTemplateAbandon() {
    if (Pending(WebPending::Skill)) {
        if (!askYes("The current skill details have been changed.\n\rDo you want to abandon changes?"))
            return static_cast<int>(ModalAnswer::No);
        SetPending(WebPending::Skill, false);
    }
    if (templateChanged_) {
        if (!askYes("The current skill template have been changed.\n\rDo you want to abandon changes?"))
            return static_cast<int>(ModalAnswer::No);
        templateChanged_ = false;
    }
    return static_cast<int>(ModalAnswer::Yes);
}

bool TWebConfigEditor::SelectTemplateRow(int row) {
    if (ConfirmTemplateAbandon() != static_cast<int>(ModalAnswer::Yes))
        return false;
    // A row outside the list, such as -1 when nothing is selected, shows no template.
    ShowSkillTemplate(row >= 0 && row < templateRows_.Count()
                          ? static_cast<TSkillTemplate*>(templateRows_.Object(row))
                          : nullptr);
    return true;
}

void TWebConfigEditor::TemplateNameEdited() {
    templateChanged_ = true;
    modified_ = true;
}

void TWebConfigEditor::NewTemplate() {
    modified_ = true;
    ShowSkillTemplate(nullptr);
    // Set after ShowSkillTemplate, which clears both marks. The other way round, UpdateTemplate
    // would not know that it has to create a template.
    templateIsNew_ = templateChanged_ = true;
}

bool TWebConfigEditor::AddTemplateSkill(int availableRow, const std::string& levelText) {
    // The helper moves the row between the two lists and reports whether it did. A refused row
    // leaves both marks as they were.
    if (!queue_pairs::AddTemplateSkillRow(templateAvailableRows_, templateSkillRows_, availableRow,
                                          levelText))
        return false;
    modified_ = true;
    templateChanged_ = true;
    return true;
}

bool TWebConfigEditor::RemoveTemplateSkill(int assignedRow) {
    if (!queue_pairs::RemoveTemplateSkillRow(templateSkillRows_, templateAvailableRows_, assignedRow))
        return false;
    modified_ = true;
    templateChanged_ = true;
    return true;
}

// Writes the name and the working rows into a template, creating one when templateIsNew_ is set.
// The checks that can refuse come before the target is changed, so a refusal leaves the stored
// templates as they were.
bool TWebConfigEditor::UpdateTemplate() {
    assertMainThread();
    const std::string name = trimmed(TemplateName);
    if (name.empty())
        return refuseField("Template Name cannot be empty", "txtTemplateName");
    if (templateSkillRows_.Count() == 0) {
        inform("Please select atleast one available skill");
        return false;
    }
    TSkillTemplate* target = template_;
    if (templateIsNew_) {
        // The row texts were trimmed when added and so was the name, so " Sales " collides with
        // "Sales". The comparison is case-sensitive, so "sales" does not.
        for (int i = 0; i < templateRows_.Count(); ++i)
            if (templateRows_.CellText(i, 0) == name)
                return refuseField("Skill set template name cannot be duplicated.", "txtTemplateName");
        const std::string ref = newRef(kTemplateRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TSkillTemplate>();
        // At most 50 characters are kept: a name of 60 loses its last 10.
        made->Description = name.substr(0, 50);
        made->TemplateRef = ref;
        made->DefaultTemplate = "N";
        made->DateTime = platform::nowDateTime();
        made->TemplateType = "DATA";
        // The graph takes ownership here, and the pointer it returns is the one filled with items
        // below.
        target = graph_->SkillTemplates.Add(ref, std::move(made));
    } else {
        // Neither a new template nor a selected one means there is nothing to write to.
        if (target == nullptr)
            return false;
        // The old items go first, because the loop below adds one for each assigned row and would
        // otherwise add to the earlier set.
        target->Items.Clear();
        target->Description = name.substr(0, 50);
    }
    for (int i = 0; i < templateSkillRows_.Count(); ++i) {
        const auto* skill = static_cast<const TQDXSkillDetails*>(templateSkillRows_.Object(i));
        auto item = std::make_unique<TSkillTemplateItem>();
        item->TemplateRef = target->TemplateRef;
        item->SkillRef = skill->SkillRef;
        // The level is read back from the text in the row's second cell, the only place the
        // working rows keep it.
        item->SkillLevel = TQDXConfigEditor::LevelNumber(templateSkillRows_.CellText(i, 1));
        // The key joins the two references, so template "T1" and skill "S1" give "T1S1". It is
        // built before the move, which leaves item empty.
        const std::string key = target->TemplateRef + item->SkillRef;
        target->Items.Add(key, std::move(item));
    }
    // The list is rebuilt because a new or renamed template may belong at another place in the
    // order. FillTemplateList would not do here: it shows the first template, while this one must
    // stay current.
    templateRows_.Clear();
    for (TSkillTemplate* t : DataTemplates())
        templateRows_.Add({trimmed(t->Description)}, t);
    templateIsNew_ = templateChanged_ = false;
    template_ = target;
    modified_ = true;
    return true;
}

bool TWebConfigEditor::DeleteTemplate() {
    assertMainThread();
    const int row = templateRows_.RowOf(template_);
    if (template_ == nullptr || row < 0)
        return false;
    if (!askYes("Are you sure you want to delete the selected Skill Set Template?"))
        return false;
    queue_pairs::FreeSkillTemplate(graph_->SkillTemplates, template_);
    // The pointer and the row both refer to the freed template, so they are dropped before another
    // one is shown.
    template_ = nullptr;
    templateRows_.Remove(row);
    // Picks the row that moved up into the gap, or the new last row. Deleting row 2 of three gives
    // min(2, 1) = 1; deleting the only row gives min(0, -1) = -1, which shows no template.
    const int select = std::min(row, templateRows_.Count() - 1);
    ShowSkillTemplate(select >= 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(select)) : nullptr);
    modified_ = true;
    return true;
}

// An agent qualifies with WebInd set and a login type outside the list. Options is tested first
// because an agent may have none. The type is trimmed and compared whole, so "SUP " is left out
// but "SUPX" is not.
std::vector<TQDXAgentDetails*> TWebConfigEditor::AssignmentAgents() const {
    static constexpr std::array<const char*, 5> kNotAgents{"CNSLA", "GMOD", "SUP", "DEF", "WAL"};
    return queue_pairs::AgentsByName(graph_->Agents, [](const TQDXAgentDetails& agent) {
        const std::string type = trimmed(agent.LoginType);
        return agent.Options && agent.Options->WebInd &&
               std::find(kNotAgents.begin(), kNotAgents.end(), type) == kNotAgents.end();
    });
}

} // namespace admin
