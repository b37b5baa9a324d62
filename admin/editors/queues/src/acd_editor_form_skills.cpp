// The ACD editor's "Skills", "Agent  Skills" and "Queue Alarm Defaults" pages (acd_editor_form.h):
// their controls, moved to and from the controller. See docs/admin.md "The editors".
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor_form.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"
#include "queue_editor_form_core.h"

namespace admin {

using namespace form_detail;

namespace {

// A stored colour value (red in the low byte) as Qt's colour, and back.
QColor colourOf(int32_t value) {
    // Made unsigned before shifting, so a negative value brings no sign bits along. 33023 is
    // 0x80FF: the low byte gives red 255, the next green 128, the third blue 0. The top byte is
    // ignored.
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff),
                  static_cast<int>((v >> 16) & 0xff));
}
int32_t valueOf(const QColor& colour) {
    // Packs the colour in the order colourOf unpacks it: red 255, green 128 and blue 0 give 255 +
    // 128 * 256 = 33023. Transparency is not kept, and the top byte comes out as 0.
    return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) |
                                (static_cast<uint32_t>(colour.green()) << 8) |
                                (static_cast<uint32_t>(colour.blue()) << 16));
}

// The alarm kinds whose threshold is a time in seconds.
bool timeKind(int kind) {
    // The kind is the row in the alarm list, so this limit depends on the order of AlarmCaptions:
    // rows 0 to 5 hold a plain number, rows from 6 on a time. No row, -1, counts as a plain
    // number.
    return kind >= 6;
}

} // namespace

// ---- Skills ----

QWidget* TQDXConfigForm::buildSkillsPage() {
    // Builds the skill page with its three sub-pages. The shared helper has to run before the
    // connections below, as they use the list, edits and buttons it provides as members of this
    // form.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    SkillsSetTemplateSubPageControl = new platform::ui::PageControl("SkillsSetTemplateSubPageControl");
    QWidget* skills = form_detail::buildSkillListWidgets(*this, editor_.SkillRows(), true, listMaker());
    SkillsSetTemplateSubPageControl->addPage(skills, "AgentSkillsTabSheet", "Skills");
    SkillsSetTemplateSubPageControl->addPage(buildTemplatePage(), "SkillsTemplateTabSheet",
                                             "Skill Set Template");
    SkillsSetTemplateSubPageControl->addPage(buildAssignmentPage(), "SkillsTemplateAssignment",
                                             "Template Assignment");
    layout->addWidget(SkillsSetTemplateSubPageControl);
    // Only an unapplied template is asked about between these sub-pages; the question about other
    // pending changes belongs to the outer page control.
    SkillsSetTemplateSubPageControl->onChanging = [this](int, int) {
        return editor_.ConfirmTemplateAbandon() == static_cast<int>(ModalAnswer::Yes);
    };
    // A sub-page is refilled each time it is opened, so the template list and the assignment
    // choices follow what was done on the neighbouring sub-pages.
    SkillsSetTemplateSubPageControl->onChange = [this](int subPage) {
        if (loading_ || editor_.Graph() == nullptr)
            return;
        if (subPage == 0)
            fillSkillsPage();
        else if (subPage == 1)
            fillTemplatePage();
        else
            fillAssignmentPage();
    };

    QObject::connect(SkillsListView->selectionModel(), &QItemSelectionModel::currentRowChanged, ConfigPanel,
                     [this](const QModelIndex& now) { skillRowChanged(now.isValid() ? now.row() : -1); });
    SkillsListView->installEventFilter(
        new DeleteKeyFilter(SkillsListView, [this] { SkillDeleteButton->click(); }));
    // textChanged also fires when showSkill sets the text, which is why loading_ is tested first.
    // Both fields are stored together, whichever of the two changed.
    for (QLineEdit* e : {SkillNameEdit, SkillDescriptionMemo})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] {
            if (loading_)
                return;
            editor_.SkillFields = {TypedText(*SkillNameEdit), TypedText(*SkillDescriptionMemo)};
            editor_.SkillEdited();
            updateSkillControls();
        });
    // No step reads the widgets here, unlike on the queue page, because SkillFields is kept up to
    // date with each text change. If NewSkill returns false, the skill shown and the selected row
    // stay.
    QObject::connect(SkillNewButton, &QPushButton::clicked, page, [this] {
        if (editor_.NewSkill()) {
            showSkill();
            selectSkillRow();
            SkillNameEdit->setFocus();
        }
        updateSkillControls();
    });
    // The skill is shown again and its row looked up anew after the update, so a changed position
    // in the list does not leave the wrong row highlighted.
    QObject::connect(SkillApplyButton, &QPushButton::clicked, page, [this] {
        if (editor_.UpdateSkill()) {
            showSkill();
            selectSkillRow();
        }
        updateSkillControls();
    });
    // After a deletion the controller's current skill is shown, whichever that is; with none, the
    // list loses its selection and the properties are disabled.
    QObject::connect(SkillDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeleteSkill()) {
            showSkill();
            selectSkillRow();
        }
        updateSkillControls();
    });
    return page;
}

// The controller loads its rows and picks the current skill first; the three steps after it only
// bring the widgets into line with that choice.
void TQDXConfigForm::fillSkillsPage() {
    editor_.FillSkillsPage();
    showSkill();
    selectSkillRow();
    updateSkillControls();
}

void TQDXConfigForm::showSkill() {
    form_detail::showSkillWidgets(*this, editor_, loading_);
}

// Looks the row up from the controller's current skill instead of trusting the old number, which
// may be out of date after an insertion or deletion. loading_ keeps skillRowChanged from answering
// the selection made here.
void TQDXConfigForm::selectSkillRow() {
    loading_ = true;
    skillRow_ = editor_.SkillRows().RowOf(editor_.CurrentSkill());
    selectOnly(*SkillsListView, skillRow_);
    loading_ = false;
}

// The list has already moved its selection when this runs, so a refusal has to move it back.
// skillRow_ changes only after the controller has accepted the row; until then it names the skill
// still being shown.
void TQDXConfigForm::skillRowChanged(int row) {
    if (loading_ || row == skillRow_)
        return;
    if (!editor_.SelectSkillRow(row)) {
        selectSkillRow();
        return;
    }
    skillRow_ = row;
    showSkill();
    updateSkillControls();
}

// While a new skill is open its properties can be edited, but New and Delete are off: a second new
// one cannot be started, and there is nothing stored to delete. Apply depends on the pending mark
// alone.
void TQDXConfigForm::updateSkillControls() {
    const bool shown = editor_.CurrentSkill() != nullptr || editor_.SkillIsNew();
    SkillPropertiesGroupBox->setEnabled(shown);
    SkillDeleteButton->setEnabled(editor_.CurrentSkill() != nullptr && !editor_.SkillIsNew());
    SkillNewButton->setEnabled(!editor_.SkillIsNew());
    SkillApplyButton->setEnabled(editor_.Pending(PendingKind::Skill));
}

// ---- Skill Set Template ----

namespace {

// The ACD view's template page: its skills in a group, the name following the page's state.
form_detail::TTemplatePageLayout acdTemplateLayout(QGroupBox** skillsGroup) {
    // One description serves both the building and the updating of the template page, so the two
    // cannot drift apart. The argument is the address for the skills group box.
    return {{269}, {200, 61}, {261}, skillsGroup, true, false};
}

} // namespace

QWidget* TQDXConfigForm::buildTemplatePage() {
    QWidget* page = form_detail::buildTemplateWidgets(*this, editor_, acdTemplateLayout(&AgentSkillGroupBox),
                                                      listMaker());
    // selectionChanged is also emitted when a selection is cleared, while the current row can
    // remain, so the handler checks hasSelection as well as the row. If the controller refuses the
    // row, templateRow_ keeps its value; showTemplate runs either way and shows what the
    // controller holds.
    QObject::connect(TemplatesListView->selectionModel(), &QItemSelectionModel::selectionChanged, ConfigPanel,
                     [this] {
                         const int row = TemplatesListView->currentRow();
                         if (loading_ || row < 0 || row == templateRow_ ||
                             !TemplatesListView->selectionModel()->hasSelection())
                             return;
                         if (editor_.SelectTemplateRow(row))
                             templateRow_ = row;
                         showTemplate();
                     });
    // Two callbacks are handed over: one redraws the whole template, the other only refreshes the
    // enabled states.
    wireSkillTemplatePage(
        *this, editor_.SkillTemplates(), page, loading_, [this] { showTemplate(); },
        [this] { updateTemplateControls(); });
    return page;
}

// The list is filled before the template is shown, as showTemplate draws from the controller's
// state.
void TQDXConfigForm::fillTemplatePage() {
    editor_.FillTemplateList();
    showTemplate();
}

// The helper gets the address of templateRow_, so the remembered row can be set along with the
// selection. The selection handler compares against it to ignore a repeat of the same row.
void TQDXConfigForm::showTemplate() {
    form_detail::showTemplateWidgets(*this, editor_, loading_, &templateRow_);
    updateTemplateControls();
}

void TQDXConfigForm::updateTemplateControls() {
    // No address is passed for the group box, as it is needed only when the page is built.
    form_detail::updateTemplateWidgets(*this, editor_, acdTemplateLayout(nullptr));
}

// ---- Template Assignment ----

QWidget* TQDXConfigForm::buildAssignmentPage() {
    QWidget* page =
        form_detail::buildAssignmentWidgets(*this, "Skill Set Templates ", &SkillSetTemplateGroupBox);
    // Choosing agents counts as a change only once a template is chosen too. The combo handler
    // below tests the other half, so the order does not matter: agents first marks nothing while
    // the combo is at -1, and the template chosen next then marks the change.
    QObject::connect(SkillSetTemplateAssignment->selectionModel(), &QItemSelectionModel::selectionChanged,
                     ConfigPanel, [this] {
                         if (loading_)
                             return;
                         if (cmbSkillTemplate->currentIndex() >= 0)
                             editor_.MarkModified();
                         updateAssignmentControls();
                     });
    QObject::connect(cmbSkillTemplate, &QComboBox::activated, page, [this] {
        if (!SkillSetTemplateAssignment->selectedRows().empty())
            editor_.MarkModified();
        updateAssignmentControls();
    });
    QObject::connect(cmdTemplateAssignmentUpdate, &QPushButton::clicked, page, [this] {
        // The rows are taken before the template is applied, since applying it may refresh the
        // list and lose the selection that the log entry needs.
        const std::vector<int> rows = SkillSetTemplateAssignment->selectedRows();
        const std::optional<bool> append =
            form_detail::applyChosenTemplate(*this, editor_, ApplySkillTemplateQdx);
        // An empty result means no template was applied, so nothing is logged. Otherwise the value
        // is the answer given, written as YES or NO. rows.front() needs at least one row, which
        // the button's enabled state ensures. The log itself is optional.
        if (append && context_.OpLog)
            context_.OpLog->WriteEntry(std::string("cmdTemplateAssignmentUpdateClick()-> Confirm = ") +
                                       (*append ? "YES" : "NO") +
                                       " : Agent_Name=" + SkillSetTemplateAssignment->cell(rows.front(), 0) +
                                       " Date/Time(" + LogDateTime() + ")");
    });
    return page;
}

// Offers only templates whose type is CALL once surrounding blanks are trimmed, so a padded value
// matches while a lower-case one does not. The list holds pointers into the graph and not copies,
// and a graph must be open.
void TQDXConfigForm::fillAssignmentPage() {
    std::vector<TSkillTemplate*> calls;
    for (int i = 0; i < editor_.Graph()->SkillTemplates.Count(); ++i)
        if (platform::trim(editor_.Graph()->SkillTemplates.Items(i)->TemplateType) == "CALL")
            calls.push_back(editor_.Graph()->SkillTemplates.Items(i));
    form_detail::showAssignmentWidgets(*this, editor_, loading_, calls);
}

void TQDXConfigForm::updateAssignmentControls() {
    // Applying needs both halves: at least one agent row and a chosen template. An index of -1 in
    // the combo means none is chosen.
    cmdTemplateAssignmentUpdate->setEnabled(!SkillSetTemplateAssignment->selectedRows().empty() &&
                                            cmbSkillTemplate->currentIndex() >= 0);
}

// ---- Agent Skills ----

QWidget* TQDXConfigForm::buildAgentSkillsPage() {
    // The controls and their wiring come from a shared helper, which calls back into this form: on
    // a new agent row, to show the skills, to refresh the states and to store the changes. After a
    // refused update the selections stay, because showAgentSkills runs only on success.
    return buildAgentSkillsWidgets(
        *this, editor_.AgentSkills(), loading_, listMaker(), {}, [this](int row) { agentRowChanged(row); },
        [this] { showAgentSkills(); }, [this] { updateAgentSkillControls(); },
        [this] {
            if (editor_.UpdateAgentSkills())
                showAgentSkills();
        });
}

// The level combo is refilled under loading_ and starts at High, its first entry. The agent row is
// then selected from the controller before the skill lists and buttons are set, as those depend on
// the current agent.
void TQDXConfigForm::fillAgentSkillsPage() {
    loading_ = true;
    SkillLevelCombo->clear();
    SkillLevelCombo->addItems({"High", "Medium", "Low"});
    SkillLevelCombo->setCurrentIndex(0);
    loading_ = false;
    editor_.FillAgentSkillsPage();
    selectAgentRow();
    showAgentSkills();
    updateAgentSkillControls();
}

// agentRow_ is set together with the selection, so a later signal for the same row is recognised
// as no change.
void TQDXConfigForm::selectAgentRow() {
    loading_ = true;
    agentRow_ = editor_.AgentRows().RowOf(editor_.CurrentAgent());
    selectOnly(*AgentsWithSkillsListView, agentRow_);
    loading_ = false;
}

// The lists were refilled: neither skill list keeps a selection.
void TQDXConfigForm::showAgentSkills() {
    // Clearing the selections emits signals too; under loading_ they are not taken as the user's
    // choice.
    loading_ = true;
    selectOnly(*AgentSkillsListView, -1);
    selectOnly(*AgentSkillsAvailableListView, -1);
    loading_ = false;
}

// Same protocol as for the skill rows: ask the controller, go back to its current agent if it
// refuses, and move agentRow_ only once it has agreed.
void TQDXConfigForm::agentRowChanged(int row) {
    if (loading_ || row == agentRow_)
        return;
    if (!editor_.SelectAgentRow(row)) {
        selectAgentRow();
        return;
    }
    agentRow_ = row;
    showAgentSkills();
    updateAgentSkillControls();
}

void TQDXConfigForm::updateAgentSkillControls() {
    // The group and the colour of the level combo follow the agent, but the combo's enabled state
    // follows the selections. With an agent and no skill selected, it therefore looks active and
    // cannot be opened.
    const bool agent = editor_.CurrentAgent() != nullptr;
    AgentSkillsGroupBox->setEnabled(agent);
    SetControlColour(*SkillLevelCombo, agent);
    const bool available = AgentSkillsAvailableListView->selectionModel()->hasSelection();
    const bool assigned = AgentSkillsListView->selectionModel()->hasSelection();
    AddAgentSkillButton->setEnabled(available);
    RemoveAgentSkillbutton->setEnabled(assigned);
    // A level applies both to a skill about to be added and to one already assigned, so a
    // selection in either list is enough.
    SkillLevelCombo->setEnabled(available || assigned);
    AgentSkillUpdateButton->setEnabled(editor_.Pending(PendingKind::AgentSkills));
}

// ---- Call Filters ----

QWidget* TQDXConfigForm::buildFiltersPage() {
    // Builds the filter page as three dependent lists: the queue decides the filter types, the
    // type decides the items, and the chosen item fills the fields below. Each selection handler
    // ends with the same two calls, which redraw the lists and the item from the controller.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueuesWithFiltersListView = listView("QueuesWithFiltersListView", editor_.FilterQueueRows(), {237});
    QueuesWithFiltersListView->setMinimumWidth(200);
    grid->addWidget(QueuesWithFiltersListView, 0, 0);
    FilterPropertiesGroupBox = new QGroupBox(" Call Filter Properties ");
    FilterPropertiesGroupBox->setObjectName("FilterPropertiesGroupBox");
    auto* props = new QGridLayout(FilterPropertiesGroupBox);
    FiltersListView = listView("FiltersListView", editor_.FilterTypeRows(), {348});
    AllFiltersListView = listView("AllFiltersListView", editor_.FilterItemRows(), {80, 70, 107, 90});
    FilterNumberEdit = namedEdit("FilterNumberEdit", 40);
    FilterTagEdit = namedEdit("FilterTagEdit", 40);
    ResourceGroupComboBox = new QComboBox;
    ResourceGroupComboBox->setObjectName("ResourceGroupComboBox");
    props->addWidget(FiltersListView, 0, 0, 1, 4);
    props->addWidget(AllFiltersListView, 1, 0, 1, 4);
    props->addWidget(new QLabel("Number:"), 2, 0);
    props->addWidget(FilterNumberEdit, 2, 1);
    props->addWidget(new QLabel("RoutingTag:"), 2, 2);
    props->addWidget(FilterTagEdit, 2, 3);
    props->addWidget(new QLabel("Resource Group:"), 3, 0);
    props->addWidget(ResourceGroupComboBox, 3, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    NewFilterItemButton = namedButton("&New", "NewFilterItemButton");
    UpDateFilterButton = namedButton("&Update", "UpDateFilterButton");
    FilterPropertyDeleteButton = namedButton("&Delete", "FilterPropertyDeleteButton");
    for (QPushButton* b : {NewFilterItemButton, UpDateFilterButton, FilterPropertyDeleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    props->addLayout(buttons, 4, 0, 1, 4);
    grid->addWidget(FilterPropertiesGroupBox, 0, 1);
    grid->setColumnStretch(1, 1);

    // The typed fields are read before the controller is asked, since showFilterItem overwrites
    // them. The redraw runs whether or not the row was accepted: after a refusal it puts the old
    // queue back, after a success it shows the new one.
    QObject::connect(QueuesWithFiltersListView->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     ConfigPanel, [this](const QModelIndex& now) {
                         const int row = now.isValid() ? now.row() : -1;
                         if (loading_ || row == filterQueueRow_)
                             return;
                         readFilterFields();
                         if (editor_.SelectFilterQueueRow(row))
                             filterQueueRow_ = row;
                         selectFilterRows();
                         showFilterItem();
                     });
    QObject::connect(FiltersListView->selectionModel(), &QItemSelectionModel::selectionChanged, ConfigPanel,
                     [this] {
                         // A cleared selection, a row below 0 and the row already shown are all
                         // ignored; only a real move to another type goes on to the controller.
                         const int row = FiltersListView->currentRow();
                         if (loading_ || row < 0 || row == filterTypeRow_ ||
                             !FiltersListView->selectionModel()->hasSelection())
                             return;
                         readFilterFields();
                         if (editor_.SelectFilterTypeRow(row))
                             filterTypeRow_ = row;
                         selectFilterRows();
                         showFilterItem();
                     });
    // Another item row asks before a pending edit goes; kept, the edited row stays chosen.
    QObject::connect(AllFiltersListView->selectionModel(), &QItemSelectionModel::selectionChanged,
                     ConfigPanel, [this] {
                         // No row member is kept for this list; the controller's own FilterItemRow
                         // is compared instead. For the same reason the result of the selection is
                         // not tested, as selectFilterRows asks for that row again.
                         const int row = AllFiltersListView->currentRow();
                         if (loading_ || row < 0 || row == editor_.FilterItemRow() ||
                             !AllFiltersListView->selectionModel()->hasSelection())
                             return;
                         readFilterFields();
                         editor_.SelectFilterItemRow(row);
                         selectFilterRows();
                         showFilterItem();
                     });
    AllFiltersListView->installEventFilter(
        new DeleteKeyFilter(AllFiltersListView, [this] { FilterPropertyDeleteButton->click(); }));
    // Typing only marks the item as edited. The texts are copied later by readFilterFields, when
    // Update is clicked or another row is chosen. Without a filter queue there is no item the edit
    // could belong to.
    for (QLineEdit* e : {FilterNumberEdit, FilterTagEdit})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] {
            if (loading_ || editor_.FilterQueue() == nullptr)
                return;
            editor_.FilterItemEdited();
            updateFilterControls();
        });
    // currentIndexChanged is also emitted when the combo is filled or set by code, so it needs the
    // loading_ test that activated would not.
    QObject::connect(ResourceGroupComboBox, &QComboBox::currentIndexChanged, page, [this] {
        if (loading_ || editor_.FilterQueue() == nullptr)
            return;
        editor_.FilterItemEdited();
        updateFilterControls();
    });
    // On success the lists are redrawn first, which leaves the item list without a selection for
    // the new item, and then its fields are shown.
    QObject::connect(NewFilterItemButton, &QPushButton::clicked, page, [this] {
        if (editor_.NewFilterItem()) {
            selectFilterRows();
            showFilterItem();
            ResourceGroupComboBox->setFocus();
        }
        updateFilterControls();
    });
    // The fields are copied here because the edit handlers did not do it. They are not shown again
    // afterwards: on success they already hold the stored values, and on failure the typed text
    // stays for the user to correct.
    QObject::connect(UpDateFilterButton, &QPushButton::clicked, page, [this] {
        readFilterFields();
        if (editor_.UpdateFilterItem())
            selectFilterRows();
        updateFilterControls();
    });
    QObject::connect(FilterPropertyDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeleteFilterItem()) {
            selectFilterRows();
            showFilterItem();
        }
        updateFilterControls();
    });
    return page;
}

// The group combo is filled before the item is shown, because showFilterItem looks up the item's
// group among its entries. The focus goes to the queue list, where the chain of choices starts.
void TQDXConfigForm::fillFiltersPage() {
    editor_.FillFiltersPage();
    loading_ = true;
    form_detail::fillResourceGroupCombo(*ResourceGroupComboBox, editor_);
    loading_ = false;
    filterQueueRow_ = editor_.FilterQueueRows().RowOf(editor_.FilterQueue());
    selectFilterRows();
    showFilterItem();
    QueuesWithFiltersListView->setFocus();
}

// Brings all three lists into line with the controller and renews the remembered rows at the same
// time. A new item has no row yet, so the item list is then left with nothing selected.
void TQDXConfigForm::selectFilterRows() {
    loading_ = true;
    filterQueueRow_ = editor_.FilterQueueRows().RowOf(editor_.FilterQueue());
    selectOnly(*QueuesWithFiltersListView, filterQueueRow_);
    filterTypeRow_ = editor_.FilterTypeRows().RowOf(editor_.FilterType());
    selectOnly(*FiltersListView, filterTypeRow_);
    selectOnly(*AllFiltersListView, editor_.FilterItemIsNew() ? -1 : editor_.FilterItemRow());
    loading_ = false;
}

void TQDXConfigForm::showFilterItem() {
    loading_ = true;
    const TFilterItemFields& f = editor_.FilterFields;
    FilterNumberEdit->setText(qt(f.Number));
    FilterTagEdit->setText(qt(f.RouteTag));
    // A group that is not in the combo gives -1, and the first entry is shown instead. This is set
    // under loading_, so it does not mark the item as edited.
    const int at = ResourceGroupComboBox->findData(QVariant::fromValue<void*>(f.Group));
    ResourceGroupComboBox->setCurrentIndex(at < 0 ? 0 : at);
    loading_ = false;
    updateFilterControls();
}

// The counterpart of showFilterItem, to be called before the controller acts on the item. With an
// empty combo currentData is an invalid variant, which yields a null group.
void TQDXConfigForm::readFilterFields() {
    TFilterItemFields& f = editor_.FilterFields;
    f.Number = TypedText(*FilterNumberEdit);
    f.RouteTag = TypedText(*FilterTagEdit);
    f.Group = static_cast<TResourceGroup*>(ResourceGroupComboBox->currentData().value<void*>());
}

// Derives the states from the controller's queue, type and item. The caption is fetched only for a
// valid row, and a missing filter type gives an empty code, so neither lookup is made on nothing.
void TQDXConfigForm::updateFilterControls() {
    const bool queue = editor_.FilterQueue() != nullptr;
    const bool isNew = editor_.FilterItemIsNew();
    const int row = isNew ? -1 : editor_.FilterItemRow();
    const std::string caption = row >= 0 ? editor_.FilterItemRows().CellText(row, 0) : std::string();
    const std::string type = editor_.FilterType() == nullptr
                                 ? std::string()
                                 : std::string(platform::trim(editor_.FilterType()->Code));
    FilterPropertiesGroupBox->setEnabled(queue);
    NewFilterItemButton->setEnabled(queue && editor_.FilterType() != nullptr && !isNew);
    const bool editing = isNew || row >= 0;
    // These filters take no number. A stored item is recognised by the caption in its first
    // column, a new one, which has no row, by the code of its type: a new DIVEX item has the
    // number off but the tag and the group on. The captions must match the texts the controller
    // puts in the rows.
    const bool numberOff = caption == "Divert internal call filter" ||
                           caption == "Divert external call filter" || caption == "No Call Match Filter" ||
                           (isNew && (type == "DIVIN" || type == "DIVEX" || type == "DIVRT"));
    FilterNumberEdit->setEnabled(editing && !numberOff);
    FilterTagEdit->setEnabled(editing);
    SetControlColour(*FilterNumberEdit, FilterNumberEdit->isEnabled());
    SetControlColour(*FilterTagEdit, FilterTagEdit->isEnabled());
    ResourceGroupComboBox->setEnabled(editing);
    UpDateFilterButton->setEnabled(editor_.Pending(PendingKind::FilterItem));
    FilterPropertyDeleteButton->setEnabled(row >= 0);
}

// ---- Queue Alarm Defaults ----

QWidget* TQDXConfigForm::buildAlarmPage() {
    // Builds the alarm page: a queue combo above a fixed list of alarm kinds, with the properties
    // of the chosen kind beside them. Edits only set the pending mark; the values are collected
    // from the widgets when Update is clicked.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    AlarmQCombo = new QComboBox;
    AlarmQCombo->setObjectName("AlarmQCombo");
    grid->addWidget(new QLabel("Queue Name:"), 0, 0);
    grid->addWidget(AlarmQCombo, 0, 1);
    // The rows are the same for every queue and are added once, here. A row's position is the kind
    // passed to Alarm and UpdateAlarm, so the list must keep the order of the captions.
    for (const char* caption : TQDXConfigEditor::AlarmCaptions())
        alarmRows_.Add({caption}, nullptr);
    AlarmListView = listView("AlarmListView", alarmRows_, {261});
    grid->addWidget(AlarmListView, 1, 0, 1, 2);
    AlarmGroupBox = new QGroupBox(" Alarm Properties ");
    AlarmGroupBox->setObjectName("AlarmGroupBox");
    auto* props = new QGridLayout(AlarmGroupBox);
    BackPanel = new QLabel;
    BackPanel->setObjectName("BackPanel");
    FontPanel = new QLabel("Font Colour");
    FontPanel->setObjectName("FontPanel");
    for (QLabel* panel : {BackPanel, FontPanel}) {
        panel->setAutoFillBackground(true);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(100, 24);
    }
    BackColButton = namedButton("Change", "BackColButton");
    FontColButton = namedButton("Change", "FontColButton");
    props->addWidget(new QLabel("Background Colour:"), 0, 0);
    props->addWidget(BackPanel, 0, 1, 1, 5);
    props->addWidget(BackColButton, 0, 6);
    props->addWidget(new QLabel("Font Colour:"), 1, 0);
    props->addWidget(FontPanel, 1, 1, 1, 5);
    props->addWidget(FontColButton, 1, 6);
    props->addWidget(new QLabel("Threshold Value:"), 2, 0);
    ThresholdEdit = namedEdit("ThresholdEdit", 4);
    props->addWidget(ThresholdEdit, 2, 1, 1, 2);
    // Shares grid row 2 with ThresholdEdit; showAlarm makes one visible and hides the other. It
    // finds this widget by object name and uses the result at once, so the name here and the one
    // there have to match.
    auto* time = new QWidget;
    time->setObjectName("ThresholdTime");
    auto* timeGrid = new QGridLayout(time);
    timeGrid->setContentsMargins(0, 0, 0, 0);
    ThresHrsUD = upDown(*timeGrid, 0, 0, ThresHours, "ThresHours", "ThresHrsUD", 24, "Hours");
    ThresMinUD = upDown(*timeGrid, 0, 3, ThresMins, "ThresMins", "ThresMinUD", 59, "Minutes");
    ThresSecUD = upDown(*timeGrid, 0, 6, ThresSec, "ThresSec", "ThresSecUD", 59, "Seconds");
    props->addWidget(time, 2, 1, 1, 6);
    WarningCheck = new QCheckBox("Raise warning on alarm");
    WarningCheck->setObjectName("WarningCheck");
    FlashCheck = new QCheckBox("Flash on alarm");
    FlashCheck->setObjectName("FlashCheck");
    props->addWidget(WarningCheck, 4, 1, 1, 5);
    props->addWidget(FlashCheck, 5, 1, 1, 5);
    AlrmUpdButton = namedButton("&Update", "AlrmUpdButton");
    props->addWidget(AlrmUpdButton, 6, 6);
    props->setRowStretch(7, 1);
    grid->addWidget(AlarmGroupBox, 0, 2, 2, 1);
    grid->setColumnStretch(2, 1);

    // The dialog is reached through this function object, which both colour buttons call.
    // Cancelling gives an invalid colour, turned into an empty result so that the buttons change
    // nothing.
    ColorDialog1 = [page](const QColor& initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, page);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    // activated comes from the user's choice only, so filling the combo does not run this. Each
    // queue starts at the first alarm; the row is selected under loading_ because showAlarm is
    // called directly afterwards.
    QObject::connect(AlarmQCombo, &QComboBox::activated, page, [this](int index) {
        // No question: a pending alarm edit is dropped.
        editor_.SetAlarmQueue(static_cast<TQDXQueueDetails*>(AlarmQCombo->itemData(index).value<void*>()));
        alarmRow_ = 0;
        loading_ = true;
        selectOnly(*AlarmListView, 0);
        loading_ = false;
        showAlarm(0);
    });
    QObject::connect(AlarmListView->selectionModel(), &QItemSelectionModel::currentRowChanged, ConfigPanel,
                     [this](const QModelIndex& now) { alarmRowChanged(now.isValid() ? now.row() : -1); });
    QObject::connect(BackColButton, &QPushButton::clicked, page, [this] {
        // The dialog starts from the colour now shown, and the font colour is passed through
        // unchanged. The page counts as edited only if a colour was chosen.
        if (const std::optional<QColor> c = ColorDialog1(colourOf(backColour_))) {
            setAlarmColours(valueOf(*c), fontColour_);
            alarmEdited();
        }
    });
    QObject::connect(FontColButton, &QPushButton::clicked, page, [this] {
        if (const std::optional<QColor> c = ColorDialog1(colourOf(fontColour_))) {
            setAlarmColours(backColour_, valueOf(*c));
            alarmEdited();
        }
    });
    // Both the texts and the spin boxes report changes, so one edit may arrive twice; that only
    // sets the same mark again. Changes made by showAlarm are stopped by loading_ in alarmEdited.
    for (QLineEdit* e : {ThresholdEdit, ThresHours, ThresMins, ThresSec})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] { alarmEdited(); });
    for (QSpinBox* s : {ThresHrsUD, ThresMinUD, ThresSecUD})
        QObject::connect(s, &QSpinBox::valueChanged, page, [this] { alarmEdited(); });
    for (QCheckBox* c : {WarningCheck, FlashCheck})
        QObject::connect(c, &QCheckBox::clicked, page, [this] { alarmEdited(); });
    // Listens to textEdited, so the limit is applied to typed input and not to text that code puts
    // into the field.
    for (auto [e, s] : {std::pair{ThresHours, ThresHrsUD}, std::pair{ThresMins, ThresMinUD},
                        std::pair{ThresSec, ThresSecUD}})
        QObject::connect(e, &QLineEdit::textEdited, page, [e = e, s = s] { clampTyped(*e, *s); });
    // Builds a complete alarm from what is on screen. The colours come from the members and not
    // from the panels' palettes, which only display them.
    QObject::connect(AlrmUpdButton, &QPushButton::clicked, page, [this] {
        const int kind = alarmRow_;
        TQueueAlarm shown;
        shown.BackColour = backColour_;
        shown.FontColour = fontColour_;
        shown.Flashing = FlashCheck->isChecked();
        shown.Warning = WarningCheck->isChecked();
        // A time becomes seconds: 1 hour, 2 minutes and 5 seconds give 3600 + 120 + 5 = 3725.
        // Other kinds take the trimmed number from the edit field.
        shown.Threshold = timeKind(kind)
                              ? ThresHrsUD->value() * 3600 + ThresMinUD->value() * 60 + ThresSecUD->value()
                              : ThresholdEdit->text().trimmed().toInt();
        // The typed text goes along with the parsed number, since toInt gives 0 for invalid input
        // and the number alone could not be told from a typed 0.
        editor_.UpdateAlarm(kind, TypedText(*ThresholdEdit), shown);
        updateAlarmControls();
    });
    return page;
}

// Keeps the two stored colours and the two panels in step, so colour changes should go through
// here. The Update button saves these members.
void TQDXConfigForm::setAlarmColours(int32_t back, int32_t font) {
    backColour_ = back;
    fontColour_ = font;
    QPalette backPalette = BackPanel->palette();
    backPalette.setColor(QPalette::Window, colourOf(back));
    BackPanel->setPalette(backPalette);
    QPalette fontPalette = FontPanel->palette();
    // The font panel also gets the background colour, so it previews the text as the pair would
    // look together.
    fontPalette.setColor(QPalette::Window, colourOf(back));
    fontPalette.setColor(QPalette::WindowText, colourOf(font));
    FontPanel->setPalette(fontPalette);
}

// Refills the queue combo and starts at its first queue and first alarm. Without queues the
// controls are disabled and the controller gets a null queue. loading_ covers the filling and the
// selection, and is lowered before showAlarm, which raises and lowers it itself.
void TQDXConfigForm::fillAlarmPage() {
    loading_ = true;
    AlarmQCombo->clear();
    const std::vector<TQDXQueueDetails*> queues = editor_.AlarmQueues();
    for (TQDXQueueDetails* queue : queues)
        AlarmQCombo->addItem(qt(std::string(platform::trim(queue->QueueName))),
                             QVariant::fromValue<void*>(queue));
    const bool any = !queues.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{BackPanel, FontPanel, BackColButton, FontColButton,
                                                      WarningCheck, FlashCheck, AlrmUpdButton, AlarmListView,
                                                      AlarmGroupBox, AlarmQCombo})
        w->setEnabled(any);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ThresholdEdit, AlarmQCombo, ThresHours, ThresMins, ThresSec})
        SetControlColour(*w, any);
    if (any)
        AlarmQCombo->setCurrentIndex(0);
    // The first queue is the one at combo index 0, so the controller and the combo agree without
    // relying on a signal.
    editor_.SetAlarmQueue(any ? queues.front() : nullptr);
    alarmRow_ = 0;
    selectOnly(*AlarmListView, 0);
    loading_ = false;
    showAlarm(0);
    if (!any)
        AlrmUpdButton->setEnabled(false);
}

// Shows one kind of alarm for the controller's current queue. If it has no such alarm, the plain
// threshold field is shown and the other values stay as they were.
void TQDXConfigForm::showAlarm(int kind) {
    const TQueueAlarm* alarm = editor_.Alarm(kind);
    const bool time = timeKind(kind) && alarm != nullptr;
    loading_ = true;
    ThresholdEdit->setVisible(!time);
    ConfigPanel->findChild<QWidget*>("ThresholdTime")->setVisible(time);
    if (alarm != nullptr) {
        setAlarmColours(alarm->BackColour, alarm->FontColour);
        FlashCheck->setChecked(alarm->Flashing);
        WarningCheck->setChecked(alarm->Warning);
        const int32_t seconds = alarm->Threshold;
        // Splits the seconds again: 3725 gives 3725 / 3600 = 1 hour, 62 - 60 = 2 minutes and 3725
        // % 60 = 5 seconds. The form not in use is set to 0, so no value from the alarm shown
        // before remains in it.
        ThresholdEdit->setText(time ? "0" : qt(std::to_string(seconds)));
        ThresHrsUD->setValue(time ? seconds / 3600 : 0);
        ThresMinUD->setValue(time ? seconds / 60 - (seconds / 3600) * 60 : 0);
        ThresSecUD->setValue(time ? seconds % 60 : 0);
    }
    loading_ = false;
    // What is on screen now equals the stored alarm, so nothing is pending. This drops an earlier
    // unsaved edit; a caller that wants to ask about it has to do so first, as alarmRowChanged
    // does.
    editor_.SetPending(PendingKind::Alarm, false);
    updateAlarmControls();
}

// Another alarm is shown only if the user agrees to leave pending changes. Any answer but Yes
// selects the old row again, under loading_ so that this does not ask a second time, and the
// edited values stay on screen.
void TQDXConfigForm::alarmRowChanged(int row) {
    if (loading_ || row == alarmRow_)
        return;
    if (editor_.ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes)) {
        loading_ = true;
        selectOnly(*AlarmListView, alarmRow_);
        loading_ = false;
        return;
    }
    alarmRow_ = row;
    showAlarm(row);
}

// Common end of the alarm page's edit signals. It sets only the mark that enables Update; no value
// is copied to the controller yet.
void TQDXConfigForm::alarmEdited() {
    if (loading_)
        return;
    editor_.SetPending(PendingKind::Alarm, true);
    updateAlarmControls();
}

void TQDXConfigForm::updateAlarmControls() {
    // Update follows the pending mark, while the group needs both a chosen row and a queue; with
    // no current row, alarmRow_ is -1 and the properties are disabled.
    AlrmUpdButton->setEnabled(editor_.Pending(PendingKind::Alarm));
    AlarmGroupBox->setEnabled(alarmRow_ >= 0 && editor_.AlarmQueue() != nullptr);
}

} // namespace admin
