// The view parts every queue editor's view shares over its controller (queue_editor_core.h): the
// overflow rows of the queue shown, and the focus on a control of a queue sub-page. Templates
// over the editor, whose graph, registry, queue and flags they read. Internal to the library.
// Main thread only.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "admin/editing/forward_destinations.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "admin/master/graph_routines.h"
#include "admin/queues/business_hours_form.h"
#include "admin/queues/queue_editor_core.h"
#include "admin/queues/queue_editor_form.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_table_view.h"
#include "queue_pair_form_parts.h"

namespace admin::form_detail {

// The overflow rows of the queue the editor shows (null: emptied, the defaults of a new queue
// kept unless edited), none selected, without counting as an edit.
template <class Editor>
void showQueueOverflows(TOverflowControls& c, bool& loading, Editor& editor, const TQDXQueueDetails* queue) {
    loading = true;
    if (queue != nullptr)
        FillOverflowListView(*c.list, *queue->Overflows, *editor.Graph());
    else
        UpdateSelectedOverflow(0, false, false, editor.Registry(), "", *editor.Graph(), c);
    c.list->setSelectedRow(-1);
    loading = false;
    ShowOverflowEditor(queue != nullptr, editor.QueueIsNew(), c);
}

// The rows written into the queue.
template <class Editor>
void storeQueueOverflows(const TOverflowControls& c, Editor& editor, TQDXQueueDetails& queue) {
    ReadQueueOverflowsFromListView(*editor.Graph(), *c.list, queue);
}

// An overflow row chosen: shown in the row editor; showing it is no edit of the queue, whose
// flag (`queueFlag`) stays as it was. False while the controls are being filled.
template <class Editor, class K>
bool showChosenOverflow(TOverflowControls& c, bool& loading, Editor& editor, K queueFlag) {
    if (loading)
        return false;
    const bool pending = editor.Pending(queueFlag);
    const TQDXQueueDetails* queue = editor.CurrentQueue();
    showOverflowRow(c, loading, queue != nullptr, editor.QueueIsNew(), editor.Registry(),
                    queue == nullptr ? std::string() : queue->QueueRef, *editor.Graph());
    editor.SetPending(queueFlag, pending);
    return true;
}

// The skill list of the ACD and web views (their members of the same names): the skills, the
// name and description edits with "&Update", and "&New" and "&Delete" below. `tall`: the list
// spans the buttons' row too and both columns stretch. The wiring is the view's.
template <class Form>
QWidget* buildSkillListWidgets(
    Form& f, TEditorRows& skills, bool tall,
    const std::function<platform::ui::TableView*(const char*, TEditorRows&, std::vector<int>)>& list) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    f.SkillsListView = list("SkillsListView", skills, {100, 201});
    grid->addWidget(f.SkillsListView, 0, 0, tall ? 2 : 1, 1);
    f.SkillPropertiesGroupBox = new QGroupBox(" Skill Properties ");
    f.SkillPropertiesGroupBox->setObjectName("SkillPropertiesGroupBox");
    auto* props = new QGridLayout(f.SkillPropertiesGroupBox);
    f.SkillNameEdit = namedEdit("SkillNameEdit", 30);
    f.SkillDescriptionMemo = namedEdit("SkillDescriptionMemo", 50);
    f.SkillApplyButton = namedButton("&Update", "SkillApplyButton");
    props->addWidget(new QLabel("Name:"), 0, 0);
    props->addWidget(f.SkillNameEdit, 0, 1);
    props->addWidget(new QLabel("Description: "), 1, 0);
    props->addWidget(f.SkillDescriptionMemo, 1, 1);
    props->addWidget(f.SkillApplyButton, 2, 1, Qt::AlignRight);
    props->setRowStretch(3, 1);
    grid->addWidget(f.SkillPropertiesGroupBox, 0, 1);
    auto* buttons = new QHBoxLayout;
    f.SkillNewButton = namedButton("&New", "SkillNewButton");
    f.SkillDeleteButton = namedButton("&Delete", "SkillDeleteButton");
    buttons->addWidget(f.SkillNewButton);
    buttons->addWidget(f.SkillDeleteButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, tall ? 2 : 1, 0, 1, 2);
    if (tall) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    return page;
}

// The skill's fields shown, without counting as an edit.
template <class Form, class Editor> void showSkillWidgets(Form& f, Editor& editor, bool& loading) {
    loading = true;
    f.SkillNameEdit->setText(qt(editor.SkillFields.Name));
    f.SkillDescriptionMemo->setText(qt(editor.SkillFields.Description));
    loading = false;
}

// The "Template Assignment" page of the ACD and web views (their members of the same names): the
// agents, and the template combo with "&Update" in a group of the title (into `group` when
// given). The wiring is the view's.
template <class Form> QWidget* buildAssignmentWidgets(Form& f, const char* title, QGroupBox** group) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    f.SkillSetTemplateAssignment = new platform::ui::ReportView("SkillSetTemplateAssignment");
    f.SkillSetTemplateAssignment->setColumns({{"Agent Name", 150}, {"Login Name", 126}});
    f.SkillSetTemplateAssignment->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(f.SkillSetTemplateAssignment, 0, 0);
    auto* box = new QGroupBox(title);
    box->setObjectName("SkillSetTemplateGroupBox");
    if (group != nullptr)
        *group = box;
    auto* layout = new QGridLayout(box);
    f.cmbSkillTemplate = new QComboBox;
    f.cmbSkillTemplate->setObjectName("cmbSkillTemplate");
    f.cmdTemplateAssignmentUpdate = namedButton("&Update", "cmdTemplateAssignmentUpdate");
    layout->addWidget(new QLabel("Template:"), 0, 0);
    layout->addWidget(f.cmbSkillTemplate, 0, 1);
    layout->addWidget(f.cmdTemplateAssignmentUpdate, 1, 1, Qt::AlignRight);
    layout->setRowStretch(2, 1);
    grid->addWidget(box, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// The "Template Assignment" page shown: the templates offered, none chosen, and the agents; none
// of it counts as an edit, and "&Update" waits for a choice.
template <class Form, class Editor, class Templates>
void showAssignmentWidgets(Form& f, Editor& editor, bool& loading, const Templates& templates) {
    loading = true;
    f.cmbSkillTemplate->clear();
    for (TSkillTemplate* t : templates)
        f.cmbSkillTemplate->addItem(qt(std::string(platform::trim(t->Description))),
                                    QVariant::fromValue<void*>(t));
    f.cmbSkillTemplate->setCurrentIndex(-1);
    f.SkillSetTemplateAssignment->clearRows();
    for (TQDXAgentDetails* agent : editor.AssignmentAgents())
        f.SkillSetTemplateAssignment->addRow(
            {std::string(platform::trim(agent->FullName)), std::string(platform::trim(agent->LoginName))},
            agent);
    loading = false;
    f.cmdTemplateAssignmentUpdate->setEnabled(false);
}

// "Template Assignment"'s "&Update": the chosen template applied by `apply` to the selected
// agents after the three-button question (Yes appends, No replaces, Cancel does nothing), and
// said. Whether it appended; none when nothing was applied.
template <class Form, class Editor, class Apply>
std::optional<bool> applyChosenTemplate(Form& f, Editor& editor, Apply apply) {
    const auto* chosen =
        static_cast<const TSkillTemplate*>(f.cmbSkillTemplate->currentData().template value<void*>());
    if (f.SkillSetTemplateAssignment->selectedRows().empty() || chosen == nullptr)
        return std::nullopt;
    const platform::ui::ModalResult answer =
        platform::ui::askYesNoCancel("Do you want to Append Skill Sets to Agent(s)?\n\r\n\rPress 'Yes' to "
                                     "Append, 'No' to Overwrite or 'Cancel' to return.");
    if (answer != platform::ui::ModalResult::Yes && answer != platform::ui::ModalResult::No)
        return std::nullopt;
    const bool append = answer == platform::ui::ModalResult::Yes;
    apply(*editor.Graph(), *f.SkillSetTemplateAssignment, chosen, append);
    editor.MarkModified();
    editor_detail::inform(append ? "Agent Skills amended successfully" : "Agent Skill changed successfully");
    return append;
}

// How the skill-set template pages of the ACD and web views differ.
struct TTemplatePageLayout {
    // The widths of the template list and of the template's and the available skills' columns.
    std::vector<int> Templates, Assigned, Available;
    // The template's skills stand in a "Skill Properties " group (given here), else loose.
    QGroupBox** SkillsGroup = nullptr;
    // The name edit follows the page's state; "&Delete" is enabled while the list has rows, else
    // while a template is shown.
    bool NameFollows = true, DeleteWhileRows = false;
};

// The skill-set template page of the ACD and web views (their members of the same names): the
// templates, and the template's name, its skills and the skills it lacks with their level. `list`
// makes a rows list. The choice of a template row and the wiring are the view's.
template <class Form, class Editor>
QWidget* buildTemplateWidgets(
    Form& f, Editor& editor, const TTemplatePageLayout& layout,
    const std::function<platform::ui::TableView*(const char*, TEditorRows&, std::vector<int>)>& list) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    f.TemplatesListView = list("TemplatesListView", editor.TemplateRows(), layout.Templates);
    grid->addWidget(f.TemplatesListView, 0, 0);
    f.TemplateConfigGroupBox = new QGroupBox(" Template Configuration ");
    f.TemplateConfigGroupBox->setObjectName("TemplateConfigGroupBox");
    auto* config = new QGridLayout(f.TemplateConfigGroupBox);
    f.txtTemplateName = namedEdit("txtTemplateName", 50);
    config->addWidget(new QLabel("Name:"), 0, 0);
    config->addWidget(f.txtTemplateName, 0, 1);
    QGridLayout* props = nullptr;
    if (layout.SkillsGroup != nullptr) {
        *layout.SkillsGroup = new QGroupBox("Skill Properties ");
        (*layout.SkillsGroup)->setObjectName("AgentSkillGroupBox");
        props = new QGridLayout(*layout.SkillsGroup);
    } else {
        props = new QGridLayout;
    }
    f.AssignedSkillTemplateListView =
        list("AssignedSkillTemplateListView", editor.TemplateSkillRows(), layout.Assigned);
    f.AgentTemplateAvailableSkillsListView =
        list("AgentTemplateAvailableSkillsListView", editor.TemplateAvailableRows(), layout.Available);
    f.cmbTemplatesSkillLevel = new QComboBox;
    f.cmbTemplatesSkillLevel->setObjectName("cmbTemplatesSkillLevel");
    f.cmbTemplatesSkillLevel->addItems({"High", "Medium", "Low"});
    f.cmdTemplateSkillAdd = namedButton("&Add ", "cmdTemplateSkillAdd");
    f.cmdTemplateSkillRemove = namedButton("&Remove", "cmdTemplateSkillRemove");
    props->addWidget(f.AssignedSkillTemplateListView, 0, 0, 1, 3);
    props->addWidget(f.AgentTemplateAvailableSkillsListView, 1, 0, 1, 3);
    props->addWidget(new QLabel("Skill Level:"), 2, 0);
    props->addWidget(f.cmbTemplatesSkillLevel, 2, 1, 1, 2);
    props->addWidget(f.cmdTemplateSkillAdd, 3, 1);
    props->addWidget(f.cmdTemplateSkillRemove, 3, 2);
    if (layout.SkillsGroup != nullptr)
        config->addWidget(*layout.SkillsGroup, 1, 0, 1, 2);
    else
        config->addLayout(props, 1, 0, 1, 2);
    grid->addWidget(f.TemplateConfigGroupBox, 0, 1);
    auto* buttons = new QHBoxLayout;
    f.cmdNewTemplate = namedButton("&New", "cmdNewTemplate");
    f.cmdUpdateTemplate = namedButton("&Update", "cmdUpdateTemplate");
    f.SSTDeleteButton = namedButton("&Delete", "SSTDeleteButton");
    for (QPushButton* b : {f.cmdNewTemplate, f.cmdUpdateTemplate, f.SSTDeleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return page;
}

// The template shown: its name, its row selected (none for a new one; the row into `shownRow`
// when given), no skill chosen; none of it counts as an edit.
template <class Form, class Editor>
void showTemplateWidgets(Form& f, Editor& editor, bool& loading, int* shownRow) {
    loading = true;
    f.txtTemplateName->setText(qt(editor.SkillTemplates().TemplateName));
    f.cmbTemplatesSkillLevel->setCurrentIndex(0);
    const int row = editor.TemplateRows().RowOf(editor.CurrentTemplate());
    if (shownRow != nullptr)
        *shownRow = row;
    selectOnly(*f.TemplatesListView, editor.TemplateIsNew() ? -1 : row);
    selectOnly(*f.AssignedSkillTemplateListView, -1);
    selectOnly(*f.AgentTemplateAvailableSkillsListView, -1);
    loading = false;
}

template <class Form, class Editor>
void updateTemplateWidgets(Form& f, Editor& editor, const TTemplatePageLayout& layout) {
    const bool shown = editor.CurrentTemplate() != nullptr || editor.TemplateIsNew();
    f.TemplateConfigGroupBox->setEnabled(shown);
    if (layout.NameFollows)
        f.txtTemplateName->setEnabled(shown);
    f.cmdTemplateSkillAdd->setEnabled(
        shown && f.AgentTemplateAvailableSkillsListView->selectionModel()->hasSelection());
    f.cmdTemplateSkillRemove->setEnabled(shown &&
                                         f.AssignedSkillTemplateListView->selectionModel()->hasSelection());
    f.cmdUpdateTemplate->setEnabled(editor.TemplateChanged());
    f.cmdNewTemplate->setEnabled(!editor.TemplateIsNew());
    const bool deletable =
        layout.DeleteWhileRows ? editor.TemplateRows().Count() > 0 : editor.CurrentTemplate() != nullptr;
    f.SSTDeleteButton->setEnabled(deletable && !editor.TemplateIsNew());
}

// The distribution group and the wrap-up column of a skill queue's details in the ACD and web
// views (their members of the same names), for the view to place. `webOrder`: "Skill Level"
// stands above the radio buttons and "Wrap Up Enabled " above "Auto Unavailable"; `groupName`
// names the distribution group (none when null).
struct TSkillQueueDistribution {
    QGroupBox* Group;
    QVBoxLayout* WrapUp;
};
template <class Form>
TSkillQueueDistribution buildSkillQueueDistribution(Form& f, bool webOrder, const char* groupName) {
    auto* distribution = new QGroupBox(" Distribution Type ");
    if (groupName != nullptr)
        distribution->setObjectName(groupName);
    auto* d = new QVBoxLayout(distribution);
    if (webOrder)
        f.DistributionTypePriorityCheckBox = new QCheckBox("Skill Level");
    f.DistributionTypePriorityLongestWaitingRadioButton = new QRadioButton("Longest Waiting");
    f.DistributionTypeCircularRadioButton = new QRadioButton("Circular");
    if (!webOrder)
        f.DistributionTypePriorityCheckBox = new QCheckBox("Skill Level");
    f.DistributionTypePriorityLongestWaitingRadioButton->setObjectName(
        "DistributionTypePriorityLongestWaitingRadioButton");
    f.DistributionTypeCircularRadioButton->setObjectName("DistributionTypeCircularRadioButton");
    f.DistributionTypePriorityCheckBox->setObjectName("DistributionTypePriorityCheckBox");
    if (webOrder)
        d->addWidget(f.DistributionTypePriorityCheckBox);
    d->addWidget(f.DistributionTypePriorityLongestWaitingRadioButton);
    d->addWidget(f.DistributionTypeCircularRadioButton);
    if (!webOrder)
        d->addWidget(f.DistributionTypePriorityCheckBox);
    auto* right = new QVBoxLayout;
    f.QAutoUnavEnabled = new QCheckBox("Auto Unavailable");
    f.QAutoUnavEnabled->setObjectName("QAutoUnavEnabled");
    f.QWrapupEnabled = new QCheckBox("Wrap Up Enabled ");
    f.QWrapupEnabled->setObjectName("QWrapupEnabled");
    right->addWidget(webOrder ? f.QWrapupEnabled : f.QAutoUnavEnabled);
    right->addWidget(webOrder ? f.QAutoUnavEnabled : f.QWrapupEnabled);
    auto* wrap = new QGridLayout;
    wrap->addWidget(new QLabel("Wrap Up Time:"), 0, 0, 1, 6);
    f.QWrapUpDownHours =
        upDown(*wrap, 1, 0, f.QueueWrapUpTimeEdit, "QueueWrapUpTimeEdit", "QWrapUpDownHours", 24, nullptr);
    f.QWrapUpDownMins = upDown(*wrap, 1, 2, f.MaskEdit5, "MaskEdit5", "QWrapUpDownMins", 59, nullptr);
    f.QWrapUpDownSecs = upDown(*wrap, 1, 4, f.MaskEdit6, "MaskEdit6", "QWrapUpDownSecs", 59, nullptr);
    wrap->addWidget(new QLabel("Hours"), 2, 0, 1, 2);
    wrap->addWidget(new QLabel("Minutes"), 2, 2, 1, 2);
    wrap->addWidget(new QLabel("Seconds"), 2, 4, 1, 2);
    right->addLayout(wrap);
    return {distribution, right};
}

// The skill, distribution and wrap-up of a skill queue's fields shown in (read from) those controls.
template <class Form> void showSkillQueueDistribution(Form& f, const TQueueFields& fields) {
    f.QueueSkillSelectCombo->setCurrentIndex(
        f.QueueSkillSelectCombo->findData(QVariant::fromValue<void*>(fields.Skill)));
    // The radio buttons take the shown values even when both are off.
    f.DistributionTypePriorityLongestWaitingRadioButton->setAutoExclusive(false);
    f.DistributionTypeCircularRadioButton->setAutoExclusive(false);
    f.DistributionTypePriorityLongestWaitingRadioButton->setChecked(fields.LongestWaiting);
    f.DistributionTypeCircularRadioButton->setChecked(fields.Circular);
    f.DistributionTypePriorityLongestWaitingRadioButton->setAutoExclusive(true);
    f.DistributionTypeCircularRadioButton->setAutoExclusive(true);
    f.DistributionTypePriorityCheckBox->setChecked(fields.SkillLevel);
    f.QAutoUnavEnabled->setChecked(fields.AutoUnavailable);
    f.QWrapupEnabled->setChecked(fields.WrapupEnabled);
    SetUpDownsFromMilliseconds(f.QWrapUpDownHours, f.QWrapUpDownMins, f.QWrapUpDownSecs, fields.WrapupMs);
}

template <class Form> void readSkillQueueDistribution(const Form& f, TQueueFields& fields) {
    fields.Skill = static_cast<TQDXSkillDetails*>(GetSelectedComboObject(f.QueueSkillSelectCombo));
    fields.LongestWaiting = f.DistributionTypePriorityLongestWaitingRadioButton->isChecked();
    fields.Circular = f.DistributionTypeCircularRadioButton->isChecked();
    fields.SkillLevel = f.DistributionTypePriorityCheckBox->isChecked();
    fields.AutoUnavailable = f.QAutoUnavEnabled->isChecked();
    fields.WrapupEnabled = f.QWrapupEnabled->isChecked();
    fields.WrapupMs = millisecondsOf(f.QWrapUpDownHours, f.QWrapUpDownMins, f.QWrapUpDownSecs);
}

// The "&OK", "&Cancel" (Escape) and "&Help" row below a queue editor's pages (the view's
// members of the same names): OK and Cancel run the view's clicks.
template <class Form> QHBoxLayout* buildEditorButtons(Form& f, QWidget* panel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    f.CloseButton = namedButton("&OK", "CloseButton");
    f.CancelButton = namedButton("&Cancel", "CancelButton");
    f.HelpButton = namedButton("&Help", "HelpButton");
    f.CancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QPushButton* b : {f.CloseButton, f.CancelButton, f.HelpButton})
        buttons->addWidget(b);
    QObject::connect(f.CloseButton, &QPushButton::clicked, panel, [&f] { f.CloseButtonClick(); });
    QObject::connect(f.CancelButton, &QPushButton::clicked, panel, [&f] { f.CancelButtonClick(); });
    return buttons;
}

// A queue editor's panel of the name, hidden until the main window shows it, and its layout of
// pages over the buttons' row.
QWidget* newEditorPanel(const char* name, QVBoxLayout*& layout);

// The queue list's buttons: "&Delete" for a stored queue shown, "&New" unless one is being
// entered, "&Update" while the queue's edit is pending.
template <class Editor>
void enableQueueButtons(QPushButton& remove, QPushButton& add, QPushButton& update, const Editor& editor,
                        bool pending) {
    remove.setEnabled(editor.CurrentQueue() != nullptr && !editor.QueueIsNew());
    add.setEnabled(!editor.QueueIsNew());
    update.setEnabled(pending);
}

// The distribution, wrap-up and up-down controls of a skill queue edited: `edited` runs; a
// typed number moves its up-down, clamped to its range.
template <class Form>
void wireSkillQueueDistribution(Form& f, QWidget* page, const std::function<void()>& edited) {
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             f.DistributionTypePriorityLongestWaitingRadioButton, f.DistributionTypeCircularRadioButton,
             f.DistributionTypePriorityCheckBox, f.QAutoUnavEnabled, f.QWrapupEnabled})
        QObject::connect(b, &QAbstractButton::clicked, page, edited);
    for (auto [edit, spin] :
         {std::pair{f.QueueWrapUpTimeEdit, f.QWrapUpDownHours}, std::pair{f.MaskEdit5, f.QWrapUpDownMins},
          std::pair{f.MaskEdit6, f.QWrapUpDownSecs}})
        QObject::connect(edit, &QLineEdit::textEdited, page, [edited, edit = edit, spin = spin] {
            clampTyped(*edit, *spin);
            edited();
        });
    for (QSpinBox* spin : {f.QWrapUpDownHours, f.QWrapUpDownMins, f.QWrapUpDownSecs})
        QObject::connect(spin, &QSpinBox::valueChanged, page, edited);
}

// The resource groups the editor offers, into the combo ("None" first, as the editor lists them).
template <class Editor> void fillResourceGroupCombo(QComboBox& combo, const Editor& editor) {
    combo.clear();
    for (const TResourceGroupChoice& choice : editor.ResourceGroupChoices)
        combo.addItem(qt(choice.Text), QVariant::fromValue<void*>(choice.Group));
}

// The number, routing tag and resource group of a filter item shown in the filters page of the
// console and application queue views (their members of the same names), and no type or item row
// left selected that the editor has not chosen; the caller holds `loading`.
template <class Form, class Editor, class Fields>
void showFilterNumberWidgets(Form& f, const Editor& editor, const Fields& fields) {
    f.FilterNumberEdit->setText(qt(fields.Number));
    f.FilterTagEdit->setText(qt(fields.RouteTag));
    const int at = f.ResourceGroupComboBox->findData(QVariant::fromValue<void*>(fields.Group));
    f.ResourceGroupComboBox->setCurrentIndex(at < 0 ? 0 : at);
    if (editor.FilterType() == nullptr)
        f.FiltersListView->selectionModel()->clearSelection();
    if (editor.FilterItemRow() < 0)
        f.AllFiltersListView->selectionModel()->clearSelection();
}

template <class Form, class Fields> void readFilterNumberWidgets(const Form& f, Fields& fields) {
    fields.Number = TypedText(*f.FilterNumberEdit);
    fields.RouteTag = TypedText(*f.FilterTagEdit);
    fields.Group = static_cast<TResourceGroup*>(GetSelectedComboObject(f.ResourceGroupComboBox));
}

// The queues page and its sub-page of the title shown (no page change counts as the user's), then
// the control of the name in `panel` focused.
void focusQueueSubPage(platform::ui::PageControl& pages, int queuesPage, platform::ui::PageControl& subPages,
                       const std::string& subPage, bool& loading);
void focusNamedControl(QWidget& panel, const std::string& control);

} // namespace admin::form_detail

namespace admin {

// The members every queue view shares (queue_editor_form.h), instantiated by each view's unit.
template <class Form, class E, class View>
TQueueEditorForm<Form, E, View>::TQueueEditorForm(TAdminContext& context, TViewHost& main)
    : context_(context), main_(main), editor_(context) {
    editor_.SetView(this);
}

template <class Form, class E, class View> TQueueEditorForm<Form, E, View>::~TQueueEditorForm() = default;

template <class Form, class E, class View> void TQueueEditorForm<Form, E, View>::releasePanel() {
    editor_.SetView(nullptr);
    BreakHoursPage.reset();
    for (auto* view : Panel().template findChildren<platform::ui::TableView*>())
        view->setTableModel(nullptr);
    models_.clear();
    delete &Panel();
}

template <class Form, class E, class View> bool TQueueEditorForm<Form, E, View>::openEditor() {
    if (editor_.FormInitialise())
        return true;
    closeEditor();
    return false;
}

template <class Form, class E, class View> void TQueueEditorForm<Form, E, View>::closeEditor() {
    Panel().hide();
    main_.ResetFormReferences();
}

template <class Form, class E, class View> void TQueueEditorForm<Form, E, View>::CancelButtonClick() {
    if (editor_.Cancel())
        closeEditor();
}

template <class Form, class E, class View>
void TQueueEditorForm<Form, E, View>::selectRow(platform::ui::TableView& view, int row) {
    const bool was = loading_;
    loading_ = true;
    form_detail::selectOnly(view, row);
    loading_ = was;
}

template <class Form, class E, class View>
platform::ui::TableView* TQueueEditorForm<Form, E, View>::listView(const char* name, TEditorRows& rows,
                                                                   std::vector<int> widths) {
    return form_detail::rowsList(name, rows, models_, widths);
}

template <class Form, class E, class View>
void TQueueEditorForm<Form, E, View>::FocusControl(const std::string& control) {
    form_detail::focusNamedControl(Panel(), control);
}

template <class Form, class E, class View>
void TQueueEditorForm<Form, E, View>::ShowOverflows(const TQDXQueueDetails* queue) {
    form_detail::showQueueOverflows(Overflow, loading_, editor_, queue);
    static_cast<Form&>(*this).updateOverflowControls();
}

template <class Form, class E, class View>
void TQueueEditorForm<Form, E, View>::StoreOverflows(TQDXQueueDetails& queue) {
    form_detail::storeQueueOverflows(Overflow, editor_, queue);
}

template <class Form, class E, class View>
template <class F>
platform::ui::TableView* TQueueEditorForm<Form, E, View>::pairQueueList(QWidget* page) {
    F& f = static_cast<F&>(*this);
    return form_detail::queueList(
        editor_.QueueRows(), models_, page, loading_,
        [&f](int row) {
            f.readFields();
            return f.editor_.SelectQueueRow(row);
        },
        [&f] { f.selectRow(*f.QueueListView, f.editor_.QueueRows().RowOf(f.editor_.CurrentQueue())); },
        [&f] { f.showFields(); }, f.DeleteQueueButton);
}

template <class Form, class E, class View>
template <class F>
void TQueueEditorForm<Form, E, View>::wirePairQueueButtons(QWidget* page, const char* overflowDefaults,
                                                           const std::function<void()>& entering,
                                                           const std::function<void()>& listed) {
    F& f = static_cast<F&>(*this);
    QObject::connect(f.NewQueueButton, &QPushButton::clicked, page, [&f, overflowDefaults, entering] {
        f.readFields();
        if (f.editor_.NewQueue()) {
            f.loading_ = true;
            if (entering)
                entering();
            f.QueueListView->clearSelection();
            FillDefaultOverflowListView(*f.Overflow.list, overflowDefaults);
            f.loading_ = false;
            f.showFields();
            f.QueueNameEdit->setFocus();
        }
        f.updateControlStates();
    });
    const auto relisted = [&f, listed](bool done) {
        if (done) {
            f.showFields();
            f.selectRow(*f.QueueListView, f.editor_.QueueRows().RowOf(f.editor_.CurrentQueue()));
            if (listed)
                listed();
        }
        f.updateControlStates();
    };
    QObject::connect(f.UpdateQueueButton, &QPushButton::clicked, page, [&f, relisted] {
        f.readFields();
        relisted(f.editor_.UpdateQueue());
    });
    QObject::connect(f.DeleteQueueButton, &QPushButton::clicked, page,
                     [&f, relisted] { relisted(f.editor_.DeleteQueue()); });
}

template <class Form, class E, class View>
template <class F>
QGridLayout* TQueueEditorForm<Form, E, View>::pairFilterWidgets(QWidget* page, QHBoxLayout& layout,
                                                                const std::function<void(int)>& onQueue,
                                                                const std::function<void(int)>& onType,
                                                                const std::function<void(int)>& onItem) {
    F& f = static_cast<F&>(*this);
    const auto chosen = [this](const std::function<void(int)>& on) {
        return [this, on](int row) {
            if (!loading_)
                on(row);
        };
    };
    f.QueueFiltersListView = form_detail::rowsView("QueueFiltersListView", editor_.FilterQueueRows(), models_,
                                                   page, chosen(onQueue));
    f.QueueFiltersListView->setMinimumWidth(180);
    layout.addWidget(f.QueueFiltersListView);
    f.QueueFilterPropertiesGroupBox = new QGroupBox(" Queue Call Filter Properties ");
    f.QueueFilterPropertiesGroupBox->setObjectName("QueueFilterPropertiesGroupBox");
    auto* grid = new QGridLayout(f.QueueFilterPropertiesGroupBox);
    f.FiltersListView =
        form_detail::rowsView("FiltersListView", editor_.FilterTypeRows(), models_, page, chosen(onType));
    f.AllFiltersListView =
        form_detail::rowsView("AllFiltersListView", editor_.FilterItemRows(), models_, page, chosen(onItem));
    f.ResourceGroupComboBox = new QComboBox;
    f.ResourceGroupComboBox->setObjectName("ResourceGroupComboBox");
    f.FilterNumberEdit = form_detail::namedEdit("FilterNumberEdit", 40);
    f.FilterTagEdit = form_detail::namedEdit("FilterTagEdit", 40);
    return grid;
}

template <class Form, class E, class View>
template <class F>
QHBoxLayout* TQueueEditorForm<Form, E, View>::pairFilterButtons(QPushButton*& update,
                                                                const char* updateName) {
    F& f = static_cast<F&>(*this);
    auto* buttons = new QHBoxLayout;
    f.NewFilterItemButton = form_detail::namedButton("&New", "NewFilterItemButton");
    update = form_detail::namedButton("&Update", updateName);
    f.FiltersDeleteButton = form_detail::namedButton("&Delete", "FiltersDeleteButton");
    buttons->addStretch(1);
    for (QPushButton* b : {f.NewFilterItemButton, update, f.FiltersDeleteButton})
        buttons->addWidget(b);
    return buttons;
}

template <class Form, class E, class View>
template <class F>
std::function<void()>
TQueueEditorForm<Form, E, View>::wirePairFilterItem(QWidget* page, QPushButton* update, bool readBeforeNew,
                                                    const std::function<void()>& changed) {
    F& f = static_cast<F&>(*this);
    const auto filterEdited = [&f] {
        if (f.loading_)
            return;
        f.editor_.FilterItemEdited();
        f.updateFilterControls();
    };
    for (QLineEdit* e : {f.FilterNumberEdit, f.FilterTagEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, filterEdited);
    QObject::connect(f.ResourceGroupComboBox, &QComboBox::activated, page, filterEdited);
    QObject::connect(f.NewFilterItemButton, &QPushButton::clicked, page, [&f, readBeforeNew] {
        if (readBeforeNew)
            f.readFilterFields();
        f.editor_.NewFilterItem();
        f.showFilter();
        if (f.editor_.FilterItemIsNew())
            f.ResourceGroupComboBox->setFocus();
    });
    const auto shown = [&f, changed](bool done) {
        if (done) {
            f.showFilter();
            if (changed)
                changed();
        }
        f.updateFilterControls();
    };
    QObject::connect(update, &QPushButton::clicked, page, [&f, shown] {
        f.readFilterFields();
        shown(f.editor_.UpdateFilterItem());
    });
    QObject::connect(f.FiltersDeleteButton, &QPushButton::clicked, page,
                     [&f, shown] { shown(f.editor_.DeleteFilterItem()); });
    return filterEdited;
}

} // namespace admin
