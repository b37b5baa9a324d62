// The Voice Call Filters page: the filters of each voice session's call queue (and the session's
// own, its location filter shown only). Any edit of a new item or of a shown row enables Update,
// so a session's first filter item can be stored (docs/admin.md "The voice editor").
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>

#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/frame/form_helpers.h"
#include "admin/master/graph_routines.h"
#include "admin/master/sql_master.h"
#include "admin/voice/sqr_config_form.h"
#include "platform/ui_text.h"
#include "voice_parts.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// GetUniqueNumber takes these kinds in UpDateFilterButtonClick: the first when a filter has to be
// made, the second for each new item.
constexpr int kFilterRefKind = 3, kFilterItemRefKind = 6;
// ShowCallFilters leaves these codes out of the available filters. Items of such types still get
// rows in AllFiltersListView when a queue already has them, because this list is not consulted
// there.
constexpr std::array<const char*, 11> kNeverOffered{"AGTM", "QUEM", "NOQM", "NODM", "RTAG", "LABEL",
                                                    "VIPM", "AAM",  "EXT",  "INT",  "AGTL"};
constexpr const char* kFilterExists = "Filter already exists.\n\rPlease enter a different filter number.";
// The role is set on column 0 only and holds a bare pointer to the graph object behind the row.
constexpr int kFilterObjectRole = Qt::UserRole + 1;

// These codes are treated apart in two places: NewFilterItemButtonClick refuses one that some
// queue already uses, and ValidFilterItem lets its number be blank.
bool oneQueueOnly(const std::string& code) {
    return code == "DIVIN" || code == "DIVRT" || code == "DIVEX";
}

// Items of these filters have no number of their own: the number edit is shown disabled, in the
// light colour.
bool withoutNumber(const std::string& caption) {
    return caption == "No Call Match Filter" || caption == "Divert internal call filter" ||
           caption == "DIVRT" || caption == "Divert external call filter";
}

// Only the Base role of a copy of the control's own palette changes, so its other colours stay as
// they were.
void setLightColour(QWidget& control) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Light));
    control.setPalette(palette);
}

// The cast is unchecked, since a void pointer carries no type. T must be what the list stores:
// TQDXQueueDetails in SessionFiltersListView, TQDXReasonCodeDetails in FiltersListView and
// TQDXQueueFilterItem in AllFiltersListView. Rows do not own these objects, and a null row gives a
// null pointer.
template <typename T> T* objectOf(const QTreeWidgetItem* row) {
    return row ? static_cast<T*>(row->data(0, kFilterObjectRole).value<void*>()) : nullptr;
}

// Sorting stays on while rows are added, so top level item 0 is the first by caption and not the
// first one inserted.
QTreeWidget* filterList(const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    return list;
}

} // namespace

// Makes the widgets and their connections but loads no data; ShowCallFilters fills the lists
// afterwards. Widgets are created without a parent and get one when their layout belongs to the
// page or the group box.
QWidget* TSQRConfigForm::buildCallFilters() {
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    SessionFiltersListView = filterList("SessionFiltersListView", {"Voice Session"});
    FiltersListView = filterList("FiltersListView", {"Available Filters"});
    auto* left = new QVBoxLayout;
    left->addWidget(SessionFiltersListView, 1);
    left->addWidget(FiltersListView, 1);
    h->addLayout(left, 1);
    VoiceFilterPropertiesGroupBox = new QGroupBox(" Call Filters ");
    VoiceFilterPropertiesGroupBox->setObjectName("VoiceFilterPropertiesGroupBox");
    auto* v = new QVBoxLayout(VoiceFilterPropertiesGroupBox);
    AllFiltersListView =
        filterList("AllFiltersListView", {"Call filter type", "Number", "Routing Tag", "Resource Group"});
    v->addWidget(AllFiltersListView, 1);
    auto* grid = new QGridLayout;
    ResourceGroupComboBox = new QComboBox;
    ResourceGroupComboBox->setObjectName("ResourceGroupComboBox");
    FilterNumberEdit = new QLineEdit;
    FilterNumberEdit->setObjectName("FilterNumberEdit");
    FilterNumberEdit->setMaxLength(40);
    FilterTagEdit = new QLineEdit;
    FilterTagEdit->setObjectName("FilterTagEdit");
    FilterTagEdit->setMaxLength(40);
    grid->addWidget(new QLabel("Resource Group:"), 0, 0);
    grid->addWidget(ResourceGroupComboBox, 0, 1);
    grid->addWidget(new QLabel("Number:"), 1, 0);
    grid->addWidget(FilterNumberEdit, 1, 1);
    grid->addWidget(new QLabel("Routing Tag:"), 2, 0);
    grid->addWidget(FilterTagEdit, 2, 1);
    v->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Every button starts disabled. UpdateFilterControls and the click handlers decide later which
    // of them may be used.
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    NewFilterItemButton = button("NewFilterItemButton", "&New");
    UpDateFilterButton = button("UpDateFilterButton", "&Update");
    FiltersDeleteButton = button("FiltersDeleteButton", "&Delete");
    v->addLayout(buttons);
    h->addWidget(VoiceFilterPropertiesGroupBox, 2);

    // A change of selection covers the mouse, the keyboard and the setCurrentItem call in
    // ShowCallFilters. The flag holds back changes raised while that method refills the list.
    QObject::connect(SessionFiltersListView, &QTreeWidget::itemSelectionChanged, page, [this] {
        if (!filtersFilling_)
            ShowSessionFilters(objectOf<TQDXQueueDetails>(SessionFiltersListView->currentItem()));
    });
    // This list and the next react to clicks rather than to selection changes, so the handlers can
    // clear each other's current row without setting each other off.
    QObject::connect(FiltersListView, &QTreeWidget::itemClicked, page, [this] { FiltersListViewClick(); });
    QObject::connect(AllFiltersListView, &QTreeWidget::itemClicked, page,
                     [this] { AllFiltersListViewClick(); });
    // Every key released on the available filters is a click; on the filter rows Up and Down are,
    // and Delete deletes the row while Delete is enabled.
    FiltersListView->installEventFilter(
        new voice_parts::KeyUpFilter(FiltersListView, [this](int) { FiltersListViewClick(); }));
    // The key does not go through the button, so its enabled state has to be tested here to keep
    // the locked filter types from being deleted.
    AllFiltersListView->installEventFilter(new voice_parts::KeyUpFilter(AllFiltersListView, [this](int key) {
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            AllFiltersListViewClick();
        else if (key == Qt::Key_Delete && FiltersDeleteButton->isEnabled())
            FiltersDeleteButtonClick();
    }));
    // Qt emits textEdited for typing only, not for setText or clear, so filling the edits from a
    // row does not count as an edit.
    for (QLineEdit* e : {FilterNumberEdit, FilterTagEdit})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { FilterEdited(); });
    QObject::connect(ResourceGroupComboBox, &QComboBox::activated, page, [this] { FilterEdited(); });
    QObject::connect(NewFilterItemButton, &QPushButton::clicked, page,
                     [this] { NewFilterItemButtonClick(); });
    QObject::connect(UpDateFilterButton, &QPushButton::clicked, page, [this] { UpDateFilterButtonClick(); });
    QObject::connect(FiltersDeleteButton, &QPushButton::clicked, page,
                     [this] { FiltersDeleteButtonClick(); });
    return page;
}

// Reloads the page from the graph: sessions, available filter types, resource group choices, and
// then the rows of the first session. The order matters, because the rows and the property
// controls look up their group in resourceGroups_, which must be filled before ShowSessionFilters
// runs. Without a graph the page is left as it is.
void TSQRConfigForm::ShowCallFilters() {
    TSQRStaticDetails* g = editor_.Graph();
    if (!g)
        return;
    filtersFilling_ = true;
    SessionFiltersListView->clear();
    for (int i = 0; i < g->Queues.Count(); ++i)
        if (TQDXQueueDetails* q = g->Queues.Items(i); trimmed(q->QueueType) == "AUTO") {
            auto* row = new QTreeWidgetItem(SessionFiltersListView, {platform::ui::toQt(q->QueueName)});
            row->setData(0, kFilterObjectRole, QVariant::fromValue<void*>(q));
        }
    FiltersListView->clear();
    for (int i = 0; i < g->QFLReasonCodes.Count(); ++i) {
        TQDXReasonCodeDetails* r = g->QFLReasonCodes.Items(i);
        const std::string code = trimmed(r->Code);
        if (std::find(kNeverOffered.begin(), kNeverOffered.end(), code) != kNeverOffered.end())
            continue;
        auto* row = new QTreeWidgetItem(FiltersListView, {platform::ui::toQt(r->Description)});
        row->setData(0, kFilterObjectRole, QVariant::fromValue<void*>(r));
    }
    // The combo is filled in the same order as resourceGroups_, so a combo index is also an index
    // into that vector. Code that reads or sets the choice relies on this; sorting or adding to
    // only one of them would store the wrong group.
    resourceGroups_.clear();
    FillResourceGroupCombo("AUTO", editor_.Registry(), resourceGroups_, g->ResourceGroups);
    ResourceGroupComboBox->clear();
    for (const TResourceGroupChoice& c : resourceGroups_)
        ResourceGroupComboBox->addItem(platform::ui::toQt(c.Text));
    // The flag must fall before the first session is made current, otherwise the selection handler
    // would return early and no filter rows would appear. With no session there is no selection
    // change to wait for, so the empty state is shown directly.
    filtersFilling_ = false;
    if (SessionFiltersListView->topLevelItemCount() > 0)
        SessionFiltersListView->setCurrentItem(SessionFiltersListView->topLevelItem(0));
    else
        ShowSessionFilters(nullptr);
}

TQDXQueueDetails* TSQRConfigForm::FilterSession() const {
    return objectOf<TQDXQueueDetails>(SessionFiltersListView->currentItem());
}

// Finds the queue linked to the chosen session by the session's QueueRef. New filters are added to
// this queue and not to the session itself. The result is null without a session, a graph or a
// linked queue, and callers must test for it.
TQDXQueueDetails* TSQRConfigForm::FilterCallQueue() const {
    const TQDXQueueDetails* session = FilterSession();
    return session && editor_.Graph() ? editor_.Graph()->Queues.FindByLinkRef(session->QueueRef) : nullptr;
}

// Rebuilds the rows, one for each item of each filter, from the call queue first and then from the
// session. The session's own QUEM filter is skipped, while one on the call queue is shown. For
// example, a call queue with one QUEM item and two CLIM items, and a session with one QUEM and one
// NOQM item, give 1 + 2 + 1 = 4 rows. A filter without items gives no row.
void TSQRConfigForm::ShowSessionFilters(TQDXQueueDetails* session) {
    AllFiltersListView->clear();
    // Changing the session drops a new item that was begun but not stored.
    filterItemNew_ = false;
    if (session) {
        const auto addAll = [this](const TQDXQueueFiltersList& filters, bool skipLocation) {
            for (int i = 0; i < filters.Count(); ++i) {
                TQDXQueueFilter* f = filters.Items(i);
                if (skipLocation && trimmed(f->FilterType) == "QUEM")
                    continue;
                for (int j = 0; j < f->Items.Count(); ++j)
                    AddFilterItemRow(*f->Items.Items(j), nullptr);
            }
        };
        if (TQDXQueueDetails* callQueue = FilterCallQueue())
            addAll(*callQueue->Filters, false);
        addAll(*session->Filters, true);
    } else {
        // With no type selected, UpdateFilterControls keeps New disabled.
        FiltersListView->clearSelection();
    }
    // This comes first because it disables Update, and UpdateFilterControls carries Update's
    // present state over.
    ClearFilterProperties();
    UpdateFilterControls();
}

// A null row means that a new one is appended and tied to the item; otherwise only the texts of
// the given row are rewritten. The row keeps the item's address, so the item must outlive it, and
// item.Filter must be set.
void TSQRConfigForm::AddFilterItemRow(TQDXQueueFilterItem& item, QTreeWidgetItem* row) {
    if (!row) {
        row = new QTreeWidgetItem(AllFiltersListView);
        row->setData(0, kFilterObjectRole, QVariant::fromValue<void*>(&item));
    }
    const std::string caption = item.Filter->FilterDesc;
    row->setText(0, platform::ui::toQt(caption));
    std::string number, tag;
    // Number and tag are filled in only when a reason code with the filter's description is found,
    // and stay blank otherwise. The star after a CLIM number is for display: FilterData "0123"
    // shows as "0123*", while the number edit is loaded from FilterData without the star.
    if (const TSQRStaticDetails* g = editor_.Graph())
        for (int i = 0; i < g->QFLReasonCodes.Count(); ++i)
            if (const TQDXReasonCodeDetails* r = g->QFLReasonCodes.Items(i);
                trimmed(r->Description) == trimmed(caption)) {
                number = item.FilterData + (trimmed(r->Code) == "CLIM" ? "*" : "");
                tag = item.RouteTag;
                break;
            }
    row->setText(1, platform::ui::toQt(number));
    row->setText(2, platform::ui::toQt(tag));
    // An item whose reference matches none of the loaded groups shows as None. Choices without a
    // group are passed over.
    std::string group = "None";
    for (const TResourceGroupChoice& c : resourceGroups_)
        if (c.Group && trimmed(c.Group->ResourceGroupRef) == trimmed(item.ResourceGroupRef))
            group = c.Text;
    row->setText(3, platform::ui::toQt(group));
}

// Puts the property controls back to their starting values and disables Update. The combo goes to
// the default resource group, or to the first choice if that group is not listed, or to -1 when
// there are no choices. With three choices and the default group third, the index becomes 2.
void TSQRConfigForm::ClearFilterProperties() {
    filtersFilling_ = true;
    int shown = resourceGroups_.empty() ? -1 : 0;
    if (const TSQRStaticDetails* g = editor_.Graph())
        for (size_t i = 0; i < resourceGroups_.size(); ++i)
            if (resourceGroups_[i].Group && resourceGroups_[i].Group == g->ResourceGroups.DefaultGroup)
                shown = static_cast<int>(i);
    ResourceGroupComboBox->setCurrentIndex(shown);
    FilterNumberEdit->clear();
    FilterTagEdit->clear();
    UpDateFilterButton->setEnabled(false);
    filtersFilling_ = false;
}

// Derives the state of the controls from the current session, the current filter row and
// filterItemNew_, so callers must settle all three before calling it. The properties can be edited
// only with a session and either a shown row or a new item begun.
void TSQRConfigForm::UpdateFilterControls() {
    const TQDXQueueFilterItem* item = objectOf<TQDXQueueFilterItem>(AllFiltersListView->currentItem());
    const TQDXQueueDetails* session = FilterSession();
    const bool editable = session && (item || filterItemNew_);
    const std::string type = item ? trimmed(item->Filter->FilterType) : std::string();
    const bool fixed = type == "QUEM" || type == "NOQM";
    // Update's state is read before the whole group is switched, which would overwrite it, and is
    // restored at the end if editing is still possible.
    const bool update = UpDateFilterButton->isEnabled();
    // The group's controls are coloured (and enabled) together; then the number edit and the
    // buttons take their own states.
    SetGroupBoxColour(*VoiceFilterPropertiesGroupBox, editable);
    if (editable) {
        FilterNumberEdit->setEnabled(!fixed);
        SetControlColour(*FilterNumberEdit, !fixed);
    }
    // AllFiltersListView lies inside the group box, so it is set again after the group. With a
    // session but no row chosen the group is off, and without this step the user could not pick a
    // row.
    for (QTreeWidget* list : {FiltersListView, AllFiltersListView}) {
        list->setEnabled(session != nullptr);
        SetControlColour(*list, session != nullptr);
    }
    SessionFiltersListView->setEnabled(true);
    FiltersDeleteButton->setEnabled(item && !fixed);
    UpDateFilterButton->setEnabled(update && editable);
    // Being current is not enough, because clearSelection leaves the current item in place. New
    // also stays off while a new item is being entered.
    NewFilterItemButton->setEnabled(FiltersListView->currentItem() &&
                                    FiltersListView->currentItem()->isSelected() && !filterItemNew_);
}

// Choosing a type gives up the current filter row and any new item begun, so a type and a row are
// not chosen together. UpDateFilterButtonClick tells a new item from an edited one on that basis.
void TSQRConfigForm::FiltersListViewClick() {
    AllFiltersListView->setCurrentItem(nullptr);
    AllFiltersListView->clearSelection();
    filterItemNew_ = false;
    ClearFilterProperties();
    UpdateFilterControls();
    UpDateFilterButton->setEnabled(false);
    FiltersDeleteButton->setEnabled(false);
}

// Loads the chosen row's item into the property controls and gives up the chosen type. It also
// runs with no current row, after the last one has been deleted, and then only resets the
// controls.
void TSQRConfigForm::AllFiltersListViewClick() {
    ClearFilterProperties();
    TQDXQueueFilterItem* item = objectOf<TQDXQueueFilterItem>(AllFiltersListView->currentItem());
    if (item) {
        FiltersListView->setCurrentItem(nullptr);
        FiltersListView->clearSelection();
        filterItemNew_ = false;
        filtersFilling_ = true;
        int shown = ResourceGroupComboBox->count() > 0 ? 0 : -1;
        // A QUEM item whose group is not found shows the default group. For other types an unknown
        // or missing group leaves the first choice selected.
        const TResourceGroup* wanted = editor_.Graph()->ResourceGroups.ByKey(trimmed(item->ResourceGroupRef));
        if (!wanted && trimmed(item->Filter->FilterType) == "QUEM")
            wanted = editor_.Graph()->ResourceGroups.DefaultGroup;
        for (size_t i = 0; i < resourceGroups_.size(); ++i)
            if (wanted && resourceGroups_[i].Group == wanted)
                shown = static_cast<int>(i);
        ResourceGroupComboBox->setCurrentIndex(shown);
        FilterNumberEdit->setText(platform::ui::toQt(item->FilterData));
        FilterTagEdit->setText(platform::ui::toQt(item->RouteTag));
        filtersFilling_ = false;
    }
    UpdateFilterControls();
    // A row just loaded has nothing to store yet; the first edit turns Update on through
    // FilterEdited.
    UpDateFilterButton->setEnabled(false);
    const std::string caption = item ? trimmed(item->Filter->FilterDesc) : std::string();
    // This must follow UpdateFilterControls, which enables the number edit for every type but QUEM
    // and NOQM.
    if (item && withoutNumber(caption)) {
        FilterNumberEdit->setEnabled(false);
        setLightColour(*FilterNumberEdit);
    }
}

// Update and the editor's Filter mark move together. With neither a new item nor a current row, an
// edit switches both off.
void TSQRConfigForm::FilterEdited() {
    if (filtersFilling_)
        return;
    // Any edit of a new item or of a shown row may be stored.
    const bool editing = filterItemNew_ || AllFiltersListView->currentItem() != nullptr;
    UpDateFilterButton->setEnabled(editing);
    editor_.SetMark(VoiceMark::Filter, editing);
}

// Only begins a new item: the flag is set and the controls are opened, but nothing is added to the
// graph until Update is pressed.
void TSQRConfigForm::NewFilterItemButtonClick() {
    // Exceptions stop here without a message, since Qt does not support throwing out of a slot.
    try {
        const TQDXReasonCodeDetails* type = objectOf<TQDXReasonCodeDetails>(FiltersListView->currentItem());
        if (!type || !editor_.Graph())
            return;
        // Disabled before the check, so after a refusal New stays off until another click
        // recalculates the controls.
        NewFilterItemButton->setEnabled(false);
        const std::string code = trimmed(type->Code);
        // The search runs over the graph's queues and not just the chosen session's. If DIVRT is
        // in use on one queue, it is refused here for another, while a code such as CLIM skips the
        // test.
        if (oneQueueOnly(code) && editor_.Graph()->Queues.FilterAlreadyUsed(code)) {
            inform("You cannot use this filter as it is already being used.");
            return;
        }
        // The flag must be set before UpdateFilterControls, which opens the properties because of
        // it.
        filterItemNew_ = true;
        ClearFilterProperties();
        UpdateFilterControls();
        FiltersDeleteButton->setEnabled(false);
        ResourceGroupComboBox->setFocus();
    } catch (const std::exception&) {
    }
}

// Checks what is typed in the controls, not what the item holds. The first rule broken shows its
// message, moves the focus to the control concerned and ends the check. The filter is null when
// the queue has none of this type yet, and the item is null for a new one.
bool TSQRConfigForm::ValidFilterItem(const std::string& code, const TQDXQueueFilter* filter,
                                     const TQDXQueueFilterItem* item) {
    const auto refuse = [](const char* text, QWidget* control) {
        inform(text);
        control->setFocus();
        return false;
    };
    const std::string number = trimmed(TypedText(*FilterNumberEdit));
    const int group = ResourceGroupComboBox->currentIndex();
    // The index is tested before it is used, because a combo with nothing selected gives -1. A
    // choice that stands for no group is refused as well.
    if (code == "QUEM" && (group < 0 || static_cast<size_t>(group) >= resourceGroups_.size() ||
                           resourceGroups_[static_cast<size_t>(group)].Group == nullptr))
        return refuse("Queue DDI match filters must have a resource group assigned to them.",
                      ResourceGroupComboBox);
    // A blank number passes for NOQM and for the codes in oneQueueOnly.
    if (code != "NOQM" && number.empty() && !oneQueueOnly(code))
        return refuse("Filter number must not be blank.\n\rPlease set a value for filter number.",
                      FilterNumberEdit);
    // For these two codes the number is looked up across the graph's queues, where the last check
    // below looks only inside one filter.
    if ((code == "DIVE" || code == "DIVM") && editor_.Graph()->Queues.FindDataFilterItem(code, number))
        return refuse(kFilterExists, FilterNumberEdit);
    if (editor_.Registry() && editor_.Registry()->DeviceConfiguration == "Device Numbers" &&
        !validDeviceNumber(number))
        return refuse("Filter number must not contain non numeric characters.\n\rPlease enter a valid number",
                      FilterNumberEdit);
    // Comparing with the item lets an edited row keep its own number. In a filter with 100 and
    // 200, the item 100 may be stored again as 100 but not as 200, and a new item can take
    // neither.
    if (filter)
        if (const TQDXQueueFilterItem* same = FindFilterItemByData(filter->Items, number);
            same && same != item)
            return refuse(kFilterExists, FilterNumberEdit);
    return true;
}

// Stores either a new item or the changes to the current row. It works out the filter and its
// code, validates, writes to the graph, refreshes the row and then returns the page to its idle
// state. Nothing in the graph changes before validation has passed.
void TSQRConfigForm::UpDateFilterButtonClick() {
    try {
        TQDXQueueDetails* callQueue = FilterCallQueue();
        TSQRStaticDetails* g = editor_.Graph();
        if (!callQueue || !g)
            return;
        const TQDXReasonCodeDetails* type = objectOf<TQDXReasonCodeDetails>(FiltersListView->currentItem());
        QTreeWidgetItem* row = AllFiltersListView->currentItem();
        TQDXQueueFilterItem* item = objectOf<TQDXQueueFilterItem>(row);
        std::string code;
        TQDXQueueFilter* filter = nullptr;
        if (filterItemNew_ && type) {
            code = trimmed(type->Code);
            // A second item of the same type joins the filter that is already there. Null means
            // that the filter has to be made below.
            filter = FindQueueFilterByType(*callQueue->Filters, code);
        } else if (item) {
            filter = item->Filter;
            code = trimmed(filter->FilterType);
        } else {
            return;
        }
        if (!ValidFilterItem(code, filter, filterItemNew_ ? nullptr : item))
            return;
        // Both paths use this to copy the controls into an item. Text is trimmed and then cut to
        // 40 and 30 characters, and a choice without a group is stored as an empty reference.
        const auto store = [this](TQDXQueueFilterItem& it) {
            it.FilterData = trimmed(TypedText(*FilterNumberEdit)).substr(0, 40);
            it.RouteTag = trimmed(TypedText(*FilterTagEdit)).substr(0, 30);
            const int group = ResourceGroupComboBox->currentIndex();
            it.ResourceGroupRef = group >= 0 && static_cast<size_t>(group) < resourceGroups_.size() &&
                                          resourceGroups_[static_cast<size_t>(group)].Group
                                      ? resourceGroups_[static_cast<size_t>(group)].Group->ResourceGroupRef
                                      : std::string();
        };
        if (filterItemNew_) {
            // The failure flag starts as true, and an empty string stands for failure, which the
            // caller tests once for both references.
            const auto newRef = [this](int kind) {
                bool failed = true;
                std::string ref;
                editor_.Master()->GetUniqueNumber(kind, failed, ref);
                return failed ? std::string() : ref;
            };
            // Both references are obtained before anything is added, so a failure here leaves the
            // graph unchanged. A filter reference is requested only when there is no filter to
            // reuse.
            const std::string itemRef = newRef(kFilterItemRefKind);
            const std::string filterRef = filter ? filter->FilterRef : newRef(kFilterRefKind);
            if (itemRef.empty() || filterRef.empty()) {
                inform("Unable to get a reference for the filter; nothing was stored.");
                return;
            }
            // The type is set here, because a filter can be null only on the path that required a
            // type. Ownership moves into the queue's list, and the pointer returned by Add is used
            // from then on.
            if (!filter) {
                auto made = std::make_unique<TQDXQueueFilter>();
                made->OwnerRef = callQueue->QueueRef;
                made->FilterRef = filterRef;
                made->FilterType = code;
                made->FilterDesc = type->Description;
                made->ProcessType = "TEL";
                filter = callQueue->Filters->Add(std::move(made));
            }
            // The item is filled in before it is added, so the row built from it shows the stored
            // values. The row must take the address of the item in the list.
            auto added = std::make_unique<TQDXQueueFilterItem>(filter);
            added->ItemRef = itemRef;
            added->FilterRef = filter->FilterRef;
            store(*added);
            AddFilterItemRow(*filter->Items.Add(std::move(added)), nullptr);
        } else {
            store(*item);
            AddFilterItemRow(*item, row);
        }
        ClearFilterProperties();
        AllFiltersListView->setCurrentItem(nullptr);
        AllFiltersListView->clearSelection();
        FiltersListView->setCurrentItem(nullptr);
        FiltersListView->clearSelection();
        // Cleared before the controls are recalculated, or the group would stay open for a new
        // item.
        filterItemNew_ = false;
        UpdateFilterControls();
        UpDateFilterButton->setEnabled(false);
        NewFilterItemButton->setEnabled(false);
        editor_.SetMark(VoiceMark::Filter, false);
        editor_.SetConfigChanged(true);
    } catch (const std::exception&) {
    }
}

// Removes the current row's item from the graph, and its filter too once that is empty, then moves
// on to the first remaining row.
void TSQRConfigForm::FiltersDeleteButtonClick() {
    try {
        TQDXQueueDetails* callQueue = FilterCallQueue();
        QTreeWidgetItem* row = AllFiltersListView->currentItem();
        TQDXQueueFilterItem* item = objectOf<TQDXQueueFilterItem>(row);
        if (!callQueue || !item)
            return;
        TQDXQueueFilter& filter = *item->Filter;
        const std::string type = trimmed(filter.FilterType);
        // UpdateFilterControls already disables Delete for these two types; the test here holds
        // whatever way the handler is reached.
        if (type == "NOQM" || type == "QUEM") {
            inform(type == "NOQM" ? "You cannot delete the default queue filter."
                                  : "You cannot delete the queue location filter.");
            return;
        }
        // The row goes first because it holds a bare pointer to the item. Deleting a
        // QTreeWidgetItem also takes it out of its list.
        delete row;
        RemoveFilterItem(filter, *item);
        // A filter with two items stays after one is deleted; one with a single item drops to 0
        // and is removed.
        if (filter.Items.Count() == 0)
            RemoveQueueFilter(*callQueue->Filters, filter);
        ClearFilterProperties();
        FiltersListView->clearSelection();
        if (AllFiltersListView->topLevelItemCount() > 0)
            AllFiltersListView->setCurrentItem(AllFiltersListView->topLevelItem(0));
        // Called directly because setCurrentItem does not emit itemClicked. Without this the
        // controls would still describe the deleted item.
        AllFiltersListViewClick();
        UpDateFilterButton->setEnabled(false);
        editor_.SetConfigChanged(true);
    } catch (const std::exception&) {
    }
}

} // namespace admin
