/*
 * Builds the queue configuration view, a panel with six pages, and runs the queue page in full:
 * its list, detail fields, overflow rows and completion groups. Data moves in a loop:
 * fillQueuesPage loads the lists, showFields copies editor_.Fields into the widgets, and
 * readFields copies them back before the controller is asked to select, create, update or close.
 * The flag loading_ is shared by the handlers and is raised while code changes widgets, so that
 * the resulting signals are not taken for the user's edits. FormInitialise has to open the editor
 * before a page is filled, because the page handlers return while there is no graph. The last
 * function registers this view and the related ones with the view registry.
 */
#include "admin/queues/acd_editor_form.h"

#include "admin/gateway/ctgateway_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editing/forward_destinations.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_view.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "admin/queues/business_hours_form.h"
#include "admin/queues/console_editor_form.h"
#include "admin/queues/web_editor_form.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"
#include "queue_editor_form_core.h"
#include "queue_pair_form_parts.h"

namespace admin {

using namespace form_detail;

// Explicit instantiation: the base template's members whose definitions are visible here are
// compiled into this translation unit, for this pair of form and controller.
template class TQueueEditorForm<TQDXConfigForm, TQDXConfigEditor>;

namespace {

using QueueModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

// Object name and caption of each page, in tab order. The position is the page number, which the
// constructor's choice of builder, its onChange branches and the help numbers also use, so a row
// cannot be moved alone.
constexpr const char* kPages[][2] = {
    {"SkillsTab", "Skills"},
    {"AgentSkillsTab", "Agent  Skills"},
    {"QueuesTab", "Queues"},
    {"QueueAlarmTab", "Queue Alarm Defaults"},
    {"QueueFilterTab", "Call Filters"},
    {"NightServiceTab", "Break Hours"},
};
// Positions in kPages. The remaining pages are compared as plain numbers in the constructor, so a
// new order has to be carried through there too.
constexpr int kQueuesPage = 2, kBreakHoursPage = 5;

} // namespace

// Creates the widgets of all pages at once but loads no queue data; that waits for FormInitialise
// and for the page being opened. The page handlers are set after the pages have been added, so
// adding a page cannot run them.
TQDXConfigForm::TQDXConfigForm(TAdminContext& context, TViewHost& main) : TQueueEditorForm(context, main) {
    QVBoxLayout* layout = nullptr;
    ConfigPanel = form_detail::newEditorPanel("ConfigPanel", layout);
    PageControl1 = new platform::ui::PageControl("PageControl1");
    // Has to exist before the loop below, which asks it for its page widget.
    BreakHoursPage = std::make_unique<TBusinessHoursForm>(editor_.BusinessHours());
    // The conditional chain evaluates just the branch it picks, so each builder runs once, for its
    // own index: i = 3 calls buildAlarmPage and takes the name and caption from kPages[3].
    for (int i = 0; i < 6; ++i)
        PageControl1->addPage(i == kQueuesPage       ? buildQueuesPage()
                              : i == 0               ? buildSkillsPage()
                              : i == 1               ? buildAgentSkillsPage()
                              : i == 3               ? buildAlarmPage()
                              : i == 4               ? buildFiltersPage()
                              : i == kBreakHoursPage ? BreakHoursPage->Page()
                                                     : new QWidget,
                              kPages[i][0], kPages[i][1]);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(form_detail::buildEditorButtons(*this, ConfigPanel));
    // The help number follows the page in front at the time of the click: page 2 asks for 40. The
    // same sum is given to SetHelpContext when the page changes.
    QObject::connect(HelpButton, &QPushButton::clicked, ConfigPanel,
                     [this] { ShowHelp(38 + PageControl1->activePage()); });

    // An unapplied skill template goes only after its own question, asked first.
    PageControl1->onChanging = [this](int, int) {
        // The second question depends on the first: if that is not answered Yes, && stops there,
        // the other is not asked and the handler returns false.
        return editor_.ConfirmTemplateAbandon() == static_cast<int>(ModalAnswer::Yes) &&
               editor_.ConfirmAbandonChanges() == static_cast<int>(ModalAnswer::Yes);
    };
    // Fills the page being opened, so its lists follow changes made on the other pages. The order
    // matters: the fill comes first, then the pending marks are cleared, and the controls are set
    // last from the final state.
    PageControl1->onChange = [this](int page) {
        if (loading_ || editor_.Graph() == nullptr)
            return;
        main_.SetHelpContext(38 + page);
        if (page == kQueuesPage)
            fillQueuesPage();
        else if (page == 0 && SkillsSetTemplateSubPageControl->activePage() == 1)
            fillTemplatePage();
        else if (page == 0)
            fillSkillsPage();
        else if (page == 1)
            fillAgentSkillsPage();
        else if (page == 3)
            fillAlarmPage();
        else if (page == 4)
            fillFiltersPage();
        // The fills' own signals are not edits.
        editor_.ClearPending();
        // Called for its effect, the result being dropped; Load must come after it. Both come
        // after ClearPending, unlike the fills of the other pages.
        if (page == kBreakHoursPage) {
            editor_.BusinessHours(); // set up on the opened graph
            BreakHoursPage->Load();
        }
        updateControlStates();
    };
}

// The view is detached before its model is destroyed, since it would otherwise keep a pointer to a
// dead model for as long as the panel lives. The panel goes last, because QueuesListView sits
// inside it.
TQDXConfigForm::~TQDXConfigForm() {
    QueuesListView->setTableModel(nullptr);
    queueModel_.reset();
    releasePanel();
}

// Puts the queue list on the left, the three sub-pages on the right and the buttons below both.
// The button handlers share one pattern: ask the controller, redraw only if it returns true, and
// refresh the enabled states in either case.
QWidget* TQDXConfigForm::buildQueuesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueuesListView = new platform::ui::TableView;
    QueuesListView->setObjectName("QueuesListView");
    QueuesListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    QueuesListView->setSelectionMode(QAbstractItemView::SingleSelection);
    QueuesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QueuesListView->verticalHeader()->hide();
    QueuesListView->horizontalHeader()->setStretchLastSection(true);
    QueuesListView->setMinimumWidth(200);
    queueModel_ = std::make_unique<QueueModel>(editor_.QueueRows());
    QueuesListView->setTableModel(queueModel_.get());
    // Connected after setTableModel, because Qt gives a view a new selection model when a model is
    // set, and a connection to an earlier one would be lost. An invalid index, meaning no current
    // row, is passed on as -1.
    QObject::connect(QueuesListView->selectionModel(), &QItemSelectionModel::currentRowChanged, ConfigPanel,
                     [this](const QModelIndex& now) { queueRowChanged(now.isValid() ? now.row() : -1); });
    grid->addWidget(QueuesListView, 0, 0);
    // The button is created further down; the lambda captures this and reads the pointer only when
    // the key is pressed. Since click() does nothing on a disabled button, the key obeys the same
    // rule as the button.
    QueuesListView->installEventFilter(
        new DeleteKeyFilter(QueuesListView, [this] { QueueDeleteButton->click(); }));

    QueueDetailsPageControl = new platform::ui::PageControl("QueueDetailsPageControl");
    QueueDetailsPageControl->addPage(buildDetailsPage(), "QueueDetailsTabSheet", "Queue Details");
    QueueDetailsPageControl->addPage(buildOverflowPage(), "QueueOverflowTabSheet", "Queue Overflow");
    QueueDetailsPageControl->addPage(buildCompletionPage(), "QueueCompletionGroupsTabSheet",
                                     "Queue Completion Groups");
    // Index 1 because the overflow page is added second. ValidateOverflows hands this pointer on
    // together with the page control.
    QueueOverflowTabSheet = QueueDetailsPageControl->widget(1);
    // The Update button's state is kept over a change of sub-page; a new queue's overflow rows
    // start again from the defaults.
    QueueDetailsPageControl->onChange = [this](int subPage) {
        // Page changes made by code under loading_ stop here, as in fillQueuesPage, where the new
        // contents have not been shown yet.
        if (loading_)
            return;
        if (editor_.QueueIsNew() && subPage == 1) {
            // Raised around the refill so that signals from the list are not handled as the user
            // choosing or editing a row.
            loading_ = true;
            FillDefaultOverflowListView(*Overflow.list, "ACD");
            loading_ = false;
        }
        // No overflow row stays chosen over a change of sub-page, and the controls below the list
        // are then set to match.
        Overflow.list->setSelectedRow(-1);
        updateOverflowControls();
    };
    grid->addWidget(QueueDetailsPageControl, 0, 1);

    auto* buttons = new QHBoxLayout;
    QueueNewButton = new QPushButton("&New");
    QueueUpdateButton = new QPushButton("&Update");
    QueueDeleteButton = new QPushButton("&Delete");
    QueueNewButton->setObjectName("QueueNewButton");
    QueueUpdateButton->setObjectName("QueueUpdateButton");
    QueueDeleteButton->setObjectName("QueueDeleteButton");
    for (QPushButton* b : {QueueNewButton, QueueUpdateButton, QueueDeleteButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // The widgets are read first, so NewQueue works with what is typed at this moment. If it
    // returns false, the page, the fields and the list stay as they are and only the button states
    // are refreshed.
    QObject::connect(QueueNewButton, &QPushButton::clicked, page, [this] {
        readFields();
        if (editor_.NewQueue()) {
            QueueDetailsPageControl->setActivePage(0);
            loading_ = true;
            // A new queue's rows are its class's defaults at once, also when it is saved
            // without its overflow page being opened.
            FillDefaultOverflowListView(*Overflow.list, "ACD");
            loading_ = false;
            showFields();
            QueuesListView->clearSelection();
            QueueNameEdit->setFocus();
        }
        updateControlStates();
    });
    // After a successful update the fields are shown again from the controller, and the row is
    // looked up afresh rather than reused, so the highlight stays right if the list order has
    // changed.
    QObject::connect(QueueUpdateButton, &QPushButton::clicked, page, [this] {
        readFields();
        if (editor_.UpdateQueue()) {
            showFields();
            selectCurrentRow();
            Overflow.list->setSelectedRow(-1);
            updateOverflowControls();
        }
        updateControlStates();
    });
    // Nothing is read from the widgets here, as the typed values play no part in a deletion. The
    // controller decides which queue is current afterwards; if that is none, selectCurrentRow
    // clears the list's selection.
    QObject::connect(QueueDeleteButton, &QPushButton::clicked, page, [this] {
        if (editor_.DeleteQueue()) {
            showFields();
            selectCurrentRow();
        }
        updateControlStates();
    });
    return page;
}

// Builds the sub-page with the queue's name, location, skill, distribution and service targets.
// The user's changes to the name, location, skill and target inputs lead to edited(). The group
// boxes' object names are more than labels: updateControlStates finds the boxes by them.
QWidget* TQDXConfigForm::buildDetailsPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* details = new QGroupBox(" Queue Details ");
    details->setObjectName("QueueDetailsGroupBox");
    auto* grid = new QGridLayout(details);
    QueueNameEdit = new QLineEdit;
    QueueNameEdit->setObjectName("QueueNameEdit");
    QueueNameEdit->setMaxLength(30);
    QueueLocationEdit = new QLineEdit;
    QueueLocationEdit->setObjectName("QueueLocationEdit");
    QueueLocationEdit->setMaxLength(40);
    QueueSkillSelectCombo = new QComboBox;
    QueueSkillSelectCombo->setObjectName("QueueSkillSelectCombo");
    grid->addWidget(new QLabel("Name:"), 0, 0);
    grid->addWidget(QueueNameEdit, 0, 1, 1, 6);
    grid->addWidget(new QLabel("Location:"), 1, 0);
    grid->addWidget(QueueLocationEdit, 1, 1, 1, 6);
    grid->addWidget(new QLabel("Skill:"), 2, 0);
    grid->addWidget(QueueSkillSelectCombo, 2, 1, 1, 6);
    // The helper returns two parts, a widget and a layout, which share grid row 3: the first takes
    // columns 0 to 2, the second columns 3 to 6.
    const auto [distribution, right] =
        form_detail::buildSkillQueueDistribution(*this, false, "DistributionTypeRadioBox");
    grid->addWidget(distribution, 3, 0, 1, 3);
    grid->addLayout(right, 3, 3, 1, 4);
    outer->addWidget(details);

    auto* targets = new QHBoxLayout;
    auto* service = new QGroupBox(" Service Level ");
    service->setObjectName("ServiceLevelGroupBox");
    auto* s = new QGridLayout(service);
    spinAgreedAnswerTime = spinBox("spinAgreedAnswerTime", 1, 60);
    s->addWidget(new QLabel("Agreed Answer Time:"), 0, 0);
    s->addWidget(spinAgreedAnswerTime, 1, 0);
    s->addWidget(new QLabel("Sec(s)"), 1, 1);
    targets->addWidget(service);
    auto* grade = new QGroupBox(" Grade Of Service ");
    grade->setObjectName("GradeOfServiceGroupBox");
    auto* g = new QGridLayout(grade);
    spinGoSLevel1 = spinBox("spinGoSLevel1", 1, 60);
    spinGoSLevel2 = spinBox("spinGoSLevel2", 1, 60);
    spinGoSLevel2Calls = spinBox("spinGoSLevel2Calls", 1, 99);
    // Shows a number the user cannot type. It still carries data: showFields writes it and
    // readFields parses it back into GoSLevel1Calls, so clearing the text would change the stored
    // value to 0.
    txtGoSLevel1Calls = new QLineEdit;
    txtGoSLevel1Calls->setObjectName("txtGoSLevel1Calls");
    txtGoSLevel1Calls->setEnabled(false);
    txtGoSLevel1Calls->setFixedWidth(48);
    g->addWidget(new QLabel("Level 1:"), 0, 0);
    g->addWidget(spinGoSLevel1, 0, 1);
    g->addWidget(new QLabel("Sec(s)"), 0, 2);
    g->addWidget(txtGoSLevel1Calls, 0, 3);
    g->addWidget(new QLabel("% of Calls"), 0, 4);
    g->addWidget(new QLabel("Level 2:"), 1, 0);
    g->addWidget(spinGoSLevel2, 1, 1);
    g->addWidget(new QLabel("Sec(s)"), 1, 2);
    g->addWidget(spinGoSLevel2Calls, 1, 3);
    g->addWidget(new QLabel("% of Calls"), 1, 4);
    targets->addWidget(grade, 1);
    outer->addLayout(targets);

    for (QLineEdit* e : {QueueNameEdit, QueueLocationEdit}) {
        // A typed quote is dropped.
        QObject::connect(e, &QLineEdit::textEdited, page, [this, e](const QString& text) {
            // Both kinds of quote go, so typing O'Neil leaves ONeil. The text is put back only
            // when something was removed, because setText moves the cursor to the end. It does not
            // emit textEdited, so this handler is not entered again.
            QString kept = text;
            kept.remove('\'').remove('"');
            if (kept != text)
                e->setText(kept);
            edited();
        });
    }
    // The activated signal comes from the user's choice alone, so refilling the combo does not
    // count as an edit.
    QObject::connect(QueueSkillSelectCombo, &QComboBox::activated, page, [this] { edited(); });
    form_detail::wireSkillQueueDistribution(*this, page, [this] { edited(); });
    // Unlike activated, valueChanged is also emitted when code calls setValue; the loading_ test
    // in edited() filters those out.
    for (QSpinBox* spin : {spinAgreedAnswerTime, spinGoSLevel1, spinGoSLevel2, spinGoSLevel2Calls})
        QObject::connect(spin, &QSpinBox::valueChanged, page, [this] { edited(); });
    return page;
}

// Builds the overflow sub-page from shared parts, with its controls kept in the Overflow member.
// Choosing a row runs overflowRowChanged, while an edit in the group ends in the callback below,
// which refreshes the queue buttons first and then the overflow controls.
QWidget* TQDXConfigForm::buildOverflowPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    OverflowPropertiesGroupBox = buildOverflowGroup(Overflow);
    TOverflowControls& c = Overflow;
    outer->addWidget(OverflowPropertiesGroupBox);
    outer->addStretch(1);

    c.list->onSelectionChanged = [this](int) { overflowRowChanged(); };
    // The overflow group's edits are edits of the queue.
    wireQueueOverflows(page, Overflow, loading_, editor_, [this] {
        updateControlStates();
        updateOverflowControls();
    });
    return page;
}

// Builds the completion sub-page: one check box that switches the feature on, a timeout split into
// hours, minutes and seconds, and three groups. The check box stays outside the group box, so it
// remains usable while updateControlStates has the box disabled.
QWidget* TQDXConfigForm::buildCompletionPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    UseCompGroupsCheckBox = new QCheckBox("Use Completion Groups");
    UseCompGroupsCheckBox->setObjectName("UseCompGroupsCheckBox");
    outer->addWidget(UseCompGroupsCheckBox);
    QueueCompletionGroupsGroupBox = new QGroupBox;
    QueueCompletionGroupsGroupBox->setObjectName("QueueCompletionGroupsGroupBox");
    auto* grid = new QGridLayout(QueueCompletionGroupsGroupBox);
    grid->addWidget(new QLabel("Completion TimeOut:"), 0, 0, 1, 6);
    CompTimeoutHrsUpDown = upDown(*grid, 1, 0, CompTimeoutHrsMaskEdit, "CompTimeoutHrsMaskEdit",
                                  "CompTimeoutHrsUpDown", 24, nullptr);
    CompTimeoutMinsUpDown = upDown(*grid, 1, 2, CompTimeoutMinsMaskEdit, "CompTimeoutMinsMaskEdit",
                                   "CompTimeoutMinsUpDown", 59, nullptr);
    CompTimeoutSecsUpDown = upDown(*grid, 1, 4, CompTimeoutSecsMaskEdit, "CompTimeoutSecsMaskEdit",
                                   "CompTimeoutSecsUpDown", 59, nullptr);
    grid->addWidget(new QLabel("Hours"), 2, 0, 1, 2);
    grid->addWidget(new QLabel("Minutes"), 2, 2, 1, 2);
    grid->addWidget(new QLabel("Seconds"), 2, 4, 1, 2);
    // Object names and captions count from 1 while the arrays count from 0: i = 0 gives
    // CompGroup1ComboBox in grid row 3, below the timeout rows. The same i indexes
    // CompletionGroups and SelectionRequired in the fields.
    for (int i = 0; i < 3; ++i) {
        auto* box = new QGroupBox(qt(" Completion Group " + std::to_string(i + 1) + " "));
        auto* row = new QHBoxLayout(box);
        CompGroupComboBox[i] = new QComboBox;
        CompGroupComboBox[i]->setObjectName(qt("CompGroup" + std::to_string(i + 1) + "ComboBox"));
        CompGroupSelReqCheckBox[i] = new QCheckBox("Selection Required");
        CompGroupSelReqCheckBox[i]->setObjectName(qt("CompGroup" + std::to_string(i + 1) + "SelReqCheckBox"));
        row->addWidget(CompGroupComboBox[i], 1);
        row->addWidget(CompGroupSelReqCheckBox[i]);
        grid->addWidget(box, 3 + i, 0, 1, 6);
        QObject::connect(CompGroupComboBox[i], &QComboBox::activated, page, [this] { edited(); });
        QObject::connect(CompGroupSelReqCheckBox[i], &QCheckBox::clicked, page, [this] { edited(); });
    }
    outer->addWidget(QueueCompletionGroupsGroupBox);
    outer->addStretch(1);
    QObject::connect(UseCompGroupsCheckBox, &QCheckBox::clicked, page, [this] { edited(); });
    // The init-captures copy both pointers, since structured bindings cannot be captured by plain
    // name before C++20. The clamp runs before edited(), which reads the timeout from the spin
    // boxes and not from the typed text.
    for (auto [edit, spin] : {std::pair{CompTimeoutHrsMaskEdit, CompTimeoutHrsUpDown},
                              std::pair{CompTimeoutMinsMaskEdit, CompTimeoutMinsUpDown},
                              std::pair{CompTimeoutSecsMaskEdit, CompTimeoutSecsUpDown}})
        QObject::connect(edit, &QLineEdit::textEdited, page, [this, edit = edit, spin = spin] {
            clampTyped(*edit, *spin);
            edited();
        });
    return page;
}

// Returns false with nothing filled when the editor cannot be opened. Both page controls are put
// on their first page under loading_, which silences their onChange handlers, so the first page
// has to be filled by the explicit call at the end.
bool TQDXConfigForm::FormInitialise() {
    if (!openEditor())
        return false;
    loading_ = true;
    QueueDetailsPageControl->setActivePage(0);
    PageControl1->setActivePage(0);
    loading_ = false;
    editor_.ClearPending();
    fillSkillsPage();
    return true;
}

// Fills the combos before the fields are shown, because showFields can only select a completion
// group that is already in its combo. The row selection comes last, once the controller has a
// current queue or none.
void TQDXConfigForm::fillQueuesPage() {
    loading_ = true;
    QueueDetailsPageControl->setActivePage(0);
    QueueSkillSelectCombo->clear();
    // Each entry carries the object's pointer, so a choice leads back to the object without
    // comparing names. The combo does not own it; the entries are rebuilt whenever the page is
    // filled.
    for (TQDXSkillDetails* skill : editor_.OfferedSkills())
        QueueSkillSelectCombo->addItem(qt(skill->SkillName), QVariant::fromValue<void*>(skill));
    for (QComboBox* combo : CompGroupComboBox) {
        combo->clear();
        // Entry 0 holds a null pointer for no group. showFields relies on that position when it
        // falls back to index 0.
        combo->addItem("None", QVariant::fromValue<void*>(nullptr));
        for (TQDXCompletionCodeGroup* group : editor_.OfferedCompletionGroups())
            combo->addItem(qt(std::string(platform::trim(group->GroupName))),
                           QVariant::fromValue<void*>(group));
    }
    loading_ = false;
    editor_.FillQueuesPage();
    // The type goes first, since the destination names that follow are chosen by the type combo's
    // current entry.
    Overflow.typeCombo->setCurrentIndex(0);
    FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                             editor_.Registry(), "");
    showFields();
    selectCurrentRow();
}

// Makes the list show the controller's current queue, and records its row in queueRow_ so that
// queueRowChanged can tell a real change from a repeat. Selecting a row emits currentRowChanged,
// hence loading_ around it.
void TQDXConfigForm::selectCurrentRow() {
    loading_ = true;
    const int row = editor_.QueueRows().RowOf(editor_.CurrentQueue());
    QueuesListView->selectionModel()->clearSelection();
    // Without a row the current index is cleared as well as the selection. Otherwise the old row
    // would stay current, and a click on it would emit no currentRowChanged.
    if (row >= 0)
        QueuesListView->selectRow(row);
    else
        QueuesListView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    queueRow_ = row;
    loading_ = false;
}

// Moves to another queue if the controller agrees. The widgets are read before it is asked, as
// showFields overwrites them afterwards. With queueRow_ at 2, a click on row 4 that is refused
// puts the selection back on the current queue, and queueRow_ moves to 4 only on success.
void TQDXConfigForm::queueRowChanged(int row) {
    if (loading_ || row == queueRow_)
        return;
    readFields();
    if (!editor_.SelectQueueRow(row)) {
        selectCurrentRow(); // the row shown before is selected again
        return;
    }
    showFields();
    queueRow_ = row;
    Overflow.list->setSelectedRow(-1);
    updateOverflowControls();
    updateControlStates();
}

// Copies editor_.Fields to the widgets. Without loading_ the first setValue that changes a number
// would reach edited(), and readFields would write the widgets still holding old values over the
// very structure being shown.
void TQDXConfigForm::showFields() {
    loading_ = true;
    const TQueueFields& f = editor_.Fields;
    QueueNameEdit->setText(qt(f.Name));
    QueueLocationEdit->setText(qt(f.Location));
    form_detail::showSkillQueueDistribution(*this, f);
    spinAgreedAnswerTime->setValue(f.AgreedAnswerTime);
    spinGoSLevel1->setValue(f.GoSLevel1);
    txtGoSLevel1Calls->setText(qt(std::to_string(f.GoSLevel1Calls)));
    spinGoSLevel2->setValue(f.GoSLevel2);
    spinGoSLevel2Calls->setValue(f.GoSLevel2Calls);
    UseCompGroupsCheckBox->setChecked(f.UseCompletionGroups);
    SetUpDownsFromMilliseconds(CompTimeoutHrsUpDown, CompTimeoutMinsUpDown, CompTimeoutSecsUpDown,
                               f.CompletionTimeoutMs);
    for (int i = 0; i < 3; ++i) {
        // findData gives -1 for a group that is not among those offered, and the combo then shows
        // None.
        const int at = CompGroupComboBox[i]->findData(QVariant::fromValue<void*>(f.CompletionGroups[i]));
        CompGroupComboBox[i]->setCurrentIndex(at < 0 ? 0 : at);
        CompGroupSelReqCheckBox[i]->setChecked(f.SelectionRequired[i]);
    }
    loading_ = false;
    updateControlStates();
}

// The reverse of showFields, for all fields at once. It does not look at loading_, so it must not
// be called while the widgets are only partly filled.
void TQDXConfigForm::readFields() {
    TQueueFields& f = editor_.Fields;
    f.Name = TypedText(*QueueNameEdit);
    f.Location = TypedText(*QueueLocationEdit);
    form_detail::readSkillQueueDistribution(*this, f);
    f.AgreedAnswerTime = spinAgreedAnswerTime->value();
    f.GoSLevel1 = spinGoSLevel1->value();
    // toInt gives 0 for text that is not a number.
    f.GoSLevel1Calls = txtGoSLevel1Calls->text().toInt();
    f.GoSLevel2 = spinGoSLevel2->value();
    f.GoSLevel2Calls = spinGoSLevel2Calls->value();
    f.UseCompletionGroups = UseCompGroupsCheckBox->isChecked();
    // Hours, minutes and seconds become one number of milliseconds; 1 minute 30 seconds is 90000.
    f.CompletionTimeoutMs =
        millisecondsOf(CompTimeoutHrsUpDown, CompTimeoutMinsUpDown, CompTimeoutSecsUpDown);
    for (int i = 0; i < 3; ++i) {
        // The cast holds because fillQueuesPage puts only completion group pointers, or null, into
        // these combos.
        f.CompletionGroups[i] =
            static_cast<TQDXCompletionCodeGroup*>(GetSelectedComboObject(CompGroupComboBox[i]));
        f.SelectionRequired[i] = CompGroupSelReqCheckBox[i]->isChecked();
    }
}

// Common end of the detail and completion signals. The fields are copied before the controller is
// told of the edit, so it finds the new values in Fields, and the buttons are set last because
// they depend on the pending mark.
void TQDXConfigForm::edited() {
    if (loading_)
        return;
    readFields();
    editor_.QueueEdited();
    updateControlStates();
}

// Works out the enabled states afresh from the controller and two check boxes, keeping no state of
// its own, so it can be called after any change. A new queue counts as shown although it may not
// be the current one yet.
void TQDXConfigForm::updateControlStates() {
    const bool shown = editor_.CurrentQueue() != nullptr || editor_.QueueIsNew();
    QueueDetailsPageControl->setEnabled(shown);
    // These boxes are looked up by object name under the panel; a name that is not found is
    // skipped, so a renamed box would no longer follow the state.
    for (const char* box : {"QueueDetailsGroupBox", "GradeOfServiceGroupBox", "ServiceLevelGroupBox"})
        if (auto* group = ConfigPanel->findChild<QGroupBox*>(box))
            group->setEnabled(shown);
    OverflowPropertiesGroupBox->setEnabled(shown);
    UseCompGroupsCheckBox->setEnabled(shown);
    txtGoSLevel1Calls->setEnabled(false);
    QueueCompletionGroupsGroupBox->setEnabled(shown && UseCompGroupsCheckBox->isChecked());
    // The wrap-up time can be edited only when a queue is shown and its check box is on; colour
    // and enabled state are changed together.
    const bool wrap = shown && QWrapupEnabled->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{QueueWrapUpTimeEdit, MaskEdit5, MaskEdit6,
                                                      QWrapUpDownHours, QWrapUpDownMins, QWrapUpDownSecs}) {
        w->setEnabled(wrap);
        SetControlColour(*w, wrap);
    }
    form_detail::enableQueueButtons(*QueueDeleteButton, *QueueNewButton, *QueueUpdateButton, editor_,
                                    editor_.Pending(PendingKind::Queue));
}

// The helper returns false when there is nothing to follow up, and the controls are then left as
// they are.
void TQDXConfigForm::overflowRowChanged() {
    if (!form_detail::showChosenOverflow(Overflow, loading_, editor_, PendingKind::Queue))
        return;
    updateControlStates();
    updateOverflowControls();
}

// Needs an open graph, as the pointer is dereferenced here.
void TQDXConfigForm::updateOverflowControls() {
    updateOverflowEditor(Overflow, loading_, *editor_.Graph(), editor_.Registry(),
                         {"Emergency", "No Agents"});
}

// Brings the right page and sub-page to the front before setting the focus, because a control on a
// hidden page cannot take it visibly.
void TQDXConfigForm::FocusQueueControl(const std::string& subPage, const std::string& control) {
    form_detail::focusQueueSubPage(*PageControl1, kQueuesPage, *QueueDetailsPageControl, subPage, loading_);
    FocusControl(control);
}

// When the check fails, the overflow type goes back to its first entry and the destination names
// are refilled to match. This happens under loading_, so the reset is not counted as an edit of
// the queue.
bool TQDXConfigForm::ValidateOverflows(const std::string& queueName) {
    if (ValidateQueueOverflows(queueName, false, QueueDetailsPageControl, *editor_.Registry(),
                               *editor_.Graph(), Overflow, QueueOverflowTabSheet))
        return true;
    loading_ = true;
    Overflow.typeCombo->setCurrentIndex(0);
    FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                             editor_.Registry(), "");
    loading_ = false;
    return false;
}

// The fields are read first so that OK() judges what is on screen. If it returns false, the view
// stays open with the typed values in place.
void TQDXConfigForm::CloseButtonClick() {
    readFields();
    TellTypedTexts();
    if (editor_.OK())
        closeEditor();
}

// Registers a factory, so the form is built only when the view is asked for. The lambda holds the
// context by reference, which means the context must outlive the registered factories.
void AddEditorViews(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::ACD, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TQDXConfigForm>(context, form);
    });
    AddQueuePairEditorViews(views, context);
    AddWebEditorView(views, context);
    AddUserAndCodeEditorViews(views, context);
    AddGatewayEditorView(views, context);
}

} // namespace admin
