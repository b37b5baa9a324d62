/*
 * Builds the seven pages of the web queue editor and links their widgets to editor_, which holds
 * the data and makes the decisions. A page is filled when it becomes active: pageChanged asks
 * editor_ to fill its rows and fields, a show or fill method copies them into the widgets, and the
 * update methods work out what is enabled. In the other direction, signal handlers put typed text
 * into editor_ fields, call editor_, and then show its state again. The loading_ flag is shared by
 * these paths: it is set around changes made by code, so that handlers do not take them for user
 * edits. Texts have to reach editor_ before the call that judges or stores them.
 */
#include "admin/queues/web_editor_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "admin/queues/business_hours.h"
#include "admin/queues/business_hours_form.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"
#include "queue_editor_form_core.h"
#include "queue_pair_form_parts.h"

namespace admin {

using namespace form_detail;

// Explicit instantiation: the base template's members for this set of types are compiled in this
// translation unit.
template class TQueueEditorForm<TWebConfigForm, TWebConfigEditor, TWebConfigView>;

namespace {

// One row for each page: the name given to addPage, then its caption. Row order is page order, so
// it must agree with WebPage, with kWebHelp and with the addPage calls in the constructor.
constexpr const char* kWebPages[][2] = {
    {"GeneralTab", "General"},           {"SkillsTab", "Skills"},
    {"AgentSkillsTab", "Agent  Skills"}, {"QueuesTab", "Queues"},
    {"QueueFilterTab", "Data Filters"},  {"ChatPhrasesTab", "Chat Phrases"},
    {"NightServiceTab", "Break Hours"},
};
// The values are page indexes in PageControl1. For example, kFilters is 4 because the Data Filters
// page is the fifth one added. A page put in the middle shifts the later values, and the two
// tables have to move with them.
enum WebPage { kGeneral, kSkills, kAgentSkills, kQueues, kFilters, kPhrases, kBreaks };
// Help contexts indexed by page: page kFilters (4) gives 64. The Help button and pageChanged both
// read this table.
constexpr int kWebHelp[] = {60, 61, 62, 63, 64, 65, 66};

// Gives the enabled state and the colour the same flag, so that a field cannot be switched off yet
// keep the look of an active one. Edits and combos go through here, while buttons and check boxes
// use plain setEnabled.
void webEnable(QWidget* w, bool on) {
    w->setEnabled(on);
    SetControlColour(*w, on);
}

} // namespace

// The widgets of the pages are created here, before an editor is opened, so the update methods may
// touch the controls of a page that has not been visited yet. The page control's callbacks are set
// after the pages have been added, so adding them cannot start a fill.
TWebConfigForm::TWebConfigForm(TAdminContext& context, TViewHost& main) : TQueueEditorForm(context, main) {
    QVBoxLayout* layout = nullptr;
    ConfigPanel = form_detail::newEditorPanel("ConfigPanel", layout);
    PageControl1 = new platform::ui::PageControl("PageControl1");
    // Has to exist before the last addPage call below, which takes its Page().
    BreakHoursPage = std::make_unique<TBusinessHoursForm>(editor_.BusinessHours());
    PageControl1->addPage(buildGeneralPage(), kWebPages[0][0], kWebPages[0][1]);
    PageControl1->addPage(buildSkillsPage(), kWebPages[1][0], kWebPages[1][1]);
    PageControl1->addPage(buildAgentSkillsPage(), kWebPages[2][0], kWebPages[2][1]);
    PageControl1->addPage(buildQueuesPage(), kWebPages[3][0], kWebPages[3][1]);
    PageControl1->addPage(buildFiltersPage(), kWebPages[4][0], kWebPages[4][1]);
    PageControl1->addPage(buildPhrasesPage(), kWebPages[5][0], kWebPages[5][1]);
    PageControl1->addPage(BreakHoursPage->Page(), kWebPages[6][0], kWebPages[6][1]);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(form_detail::buildEditorButtons(*this, ConfigPanel));
    // The panel is the context object of the connection, so Qt drops the connection when the panel
    // is destroyed. The page is looked up at the click, not when the connection is made.
    QObject::connect(HelpButton, &QPushButton::clicked, ConfigPanel,
                     [this] { ShowHelp(kWebHelp[PageControl1->activePage()]); });
    // An unapplied skill template goes only after its own question, asked first.
    PageControl1->onChanging = [this](int, int) {
        // The second question is asked only after a Yes to the first. Any other answer to either
        // one makes the result false.
        return editor_.ConfirmTemplateAbandon() == static_cast<int>(ModalAnswer::Yes) &&
               editor_.ConfirmAbandonChanges() == static_cast<int>(ModalAnswer::Yes);
    };
    PageControl1->onChange = [this](int page) { pageChanged(page); };
}

TWebConfigForm::~TWebConfigForm() {
    // The dialog is a child of ConfigPanel. Deleting it first takes it off the panel's child list;
    // if the panel were deleted earlier, Qt would delete the dialog with it and this would be a
    // second delete. A null pointer, when no progress was shown, is harmless here.
    delete ProgressForm;
    releasePanel();
}

// Opens the editor and shows the General page. When openEditor fails, the result is false and no
// page is filled.
bool TWebConfigForm::FormInitialise() {
    if (!openEditor())
        return false;
    // setActivePage may call onChange, which loading_ turns into a no-op. The explicit pageChanged
    // call afterwards then fills the page once, whether or not General was already the active
    // page.
    loading_ = true;
    PageControl1->setActivePage(kGeneral);
    loading_ = false;
    pageChanged(kGeneral);
    return true;
}

// Fills the page that has just become active and then refreshes the controls of the whole form. It
// does nothing while loading_ is set or before a graph is open. The argument must be a valid page
// index, since it is used directly as an index into kWebHelp.
void TWebConfigForm::pageChanged(int page) {
    if (loading_ || editor_.Graph() == nullptr)
        return;
    main_.SetHelpContext(kWebHelp[page]);
    switch (page) {
    case kGeneral:
        editor_.ShowCallBackSettings();
        showGeneral();
        break;
    // This page has its own page control, so the fill goes to whichever sub-page is active there.
    case kSkills:
        fillSkillsSubPage(AgentSkillsSubPageControl->activePage());
        break;
    case kAgentSkills:
        editor_.FillAgentSkillsPage();
        showAgentSkills();
        break;
    case kQueues:
        fillQueuesPage();
        break;
    case kFilters:
        fillFiltersPage();
        break;
    case kPhrases:
        editor_.ShowPhrasePage();
        showPhrases();
        break;
    case kBreaks:
        editor_.BusinessHours();
        BreakHoursPage->Load();
        break;
    default:
        break;
    }
    // Comes before the update calls because they read Pending from the editor: run after them, it
    // would leave the Update buttons showing the state from before the call.
    editor_.ClearPageFlags();
    updateSkillControls();
    updateAgentSkillControls();
    updateQueueControls();
    updateFilterControls();
    updatePhraseControls();
    LoginUpdateButton->setEnabled(editor_.Pending(WebPending::General));
}

// ---- General ----

QWidget* TWebConfigForm::buildGeneralPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    // The group holds three number fields, each an edit with a spin box, and one Update button
    // that serves them all.
    auto* group = new QGroupBox(" Call Back Retry Settings ");
    group->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Call Back Retries:"), 0, 0);
    CallBackRetriesUpDown =
        upDown(*grid, 0, 1, CallBackRetriesEdit, "CallBackRetriesEdit", "CallBackRetriesUpDown", 24, nullptr);
    grid->addWidget(new QLabel("Busy Retry Delay:"), 1, 0);
    BusyRetryUpDown = upDown(*grid, 1, 1, BusyRetryMins, "BusyRetryMins", "BusyRetryUpDown", 60, "Min(s)");
    grid->addWidget(new QLabel("Unanswered Retry Delay:"), 2, 0);
    UnansweredRetryUpDown = upDown(*grid, 2, 1, UnansweredRetryMins, "UnansweredRetryMins",
                                   "UnansweredRetryUpDown", 60, "Min(s)");
    LoginUpdateButton = namedButton("&Update", "LoginUpdateButton");
    grid->addWidget(LoginUpdateButton, 3, 3);
    grid->setColumnStretch(4, 1);
    outer->addWidget(group);
    outer->addStretch(1);
    // The same two handlers serve each edit and spin box pair. Typing arrives through textEdited,
    // which Qt emits for user input alone, and the arrows arrive through valueChanged.
    for (auto [e, spin] :
         {std::pair{CallBackRetriesEdit, CallBackRetriesUpDown}, std::pair{BusyRetryMins, BusyRetryUpDown},
          std::pair{UnansweredRetryMins, UnansweredRetryUpDown}}) {
        // The init captures copy the two pointers out of the structured binding, whose names
        // cannot be captured directly before C++20.
        QObject::connect(e, &QLineEdit::textEdited, page, [this, e = e, spin = spin] {
            clampTyped(*e, *spin);
            editor_.GeneralEdited();
            LoginUpdateButton->setEnabled(true);
        });
        // Unlike textEdited, valueChanged also fires when showGeneral calls setValue, so this
        // handler needs the loading_ check.
        QObject::connect(spin, &QSpinBox::valueChanged, page, [this] {
            if (loading_)
                return;
            editor_.GeneralEdited();
            LoginUpdateButton->setEnabled(true);
        });
    }
    QObject::connect(LoginUpdateButton, &QPushButton::clicked, page, [this] {
        // The values are positional, so their order must follow the members of TCallBackFields:
        // retries, busy minutes, unanswered minutes. They are read at the click, and the button
        // then stays off until the next edit.
        editor_.CallBack = {TypedText(*CallBackRetriesEdit), TypedText(*BusyRetryMins),
                            TypedText(*UnansweredRetryMins)};
        editor_.UpdateGeneral();
        LoginUpdateButton->setEnabled(false);
    });
    return page;
}

// Copies the call back fields into the spin boxes. Each field must hold a number as text, because
// std::stoi throws on empty text; pageChanged therefore calls ShowCallBackSettings first. Under
// loading_ the new values do not count as edits.
void TWebConfigForm::showGeneral() {
    loading_ = true;
    const TCallBackFields& f = editor_.CallBack;
    CallBackRetriesUpDown->setValue(std::stoi(f.Retries));
    BusyRetryUpDown->setValue(std::stoi(f.BusyMins));
    UnansweredRetryUpDown->setValue(std::stoi(f.UnansweredMins));
    loading_ = false;
}

// ---- Skills ----

QWidget* TWebConfigForm::buildSkillsPage() {
    // Holds an inner page control with the skill list, the template page and the assignment page
    // at indexes 0, 1 and 2. fillSkillsSubPage relies on that order.
    auto* outer = new QWidget;
    auto* outerLayout = new QVBoxLayout(outer);
    AgentSkillsSubPageControl = new platform::ui::PageControl("AgentSkillsSubPageControl");
    outerLayout->addWidget(AgentSkillsSubPageControl);
    // Creates the skill widgets and stores them in this form's members. The connects below use
    // those members, so this call has to come first.
    QWidget* page = form_detail::buildSkillListWidgets(*this, editor_.SkillRows(), false, listMaker());
    QObject::connect(SkillsListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         if (loading_)
                             return;
                         // A lost current row is passed on as -1. The fields are reloaded only
                         // when the editor reports that the selection was taken.
                         if (editor_.SelectSkillRow(now.isValid() ? now.row() : -1))
                             showSkill();
                         // The list is set to the editor's current skill in either case. If the
                         // editor kept the old skill, the highlight jumps back to it. Without
                         // loading_ this change of row would run the same handler again.
                         loading_ = true;
                         selectOnly(*SkillsListView, editor_.SkillRows().RowOf(editor_.CurrentSkill()));
                         loading_ = false;
                         updateSkillControls();
                     });
    for (QLineEdit* e : {SkillNameEdit, SkillDescriptionMemo})
        QObject::connect(e, &QLineEdit::textEdited, page, [this, e](const QString& text) {
            // A typed quote is dropped.
            QString kept = text;
            // Both kinds of quote are removed: O'Neil becomes ONeil. setText emits no textEdited,
            // so the handler does not call itself, and it is called only when something was
            // removed because it moves the cursor to the end of the text.
            kept.remove('\'').remove('"');
            if (kept != text)
                e->setText(kept);
            // Read from the widgets and not from the signal's text, so the editor gets the text
            // with the quotes already removed.
            editor_.SkillFields = {TypedText(*SkillNameEdit), TypedText(*SkillDescriptionMemo)};
            editor_.SkillEdited();
            updateSkillControls();
        });
    // Common ending of New, Apply and Delete. When the editor reports success, the fields and the
    // highlighted row are loaded again; on false the typed text stays in place and only the
    // enabled states are refreshed.
    const auto after = [this](bool done) {
        if (done) {
            showSkill();
            loading_ = true;
            selectOnly(*SkillsListView, editor_.SkillRows().RowOf(editor_.CurrentSkill()));
            loading_ = false;
        }
        updateSkillControls();
    };
    // The lambda is captured by value, because the local variable is gone by the time a button is
    // clicked.
    QObject::connect(SkillNewButton, &QPushButton::clicked, page,
                     [this, after] { after(editor_.NewSkill()); });
    QObject::connect(SkillApplyButton, &QPushButton::clicked, page,
                     [this, after] { after(editor_.UpdateSkill()); });
    QObject::connect(SkillDeleteButton, &QPushButton::clicked, page,
                     [this, after] { after(editor_.DeleteSkill()); });
    AgentSkillsSubPageControl->addPage(page, "AgentSkillsTabSheet", "Skills");
    AgentSkillsSubPageControl->addPage(buildTemplatePage(), "SkillsTemplateTabSheet", "Skill Sets Template");
    AgentSkillsSubPageControl->addPage(buildAssignmentPage(), "SkillsTemplateAssignment",
                                       "Template Assignment");
    // Between sub-pages only the template question is asked. Leaving the whole Skills page goes
    // through the outer control, which also asks about abandoned changes.
    AgentSkillsSubPageControl->onChanging = [this](int, int) {
        return editor_.ConfirmTemplateAbandon() == static_cast<int>(ModalAnswer::Yes);
    };
    AgentSkillsSubPageControl->onChange = [this](int subPage) {
        if (!loading_ && editor_.Graph() != nullptr)
            fillSkillsSubPage(subPage);
    };
    return outer;
}

// Lets the editor fill its rows and fields first and then shows them. Index 1 is the template
// page, index 2 the assignment page, and any other value is treated as the skill list.
void TWebConfigForm::fillSkillsSubPage(int subPage) {
    if (subPage == 1) {
        editor_.FillTemplateList();
        showTemplate();
    } else if (subPage == 2) {
        fillAssignmentPage();
    } else {
        editor_.FillSkillsPage();
        showSkill();
        loading_ = true;
        selectOnly(*SkillsListView, editor_.SkillRows().RowOf(editor_.CurrentSkill()));
        loading_ = false;
        updateSkillControls();
    }
}

// ---- Skill Sets Template ----

namespace {

// The web view's template page: its skills loose, the name always enabled, "&Delete" while the
// list has rows.
form_detail::TTemplatePageLayout webTemplateLayout() {
    // Building and updating the template page both take their layout from here, so the widgets and
    // their enabled states follow the same settings.
    return {{250}, {190, 61}, {200}, nullptr, false, true};
}

} // namespace

// Builds the page from the shared template widgets and links it to this form through two
// callbacks, one that reloads the fields and one that refreshes the enabled states.
QWidget* TWebConfigForm::buildTemplatePage() {
    QWidget* page = form_detail::buildTemplateWidgets(*this, editor_, webTemplateLayout(), listMaker());
    QObject::connect(TemplatesListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         // A lost current row is ignored here, unlike in the skill list, so the
                         // template last chosen stays on show.
                         if (loading_ || !now.isValid())
                             return;
                         editor_.SelectTemplateRow(now.row());
                         showTemplate();
                     });
    wireSkillTemplatePage(
        *this, editor_.SkillTemplates(), page, loading_, [this] { showTemplate(); },
        [this] { updateTemplateControls(); });
    return page;
}

// Ends with the enabled states, since they depend on the template that has just been shown.
void TWebConfigForm::showTemplate() {
    form_detail::showTemplateWidgets(*this, editor_, loading_, nullptr);
    updateTemplateControls();
}

void TWebConfigForm::updateTemplateControls() {
    form_detail::updateTemplateWidgets(*this, editor_, webTemplateLayout());
}

// ---- Template Assignment ----

QWidget* TWebConfigForm::buildAssignmentPage() {
    QWidget* page = form_detail::buildAssignmentWidgets(*this, "Skill Set Template ", nullptr);
    // Update needs at least one selected row and a chosen template. A combo box without a choice
    // has index -1, so a selection of rows alone does not enable the button.
    const auto states = [this] {
        cmdTemplateAssignmentUpdate->setEnabled(!SkillSetTemplateAssignment->selectedRows().empty() &&
                                                cmbSkillTemplate->currentIndex() >= 0);
    };
    // Listens to selectionChanged and not to the current row, because the button depends on the
    // set of selected rows, which can change while the current row stays the same.
    QObject::connect(SkillSetTemplateAssignment->selectionModel(), &QItemSelectionModel::selectionChanged,
                     page, [this, states] {
                         if (!loading_)
                             states();
                     });
    // Qt emits activated for a choice by the user, not for an index set by code, so no loading_
    // check is needed here.
    QObject::connect(cmbSkillTemplate, &QComboBox::activated, page, states);
    QObject::connect(cmdTemplateAssignmentUpdate, &QPushButton::clicked, page,
                     [this] { form_detail::applyChosenTemplate(*this, editor_, ApplySkillTemplateWeb); });
    return page;
}

void TWebConfigForm::fillAssignmentPage() {
    form_detail::showAssignmentWidgets(*this, editor_, loading_, editor_.DataTemplates());
}

void TWebConfigForm::showSkill() {
    form_detail::showSkillWidgets(*this, editor_, loading_);
}

// A skill counts as shown when one is current or when a new one is being entered. During the entry
// of a new skill its fields are open, while New is off until that entry is applied or dropped.
// Apply follows the editor's pending flag.
void TWebConfigForm::updateSkillControls() {
    const bool shown = editor_.CurrentSkill() != nullptr || editor_.SkillIsNew();
    SkillDeleteButton->setEnabled(shown);
    SkillPropertiesGroupBox->setEnabled(shown);
    SetControlColour(*SkillNameEdit, shown);
    SetControlColour(*SkillDescriptionMemo, shown);
    SkillApplyButton->setEnabled(editor_.Pending(WebPending::Skill));
    SkillNewButton->setEnabled(!editor_.SkillIsNew());
}

// ---- Agent Skills ----

QWidget* TWebConfigForm::buildAgentSkillsPage() {
    // The shared builder makes the widgets, and this form supplies the callbacks: a change of
    // agent row, showing, refreshing the enabled states, and storing through UpdateAgentSkills.
    return buildAgentSkillsWidgets(
        *this, editor_.AgentSkills(), loading_, listMaker(), {"High", "Medium", "Low"},
        [this](int row) {
            if (loading_)
                return;
            editor_.SelectAgentRow(row);
            showAgentSkills();
            updateAgentSkillControls();
        },
        [this] { showAgentSkills(); }, [this] { updateAgentSkillControls(); },
        [this] { editor_.UpdateAgentSkills(); });
}

// Highlights the editor's current agent and clears the selection in both skill lists. The next
// updateAgentSkillControls call therefore finds no chosen skill and turns Add and Remove off until
// a row is picked.
void TWebConfigForm::showAgentSkills() {
    loading_ = true;
    selectOnly(*AgentsWithSkillsListView, editor_.AgentRows().RowOf(editor_.CurrentAgent()));
    selectOnly(*AgentSkillsListView, -1);
    selectOnly(*AgentSkillsAvailableListView, -1);
    loading_ = false;
}

// Add works on the list of available skills and Remove on the list of assigned ones. With an agent
// chosen and a row selected only in the available list, Add is on and Remove is off.
void TWebConfigForm::updateAgentSkillControls() {
    const bool agent = editor_.CurrentAgent() != nullptr;
    const bool assigned = AgentSkillsListView->selectionModel()->hasSelection();
    const bool available = AgentSkillsAvailableListView->selectionModel()->hasSelection();
    AgentSkillsGroupBox->setEnabled(agent);
    webEnable(SkillLevelCombo, agent);
    AddAgentSkillButton->setEnabled(agent && available);
    RemoveAgentSkillbutton->setEnabled(agent && assigned);
    AgentSkillUpdateButton->setEnabled(editor_.Pending(WebPending::AgentSkills));
}

// ---- Queues ----

QWidget* TWebConfigForm::buildQueuesPage() {
    // The queue list and its New and Delete buttons stand on the left, the queue's properties on
    // the right. The overflow group lies inside the properties, so its edits are stored with the
    // queue by the one Update button.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueuesListView = listView("QueuesListView", editor_.QueueRows(), {301});
    QueuesListView->setMinimumWidth(200);
    grid->addWidget(QueuesListView, 0, 0);
    QueuePropertiesGroupBox = new QGroupBox(" Queue Properties ");
    QueuePropertiesGroupBox->setObjectName("QueuePropertiesGroupBox");
    auto* props = new QGridLayout(QueuePropertiesGroupBox);
    QueueNameEdit = namedEdit("QueueNameEdit", 30);
    QueueSkillSelectCombo = new QComboBox;
    QueueSkillSelectCombo->setObjectName("QueueSkillSelectCombo");
    props->addWidget(new QLabel("Name:"), 0, 0);
    props->addWidget(QueueNameEdit, 0, 1, 1, 3);
    props->addWidget(new QLabel("Skill:"), 1, 0);
    props->addWidget(QueueSkillSelectCombo, 1, 1, 1, 3);
    const auto [distribution, right] = form_detail::buildSkillQueueDistribution(*this, true, nullptr);
    props->addWidget(distribution, 2, 0, 1, 2);
    props->addLayout(right, 2, 2, 1, 2);

    OverflowPropertiesGroupBox = new QGroupBox(" Overflow Properties ");
    OverflowPropertiesGroupBox->setObjectName("OverflowPropertiesGroupBox");
    auto* of = new QGridLayout(OverflowPropertiesGroupBox);
    // The overflow controls are kept in one struct because the shared overflow functions take them
    // as a single argument.
    TOverflowControls& c = Overflow;
    // The column order is relied on elsewhere: updateOverflowControls reads the rule's caption
    // from column 0, and ValidateOverflows writes the destination type to column 1 and the
    // destination to column 2.
    c.list = new platform::ui::ReportView("OverflowsListView");
    c.list->setColumns(
        {{"Overflow Type", 123}, {"Destination Type", 110}, {"Destination", 67}, {"Data", 45}});
    c.list->setMinimumHeight(100);
    of->addWidget(c.list, 0, 0, 1, 6);
    // "None" must stay at index 0, since resets choose index 0 to mean no forwarding. The captions
    // are also compared as text, so renaming "None" or "Device" here would break the checks
    // further down.
    c.typeCombo = new QComboBox;
    c.typeCombo->setObjectName("DestTypeComboBox");
    // A hot-desking agent is a destination the rules may hold ("RAGT"): offered, so that a stored
    // one is shown and kept.
    for (const char* type : {"None", "Web Queue", "Device", "Hotdesking agent"})
        c.typeCombo->addItem(type);
    c.destinationCombo = new QComboBox;
    c.destinationCombo->setObjectName("DestComboBox");
    of->addWidget(new QLabel("Forward Destination Type:"), 1, 0, 1, 2);
    of->addWidget(c.typeCombo, 1, 2, 1, 4);
    of->addWidget(new QLabel("Forward Destination:"), 2, 0, 1, 2);
    of->addWidget(c.destinationCombo, 2, 2, 1, 4);
    c.value = namedEdit("OverflowDataEdit", 4);
    of->addWidget(new QLabel("Overflow Data:"), 3, 0, 1, 2);
    of->addWidget(c.value, 3, 2, 1, 2);
    c.hours = upDown(*of, 4, 0, c.hoursEdit, "OFHoursEdit", "OFHoursUpDown", 24, nullptr);
    c.minutes = upDown(*of, 4, 2, c.minutesEdit, "OFMinutesEdit", "OFMinutesUpDown", 59, nullptr);
    c.seconds = upDown(*of, 4, 4, c.secondsEdit, "OFSecondsEdit", "OFSecondsUpDown", 59, nullptr);
    c.hoursLabel = new QLabel("Hours");
    c.minutesLabel = new QLabel("Minutes");
    c.secondsLabel = new QLabel("Seconds");
    of->addWidget(c.hoursLabel, 5, 0, 1, 2);
    of->addWidget(c.minutesLabel, 5, 2, 1, 2);
    of->addWidget(c.secondsLabel, 5, 4, 1, 2);
    QueueUpdateButton = namedButton("&Update", "QueueUpdateButton");
    props->addWidget(OverflowPropertiesGroupBox, 3, 0, 1, 4);
    props->addWidget(QueueUpdateButton, 4, 3, Qt::AlignRight);
    grid->addWidget(QueuePropertiesGroupBox, 0, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    QueueNewButton = namedButton("&New", "QueueNewButton");
    QueueDeleteButton = namedButton("&Delete", "QueueDeleteButton");
    buttons->addWidget(QueueNewButton);
    buttons->addWidget(QueueDeleteButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0);

    QObject::connect(QueuesListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         if (loading_)
                             return;
                         // The typed values go into the editor's fields before the row changes, so
                         // that SelectQueueRow has the latest state of the queue being left.
                         readQueue();
                         if (editor_.SelectQueueRow(now.isValid() ? now.row() : -1))
                             showQueue();
                         // Puts the highlight on the queue the editor now holds, which is the old
                         // one if the move was refused. The overflow editor is then reset because
                         // its chosen row belonged to the list as it was before.
                         loading_ = true;
                         selectOnly(*QueuesListView, editor_.QueueRows().RowOf(editor_.CurrentQueue()));
                         loading_ = false;
                         resetOverflowEditor();
                         updateQueueControls();
                     });
    QObject::connect(QueueNameEdit, &QLineEdit::textEdited, page, [this] { queueEdited(); });
    QObject::connect(QueueSkillSelectCombo, &QComboBox::activated, page, [this] { queueEdited(); });
    form_detail::wireSkillQueueDistribution(*this, page, [this] { queueEdited(); });

    c.list->onSelectionChanged = [this](int) { overflowRowChanged(); };
    // The overflow group's edits are edits of the queue.
    wireQueueOverflows(page, Overflow, loading_, editor_, [this] {
        updateQueueControls();
        updateOverflowControls();
    });

    // Hands over the text on the page before asking for a new queue. If the editor refuses, the
    // page keeps its content and only the enabled states are refreshed.
    QObject::connect(QueueNewButton, &QPushButton::clicked, page, [this] {
        readQueue();
        if (editor_.NewQueue()) {
            showQueue();
            // Removes the highlight but leaves the current row as it is, so currentRowChanged does
            // not fire and the new queue is not replaced by a listed one.
            QueuesListView->clearSelection();
            loading_ = true;
            // A new queue's rows are its class's defaults at once.
            FillDefaultOverflowListView(*Overflow.list, "WEB");
            loading_ = false;
            QueueNameEdit->setFocus();
        }
        updateQueueControls();
    });
    // Reads the page, then asks the editor to store it. After success the fields are shown again
    // and the queue's row is highlighted, which matters for a new queue that had no row before.
    // After a refusal the typed values remain.
    QObject::connect(QueueUpdateButton, &QPushButton::clicked, page, [this] {
        readQueue();
        if (editor_.UpdateQueue()) {
            showQueue();
            loading_ = true;
            selectOnly(*QueuesListView, editor_.QueueRows().RowOf(editor_.CurrentQueue()));
            loading_ = false;
        }
        // Applied or refused, the overflow editor starts again.
        resetOverflowEditor();
        updateQueueControls();
    });
    // The page is not read first, since its text is not needed for a deletion. After success the
    // page shows whatever queue the editor now holds as current.
    QObject::connect(QueueDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeleteQueue()) {
            showQueue();
            loading_ = true;
            selectOnly(*QueuesListView, editor_.QueueRows().RowOf(editor_.CurrentQueue()));
            loading_ = false;
        }
        updateQueueControls();
    });
    return page;
}

// The skill combo gets its items before showQueue puts a queue's values on the page. The overflow
// editor is reset last, when the list of overflows belongs to the queue on show.
void TWebConfigForm::fillQueuesPage() {
    loading_ = true;
    QueueSkillSelectCombo->clear();
    // Each item carries a plain pointer to its skill, which the combo does not own. The skill
    // objects therefore have to outlive the items, which are replaced at the next fill.
    for (TQDXSkillDetails* skill : editor_.OfferedSkills())
        QueueSkillSelectCombo->addItem(qt(skill->SkillName), QVariant::fromValue<void*>(skill));
    loading_ = false;
    editor_.FillQueuesPage();
    showQueue();
    loading_ = true;
    selectOnly(*QueuesListView, editor_.QueueRows().RowOf(editor_.CurrentQueue()));
    loading_ = false;
    resetOverflowEditor();
}

// Copies the editor's fields to the widgets under loading_. The enabled states come afterwards
// because they read the wrap-up check box that has just been set.
void TWebConfigForm::showQueue() {
    loading_ = true;
    const TQueueFields& f = editor_.Fields;
    QueueNameEdit->setText(qt(f.Name));
    form_detail::showSkillQueueDistribution(*this, f);
    loading_ = false;
    updateQueueControls();
}

// The reverse of showQueue. It has to run before an editor call that judges or stores the queue,
// or the editor would work with older values.
void TWebConfigForm::readQueue() {
    TQueueFields& f = editor_.Fields;
    f.Name = TypedText(*QueueNameEdit);
    form_detail::readSkillQueueDistribution(*this, f);
}

// Common handler for edits to the name, skill and distribution. The fields are read before
// QueueEdited is called, so the editor sees the new values, and the Update button then follows its
// pending flag.
void TWebConfigForm::queueEdited() {
    if (loading_)
        return;
    readQueue();
    editor_.QueueEdited();
    updateQueueControls();
}

void TWebConfigForm::updateQueueControls() {
    const bool shown = editor_.CurrentQueue() != nullptr || editor_.QueueIsNew();
    for (QWidget* w : std::initializer_list<QWidget*>{QueueNameEdit, QueueSkillSelectCombo})
        webEnable(w, shown);
    for (QWidget* w : std::initializer_list<QWidget*>{
             QAutoUnavEnabled, QWrapupEnabled, DistributionTypePriorityCheckBox,
             DistributionTypePriorityLongestWaitingRadioButton, DistributionTypeCircularRadioButton})
        w->setEnabled(shown);
    // The wrap-up time needs both a queue on show and the ticked box. With a queue on show and the
    // box clear, the box itself can be used while its time fields stay off.
    const bool wrap = shown && QWrapupEnabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{QueueWrapUpTimeEdit, MaskEdit5, MaskEdit6,
                                                      QWrapUpDownHours, QWrapUpDownMins, QWrapUpDownSecs})
        webEnable(w, wrap);
    // Qt disables the children along with the group. When the group is enabled again, children
    // that were switched off individually stay off, so the finer states set by
    // updateOverflowControls survive.
    OverflowPropertiesGroupBox->setEnabled(shown);
    form_detail::enableQueueButtons(*QueueDeleteButton, *QueueNewButton, *QueueUpdateButton, editor_,
                                    editor_.Pending(WebPending::Queue));
}

// Shows the chosen overflow row in the controls below the list. When showChosenOverflow returns
// false, the enabled states are left as they are.
void TWebConfigForm::overflowRowChanged() {
    if (!form_detail::showChosenOverflow(Overflow, loading_, editor_, WebPending::Queue))
        return;
    updateQueueControls();
    updateOverflowControls();
}

// Works out the enabled states from the chosen row and from the text now in the two combos, not
// from stored data, so it has to be called after either of them changes.
void TWebConfigForm::updateOverflowControls() {
    TOverflowControls& c = Overflow;
    const int row = c.list->selectedRow();
    const std::string type = TypedText(*c.typeCombo);
    const std::string destination(platform::trim(TypedText(*c.destinationCombo)));
    const std::string caption = row >= 0 ? c.list->cell(row, 0) : std::string();
    // Time and data need a chosen row, a real type and a real destination. Rows captioned
    // "Emergency" or "No Agents" take neither: with "Emergency", type "Device" and destination
    // "200" this is false, yet both combos stay on. The destination was trimmed, so one made up of
    // blanks counts as missing.
    const bool values = type != "None" && !destination.empty() && destination != "None" && row >= 0 &&
                        caption != "Emergency" && caption != "No Agents";
    for (QWidget* w : std::initializer_list<QWidget*>{c.hoursEdit, c.minutesEdit, c.secondsEdit, c.hours,
                                                      c.minutes, c.seconds, c.value})
        webEnable(w, values);
    webEnable(c.typeCombo, row >= 0);
    webEnable(c.destinationCombo, row >= 0 && type != "None");
}

// Leaves no row chosen, the type at "None" and the destinations listed to match. The type is set
// first because FillDestinationNameCombo works from the type combo. A graph must be open, since it
// is dereferenced here.
void TWebConfigForm::resetOverflowEditor() {
    loading_ = true;
    Overflow.list->setSelectedRow(-1);
    Overflow.typeCombo->setCurrentIndex(0);
    FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                             editor_.Registry(), "");
    loading_ = false;
    updateOverflowControls();
}

// Checks the overflow being edited and then the queue's overflows through the shared routine. A
// refusal sets the type back to "None" and returns false. With no chosen row, or with type "None",
// the first checks are skipped and only the shared routine decides.
bool TWebConfigForm::ValidateOverflows(const std::string& queueName) {
    const int row = Overflow.list->selectedRow();
    const std::string type = TypedText(*Overflow.typeCombo);
    const std::string destination(platform::trim(TypedText(*Overflow.destinationCombo)));
    // Common ending of a refusal. Besides the combos it resets the chosen row's type and
    // destination cells, so that the list does not go on showing what was refused. Without a
    // chosen row only the combos change.
    const auto resetType = [this] {
        loading_ = true;
        Overflow.typeCombo->setCurrentIndex(0);
        FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                                 editor_.Registry(), "");
        const int selected = Overflow.list->selectedRow();
        if (selected >= 0) {
            Overflow.list->setCell(selected, 1, "None");
            Overflow.list->setCell(selected, 2, "None");
        }
        loading_ = false;
    };
    if (row >= 0 && type != "None") {
        // A type without a destination is refused, not stored as "None".
        if (destination.empty() || destination == "None") {
            editor_detail::inform("You must specify a forward destination.");
            Overflow.typeCombo->setFocus();
            resetType();
            return false;
        }
        if (type == "Device" && !editor_detail::validDeviceNumber(destination)) {
            editor_detail::inform("Forward destination device number must not contain non numeric "
                                  "characters.\n\rPlease enter a valid number");
            resetType();
            return false;
        }
    }
    // Reached also when no overflow row is chosen, so a queue is checked even if its overflows
    // were not touched.
    if (ValidateQueueOverflows(queueName, false, nullptr, *editor_.Registry(), *editor_.Graph(), Overflow,
                               nullptr))
        return true;
    resetType();
    return false;
}

// ---- Data Filters ----

QWidget* TWebConfigForm::buildFiltersPage() {
    // Three lists work together here: the queues, the filter types and the filter items. A choice
    // in the type list clears the item list and the other way round, because updateFilterControls
    // treats a chosen type and a chosen item as different cases.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueuesWithFiltersListView = listView("QueuesWithFiltersListView", editor_.FilterQueueRows(), {188});
    QueuesWithFiltersListView->setMinimumWidth(190);
    grid->addWidget(QueuesWithFiltersListView, 0, 0);
    FilterPropertiesGroupBox = new QGroupBox(" Data Filter Properties ");
    FilterPropertiesGroupBox->setObjectName("FilterPropertiesGroupBox");
    auto* props = new QGridLayout(FilterPropertiesGroupBox);
    FiltersListView = listView("FiltersListView", editor_.FilterTypeRows(), {396});
    AllFiltersListView = listView("AllFiltersListView", editor_.FilterItemRows(), {140, 115, 110, 110});
    props->addWidget(FiltersListView, 0, 0, 1, 4);
    props->addWidget(AllFiltersListView, 1, 0, 1, 4);
    FilterTagEdit = namedEdit("FilterTagEdit", 40);
    DataLabelEdit = namedEdit("DataLabelEdit", 40);
    DataEdit = namedEdit("DataEdit", 40);
    props->addWidget(new QLabel("RoutingTag:"), 2, 0);
    props->addWidget(FilterTagEdit, 2, 1, 1, 3);
    props->addWidget(new QLabel("Data Label:"), 3, 0);
    props->addWidget(DataLabelEdit, 3, 1, 1, 3);
    props->addWidget(new QLabel("Data:"), 4, 0);
    props->addWidget(DataEdit, 4, 1, 1, 3);
    UpDateFilterButton = namedButton("&Update", "UpDateFilterButton");
    FilterPropertyDeleteButton = namedButton("&Delete", "FilterPropertyDeleteButton");
    props->addWidget(UpDateFilterButton, 5, 2);
    props->addWidget(FilterPropertyDeleteButton, 5, 3);
    grid->addWidget(FilterPropertiesGroupBox, 0, 1, 2, 1);
    NewFilterItemButton = namedButton("&New", "NewFilterItemButton");
    grid->addWidget(NewFilterItemButton, 1, 0, Qt::AlignLeft);

    QObject::connect(QueuesWithFiltersListView->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     page, [this](const QModelIndex& now) {
                         if (loading_)
                             return;
                         // After a change of queue the highlight follows the editor's queue, and
                         // both lower lists lose theirs, since the old choices belonged to the
                         // previous queue.
                         editor_.SelectFilterQueueRow(now.isValid() ? now.row() : -1);
                         loading_ = true;
                         selectOnly(*QueuesWithFiltersListView,
                                    editor_.FilterQueueRows().RowOf(editor_.FilterQueue()));
                         selectOnly(*FiltersListView, -1);
                         selectOnly(*AllFiltersListView, -1);
                         loading_ = false;
                         showFilter();
                         updateFilterControls();
                     });
    QObject::connect(FiltersListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         if (loading_ || !now.isValid())
                             return;
                         editor_.SelectFilterTypeRow(now.row());
                         loading_ = true;
                         selectOnly(*AllFiltersListView, -1);
                         loading_ = false;
                         showFilter();
                         updateFilterControls();
                     });
    // Another item row asks before a pending edit goes; kept, the edited row stays chosen.
    QObject::connect(AllFiltersListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         // The row the editor already holds is skipped, so returning the highlight
                         // to it raises no question about pending edits.
                         if (loading_ || !now.isValid() || now.row() == editor_.FilterItemRow())
                             return;
                         // Puts the typed values into the editor before it decides about leaving
                         // the edited row, so the pending edit is complete at that point.
                         readFilterFields();
                         const bool chosen = editor_.SelectFilterItemRow(now.row());
                         loading_ = true;
                         if (chosen)
                             selectOnly(*FiltersListView, -1);
                         else
                             selectOnly(*AllFiltersListView, editor_.FilterItemRow());
                         loading_ = false;
                         showFilter();
                         updateFilterControls();
                     });
    // Only a key typed in "Data:" is an edit; the label and the route tag alone are not.
    QObject::connect(DataEdit, &QLineEdit::textEdited, page, [this] { editor_.FilterDataTyped(); });
    // Refreshes the buttons when a text changes. The loading_ check also keeps out the clearing
    // done inside updateFilterControls, which would otherwise call itself through this signal.
    for (QLineEdit* e : {FilterTagEdit, DataLabelEdit, DataEdit})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] {
            if (!loading_)
                updateFilterControls();
        });
    // Starts an empty entry through the editor, shows its fields, and puts the cursor in the data
    // field, the one whose typing counts as an edit.
    QObject::connect(NewFilterItemButton, &QPushButton::clicked, page, [this] {
        editor_.NewFilterItem();
        showFilter();
        updateFilterControls();
        DataEdit->setFocus();
    });
    QObject::connect(UpDateFilterButton, &QPushButton::clicked, page, [this] {
        readFilterFields();
        // After success the page changes over from the type to the stored item: the type highlight
        // goes and the item's row is chosen. On false the typed text stays for correction.
        if (editor_.UpdateFilterItem()) {
            loading_ = true;
            selectOnly(*FiltersListView, -1);
            selectOnly(*AllFiltersListView, editor_.FilterItemRow());
            loading_ = false;
            showFilter();
        }
        updateFilterControls();
    });
    QObject::connect(FilterPropertyDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeleteFilterItem()) {
            loading_ = true;
            selectOnly(*AllFiltersListView, editor_.FilterItemRow());
            loading_ = false;
            showFilter();
        }
        updateFilterControls();
    });
    // The Delete key in the item list acts through the button, so it obeys the same conditions:
    // click() does nothing while the button is disabled.
    AllFiltersListView->installEventFilter(
        new DeleteKeyFilter(AllFiltersListView, [this] { FilterPropertyDeleteButton->click(); }));
    return page;
}

// Fills the editor's rows first, then moves the three highlights under loading_ and shows the
// fields. With no chosen type the row is -1, which leaves the type list without a highlight.
void TWebConfigForm::fillFiltersPage() {
    editor_.FillFiltersPage();
    loading_ = true;
    selectOnly(*QueuesWithFiltersListView, editor_.FilterQueueRows().RowOf(editor_.FilterQueue()));
    const int type =
        editor_.FilterType() == nullptr ? -1 : editor_.FilterTypeRows().RowOf(editor_.FilterType());
    selectOnly(*FiltersListView, type);
    selectOnly(*AllFiltersListView, editor_.FilterItemRow());
    loading_ = false;
    showFilter();
}

void TWebConfigForm::showFilter() {
    loading_ = true;
    FilterTagEdit->setText(qt(editor_.FilterFields.RouteTag));
    DataLabelEdit->setText(qt(editor_.FilterFields.DataLabel));
    DataEdit->setText(qt(editor_.FilterFields.Data));
    loading_ = false;
}

// The values are positional and must follow the members as showFilter uses them: route tag, data
// label, data.
void TWebConfigForm::readFilterFields() {
    editor_.FilterFields = {TypedText(*FilterTagEdit), TypedText(*DataLabelEdit), TypedText(*DataEdit)};
}

// Separates three cases. A chosen type without a new entry allows New and closes the fields. A new
// entry opens them, with Update on after an edit. A stored item also opens them, with Delete on
// until it is edited and Update on from then. In any other state everything stays off.
void TWebConfigForm::updateFilterControls() {
    const bool queue = editor_.FilterQueue() != nullptr;
    const bool type = editor_.FilterType() != nullptr, row = editor_.FilterItemRow() >= 0;
    const bool isNew = editor_.FilterItemIsNew(), changed = editor_.Pending(WebPending::FilterItem);
    // The label field is for items of type "LABEL" and for stored rows whose type is empty. A new
    // entry with an empty type and no chosen row does not open it.
    const bool label = editor_.FilterItemType() == "LABEL" || (row && editor_.FilterItemType().empty());
    bool data = false, labelOn = false, newOn = false, updateOn = false, deleteOn = false;
    if (queue && type && !isNew) {
        newOn = true;
    } else if (queue && type && isNew) {
        data = true;
        labelOn = label;
        updateOn = changed;
    } else if (queue && row) {
        data = true;
        labelOn = label;
        // Delete and Update exclude each other: an edited item has to be stored or abandoned
        // before it can be deleted.
        deleteOn = !changed;
        updateOn = changed;
    }
    // With only a type chosen there is no item to show, so the fields are emptied. clear() emits
    // textChanged, whose handler calls this method, and loading_ stops that loop. The editor's
    // FilterFields are not changed.
    if (queue && type && !isNew && !loading_) {
        loading_ = true;
        for (QLineEdit* e : {FilterTagEdit, DataLabelEdit, DataEdit})
            e->clear();
        loading_ = false;
    }
    webEnable(DataEdit, data);
    webEnable(FilterTagEdit, data);
    webEnable(DataLabelEdit, labelOn);
    // New also waits while an item edit is pending, so that starting an entry does not replace it.
    NewFilterItemButton->setEnabled(newOn && !changed);
    UpDateFilterButton->setEnabled(updateOn);
    FilterPropertyDeleteButton->setEnabled(deleteOn);
}

// ---- Chat Phrases ----

QWidget* TWebConfigForm::buildPhrasesPage() {
    // Three groups share the page, each with its own button: the phrase text, the joining and
    // leaving phrases, and the upload settings.
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* main = new QGroupBox;
    main->setObjectName("ChatPhraseMainGroupBox");
    auto* grid = new QGridLayout(main);
    PhrasesListView = listView("PhrasesListView", editor_.PhraseRows(), {309});
    grid->addWidget(PhrasesListView, 0, 0, 3, 1);
    PhraseDeleteButton = namedButton("&Delete", "PhraseDeleteButton");
    grid->addWidget(PhraseDeleteButton, 3, 0, Qt::AlignLeft);
    auto* description = new QGroupBox;
    description->setObjectName("PhraseDescriptionGroupBox");
    auto* d = new QGridLayout(description);
    PhraseDescriptionEdit = namedEdit("PhraseDescriptionEdit");
    NewChatPhraseButton = namedButton("&New", "NewChatPhraseButton");
    PhraseUpdateButton = namedButton("&Update", "PhraseUpdateButton");
    d->addWidget(new QLabel("Phrase Description: "), 0, 0, 1, 3);
    d->addWidget(PhraseDescriptionEdit, 1, 0, 1, 3);
    d->addWidget(NewChatPhraseButton, 2, 1);
    d->addWidget(PhraseUpdateButton, 2, 2);
    grid->addWidget(description, 0, 1);
    auto* joinLeave = new QGroupBox(" Joining / Leaving Phrase ");
    joinLeave->setObjectName("JoiningLeavingPhraseGroupBox");
    auto* j = new QGridLayout(joinLeave);
    JoiningPhraseEdit = namedEdit("JoiningPhraseEdit");
    LeavingPhraseEdit = namedEdit("LeavingPhraseEdit");
    UpdateJLPhrasesButton = namedButton("&Update", "UpdateJLPhrasesButton");
    j->addWidget(new QLabel("Joining Phrase: "), 0, 0);
    j->addWidget(JoiningPhraseEdit, 0, 1);
    j->addWidget(new QLabel("Leaving Phrase: "), 1, 0);
    j->addWidget(LeavingPhraseEdit, 1, 1);
    j->addWidget(UpdateJLPhrasesButton, 2, 1, Qt::AlignRight);
    grid->addWidget(joinLeave, 1, 1);
    auto* upload = new QGroupBox(" Upload Phrases ");
    upload->setObjectName("UploadPhraseGroupBox");
    auto* u = new QGridLayout(upload);
    WebServerEdit = namedEdit("WebServerEdit");
    UserNameEdit = namedEdit("UserNameEdit");
    UserPasswordEdit = namedEdit("UserPasswordEdit");
    // Hides the typed characters on the screen; the text itself is still read in plain form when
    // the upload starts.
    UserPasswordEdit->setEchoMode(QLineEdit::Password);
    TxtWebPath = namedEdit("TxtWebPath");
    UploadPhrasesButton = namedButton("Up&load", "UploadPhrasesButton");
    u->addWidget(new QLabel("Web Server:"), 0, 0);
    u->addWidget(WebServerEdit, 0, 1);
    u->addWidget(new QLabel("User Name: "), 1, 0);
    u->addWidget(UserNameEdit, 1, 1);
    u->addWidget(new QLabel("Password: "), 2, 0);
    u->addWidget(UserPasswordEdit, 2, 1);
    u->addWidget(new QLabel("Path:"), 3, 0);
    u->addWidget(TxtWebPath, 3, 1);
    u->addWidget(UploadPhrasesButton, 4, 1, Qt::AlignRight);
    grid->addWidget(upload, 2, 1, 2, 1);
    outer->addWidget(main);

    QObject::connect(PhrasesListView->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         if (loading_)
                             return;
                         // Hands over the typed phrase before the row changes, so that
                         // SelectPhraseRow has the latest text of the phrase being left.
                         editor_.PhraseText = TypedText(*PhraseDescriptionEdit);
                         if (editor_.SelectPhraseRow(now.isValid() ? now.row() : -1))
                             showPhrases();
                         loading_ = true;
                         selectOnly(*PhrasesListView, editor_.PhraseRows().RowOf(editor_.CurrentPhrase()));
                         loading_ = false;
                         updatePhraseControls();
                     });
    // textChanged also fires for setText, so the loading_ check is what separates typing from
    // showPhrases.
    QObject::connect(PhraseDescriptionEdit, &QLineEdit::textChanged, page, [this](const QString& text) {
        if (loading_)
            return;
        editor_.PhraseText = platform::ui::fromQt(text);
        editor_.PhraseTextEdited();
        updatePhraseControls();
    });
    for (QLineEdit* e : {JoiningPhraseEdit, LeavingPhraseEdit})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] {
            if (loading_)
                return;
            // Both texts are passed on whichever of the two was edited, because the editor stores
            // them as a pair. The Update button for the pair can therefore call UpdateJoinLeave
            // without reading the fields again.
            editor_.JoiningText = TypedText(*JoiningPhraseEdit);
            editor_.LeavingText = TypedText(*LeavingPhraseEdit);
            editor_.JoinLeaveEdited();
            updatePhraseControls();
        });
    // A change to an upload field turns the Upload button on. It goes off again with the next
    // updatePhraseControls call, for instance after an edit to a phrase.
    for (QLineEdit* e : {WebServerEdit, UserNameEdit, UserPasswordEdit, TxtWebPath})
        QObject::connect(e, &QLineEdit::textChanged, page, [this] {
            if (!loading_)
                UploadPhrasesButton->setEnabled(true);
        });
    QObject::connect(NewChatPhraseButton, &QPushButton::clicked, page, [this] {
        if (editor_.NewPhrase()) {
            showPhrases();
            loading_ = true;
            // A new phrase has no row yet, so the highlight is removed. loading_ keeps that from
            // reaching the row handler, which would ask the editor to select row -1.
            selectOnly(*PhrasesListView, -1);
            loading_ = false;
            PhraseDescriptionEdit->setFocus();
        }
        updatePhraseControls();
    });
    QObject::connect(PhraseUpdateButton, &QPushButton::clicked, page, [this] {
        editor_.PhraseText = TypedText(*PhraseDescriptionEdit);
        editor_.UpdatePhrase();
        // The highlight is set again after the update, since a phrase that was new may now have a
        // row.
        loading_ = true;
        selectOnly(*PhrasesListView, editor_.PhraseRows().RowOf(editor_.CurrentPhrase()));
        loading_ = false;
        updatePhraseControls();
    });
    QObject::connect(UpdateJLPhrasesButton, &QPushButton::clicked, page, [this] {
        editor_.UpdateJoinLeave();
        updatePhraseControls();
    });
    QObject::connect(PhraseDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeletePhrase()) {
            showPhrases();
            loading_ = true;
            selectOnly(*PhrasesListView, editor_.PhraseRows().RowOf(editor_.CurrentPhrase()));
            loading_ = false;
        }
        updatePhraseControls();
    });
    QObject::connect(UploadPhrasesButton, &QPushButton::clicked, page, [this] {
        // Goes off before the work starts, so that a second click cannot begin another upload if
        // events are handled in the meantime.
        UploadPhrasesButton->setEnabled(false);
        editor_.Upload = {TypedText(*WebServerEdit), TypedText(*UserNameEdit), TypedText(*UserPasswordEdit),
                          TypedText(*TxtWebPath)};
        editor_.JoiningText = TypedText(*JoiningPhraseEdit);
        editor_.LeavingText = TypedText(*LeavingPhraseEdit);
        // The button comes back at once only when the outcome is UploadFailed, so the same
        // settings can be tried again. After success or another kind of failure it stays off until
        // an upload field is changed.
        if (!editor_.UploadPhrases() && editor_.LastUploadOutcome() == FtpOutcome::UploadFailed)
            UploadPhrasesButton->setEnabled(true);
    });
    return page;
}

// Copies the editor's texts into the page under loading_, so that the textChanged handlers do not
// report them as edits. The password and the path are not written here, so those two fields keep
// what the user typed.
void TWebConfigForm::showPhrases() {
    loading_ = true;
    PhraseDescriptionEdit->setText(qt(editor_.PhraseText));
    JoiningPhraseEdit->setText(qt(editor_.JoiningText));
    LeavingPhraseEdit->setText(qt(editor_.LeavingText));
    WebServerEdit->setText(qt(editor_.Upload.WebServer));
    UserNameEdit->setText(qt(editor_.Upload.UserName));
    selectOnly(*PhrasesListView, editor_.PhraseRows().RowOf(editor_.CurrentPhrase()));
    loading_ = false;
}

void TWebConfigForm::updatePhraseControls() {
    const bool shown = editor_.CurrentPhrase() != nullptr || editor_.PhraseIsNew();
    // A new phrase counts as shown, but in an empty list there is no row to delete: with
    // PhraseIsNew true and a count of 0 the button stays off.
    PhraseDeleteButton->setEnabled(shown && editor_.PhraseRows().Count() > 0);
    webEnable(PhraseDescriptionEdit, shown);
    // Only an edit of an upload field made since enables the upload.
    UploadPhrasesButton->setEnabled(false);
    NewChatPhraseButton->setEnabled(!editor_.PhraseIsNew());
    PhraseUpdateButton->setEnabled(editor_.PhraseChanged());
    UpdateJLPhrasesButton->setEnabled(editor_.JoinLeaveChanged());
}

// ---- View services ----

void TWebConfigForm::ShowProgress(const std::string& caption) {
    // The dialog is made at the first call and reused afterwards; later calls change the caption
    // and show it again. SetProgress and CloseProgress rely on the pointer being null until then.
    if (ProgressForm == nullptr) {
        ProgressForm = new QProgressDialog(ConfigPanel);
        ProgressForm->setObjectName("ProgressForm");
        // Positions run from 0 to 1000, so a SetProgress call with 250 shows a quarter of the bar.
        ProgressForm->setRange(0, 1000);
        ProgressForm->setCancelButton(nullptr);
        ProgressForm->setWindowFlag(Qt::WindowStaysOnTopHint);
        // By default a QProgressDialog resets and hides itself on reaching its maximum. With both
        // settings off it stays open at 1000 until CloseProgress is called.
        ProgressForm->setAutoClose(false);
        ProgressForm->setAutoReset(false);
        ProgressForm->setValue(0);
    }
    ProgressForm->setLabelText(qt(caption));
    ProgressForm->show();
}

void TWebConfigForm::SetProgress(int position) {
    // A position reported before the dialog exists is dropped.
    if (ProgressForm != nullptr)
        ProgressForm->setValue(position);
}

void TWebConfigForm::CloseProgress() {
    // Hides the dialog without deleting it, so that the next ShowProgress can use it again. The
    // destructor frees it.
    if (ProgressForm != nullptr)
        ProgressForm->hide();
}

void TWebConfigForm::CloseButtonClick() {
    // Text still in the fields goes to the editor before OK is asked, or the last edit could be
    // missing from what it handles. When OK returns false, the editor stays open.
    TellTypedTexts();
    if (editor_.OK())
        closeEditor();
}

// Registers a factory that makes a new form each time a web view is requested and passes its
// ownership to the caller. The context is captured by reference, so it has to outlive the
// registry's use of this factory.
void AddWebEditorView(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::Web, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TWebConfigForm>(context, form);
    });
}

} // namespace admin
