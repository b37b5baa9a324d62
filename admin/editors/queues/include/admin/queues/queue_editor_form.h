// What every queue editor's view holds over its controller (queue_editor_core.h): the frame's
// buttons, the overflow group, the break hours page, the controller and the list models, and the
// services every one gives its controller alike. A view derives from it with itself, its
// controller and the view interface its controller asks (`Form`, `E`, `View`), and states only
// its pages. The members are defined for the four views in queue_editor_form_core.cpp. See
// docs/admin.md "The editors". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/editing/overflow_editing.h"
#include "admin/frame/admin_views.h"
#include "admin/queues/acd_editor.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace platform::ui {
class PageControl;
class ReportView;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TBusinessHoursForm;

// The controls the ACD and web views both have, by their names in the forms: the skill pages (the
// skills, the skill-set templates, their assignment and the agents' skills), a skill queue's list
// and distribution, and the filter page's lists and buttons.
struct TSkillQueueControls {
    platform::ui::TableView* SkillsListView;
    QGroupBox* SkillPropertiesGroupBox;
    QLineEdit *SkillNameEdit, *SkillDescriptionMemo;
    QPushButton *SkillApplyButton, *SkillNewButton, *SkillDeleteButton;
    platform::ui::TableView *TemplatesListView, *AssignedSkillTemplateListView,
        *AgentTemplateAvailableSkillsListView;
    QGroupBox* TemplateConfigGroupBox;
    QLineEdit* txtTemplateName;
    QComboBox* cmbTemplatesSkillLevel;
    QPushButton *cmdTemplateSkillAdd, *cmdTemplateSkillRemove, *cmdNewTemplate, *cmdUpdateTemplate,
        *SSTDeleteButton;
    platform::ui::ReportView* SkillSetTemplateAssignment;
    QComboBox* cmbSkillTemplate;
    QPushButton* cmdTemplateAssignmentUpdate;
    platform::ui::TableView *AgentsWithSkillsListView, *AgentSkillsListView, *AgentSkillsAvailableListView;
    QGroupBox* AgentSkillsGroupBox;
    QComboBox* SkillLevelCombo;
    QPushButton *AddAgentSkillButton, *RemoveAgentSkillbutton, *AgentSkillUpdateButton;
    platform::ui::TableView* QueuesListView;
    QPushButton *QueueNewButton, *QueueUpdateButton, *QueueDeleteButton;
    QLineEdit* QueueNameEdit;
    QComboBox* QueueSkillSelectCombo;
    QRadioButton *DistributionTypePriorityLongestWaitingRadioButton, *DistributionTypeCircularRadioButton;
    QCheckBox *DistributionTypePriorityCheckBox, *QAutoUnavEnabled, *QWrapupEnabled;
    QLineEdit *QueueWrapUpTimeEdit, *MaskEdit5, *MaskEdit6;
    QSpinBox *QWrapUpDownHours, *QWrapUpDownMins, *QWrapUpDownSecs;
    platform::ui::TableView *QueuesWithFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* FilterPropertiesGroupBox;
    QLineEdit* FilterTagEdit;
    QPushButton *NewFilterItemButton, *UpDateFilterButton, *FilterPropertyDeleteButton;
};

template <class Form, class E, class View = TQDXConfigView>
class TQueueEditorForm : public TAdminView, protected View {
public:
    ~TQueueEditorForm() override;

    std::string Caption() const override { return editor_.Caption(); }
    void Leave() override { CancelButtonClick(); }
    E& Editor() { return editor_; }
    // Closes the editor after its controller's "&Cancel".
    void CancelButtonClick();

    QPushButton *CloseButton, *CancelButton, *HelpButton;
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls Overflow;
    // The Break Hours page (business_hours_form.h) of the views that have one.
    std::unique_ptr<TBusinessHoursForm> BreakHoursPage;

protected:
    TQueueEditorForm(TAdminContext& context, TViewHost& main);

    // The controller opened; refused, the panel is hidden and false returned.
    bool openEditor();
    void closeEditor();
    // The view's part of its destruction, run first by the view's destructor (its own members
    // still alive): the controller let go, the lists' models released, the panel deleted.
    void releasePanel();
    // The row of the list selected alone, without counting as an edit.
    void selectRow(platform::ui::TableView& view, int row);
    // A list of the rows, its model kept with the view's, the columns of the widths.
    platform::ui::TableView* listView(const char* name, TEditorRows& rows, std::vector<int> widths);
    // listView, as the page builders take it.
    std::function<platform::ui::TableView*(const char*, TEditorRows&, std::vector<int>)> listMaker() {
        return [this](const char* name, TEditorRows& rows, std::vector<int> widths) {
            return listView(name, rows, std::move(widths));
        };
    }

    // The parts of the console and application queue views, over their members of the same names
    // (queue_editor_form_core.h). The queue list, which asks before a pending edit goes.
    template <class F = Form> platform::ui::TableView* pairQueueList(QWidget* page);
    // The queue list's "&New" (a new queue with the overflow rows of `overflowDefaults`,
    // `entering` run before, while the controls are being filled), "&Update" and "&Delete"
    // (`listed` run after the list changed).
    template <class F = Form>
    void wirePairQueueButtons(QWidget* page, const char* overflowDefaults,
                              const std::function<void()>& entering, const std::function<void()>& listed);
    // The filter page's queue list (into `layout`), its group with the filter type and item lists,
    // and the resource group, number and routing tag: the lists run `onQueue`, `onType` and
    // `onItem` with the row chosen (not while the controls are being filled). The group's grid,
    // for the view to lay out.
    template <class F = Form>
    QGridLayout*
    pairFilterWidgets(QWidget* page, QHBoxLayout& layout, const std::function<void(int)>& onQueue,
                      const std::function<void(int)>& onType, const std::function<void(int)>& onItem);
    // The filter item's "&New", "&Update" (`update`, its name) and "&Delete" row, right-aligned.
    template <class F = Form> QHBoxLayout* pairFilterButtons(QPushButton*& update, const char* updateName);
    // The item's edits, "&New" (the edits read first when `readBeforeNew`), "&Update" and
    // "&Delete" (`changed` run after either took); the edits' reaction, for the view's own edits.
    template <class F = Form>
    std::function<void()> wirePairFilterItem(QWidget* page, QPushButton* update, bool readBeforeNew,
                                             const std::function<void()>& changed);

    void FocusControl(const std::string& control) override;
    // The queue's overflow rows shown, then the view's overflow controls (`updateOverflowControls`).
    void ShowOverflows(const TQDXQueueDetails* queue) override;
    void StoreOverflows(TQDXQueueDetails& queue) override;

    TAdminContext& context_;
    TViewHost& main_;
    E editor_;
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    // While the controls are filled from the controller, their signals are not edits.
    bool loading_ = false;
};

} // namespace admin
