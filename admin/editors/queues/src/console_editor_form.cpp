// The console queue editor's view (console_editor_form.h).
#include "admin/queues/console_editor_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/frame/form_helpers.h"
#include "admin/queues/business_hours.h"
#include "admin/queues/business_hours_form.h"
#include "platform/ui_controls.h"
#include "queue_editor_form_core.h"
#include "queue_pair_form_parts.h"

namespace admin {

using namespace form_detail;

// The explicit instantiation places the base template's members for this form and editor pair in
// this translation unit.
template class TQueueEditorForm<TConsoleConfigForm, TConsoleConfigEditor>;

namespace {

// The overflow rows whose editor controls stay disabled.
const std::vector<std::string> kConsoleFixedRows{"Emergency", "Service Queue", "No Operators"};

} // namespace

// Builds the widgets and wires them once; the values come later, in FormInitialise, when a
// configuration is open. The order of the addPage calls gives each page its number, which the help
// tables and the page constants rely on, so a page inserted in the middle shifts all that follow.
TConsoleConfigForm::TConsoleConfigForm(TAdminContext& context, TViewHost& main)
    : TQueueEditorForm(context, main) {
    QVBoxLayout* layout = nullptr;
    ConsolePanel = form_detail::newEditorPanel("ConsolePanel", layout);
    ConsolePageControl = new platform::ui::PageControl("ConsolePageControl");
    BreakHoursPage = std::make_unique<TBusinessHoursForm>(editor_.BusinessHours());
    // An empty page that holds number 0 and is hidden by FormInitialise. Taking it out would move
    // Console Queues from 1 to 0 and put the help tables out of step.
    ConsolePageControl->addPage(new QWidget, "GeneralTabSheet", "General");
    ConsolePageControl->addPage(buildQueuesPage(), "CnslQueueTabSheet", "Console Queues");
    ConsolePageControl->addPage(
        buildAssignmentPage(
            TConsoleConfigEditor::OperatorQueues, "OperatorQueueCountListView", " Zarazeri Queue Properties ",
            {"OperatorQueuesAvailableListView", "OperatorQueuesListView", "AddOperatorQueueButton",
             "OperatorQueueUpdateButton", "OperatorRemoveQueueButton", "OperatorQueuePropertiesGroupBox"}),
        "OperatorQueuesTabSheet", "Zarazeri Queues");
    auto* groups = new QGroupBox(" Zarazeri Groups Configuration ");
    auto* groupsLayout = new QVBoxLayout(groups);
    OperatorGroupsPageControl = new platform::ui::PageControl("OperatorGroupsPageControl");
    OperatorGroupsPageControl->addPage(
        buildAssignmentPage(TConsoleConfigEditor::OperatorGroups, "OperatorGroupsListView",
                            " Zarazeri Directory Group Properties ",
                            {"OperatorAvailableGroupsListView", "OperatorUsedGroupsListView",
                             "AddOperatorGroupButton", "UpdateOperatorGroupButton",
                             "RemoveOperatorGroupButton", "OperatorGroupPropertiesGroupBox"}),
        "OperatorDirectoryGroupTabSheet", "Directory Group");
    OperatorGroupsPageControl->addPage(
        buildAssignmentPage(TConsoleConfigEditor::OperatorPageGroups, "OperatorPageGroupsListView",
                            " Zarazeri Page Group Properties ",
                            {"OperatorAvailablePageGroupsListView", "OperatorUsedPageGroupsListView",
                             "AddOperatorPageGroupButton", "UpdateOperatorPageGroupButton",
                             "RemoveOperatorPageGroupButton", "OperatorPageGroupPropertiesGroupBox"}),
        "PageDirectoryGroupTabSheet", "Page Group");
    groupsLayout->addWidget(OperatorGroupsPageControl);
    auto* groupsPage = new QWidget;
    (new QVBoxLayout(groupsPage))->addWidget(groups);
    ConsolePageControl->addPage(groupsPage, "OperatorGroupsTabSheet", "Zarazeri Groups");
    ConsolePageControl->addPage(buildFiltersPage(), "QueueCallFiltersTabSheet", "Console Call Filters");
    auto* routing = new QWidget;
    auto* routingLayout = new QVBoxLayout(routing);
    auto* combo = new QHBoxLayout;
    RoutingGroupQueuesComboBox = new QComboBox;
    RoutingGroupQueuesComboBox->setObjectName("RoutingGroupQueuesComboBox");
    combo->addWidget(new QLabel("Queue:"));
    combo->addWidget(RoutingGroupQueuesComboBox, 1);
    routingLayout->addLayout(combo);
    routingLayout->addWidget(buildAssignmentPage(
        TConsoleConfigEditor::RouteGroups, "RoutingGroupsListView", " Call Routing Tag Group Properties ",
        {"RouteAvailableGroupsListView", "RouteUsedGroupsListView", "AddRouteGroupButton",
         "UpdateRouteGroupButton", "RemoveRouteGroupButton", "RouteGroupPropertiesGroupBox"}));
    ConsolePageControl->addPage(routing, "RouteTagGroupsTabSheet", "Routing Tag Groups");
    ConsolePageControl->addPage(BreakHoursPage->Page(), "NightServiceTab", "Break Hours");
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // fillRoutingCombo can set the entry without ending up here again.
    QObject::connect(RoutingGroupQueuesComboBox, &QComboBox::activated, ConsolePanel, [this] {
        auto* queue = static_cast<TQDXQueueDetails*>(GetSelectedComboObject(RoutingGroupQueuesComboBox));
        if (!editor_.SelectRoutingQueue(queue))
            fillRoutingCombo(); // the queue chosen before is chosen again
        showAssignment(TConsoleConfigEditor::RouteGroups);
    });
    layout->addWidget(ConsolePageControl, 1);
    layout->addLayout(form_detail::buildEditorButtons(*this, ConsolePanel));
    // Indexed by page number, one entry for each of the seven pages: page 2, the operator queues,
    // gives 55. pageChanged has the same table, and the two must be kept equal.
    static constexpr int kHelp[] = {54, 54, 55, 56, 57, 58, 59};
    QObject::connect(HelpButton, &QPushButton::clicked, ConsolePanel,
                     [this] { ShowHelp(kHelp[ConsolePageControl->activePage()]); });

    // Runs before a page change, and returning false refuses it. While the form loads, or with no
    // configuration open, the change passes without a question.
    const auto changing = [this](int, int) {
        if (loading_ || editor_.Graph() == nullptr)
            return true;
        // The widgets are read into the editor first, so that its question and whatever follows
        // from the answer go by the text now on screen.
        readFields();
        readFilterFields();
        if (editor_.ConfirmAbandonChanges() == static_cast<int>(ModalAnswer::Yes))
            return true;
        // The page of the kept edit is shown.
        const ConsolePending kept = editor_.PageOfNo();
        // The jump below comes back into this same handler. With loading_ set it passes without a
        // second question, and pageChanged returns early, so the kept edit is not replaced by the
        // first row of its page.
        loading_ = true;
        // The directory groups and page groups share one pending kind, so both lead to the groups
        // page. Any kind not named here ends at the break hours.
        ConsolePageControl->setActivePage(kept == ConsolePending::Queue            ? kQueues
                                          : kept == ConsolePending::OperatorQueues ? kOperatorQueues
                                          : kept == ConsolePending::OperatorGroups ? kOperatorGroups
                                          : kept == ConsolePending::FilterItem     ? kFilters
                                          : kept == ConsolePending::RouteGroups    ? kRouting
                                                                                   : kBreakHours);
        loading_ = false;
        // The change the user asked for is refused even though another page may just have been
        // brought forward.
        return false;
    };
    ConsolePageControl->onChanging = changing;
    // The inner group pages use the same guard, so moving between Directory Group and Page Group
    // also asks about a pending edit.
    OperatorGroupsPageControl->onChanging = changing;
    ConsolePageControl->onChange = [this](int page) { pageChanged(page); };
    // A change of inner page is handled as if the groups page were entered again; pageChanged then
    // finds out which inner page is active.
    OperatorGroupsPageControl->onChange = [this](int) { pageChanged(kOperatorGroups); };
}

TConsoleConfigForm::~TConsoleConfigForm() {
    // Called in the destructor body, while BreakHoursPage and the other members still exist.
    releasePanel();
}

QWidget* TConsoleConfigForm::buildQueuesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueueListView = pairQueueList(page);
    grid->addWidget(QueueListView, 0, 0, 2, 1);
    DeleteQueueButton = namedButton("&Delete", "DeleteQueueButton");
    grid->addWidget(DeleteQueueButton, 2, 0);

    QueueDetailsPageControl = new platform::ui::PageControl("QueueDetailsPageControl");
    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    auto* props = new QGroupBox(" Queue Properties ");
    props->setObjectName("QueuePropertiesGroupBox");
    auto* p = new QGridLayout(props);
    QueueNameEdit = namedEdit("QueueNameEdit", 30);
    QueueLocationEdit = namedEdit("QueueLocationEdit", 40);
    QueueAutomaticDistributionCbx = new QCheckBox("Forced Delivery");
    QueueAutomaticDistributionCbx->setObjectName("QueueAutomaticDistributionCbx");
    QueueDistributionTypeGroupBox = new QGroupBox(" Distribution Type ");
    QueueDistributionTypeGroupBox->setObjectName("QueueDistributionTypeGroupBox");
    // Both radio buttons end up in this group box, and sharing a parent makes them exclude each
    // other. showFields has to suspend that for a queue with neither set.
    auto* d = new QVBoxLayout(QueueDistributionTypeGroupBox);
    LongestWaitingRadioButton = new QRadioButton("Longest Waiting");
    LongestWaitingRadioButton->setObjectName("LongestWaitingRadioButton");
    CircularWaitingRadioButton = new QRadioButton("Circular");
    CircularWaitingRadioButton->setObjectName("CircularWaitingRadioButton");
    d->addWidget(LongestWaitingRadioButton);
    d->addWidget(CircularWaitingRadioButton);
    p->addWidget(new QLabel("Name:"), 0, 0);
    p->addWidget(QueueNameEdit, 0, 1);
    p->addWidget(new QLabel("Location:"), 1, 0);
    p->addWidget(QueueLocationEdit, 1, 1);
    p->addWidget(QueueAutomaticDistributionCbx, 2, 1);
    p->addWidget(QueueDistributionTypeGroupBox, 3, 1);
    detailsLayout->addWidget(props);
    detailsLayout->addStretch(1);
    QueueDetailsPageControl->addPage(details, "QueueDetailsTabSheet", "Queue Details");
    auto* overflow = new QWidget;
    auto* overflowLayout = new QVBoxLayout(overflow);
    OverflowPropertiesGroupBox = buildOverflowGroup(Overflow);
    overflowLayout->addWidget(OverflowPropertiesGroupBox);
    overflowLayout->addStretch(1);
    QueueDetailsPageControl->addPage(overflow, "QueueOverflowTabSheet", "Queue Overflow");
    grid->addWidget(QueueDetailsPageControl, 0, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    NewQueueButton = namedButton("&New", "NewQueueButton");
    UpdateQueueButton = namedButton("&Update", "UpdateQueueButton");
    buttons->addStretch(1);
    buttons->addWidget(NewQueueButton);
    buttons->addWidget(UpdateQueueButton);
    grid->addLayout(buttons, 2, 1);

    // textEdited is sent for typing but not for setText, so showFields can fill the edits without
    // marking the queue as edited.
    for (QLineEdit* e : {QueueNameEdit, QueueLocationEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(); });
    // In the same way clicked is not sent by setChecked. That lets showFields set the boxes, and
    // edited() choose a radio button, without a further call of edited().
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             QueueAutomaticDistributionCbx, LongestWaitingRadioButton, CircularWaitingRadioButton})
        QObject::connect(b, &QAbstractButton::clicked, page, [this] { edited(); });
    wireQueueOverflows(page, Overflow, loading_, editor_, [this] {
        updateControlStates();
        updateOverflowControls();
    });
    // When the chosen row is not taken over, the handler stops and leaves the controls as they
    // are.
    Overflow.list->onSelectionChanged = [this](int) {
        if (!showChosenOverflow(Overflow, loading_, editor_, ConsolePending::Queue))
            return;
        updateControlStates();
        updateOverflowControls();
    };
    // The Update button's state is kept over a change of sub-page; a new queue's overflow rows
    // start again from the defaults.
    QueueDetailsPageControl->onChanging = [this](int, int) {
        // Taken before the change and written back by onChange, so a pending mark that is set or
        // cleared between the two handlers does not last.
        updateBeforeSubPage_ = editor_.Pending(ConsolePending::Queue);
        return true;
    };
    QueueDetailsPageControl->onChange = [this](int subPage) {
        if (loading_)
            return;
        editor_.SetPending(ConsolePending::Queue, updateBeforeSubPage_);
        // Sub-page 1 is the overflow. The defaults are filled in for a new queue on each visit; a
        // stored queue keeps its rows. loading_ keeps the filling from being taken for input by
        // the user.
        if (editor_.QueueIsNew() && subPage == 1) {
            loading_ = true;
            FillDefaultOverflowListView(*Overflow.list, "CNSL");
            loading_ = false;
        }
        Overflow.list->setSelectedRow(-1);
        updateOverflowControls();
        updateControlStates();
    };
    // The routing combo's entries hold raw queue pointers, so its refill is handed to the queue
    // buttons, which change the list of queues.
    wirePairQueueButtons(
        page, "CNSL", [this] { QueueDetailsPageControl->setActivePage(0); }, [this] { fillRoutingCombo(); });
    return page;
}

// One builder serves the four assignment pages; the page value picks the rows in the editor and
// the controls in the form. The names go by position: available list, used list, add, update,
// remove, group box. Two swapped names still compile and only give the wrong object names.
QWidget* TConsoleConfigForm::buildAssignmentPage(TConsoleConfigEditor::Page page, const char* ownersName,
                                                 const char* groupCaption,
                                                 const std::array<const char*, 6>& names) {
    TAssignmentPage& rows = editor_.Assignment(page);
    TAssignmentControls& c = Assignment[page];
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    // When the editor refuses the new owner, the list is set back to the owner still in force, so
    // that the list and the entries beside it belong together.
    c.owners = rowsView(ownersName, rows.Owners, models_, widget, [this, page](int row) {
        if (loading_)
            return;
        if (!editor_.SelectOwner(page, row))
            selectRow(*Assignment[page].owners, editor_.Assignment(page).Owner);
        showAssignment(page);
    });
    // The owners list takes the focus by mouse click and is passed over by the Tab key.
    c.owners->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(c.owners, 1);
    c.group = new QGroupBox(groupCaption);
    c.group->setObjectName(names[5]);
    auto* grid = new QGridLayout(c.group);
    // Choosing an entry in either list changes no data; it only works out again which buttons may
    // be used.
    c.available =
        rowsView(names[0], rows.Available, models_, widget, [this, page](int) { showAssignment(page); });
    c.used = rowsView(names[1], rows.Used, models_, widget, [this, page](int) { showAssignment(page); });
    c.add = namedButton("&Add ", names[2]);
    c.update = namedButton("&Update", names[3]);
    c.remove = namedButton("&Remove", names[4]);
    grid->addWidget(c.available, 0, 0, 3, 1);
    grid->addWidget(c.add, 0, 1);
    grid->addWidget(c.remove, 1, 1);
    grid->addWidget(c.used, 0, 2, 3, 1);
    grid->addWidget(c.update, 3, 2);
    layout->addWidget(c.group, 2);
    // The view's row is passed on as the editor's row, so the view must show the rows in the
    // editor's order. An added entry is expected at the end: if two were used, the count is now
    // three and row 2 is selected. After a refusal the selection stays where it was.
    const auto add = [this, page] {
        const QModelIndex at = Assignment[page].available->currentIndex();
        if (at.isValid() && editor_.AddEntry(page, at.row()))
            selectRow(*Assignment[page].used, editor_.Assignment(page).Used.Count() - 1);
        showAssignment(page);
    };
    // The mirror of add: the entry goes back to the end of the available list and is selected
    // there, so it can be added again at once.
    const auto remove = [this, page] {
        const QModelIndex at = Assignment[page].used->currentIndex();
        if (at.isValid() && editor_.RemoveEntry(page, at.row()))
            selectRow(*Assignment[page].available, editor_.Assignment(page).Available.Count() - 1);
        showAssignment(page);
    };
    QObject::connect(c.add, &QPushButton::clicked, widget, add);
    // A double click runs the same step as the button. Qt drops the index that the signal carries,
    // as the lambda takes no arguments.
    QObject::connect(c.available, &QAbstractItemView::doubleClicked, widget, add);
    QObject::connect(c.remove, &QPushButton::clicked, widget, remove);
    QObject::connect(c.used, &QAbstractItemView::doubleClicked, widget, remove);
    // The key works through the button, so whatever disables Remove also blocks the Delete key.
    c.used->installEventFilter(new DeleteKeyFilter(c.used, [this, page] {
        if (Assignment[page].remove->isEnabled())
            Assignment[page].remove->click();
    }));
    // After a successful update the owner is selected again in the list; on failure the selection
    // is left alone. The buttons are worked out afresh in both cases.
    QObject::connect(c.update, &QPushButton::clicked, widget, [this, page] {
        if (editor_.UpdateAssignment(page))
            selectRow(*Assignment[page].owners, editor_.Assignment(page).Owner);
        showAssignment(page);
    });
    return widget;
}

QWidget* TConsoleConfigForm::buildFiltersPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    // Another row of any list asks before a pending item edit goes; kept, the row stays chosen.
    QGridLayout* grid = pairFilterWidgets(
        page, *layout,
        [this](int row) {
            // The typed text must reach the editor before the question is asked. showFilter below
            // rewrites the widgets from FilterFields, so without this a kept edit would lose its
            // latest typing. The two handlers that follow do the same.
            readFilterFields();
            if (!editor_.SelectFilterQueueRow(row))
                selectRow(*QueueFiltersListView, editor_.FilterQueueRows().RowOf(editor_.FilterQueue()));
            showFilter();
        },
        [this](int row) {
            readFilterFields();
            if (!editor_.SelectFilterTypeRow(row))
                selectRow(*FiltersListView, editor_.FilterTypeRows().RowOf(editor_.FilterType()));
            showFilter();
        },
        [this](int row) {
            readFilterFields();
            if (!editor_.SelectFilterItemRow(row))
                selectRow(*AllFiltersListView, editor_.FilterItemRow());
            showFilter();
        });
    FilterSalutationEdit = namedEdit("FilterSalutationEdit", 255);
    PriorityDeviceEdit = namedEdit("PriorityDeviceEdit", 2);
    PriorityDeviceEdit->setFixedWidth(32);
    // Only the arrows of this box are meant to be seen: it is narrow and its text is transparent,
    // while PriorityDeviceEdit beside it shows the number. With wrapping on, one step up from 99
    // gives 0.
    PriorityUpDown = new QSpinBox;
    PriorityUpDown->setObjectName("PriorityUpDown");
    PriorityUpDown->setRange(0, 99);
    PriorityUpDown->setWrapping(true);
    PriorityUpDown->setFixedWidth(20);
    PriorityUpDown->setStyleSheet("QSpinBox { color: transparent; }");
    grid->addWidget(FiltersListView, 0, 0, 5, 1);
    grid->addWidget(new QLabel("Resource Group:"), 0, 1);
    grid->addWidget(ResourceGroupComboBox, 0, 2, 1, 2);
    grid->addWidget(new QLabel("Number:"), 1, 1);
    grid->addWidget(FilterNumberEdit, 1, 2, 1, 2);
    grid->addWidget(new QLabel("Routing Tag:"), 2, 1);
    grid->addWidget(FilterTagEdit, 2, 2, 1, 2);
    grid->addWidget(new QLabel("Salutation:"), 3, 1);
    grid->addWidget(FilterSalutationEdit, 3, 2, 1, 2);
    grid->addWidget(new QLabel("Priority:"), 4, 1);
    auto* priority = new QHBoxLayout;
    priority->addWidget(PriorityDeviceEdit);
    priority->addWidget(PriorityUpDown);
    priority->addStretch(1);
    grid->addLayout(priority, 4, 2);
    grid->addWidget(AllFiltersListView, 5, 0, 1, 4);
    grid->addLayout(pairFilterButtons(UpdateFilterButton, "UpdateFilterButton"), 6, 0, 1, 4);
    layout->addWidget(QueueFilterPropertiesGroupBox, 1);

    // The returned function records an item edit, and the two priority handlers below call it as
    // well. The routing page is shown again because storing or deleting an item makes the editor
    // select the routing queue anew.
    const std::function<void()> filterEdited = wirePairFilterItem(
        page, UpdateFilterButton, true, [this] { showAssignment(TConsoleConfigEditor::RouteGroups); });
    // The priority edit takes digits only, and moves its up-down.
    QObject::connect(PriorityDeviceEdit, &QLineEdit::textEdited, page,
                     [this, filterEdited](const QString& text) {
                         // Typing "1a" leaves "1". The corrected text is set with setText, which
                         // sends no textEdited, so the handler does not call itself.
                         QString digits;
                         for (QChar ch : text)
                             if (ch.isDigit())
                                 digits += ch;
                         if (digits != text)
                             PriorityDeviceEdit->setText(digits);
                         // Without the flag the up-down would write its value back into the edit
                         // while the user types: clearing "5" would put "0" there instead of
                         // leaving it empty.
                         loading_ = true;
                         PriorityUpDown->setValue(digits.toInt());
                         loading_ = false;
                         filterEdited();
                     });
    // valueChanged also comes when code sets the value, as here above and in showFilter; the flag
    // leaves just the steps made by the user.
    QObject::connect(PriorityUpDown, &QSpinBox::valueChanged, page, [this, filterEdited](int value) {
        if (loading_)
            return;
        PriorityDeviceEdit->setText(QString::number(value));
        filterEdited();
    });
    AllFiltersListView->installEventFilter(new DeleteKeyFilter(AllFiltersListView, [this] {
        if (FiltersDeleteButton->isEnabled())
            FiltersDeleteButton->click();
    }));
    return page;
}

bool TConsoleConfigForm::FormInitialise() {
    if (!openEditor())
        return false;
    // Setting the pages would otherwise run the change handlers, with their questions and their
    // choice of a first row, before the widgets are filled.
    loading_ = true;
    ConsolePageControl->setPageVisible(kGeneral, false);
    ConsolePageControl->setActivePage(kQueues);
    QueueDetailsPageControl->setActivePage(0);
    fillResourceGroupCombo(*ResourceGroupComboBox, editor_);
    // The combos are filled here and not in the constructor because their entries come from the
    // opened configuration.
    FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                             editor_.Registry(), "");
    // loading_ is a plain flag and not a counter. The fill methods below set and clear it
    // themselves, so calling one of them inside a loading block would end that block's protection
    // early.
    loading_ = false;
    editor_.BusinessHours();
    fillRoutingCombo();
    showFields();
    for (auto page : {TConsoleConfigEditor::OperatorQueues, TConsoleConfigEditor::OperatorGroups,
                      TConsoleConfigEditor::OperatorPageGroups, TConsoleConfigEditor::RouteGroups})
        showAssignment(page);
    showFilter();
    main_.SetHelpContext(54);
    return true;
}

// Runs after a page has changed. Most pages start again from their first entry; the pending
// question has already been answered in the onChanging handler.
void TConsoleConfigForm::pageChanged(int page) {
    if (loading_ || editor_.Graph() == nullptr)
        return;
    static constexpr int kHelp[] = {54, 54, 55, 56, 57, 58, 59};
    main_.SetHelpContext(kHelp[page]);
    if (page == kQueues) {
        readFields();
        // Row -1 stands for no queue and is used when the list is empty.
        editor_.SelectQueueRow(editor_.QueueRows().Count() > 0 ? 0 : -1);
        showFields();
        selectRow(*QueueListView, editor_.QueueRows().RowOf(editor_.CurrentQueue()));
        // Cleared last, so that nothing done while choosing and showing the row leaves the queue
        // marked as edited.
        editor_.SetPending(ConsolePending::Queue, false);
    } else if (page == kFilters) {
        editor_.EnterFiltersPage();
        selectRow(*QueueFiltersListView, editor_.FilterQueueRows().RowOf(editor_.FilterQueue()));
        showFilter();
    } else if (page == kOperatorQueues) {
        editor_.SelectOwner(TConsoleConfigEditor::OperatorQueues, 0);
        showAssignment(TConsoleConfigEditor::OperatorQueues);
    } else if (page == kOperatorGroups) {
        // Inner page 1 holds the page groups and 0 the directory groups, by the order in which the
        // constructor adds them.
        const auto sub = OperatorGroupsPageControl->activePage() == 1
                             ? TConsoleConfigEditor::OperatorPageGroups
                             : TConsoleConfigEditor::OperatorGroups;
        editor_.SelectOwner(sub, 0);
        showAssignment(sub);
    } else if (page == kRouting) {
        // The routing page keeps its queue and owner; only its controls are brought up to date.
        showAssignment(TConsoleConfigEditor::RouteGroups);
    } else if (page == kBreakHours) {
        // Entered at its Queue Breaks with the first queue, whichever was shown before.
        editor_.BusinessHours().LoadQueueBreaks(nullptr);
        // The queue breaks are loaded before the sub-page is set and the page filled, so Load
        // works on the fresh data.
        BreakHoursPage->NightServiceSubPageControl->setActivePage(0);
        BreakHoursPage->Load();
    }
    updateControlStates();
}

void TConsoleConfigForm::fillRoutingCombo() {
    loading_ = true;
    RoutingGroupQueuesComboBox->clear();
    // Each entry carries the queue's address as a void pointer, which is what the activated
    // handler casts back. The list must be filled again whenever queues are added or deleted, or
    // an entry could point to a queue that is gone.
    for (TQDXQueueDetails* queue : editor_.RoutingQueues())
        RoutingGroupQueuesComboBox->addItem(qt(std::string(platform::trim(queue->QueueName))),
                                            QVariant::fromValue<void*>(queue));
    // The routing queue is found by its address. When it is not in the list, findData gives -1 and
    // the combo shows no choice.
    RoutingGroupQueuesComboBox->setCurrentIndex(
        RoutingGroupQueuesComboBox->findData(QVariant::fromValue<void*>(editor_.RoutingQueue())));
    loading_ = false;
}

void TConsoleConfigForm::showFields() {
    loading_ = true;
    const TConsoleQueueFields& f = editor_.Fields;
    QueueNameEdit->setText(qt(f.Name));
    QueueLocationEdit->setText(qt(f.Location));
    QueueAutomaticDistributionCbx->setChecked(f.ForcedDelivery);
    // Qt does not let the checked button of an exclusive group be unchecked from code. If the last
    // queue was Circular and this one has neither set, Circular would stay checked, so the
    // exclusion is lifted while both are set.
    LongestWaitingRadioButton->setAutoExclusive(false);
    CircularWaitingRadioButton->setAutoExclusive(false);
    LongestWaitingRadioButton->setChecked(f.LongestWaiting);
    CircularWaitingRadioButton->setChecked(f.Circular);
    LongestWaitingRadioButton->setAutoExclusive(true);
    CircularWaitingRadioButton->setAutoExclusive(true);
    loading_ = false;
    // Comes after the flag is cleared and the check box is set, because the state of the
    // distribution group depends on that box.
    updateControlStates();
}

void TConsoleConfigForm::readFields() {
    // The counterpart of showFields: a field added to one has to be added to the other, or its
    // edits are lost or never shown.
    TConsoleQueueFields& f = editor_.Fields;
    f.Name = TypedText(*QueueNameEdit);
    f.Location = TypedText(*QueueLocationEdit);
    f.ForcedDelivery = QueueAutomaticDistributionCbx->isChecked();
    f.LongestWaiting = LongestWaitingRadioButton->isChecked();
    f.Circular = CircularWaitingRadioButton->isChecked();
}

void TConsoleConfigForm::edited() {
    if (loading_)
        return;
    // Read before QueueEdited, so the editor already has the new values when it is told of the
    // edit.
    readFields();
    editor_.QueueEdited();
    // A forced queue distributes by one of the two; Longest Waiting when none is chosen.
    if (QueueAutomaticDistributionCbx->isChecked() && !LongestWaitingRadioButton->isChecked() &&
        !CircularWaitingRadioButton->isChecked()) {
        // setChecked sends no clicked signal, so the fields are read a second time; otherwise the
        // editor would hold a forced queue with neither distribution set.
        LongestWaitingRadioButton->setChecked(true);
        readFields();
    }
    updateControlStates();
}

void TConsoleConfigForm::updateControlStates() {
    // A new queue that is not stored yet has to be editable too, so either a current queue or the
    // new state is enough.
    const bool shown = editor_.CurrentQueue() != nullptr || editor_.QueueIsNew();
    QueueDetailsPageControl->setEnabled(shown);
    for (QWidget* w : std::initializer_list<QWidget*>{
             QueueNameEdit, QueueLocationEdit, QueueAutomaticDistributionCbx, OverflowPropertiesGroupBox}) {
        w->setEnabled(shown);
        SetControlColour(*w, shown);
    }
    // Clearing Forced Delivery disables the two choices but leaves the chosen one checked, so it
    // is still there when the box is ticked again.
    QueueDistributionTypeGroupBox->setEnabled(shown && QueueAutomaticDistributionCbx->isChecked());
    enableQueueButtons(*DeleteQueueButton, *NewQueueButton, *UpdateQueueButton, editor_,
                       editor_.Pending(ConsolePending::Queue));
}

void TConsoleConfigForm::updateOverflowControls() {
    // The graph is dereferenced, so a configuration must be open by the time this runs.
    updateOverflowEditor(Overflow, loading_, *editor_.Graph(), editor_.Registry(), kConsoleFixedRows);
}

void TConsoleConfigForm::showAssignment(TConsoleConfigEditor::Page page) {
    TAssignmentPage& rows = editor_.Assignment(page);
    TAssignmentControls& c = Assignment[page];
    // Choosing a row can lead back here through the owners list's handler, so the list is touched
    // only when its row differs from the editor's.
    if (c.owners->currentIndex().row() != rows.Owner)
        selectRow(*c.owners, rows.Owner);
    const bool owner = rows.Owner >= 0;
    // Without an owner the whole group is disabled, which also stops the double clicks on both
    // lists, as they lie inside it.
    c.group->setEnabled(owner);
    c.add->setEnabled(owner && c.available->currentIndex().isValid());
    c.remove->setEnabled(owner && c.used->currentIndex().isValid());
    const ConsolePending pending =
        page == TConsoleConfigEditor::OperatorQueues ? ConsolePending::OperatorQueues
        : page == TConsoleConfigEditor::RouteGroups  ? ConsolePending::RouteGroups
                                                     : ConsolePending::OperatorGroups;
    // The directory groups and page groups share one pending kind, so that alone cannot tell which
    // was edited. The page's own Changed flag keeps Update disabled on the other one.
    c.update->setEnabled(owner && editor_.Pending(pending) && rows.Changed);
}

void TConsoleConfigForm::showFilter() {
    // The flag covers the whole filling, since setting the up-down's value would otherwise count
    // as an edit of the item.
    loading_ = true;
    const TConsoleFilterFields& f = editor_.FilterFields;
    FilterSalutationEdit->setText(qt(f.Salutation));
    // With no item row chosen a priority of 0 shows as blank; a chosen row with priority 0 shows
    // "0".
    PriorityDeviceEdit->setText(f.Priority == 0 && editor_.FilterItemRow() < 0 ? QString()
                                                                               : QString::number(f.Priority));
    PriorityUpDown->setValue(f.Priority);
    showFilterNumberWidgets(*this, editor_, f);
    loading_ = false;
    updateFilterControls();
}

void TConsoleConfigForm::readFilterFields() {
    TConsoleFilterFields& f = editor_.FilterFields;
    readFilterNumberWidgets(*this, f);
    f.Salutation = TypedText(*FilterSalutationEdit);
    // Blank text gives 0, which ValidateFilterItem refuses as a missing priority.
    f.Priority = PriorityDeviceEdit->text().toInt();
}

void TConsoleConfigForm::updateFilterControls() {
    const bool item = editor_.FilterItemIsNew() || editor_.FilterItemRow() >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ResourceGroupComboBox, FilterTagEdit, FilterSalutationEdit, PriorityDeviceEdit, PriorityUpDown})
        w->setEnabled(item);
    // The number has a rule of its own on top of the shared one: for a new EXT item the tag and
    // priority can be edited while the number stays locked.
    const bool number = item && editor_.FilterNumberEditable();
    FilterNumberEdit->setEnabled(number);
    SetControlColour(*FilterNumberEdit, number);
    // New needs a chosen type and is blocked while a new item is still open, so a second one
    // cannot replace it unsaved.
    NewFilterItemButton->setEnabled(editor_.FilterType() != nullptr && !editor_.FilterItemIsNew());
    UpdateFilterButton->setEnabled(editor_.Pending(ConsolePending::FilterItem));
    FiltersDeleteButton->setEnabled(editor_.FilterItemDeletable());
}

void TConsoleConfigForm::FocusQueueControl(const std::string& subPage, const std::string& control) {
    // The page and sub-page are brought forward first, so that the named control is visible when
    // it gets the focus.
    form_detail::focusQueueSubPage(*ConsolePageControl, kQueues, *QueueDetailsPageControl, subPage, loading_);
    FocusControl(control);
}

bool TConsoleConfigForm::ValidateOverflows(const std::string& queueName) {
    // Widget 1 is the overflow sub-page, by the order in which buildQueuesPage adds the two.
    return ValidateQueueOverflows(queueName, false, QueueDetailsPageControl, *editor_.Registry(),
                                  *editor_.Graph(), Overflow, QueueDetailsPageControl->widget(1));
}

void TConsoleConfigForm::CloseButtonClick() {
    // Both sets of fields are read before OK, so text typed just before closing is included. If OK
    // fails, the editor stays open.
    readFields();
    readFilterFields();
    TellTypedTexts();
    if (editor_.OK())
        closeEditor();
}

void AddQueuePairEditorViews(TViewRegistry& views, TAdminContext& context) {
    // The lambda holds the context by reference, so the context must live as long as the registry
    // can still create views. The form itself is built when a view is asked for, not at
    // registration.
    views.Add(ViewKind::Console, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TConsoleConfigForm>(context, form);
    });
    views.Add(ViewKind::ApplicationQueue, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TAQConfigForm>(context, form);
    });
}

} // namespace admin
