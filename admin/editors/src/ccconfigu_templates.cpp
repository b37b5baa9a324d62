// The ACD editor's "Skill Set Template" sub-page (ccconfigu.h): the call templates of skills and
// levels. See docs/admin.md "The editors".
#include <algorithm>

#include "admin/admin_context.h"
#include "admin/ccconfigu.h"
#include "admin/editor_boxes.h"
#include "admin/op_log.h"
#include "admin/sql_master.h"
#include "platform/clock.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr int kTemplateRefKind = 38;
constexpr const char* kDuplicateTemplate = "Skill set template name cannot be duplicated.";

} // namespace

// Lists the templates of type CALL, the type UpdateTemplate gives to those it makes, sorted by
// description. The rows hold plain pointers to templates owned by the graph.
void TQDXConfigEditor::refreshTemplateRows() {
    std::vector<TSkillTemplate*> templates;
    for (int i = 0; i < graph_->SkillTemplates.Count(); ++i)
        if (trimmed(graph_->SkillTemplates.Items(i)->TemplateType) == "CALL")
            templates.push_back(graph_->SkillTemplates.Items(i));
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TSkillTemplate* a, const TSkillTemplate* b) {
                         return trimmed(a->Description) < trimmed(b->Description);
                     });
    templateRows_.Clear();
    for (TSkillTemplate* t : templates)
        templateRows_.Add({trimmed(t->Description)}, t);
}

void TQDXConfigEditor::FillTemplateList() {
    templateSkillsChanged_ = false;
    templateIsNew_ = false;
    refreshTemplateRows();
    ShowSkillTemplate(templateRows_.Count() > 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(0))
                                                : nullptr);
}

// Makes the template current and rebuilds both skill lists from it, which drops unsaved changes in
// them. It also resets the new and changed flags, so a caller that wants them on must set them
// afterwards.
void TQDXConfigEditor::ShowSkillTemplate(TSkillTemplate* skillTemplate) {
    template_ = skillTemplate;
    templateIsNew_ = false;
    templateChanged_ = false;
    templateSkillsChanged_ = false;
    TemplateName = skillTemplate == nullptr ? std::string() : trimmed(skillTemplate->Description);
    queue_pairs::FillTemplateSkillRows(skillTemplate, OfferedSkills(), templateSkillRows_,
                                       templateAvailableRows_);
}

// Asks about a pending skill edit first and a changed template second; the first No ends the
// questions. With nothing unsaved the answer is Yes without a question.
int TQDXConfigEditor::ConfirmTemplateAbandon() {
    int answer = static_cast<int>(ModalAnswer::Yes);
    if (Pending(PendingKind::Skill)) {
        if (!askYes("The current skill details have been changed.\n\rDo you want to abandon changes?"))
            return static_cast<int>(ModalAnswer::No);
        // The mark is cleared at once, so a No to the template question that follows does not
        // bring the skill edit back.
        SetPending(PendingKind::Skill, false);
    }
    if (templateChanged_) {
        answer = askYes("The current skill template have been changed.\n\rDo you want to abandon changes?")
                     ? static_cast<int>(ModalAnswer::Yes)
                     : static_cast<int>(ModalAnswer::No);
        if (answer == static_cast<int>(ModalAnswer::Yes))
            templateChanged_ = false;
    }
    return answer;
}

bool TQDXConfigEditor::SelectTemplateRow(int row) {
    if (ConfirmTemplateAbandon() != static_cast<int>(ModalAnswer::Yes))
        return false;
    ShowSkillTemplate(row >= 0 && row < templateRows_.Count()
                          ? static_cast<TSkillTemplate*>(templateRows_.Object(row))
                          : nullptr);
    return true;
}

// Asks no question itself, and ShowSkillTemplate drops whatever was being edited. The flags are
// set after that call because it clears them.
void TQDXConfigEditor::NewTemplate() {
    modified_ = true;
    ShowSkillTemplate(nullptr);
    templateIsNew_ = true;
    templateChanged_ = true;
}

// Changes the two lists on the page, not the template in the graph, which UpdateTemplate rewrites
// from the rows. A refused row leaves the flags as they were.
bool TQDXConfigEditor::AddTemplateSkill(int availableRow, const std::string& levelText) {
    if (!queue_pairs::AddTemplateSkillRow(templateAvailableRows_, templateSkillRows_, availableRow,
                                          levelText))
        return false;
    modified_ = true;
    templateSkillsChanged_ = true;
    templateChanged_ = true;
    return true;
}

bool TQDXConfigEditor::RemoveTemplateSkill(int assignedRow) {
    if (!queue_pairs::RemoveTemplateSkillRow(templateSkillRows_, templateAvailableRows_, assignedRow))
        return false;
    modified_ = true;
    templateSkillsChanged_ = true;
    templateChanged_ = true;
    return true;
}

// Writes the name and the skill rows to a new template or to the current one. The name and the
// list are checked before the graph is touched, so a template saved here has at least one skill.
bool TQDXConfigEditor::UpdateTemplate() {
    assertMainThread();
    const std::string name = trimmed(TemplateName);
    const auto focusName = [this] {
        if (view_ != nullptr)
            view_->FocusControl("txtTemplateName");
    };
    if (name.empty()) {
        inform("Template Name cannot be empty");
        focusName();
        return false;
    }
    if (templateSkillRows_.Count() == 0) {
        inform("Please select atleast one available skill");
        return false;
    }
    // The comparison is with the listed rows, so it covers CALL templates. It is exact: "Sales"
    // and "sales" are different names.
    bool nameUsed = false;
    for (int i = 0; i < templateRows_.Count(); ++i)
        nameUsed = nameUsed || templateRows_.CellText(i, 0) == name;
    TSkillTemplate* target = template_;
    if (templateIsNew_) {
        if (nameUsed) {
            inform(kDuplicateTemplate);
            focusName();
            return false;
        }
        auto made = std::make_unique<TSkillTemplate>();
        made->Description = name.substr(0, 50);
        made->TemplateRef = newRef(kTemplateRefKind);
        // The template has not joined the graph yet, so when no reference can be made it is simply
        // destroyed on return and the graph stays as it was.
        if (made->TemplateRef == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return false;
        }
        made->DefaultTemplate = "N";
        made->DateTime = platform::nowDateTime();
        made->TemplateType = "CALL";
        if (context_.OpLog)
            context_.OpLog->WriteEntry(
                "cmdUpdateTemplateClick()-> SkillTemplate : Skill_Template_Desc=" + made->Description +
                " Skill_Template_Type=CALL Skill_Default_Template=N, Date/Time(" + LogDateTime() + ")");
        // The reference is copied before the call because made is given away in it, and the order
        // in which a call's arguments are evaluated is not fixed.
        const std::string ref = made->TemplateRef;
        target = graph_->SkillTemplates.Add(ref, std::move(made));
    } else {
        if (target == nullptr)
            return false;
        // Without a change of skills the name alone must be new (its own row's included).
        if (!templateSkillsChanged_ && nameUsed) {
            inform(kDuplicateTemplate);
            focusName();
            return false;
        }
        // The old items are dropped and built again from the rows below. The rows point to skills
        // and not to these items, so they stay valid.
        target->Items.Clear();
        target->Description = name.substr(0, 50);
    }
    for (int i = 0; i < templateSkillRows_.Count(); ++i) {
        const auto* skill = static_cast<const TQDXSkillDetails*>(templateSkillRows_.Object(i));
        auto item = std::make_unique<TSkillTemplateItem>();
        item->TemplateRef = target->TemplateRef;
        item->SkillRef = skill->SkillRef;
        // The row holds the level as text, so "Medium" is stored as 5.
        item->SkillLevel = LevelNumber(templateSkillRows_.CellText(i, 1));
        if (templateIsNew_ && context_.OpLog)
            context_.OpLog->WriteEntry(
                "cmdUpdateTemplateClick()-> SkillTemplate : Skill_Template_Ref=" + item->TemplateRef +
                " Skill_Unique_Ref=" + item->SkillRef + " Skill_Level=" + std::to_string(item->SkillLevel) +
                ", Date/Time(" + LogDateTime() + ")");
        // The key joins both references: "40" and "7" give "407". It is built before item is
        // moved, since the pointer is empty afterwards.
        const std::string key = target->TemplateRef + item->SkillRef;
        target->Items.Add(key, std::move(item));
    }
    refreshTemplateRows();
    // The flag is cleared after the loop, which reads it for the log lines. With template_ set to
    // the saved template, the next update edits it instead of making another.
    templateIsNew_ = false;
    templateSkillsChanged_ = false;
    templateChanged_ = false;
    template_ = target;
    modified_ = true;
    return true;
}

bool TQDXConfigEditor::DeleteTemplate() {
    assertMainThread();
    const int row = templateRows_.RowOf(template_);
    if (template_ == nullptr || row < 0)
        return false;
    if (!askYes("Are you sure you want to delete the selected Skill Set Template?"))
        return false;
    // Both pointers to the freed template, template_ and the one in its row, are dropped before
    // another template is shown.
    queue_pairs::FreeSkillTemplate(graph_->SkillTemplates, template_);
    template_ = nullptr;
    templateRows_.Remove(row);
    // The row now at the deleted one's place, or the new last row.
    const int select = std::min(row, templateRows_.Count() - 1);
    ShowSkillTemplate(select >= 0 ? static_cast<TSkillTemplate*>(templateRows_.Object(select)) : nullptr);
    modified_ = true;
    return true;
}

std::vector<TQDXAgentDetails*> TQDXConfigEditor::AssignmentAgents() const {
    return queue_pairs::AgentsByName(
        graph_->Agents, [](const TQDXAgentDetails& agent) { return trimmed(agent.LoginType) == "AGT"; });
}

} // namespace admin
