// The application queue editor's view (console_editor_form.h).
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/frame/form_helpers.h"
#include "admin/queues/console_editor_form.h"
#include "platform/ui_controls.h"
#include "queue_editor_form_core.h"
#include "queue_pair_form_parts.h"

namespace admin {

using namespace form_detail;

// Explicit instantiation emits the base template's members for this pair of types here, which
// works for members whose definitions are visible at this point.
template class TQueueEditorForm<TAQConfigForm, TAQConfigEditor>;

// The page builders create the widgets that the page-change handler touches, so the handler is
// installed after them and cannot run against widgets that do not exist yet.
TAQConfigForm::TAQConfigForm(TAdminContext& context, TViewHost& main) : TQueueEditorForm(context, main) {
    QVBoxLayout* layout = nullptr;
    AQPanel = form_detail::newEditorPanel("AQPanel", layout);
    ApplicationQueuesPageControl = new platform::ui::PageControl("ApplicationQueuesPageControl");
    ApplicationQueuesPageControl->addPage(buildQueuesPage(), "AppQueueTabSheet", "Application Queues");
    ApplicationQueuesPageControl->addPage(buildFiltersPage(), "QueueCallFiltersTabSheet",
                                          "Application Call Filters");
    layout->addWidget(ApplicationQueuesPageControl, 1);
    layout->addLayout(form_detail::buildEditorButtons(*this, AQPanel));
    // A page change asks nothing; without a queue the first is shown.
    ApplicationQueuesPageControl->onChange = [this](int) {
        // FormInitialise sets page 0 while loading_ is on, and that switch must not pick a queue.
        // A null graph means there is nothing to show.
        if (loading_ || editor_.Graph() == nullptr)
            return;
        if (editor_.CurrentQueue() == nullptr && editor_.QueueRows().Count() > 0) {
            // The row holds its queue as an untyped pointer, so this cast relies on QueueRows
            // being filled with TQDXQueueDetails objects.
            editor_.ShowQueue(static_cast<TQDXQueueDetails*>(editor_.QueueRows().Object(0)));
            showFields();
            selectRow(*QueueListView, 0);
        }
        updateControlStates();
        updateFilterControls();
    };
}

TAQConfigForm::~TAQConfigForm() {
    releasePanel();
}

QWidget* TAQConfigForm::buildQueuesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QueueListView = pairQueueList(page);
    grid->addWidget(QueueListView, 0, 0);
    auto* left = new QHBoxLayout;
    DeleteQueueButton = namedButton("&Delete", "DeleteQueueButton");
    NewQueueButton = namedButton("&New", "NewQueueButton");
    left->addWidget(DeleteQueueButton);
    left->addWidget(NewQueueButton);
    grid->addLayout(left, 1, 0);
    QueuePropertiesGroupBox = new QGroupBox(" Queue Properties ");
    QueuePropertiesGroupBox->setObjectName("QueuePropertiesGroupBox");
    auto* p = new QGridLayout(QueuePropertiesGroupBox);
    QueueNameEdit = namedEdit("QueueNameEdit", 30);
    QueueLocationEdit = namedEdit("QueueLocationEdit", 40);
    UpdateQueueButton = namedButton("&Update", "UpdateQueueButton");
    p->addWidget(new QLabel("Name:"), 0, 0);
    p->addWidget(QueueNameEdit, 0, 1);
    p->addWidget(new QLabel("Location:"), 1, 0);
    p->addWidget(QueueLocationEdit, 1, 1);
    OverflowPropertiesGroupBox = buildOverflowGroup(Overflow);
    p->addWidget(OverflowPropertiesGroupBox, 2, 0, 1, 2);
    p->addWidget(UpdateQueueButton, 3, 1, Qt::AlignRight);
    grid->addWidget(QueuePropertiesGroupBox, 0, 1, 2, 1);

    // Qt emits textEdited for typing but not for setText, so the setText calls in showFields do
    // not mark the queue as edited. The loading_ test is a second guard.
    for (QLineEdit* e : {QueueNameEdit, QueueLocationEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] {
            if (loading_)
                return;
            // The typed text goes into editor_.Fields before the editor is told of the edit, so
            // whatever it does on QueueEdited sees the current values.
            readFields();
            editor_.QueueEdited();
            updateControlStates();
        });
    wireQueueOverflows(page, Overflow, loading_, editor_, [this] {
        updateControlStates();
        updateOverflowControls();
    });
    Overflow.list->onSelectionChanged = [this](int) {
        if (loading_)
            return;
        // Looking at another overflow row is not an edit. The changed mark is saved before the
        // row's widgets are filled and put back afterwards, so filling them leaves it as it was.
        const bool changed = editor_.QueueChanged();
        const TQDXQueueDetails* queue = editor_.CurrentQueue();
        // An overflow can be shown for a stored queue or for one still being created. The latter
        // has no reference yet and passes an empty one.
        showOverflowRow(Overflow, loading_, queue != nullptr || editor_.QueueIsNew(), editor_.QueueIsNew(),
                        editor_.Registry(), queue == nullptr ? "" : queue->QueueRef, *editor_.Graph());
        editor_.SetQueueChanged(changed);
        updateOverflowControls();
        updateControlStates();
    };
    wirePairQueueButtons(page, "DEV", nullptr, nullptr);
    return page;
}

QWidget* TAQConfigForm::buildFiltersPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    // Another item row asks before a pending edit goes; kept, the edited row stays chosen.
    QGridLayout* grid = pairFilterWidgets(
        page, *layout,
        [this](int row) {
            editor_.SelectFilterQueueRow(row);
            showFilter();
        },
        [this](int row) {
            editor_.SelectFilterTypeRow(row);
            showFilter();
        },
        [this](int row) {
            // This also ends the recursion: when the selectRow below puts the highlight back on
            // the edited row, the callback arrives with that same row and stops here.
            if (row == editor_.FilterItemRow())
                return;
            // showFilter redraws the widgets from FilterFields, so text typed but not yet read
            // would be lost when the editor refuses to change rows.
            readFilterFields();
            if (!editor_.SelectFilterItemRow(row))
                selectRow(*AllFiltersListView, editor_.FilterItemRow());
            showFilter();
        });
    grid->addWidget(FiltersListView, 0, 0, 3, 1);
    grid->addWidget(new QLabel("Resource Group:"), 0, 1);
    grid->addWidget(ResourceGroupComboBox, 0, 2);
    grid->addWidget(new QLabel("Number:"), 1, 1);
    grid->addWidget(FilterNumberEdit, 1, 2);
    grid->addWidget(new QLabel("RoutingTag:"), 2, 1);
    grid->addWidget(FilterTagEdit, 2, 2);
    grid->addWidget(AllFiltersListView, 3, 0, 1, 3);
    grid->addLayout(pairFilterButtons(UpDateFilterButton, "UpDateFilterButton"), 4, 0, 1, 3);
    layout->addWidget(QueueFilterPropertiesGroupBox, 1);
    wirePairFilterItem(page, UpDateFilterButton, false, nullptr);
    return page;
}

// The combos are filled from the editor's graph and registry, so openEditor has to succeed first.
// A failure returns before any widget is touched.
bool TAQConfigForm::FormInitialise() {
    if (!openEditor())
        return false;
    // Setting the page and filling the combos can fire change handlers, and the flag keeps them
    // from treating these values as the user's edits.
    loading_ = true;
    ApplicationQueuesPageControl->setActivePage(0);
    fillResourceGroupCombo(*ResourceGroupComboBox, editor_);
    FillDestinationNameCombo(*Overflow.typeCombo, *Overflow.destinationCombo, *editor_.Graph(),
                             editor_.Registry(), "");
    // Cleared before showFields, because loading_ is a plain flag and not a counter: showFields
    // and showFilter set it and clear it themselves.
    loading_ = false;
    showFields();
    showFilter();
    return true;
}

// Copies the editor's fields to the widgets, the reverse of readFields. It ends with loading_ off
// whatever it was before, so a caller that needs the flag must set it again.
void TAQConfigForm::showFields() {
    loading_ = true;
    QueueNameEdit->setText(qt(editor_.Fields.Name));
    QueueLocationEdit->setText(qt(editor_.Fields.Location));
    loading_ = false;
    updateControlStates();
}

void TAQConfigForm::readFields() {
    editor_.Fields.Name = TypedText(*QueueNameEdit);
    editor_.Fields.Location = TypedText(*QueueLocationEdit);
}

void TAQConfigForm::updateControlStates() {
    // The edits and the overflow group are open for a selected queue and also for a new one, which
    // has no current queue until it is stored.
    const bool shown = editor_.CurrentQueue() != nullptr || editor_.QueueIsNew();
    for (QWidget* w :
         std::initializer_list<QWidget*>{QueueNameEdit, QueueLocationEdit, OverflowPropertiesGroupBox}) {
        w->setEnabled(shown);
        SetControlColour(*w, shown);
    }
    enableQueueButtons(*DeleteQueueButton, *NewQueueButton, *UpdateQueueButton, editor_,
                       editor_.QueueChanged());
}

// The number widgets are filled under loading_, then the buttons are refreshed once the flag is
// off again.
void TAQConfigForm::showFilter() {
    loading_ = true;
    showFilterNumberWidgets(*this, editor_, editor_.FilterFields);
    loading_ = false;
    updateFilterControls();
}

void TAQConfigForm::readFilterFields() {
    readFilterNumberWidgets(*this, editor_.FilterFields);
}

void TAQConfigForm::updateFilterControls() {
    // A negative row means that no item is chosen. A new item has no row yet, so it is tested
    // separately.
    const bool item = editor_.FilterItemIsNew() || editor_.FilterItemRow() >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ResourceGroupComboBox, FilterNumberEdit, FilterTagEdit})
        w->setEnabled(item);
    // A new item needs a filter type to belong to, and a second one cannot be started while the
    // first is unsaved.
    NewFilterItemButton->setEnabled(editor_.FilterType() != nullptr && !editor_.FilterItemIsNew());
    UpDateFilterButton->setEnabled(editor_.FilterChanged());
    FiltersDeleteButton->setEnabled(editor_.FilterItemDeletable());
}

// The queue name is ignored, as the form shows one queue at a time and the control name is enough
// to find the widget.
void TAQConfigForm::FocusQueueControl(const std::string&, const std::string& control) {
    FocusControl(control);
}

void TAQConfigForm::updateOverflowControls() {
    updateOverflowEditor(Overflow, loading_, *editor_.Graph(), editor_.Registry(), {});
}

// The registry and the graph are dereferenced, so this may run only while the editor has both.
bool TAQConfigForm::ValidateOverflows(const std::string& queueName) {
    return ValidateQueueOverflows(queueName, false, nullptr, *editor_.Registry(), *editor_.Graph(), Overflow,
                                  nullptr);
}

void TAQConfigForm::CloseButtonClick() {
    // Read before OK() so that the editor judges the text now in the edits. When OK() returns
    // false the form stays open with what was typed.
    readFields();
    TellTypedTexts();
    if (editor_.OK())
        closeEditor();
}

} // namespace admin
