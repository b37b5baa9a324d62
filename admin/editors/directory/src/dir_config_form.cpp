// The gateway editor view's directory groups, external CLI and directory configuration pages.
#include "admin/directory/dir_config_form.h"

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "admin/base/admin_messages.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_view.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace admin {

using view_parts::qt;

namespace {

// The blank tests on the filter edits and readFields both read text through here, so what enables
// an Apply button is the same text that later lands in the page state.
std::string cfgText(const QLineEdit* edit) {
    return TypedText(*edit);
}

QPushButton* cfgButton(const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A maxLength of 0 means no limit of our own: the edit keeps Qt's default of 32767 characters. The
// filter, icon path and upload edits are made this way, and so is the one external CLI field whose
// entry in kLimits is 0.
QLineEdit* cfgEdit(const char* name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QGroupBox* cfgGroup(const char* caption, const char* name) {
    auto* g = new QGroupBox(caption);
    g->setObjectName(name);
    return g;
}

QComboBox* cfgCombo(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    return c;
}

// Typed characters outside the accepted set are dropped; editing keys and a paste pass.
class CfgAcceptedKeys final : public QObject {
public:
    // The parent is the edit being filtered, so the filter is deleted together with it and needs
    // no other owner.
    CfgAcceptedKeys(QObject* parent, QString accepted) : QObject(parent), accepted_(std::move(accepted)) {}
    // Returning true swallows the key press, false hands it on to the edit. Return and Enter are
    // swallowed outright, so an edit carrying this filter neither emits returnPressed nor lets the
    // key travel on to the window.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        const QString t = key->text();
        // Keys without exactly one character of text, such as the arrows, pass untouched, and so
        // do control characters below 32: Backspace is 8 and Ctrl+C arrives as 3. Only what is
        // left is looked up in the accepted set, so with digits accepted "5" goes through and "x"
        // is dropped.
        if (t.size() != 1 || key->matches(QKeySequence::Paste) || t.at(0).unicode() < 32)
            return false;
        return !accepted_.contains(t.at(0));
    }

private:
    QString accepted_;
};

// A list taking the focus with no entry selected selects its first entry, as a click would.
class CfgFirstEntryOnEnter final : public QObject {
public:
    // The view is both the watched widget and the parent, so the filter cannot outlive the view_
    // pointer it keeps.
    CfgFirstEntryOnEnter(platform::ui::TableView* view) : QObject(view), view_(view) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // A view with no model or no rows is left alone, and so is one that already has a
        // selection, because coming back to a list must not move the user off the chosen entry.
        if (event->type() == QEvent::FocusIn && view_->model() != nullptr && view_->model()->rowCount() > 0 &&
            !view_->selectionModel()->hasSelection())
            view_->selectRow(0);
        // The focus event is not consumed, so the view still does its own focus handling after the
        // row has been selected.
        return false;
    }

private:
    platform::ui::TableView* view_;
};

// The Delete key released on a list runs its Delete button while enabled.
void cfgDeleteKey(QWidget* list, QPushButton* del) {
    // The handler goes through click(), so the key takes the same path as the mouse, including the
    // run() call connected to the button. The enabled test makes the rules set by the show
    // methods, such as no deletion of the default group, hold for the key as well.
    list->installEventFilter(new form_detail::DeleteKeyFilter(list, [del] {
        if (del->isEnabled())
            del->click();
    }));
}

void cfgSetText(QLineEdit& e, const std::string& value) {
    setText(e, value);
}

// Refilling moves the current index, but the combo handlers in these pages listen to activated,
// which Qt emits for a choice by the user and not for setCurrentIndex. A refresh therefore does
// not look like an edit.
void cfgFillCombo(QComboBox& c, const std::vector<std::string>& captions, int current) {
    c.clear();
    for (const std::string& caption : captions)
        c.addItem(qt(caption));
    c.setCurrentIndex(current);
}

// Finds the combo row for an object by comparing pointers. With choices {null, A, B}, B gives 2
// and a null choice gives 0, its own place. An object missing from the list also gives 0, so the
// first entry is shown for it.
template <class T> int cfgIndexIn(const std::vector<T*>& choices, const T* chosen) {
    const auto at = std::find(choices.begin(), choices.end(), chosen);
    return at == choices.end() ? 0 : static_cast<int>(at - choices.begin());
}

// The reverse of cfgIndexIn: row to object. The index -1 that Qt reports for a combo with nothing
// current, or one past the end, gives nullptr. A "None" entry is stored as nullptr too, so callers
// cannot tell the two apart.
template <class T> T* cfgChosenIn(const std::vector<T*>& choices, int index) {
    return index >= 0 && index < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(index)]
                                                                  : nullptr;
}

} // namespace

// ---- The drag lists ----

TDragList::TDragList(const char* name) {
    // The object name is more than a label here: startDrag writes it into the drag data and the
    // receiving list looks it up in Accepts. Renaming a list means changing the Accepts entries
    // that mention it.
    setObjectName(name);
    // The drag data has room for one row number, so no more than one entry may be selected.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    viewport()->setAcceptDrops(true);
}

// Replaces Qt's own item drag. The data is the list's name and the current row on two lines, for
// example "AvailableQueuesListView", a line break and "2". Without a current row no drag starts.
void TDragList::startDrag(Qt::DropActions) {
    if (currentRow() < 0)
        return;
    auto* mime = new QMimeData;
    mime->setData(kMimeType, (objectName() + "\n" + QString::number(currentRow())).toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec returns when the drag is over, and its result is not used: this list does not remove
    // the dragged entry itself. The OnDrop handler changes the page state, and the lists are then
    // refilled from that state.
    drag->exec(Qt::MoveAction);
}

// A drag is welcome if it carries our own format and its first line names a list found in Accepts.
// Drags from elsewhere lack the format and are refused. A list that names itself in Accepts can be
// reordered by dragging, as the priority list is.
bool TDragList::accepts(const QMimeData* mime) const {
    if (mime == nullptr || !mime->hasFormat(kMimeType))
        return false;
    const std::string from =
        platform::ui::fromQt(QString::fromUtf8(mime->data(kMimeType)).section('\n', 0, 0));
    return std::find(Accepts.begin(), Accepts.end(), from) != Accepts.end();
}

void TDragList::dragEnterEvent(QDragEnterEvent* event) {
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The answer depends on the source and not on the row under the pointer, so the blank space below
// the last entry is a valid place to drop; dropEvent reports it as -1.
void TDragList::dragMoveEvent(QDragMoveEvent* event) {
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt's own drop handling is not called, so no item is inserted here; the event is only translated
// for OnDrop. Row 2 of the available queues dropped on row 0 of the selected ones becomes
// OnDrop("AvailableQueuesListView", 2, 0).
void TDragList::dropEvent(QDropEvent* event) {
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // The text is decoded before OnDrop is called, because the handler refills both lists while
    // the drag that carries this data is still in progress.
    const QString carried = QString::fromUtf8(event->mimeData()->data(kMimeType));
    const std::string from = platform::ui::fromQt(carried.section('\n', 0, 0));
    const int row = carried.section('\n', 1, 1).toInt();
    const QModelIndex at = indexAt(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The third argument is the row under the pointer, or -1 when the drop hit no entry. The
    // handlers pass it on to the page state, which decides where the entry goes.
    if (OnDrop)
        OnDrop(from, row, at.isValid() ? at.row() : -1);
}

// ---- The pages ----

TDirectoryConfigPages::TDirectoryConfigPages(TCTGatewayEditor& editor)
    : editor_(editor), groups_(editor), cli_(editor), structure_(editor),
      guard_(std::make_unique<QObject>()) {}

TDirectoryConfigPages::~TDirectoryConfigPages() {
    // The signal handlers here are connected with guard_ as their context object, so deleting it
    // disconnects them. This comes first, so that detaching the models below cannot call back into
    // an object that is half destroyed.
    guard_.reset();
    // The views belong to their Qt parents and may live longer than this object, while the rows
    // they display are members of the page objects in here. Each view is cut off from its model
    // before those rows go away.
    for (const auto& [view, rows] : lists_)
        view->setTableModel(nullptr);
}

// The window is found through the directory groups page, so this is nullptr until
// BuildDirectoryGroups has run. Until then focusNamed does nothing, even for a control on another
// page, and the icon file dialog gets no parent.
QWidget* TDirectoryConfigPages::root() const {
    return DirectoryGroupsTabSheet != nullptr ? DirectoryGroupsTabSheet->window() : nullptr;
}

// Builds a list view over rows and remembers the pair for the destructor. The view shows rows by
// reference, so rows must be a member of one of the page objects and not a temporary. A row change
// calls onRow through run(), with -1 for no row; sortable adds the header click and the selection
// on focus.
platform::ui::TableView* TDirectoryConfigPages::list(const char* name, TEditorRows& rows,
                                                     const std::vector<int>& widths,
                                                     std::function<bool(int)> onRow, bool sortable) {
    auto* view = form_detail::rowsList(name, rows, models_, widths);
    lists_.emplace_back(view, &rows);
    // showFields moves the selection itself while it refreshes the lists. Without the loading_
    // test each such move would start another run() from inside the one that is refreshing. The
    // handler is bound to the selection model the view has now, so giving the view a new model
    // later would lose it.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, guard_.get(),
                     [this, onRow = std::move(onRow)](const QModelIndex& now) {
                         if (!loading_)
                             run([&] { return onRow(now.isValid() ? now.row() : -1); });
                     });
    if (sortable) {
        view->installEventFilter(new CfgFirstEntryOnEnter(view));
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, guard_.get(),
                         [this, &rows](int c) {
                             // The click goes through run() because showStructure sorts the rows
                             // and then selects the shown object again at its new row; changing
                             // the sort order alone would leave the selection at the old row
                             // number.
                             run([&] {
                                 structure_.ColumnClicked(rows, c);
                                 return true;
                             });
                         });
    }
    return view;
}

// The route nearly every button and list action takes: the edits are read into the page state, the
// step works on that state, and the controls are rewritten from it. A step may therefore rely on
// fresh field values and needs no widget access. The result is whatever the step returned, so
// callers can skip their follow-up when it refused.
bool TDirectoryConfigPages::run(const std::function<bool()>& step) {
    readFields();
    // The old value is kept, not assumed to be false, so a call made while a refresh is under way
    // does not lift the outer guard when it ends.
    const bool was = loading_;
    loading_ = true;
    // The names are cleared before the step so that a focus request left from an earlier action is
    // not carried out again.
    structure_.FocusControl.clear();
    groups_.FocusControl.clear();
    cli_.FocusControl.clear();
    const bool done = step();
    // This happens whether the step succeeded or refused, so the controls match the state
    // afterwards either way.
    showFields();
    loading_ = was;
    // Focus moves last: a control that the refresh has just enabled can take it, one still
    // disabled could not. loading_ is already restored, so a list that selects its first entry on
    // gaining focus gets its row handler called. If several pages asked for focus, the last in
    // this order wins.
    for (const std::string* f : {&structure_.FocusControl, &groups_.FocusControl, &cli_.FocusControl})
        focusNamed(*f);
    return done;
}

// The pages name a control by its object name, so the names given in the build methods must match
// those the pages put in FocusControl. A name that matches nothing is ignored.
void TDirectoryConfigPages::focusNamed(const std::string& name) {
    QWidget* top = root();
    if (name.empty() || top == nullptr)
        return;
    if (auto* w = top->findChild<QWidget*>(qt(name))) {
        w->setFocus();
        // The text of an edit is selected whole, so typing replaces the value the page pointed at.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

// ---- Directory Groups ----

QWidget* TDirectoryConfigPages::BuildDirectoryGroups() {
    auto* page = new QWidget;
    DirectoryGroupsTabSheet = page;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    DirectoryGroupListView = list(
        "DirectoryGroupListView", groups_.GroupRows, {},
        [this](int row) { return groups_.SelectGroupRow(row); }, false);
    DirectoryGroupListView->setMinimumWidth(241);
    left->addWidget(DirectoryGroupListView, 1);
    DeleteDirectoryGroupButton = cfgButton("&Delete", "DeleteDirectoryGroupButton");
    left->addWidget(DeleteDirectoryGroupButton);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    GroupDetailsGroupBox = cfgGroup(" Directory Group Details ", "GroupDetailsGroupBox");
    auto* g = new QGridLayout(GroupDetailsGroupBox);
    GroupNameEdit = cfgEdit("GroupNameEdit", 30);
    GroupDescEdit = cfgEdit("GroupDescEdit", 50);
    g->addWidget(new QLabel("Name: "), 0, 0);
    g->addWidget(GroupNameEdit, 0, 1);
    g->addWidget(new QLabel("Description:"), 1, 0);
    g->addWidget(GroupDescEdit, 1, 1);
    const auto grid = [](const char* name, const std::vector<std::string>& headings,
                         const std::vector<int>& widths) {
        // The column count comes from the headings, and fillDevices walks the same heading lists,
        // so a heading added there brings both the column and its cells. Only the width lists
        // below are kept by hand.
        auto* t = new QTableWidget(0, static_cast<int>(headings.size()));
        t->setObjectName(name);
        QStringList labels;
        for (const std::string& h : headings)
            labels << qt(h);
        t->setHorizontalHeaderLabels(labels);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // This stops text editing in the cells but does not block the BLF check boxes, which are
        // toggled by a click and not through an editor.
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->horizontalHeader()->setSectionsMovable(false);
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setDefaultSectionSize(20);
        t->verticalHeader()->setFixedWidth(12);
        // The listed widths are widened by 12 pixels, so 53 gives a column of 65. Columns without
        // an entry in the list would keep Qt's default width.
        for (size_t i = 0; i < widths.size(); ++i)
            t->setColumnWidth(static_cast<int>(i), widths[i] + 12);
        return t;
    };
    AvailableDevicesGrid = grid("AvailableDevicesGrid", TDirectoryGroupsPage::AvailableHeadings(),
                                {53, 59, 39, 56, 52, 62, 69, 54, 46, 58});
    UsedDevicesGrid = grid("UsedDevicesGrid", TDirectoryGroupsPage::UsedHeadings(),
                           {52, 44, 59, 40, 57, 51, 62, 69, 54, 46, 58});
    g->addWidget(new QLabel("Devices Available:"), 2, 0, 1, 2);
    g->addWidget(AvailableDevicesGrid, 3, 0, 1, 2);
    auto* addRow = new QHBoxLayout;
    AddGroupDeviceButton = cfgButton("&Add", "AddGroupDeviceButton");
    AddAllGroupDeviceButton = cfgButton("A&dd All", "AddAllGroupDeviceButton");
    addRow->addStretch(1);
    addRow->addWidget(AddGroupDeviceButton);
    addRow->addWidget(AddAllGroupDeviceButton);
    g->addLayout(addRow, 4, 0, 1, 2);
    g->addWidget(new QLabel("Devices Used:"), 5, 0, 1, 2);
    g->addWidget(UsedDevicesGrid, 6, 0, 1, 2);
    auto* usedRow = new QHBoxLayout;
    auto* blf = cfgGroup(" BLF ", "BLFGroupBox");
    auto* b = new QHBoxLayout(blf);
    CheckAllBLFBtn = cfgButton("Check All", "CheckAllBLFBtn");
    ClearAllBLFBtn = cfgButton("Clear All", "ClearAllBLFBtn");
    b->addWidget(CheckAllBLFBtn);
    b->addWidget(ClearAllBLFBtn);
    usedRow->addWidget(blf);
    usedRow->addStretch(1);
    RemoveGroupDeviceButton = cfgButton("&Remove", "RemoveGroupDeviceButton");
    RemoveAllGroupDeviceButton = cfgButton("R&emove All", "RemoveAllGroupDeviceButton");
    usedRow->addWidget(RemoveGroupDeviceButton);
    usedRow->addWidget(RemoveAllGroupDeviceButton);
    g->addLayout(usedRow, 7, 0, 1, 2);
    right->addWidget(GroupDetailsGroupBox, 1);
    auto* buttons = new QHBoxLayout;
    NewDirectoryGroupButton = cfgButton("&New", "NewDirectoryGroupButton");
    UpdateDirectoryGroupButton = cfgButton("&Update", "UpdateDirectoryGroupButton");
    buttons->addStretch(1);
    buttons->addWidget(NewDirectoryGroupButton);
    buttons->addWidget(UpdateDirectoryGroupButton);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    // Handlers that use this object take guard_ as their context, which is how the destructor cuts
    // them off. A new connection here needs the same context, since the widgets may outlive the
    // object.
    QObject* ctx = guard_.get();
    cfgDeleteKey(DirectoryGroupListView, DeleteDirectoryGroupButton);
    // textEdited is sent for typing and not for setText, so a refresh does not count as an edit.
    // The handler reads the fields and enables the button directly instead of calling run(), which
    // would rewrite the very edit the user is typing in.
    for (QLineEdit* e : {GroupNameEdit, GroupDescEdit})
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this] {
            readFields();
            groups_.Edited();
            UpdateDirectoryGroupButton->setEnabled(true);
        });
    QObject::connect(NewDirectoryGroupButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return groups_.NewGroup(); }); });
    QObject::connect(UpdateDirectoryGroupButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            // A refused update leaves before the clearing step, so what the user entered stays on
            // show to be corrected.
            if (!groups_.UpdateGroup())
                return false;
            groups_.ClearDirectoryGroupDetails();
            return true;
        });
    });
    QObject::connect(DeleteDirectoryGroupButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return groups_.DeleteGroup(); }); });
    // Row numbers stand for devices: fillDevices puts device r of the list in row r. They are
    // therefore collected before the step changes those lists. selectedRows counts only rows
    // selected in full, which the SelectRows behaviour of the grids provides.
    const auto selectedRows = [](QTableWidget* t) {
        std::vector<int> rows;
        for (const QModelIndex& i : t->selectionModel()->selectedRows())
            rows.push_back(i.row());
        return rows;
    };
    QObject::connect(AddGroupDeviceButton, &QPushButton::clicked, ctx, [this, selectedRows] {
        run([&] {
            groups_.AddDevices(selectedRows(AvailableDevicesGrid));
            return true;
        });
    });
    QObject::connect(RemoveGroupDeviceButton, &QPushButton::clicked, ctx, [this, selectedRows] {
        run([&] {
            groups_.RemoveDevices(selectedRows(UsedDevicesGrid));
            return true;
        });
    });
    QObject::connect(AddAllGroupDeviceButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            groups_.AddAllDevices();
            return true;
        });
    });
    QObject::connect(RemoveAllGroupDeviceButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            groups_.RemoveAllDevices();
            return true;
        });
    });
    QObject::connect(CheckAllBLFBtn, &QPushButton::clicked, ctx, [this] {
        run([this] {
            groups_.SetAllBlf(true);
            return true;
        });
    });
    QObject::connect(ClearAllBLFBtn, &QPushButton::clicked, ctx, [this] {
        run([this] {
            groups_.SetAllBlf(false);
            return true;
        });
    });
    // This handler goes by column position, while fillDevices places the check box by the heading
    // "BLF"; the two agree only while that heading is second in UsedHeadings. Changes made during
    // a refresh are ignored.
    QObject::connect(UsedDevicesGrid, &QTableWidget::itemChanged, ctx, [this](QTableWidgetItem* item) {
        if (loading_ || item->column() != 1)
            return;
        // The grid is not filled again here: the item is the one telling its change.
        groups_.SetBlf(item->row(), item->checkState() == Qt::Checked);
        // run() is not used here, so the button has to be brought up to date by hand after SetBlf
        // may have changed UpdateEnabled.
        UpdateDirectoryGroupButton->setEnabled(groups_.UpdateEnabled);
    });
    // One handler serves both grids and works out both buttons anew each time. The default group's
    // membership is fixed, so neither button is enabled for it however many rows are selected.
    for (QTableWidget* t : {AvailableDevicesGrid, UsedDevicesGrid})
        QObject::connect(t, &QTableWidget::itemSelectionChanged, ctx, [this] {
            AddGroupDeviceButton->setEnabled(groups_.DetailsEnabled && !groups_.DefaultShown &&
                                             AvailableDevicesGrid->selectionModel()->hasSelection());
            RemoveGroupDeviceButton->setEnabled(groups_.DetailsEnabled && !groups_.DefaultShown &&
                                                UsedDevicesGrid->selectionModel()->hasSelection());
        });
    return page;
}

// Rebuilds a whole grid so that row r shows devices[r], which the Add, Remove and BLF handlers
// rely on when they turn a row into a device. An empty list leaves the headings and no rows.
void TDirectoryConfigPages::fillDevices(QTableWidget& grid, const std::vector<TDirectoryDevice>& devices,
                                        bool used) {
    // Placing items makes the grid report itemChanged, which for the BLF column would read as the
    // user ticking boxes. Blocking also silences the selection signal, so showGroups sets the Add
    // and Remove buttons itself.
    const QSignalBlocker block(&grid);
    const std::vector<std::string>& headings =
        used ? TDirectoryGroupsPage::UsedHeadings() : TDirectoryGroupsPage::AvailableHeadings();
    // A selection kept across the refill would sit on the same row numbers, which may now belong
    // to other devices.
    grid.clearSelection();
    grid.setRowCount(static_cast<int>(devices.size()));
    for (int r = 0; r < static_cast<int>(devices.size()); ++r)
        for (int c = 0; c < static_cast<int>(headings.size()); ++c) {
            const TDirectoryDevice& d = devices[static_cast<size_t>(r)];
            auto* item = new QTableWidgetItem;
            // The BLF cell holds a check box in place of text: "Y" shows as ticked, any other
            // value as clear.
            if (used && headings[static_cast<size_t>(c)] == "BLF") {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                item->setCheckState(groups_.CellText(d, "BLF") == "Y" ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(qt(groups_.CellText(d, headings[static_cast<size_t>(c)])));
            }
            // The grid takes ownership of the item and deletes the one that was in the cell
            // before.
            grid.setItem(r, c, item);
        }
}

void TDirectoryConfigPages::showGroups() {
    // The pages are built separately, so a refresh can come before this one exists. The list is
    // the first widget stored by the build method and stands for the page.
    if (DirectoryGroupListView == nullptr)
        return;
    TDirectoryGroupsPage& p = groups_;
    // The selection is set from the object the page is showing, not from the row that was selected
    // before, so it stays right when rows have been added, removed or moved. With no group shown,
    // -1 selects nothing.
    form_detail::selectOnly(*DirectoryGroupListView,
                            p.ShownGroup() == nullptr ? -1 : p.GroupRows.RowOf(p.ShownGroup()));
    cfgSetText(*GroupNameEdit, p.GroupName);
    cfgSetText(*GroupDescEdit, p.GroupDesc);
    fillDevices(*AvailableDevicesGrid, p.Available, false);
    fillDevices(*UsedDevicesGrid, p.Used, true);
    // Two levels of access: for the default group, open is true and members is false, so its grids
    // and the BLF buttons work while its name, description and list of devices are locked.
    const bool open = p.DetailsEnabled, members = open && !p.DefaultShown;
    GroupNameEdit->setEnabled(members);
    GroupDescEdit->setEnabled(members);
    AvailableDevicesGrid->setEnabled(open);
    UsedDevicesGrid->setEnabled(open);
    // fillDevices has just cleared both selections, so there is nothing to add or remove. The
    // selection handler enables these again when the user picks rows.
    AddGroupDeviceButton->setEnabled(false);
    RemoveGroupDeviceButton->setEnabled(false);
    AddAllGroupDeviceButton->setEnabled(members && !p.Available.empty());
    RemoveAllGroupDeviceButton->setEnabled(members && !p.Used.empty());
    CheckAllBLFBtn->setEnabled(open);
    ClearAllBLFBtn->setEnabled(open);
    UpdateDirectoryGroupButton->setEnabled(p.UpdateEnabled);
    // Delete does not look at DetailsEnabled: it needs a group on show that is not the default
    // one.
    DeleteDirectoryGroupButton->setEnabled(p.ShownGroup() != nullptr && !p.DefaultShown);
}

// ---- External CLI ----

QWidget* TDirectoryConfigPages::BuildExternalCLI() {
    auto* page = new QWidget;
    ExternalCLITabSheet = page;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    CLIListView = list(
        "CLIListView", cli_.CLIRows, {130}, [this](int row) { return cli_.SelectCLIRow(row); }, false);
    CLIListView->setMinimumWidth(280);
    left->addWidget(CLIListView, 1);
    DeleteExtCliButton = cfgButton("&Delete", "DeleteExtCliButton");
    left->addWidget(DeleteExtCliButton);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* box = cfgGroup(" CLI Properties ", "CLIPropertiesGroupBox");
    auto* g = new QGridLayout(box);
    // Entry f is the length limit of field f, in the same order as kControls, kCaptions and the
    // page's Fields. Field 2 takes 30 characters, while the 0 for field 10 leaves Qt's own limit.
    // Inserting a field means shifting all of these together.
    static constexpr int kLimits[TExternalCLIPage::kFieldCount] = {20, 20, 30, 50, 50, 40, 40,
                                                                   40, 40, 40, 0,  20, 20, 20};
    for (int f = 0; f < TExternalCLIPage::kFieldCount; ++f) {
        ExternalEdits[size_t(f)] = cfgEdit(TExternalCLIPage::kControls[f], kLimits[f]);
        g->addWidget(new QLabel(TExternalCLIPage::kCaptions[f]), f, 0);
        g->addWidget(ExternalEdits[size_t(f)], f, 1);
        // The update button is created further down. This works because the lambda captures this
        // and looks the member up when the user types, by which time it is set; capturing the
        // pointer here would capture it too early.
        QObject::connect(ExternalEdits[size_t(f)], &QLineEdit::textEdited, guard_.get(), [this] {
            readFields();
            cli_.Edited();
            UpdateExtCliButton->setEnabled(true);
        });
    }
    // Business numbers take digits, space, "(", ")" and "+"; the other numbers also "-".
    for (int f : {TExternalCLIPage::kBusiness1, TExternalCLIPage::kBusiness2})
        ExternalEdits[size_t(f)]->installEventFilter(
            new CfgAcceptedKeys(ExternalEdits[size_t(f)], "0123456789 ()+"));
    for (int f : {TExternalCLIPage::kHome, TExternalCLIPage::kMobile, TExternalCLIPage::kFax})
        ExternalEdits[size_t(f)]->installEventFilter(
            new CfgAcceptedKeys(ExternalEdits[size_t(f)], "0123456789 ()-+"));
    right->addWidget(box);
    auto* buttons = new QHBoxLayout;
    NewCLIButton = cfgButton("&New", "NewCLIButton");
    UpdateExtCliButton = cfgButton("&Update", "UpdateExtCliButton");
    buttons->addStretch(1);
    buttons->addWidget(NewCLIButton);
    buttons->addWidget(UpdateExtCliButton);
    right->addLayout(buttons);
    right->addStretch(1);
    outer->addLayout(right, 1);
    QObject* ctx = guard_.get();
    cfgDeleteKey(CLIListView, DeleteExtCliButton);
    QObject::connect(NewCLIButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return cli_.NewCLI(); }); });
    QObject::connect(UpdateExtCliButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return cli_.UpdateCLI(); }); });
    QObject::connect(DeleteExtCliButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return cli_.DeleteCLI(); }); });
    return page;
}

void TDirectoryConfigPages::showExternalCLI() {
    if (CLIListView == nullptr)
        return;
    TExternalCLIPage& p = cli_;
    // The entry is found again from the shown contact after every step, so a row that moved stays
    // selected and no contact means no selection.
    form_detail::selectOnly(*CLIListView,
                            p.ShownContact() == nullptr ? -1 : p.CLIRows.RowOf(p.ShownContact()));
    for (int f = 0; f < TExternalCLIPage::kFieldCount; ++f) {
        QLineEdit& e = *ExternalEdits[size_t(f)];
        cfgSetText(e, p.Fields[f]);
        e.setEnabled(p.DetailsEnabled);
        // Read-only is set per field, on top of the enabled state for the whole form: a locked
        // field still lets its text be selected and copied, which a disabled one does not.
        e.setReadOnly(p.ReadOnly[f]);
        // A locked field shows the button face, as a disabled one does.
        e.setBackgroundRole(p.ReadOnly[f] ? QPalette::Button : QPalette::Base);
        e.setAutoFillBackground(p.ReadOnly[f]);
        // An empty style sheet puts the normal look back. Without it a field locked for one
        // contact would stay grey for the next, whose field may be open.
        e.setStyleSheet(p.ReadOnly[f] ? "QLineEdit { background: palette(button); }" : "");
    }
    DeleteExtCliButton->setVisible(p.DeleteVisible);
    // Being visible and being enabled are separate answers from the page, and enabling also needs
    // a contact on show.
    DeleteExtCliButton->setEnabled(p.DeleteEnabled && p.ShownContact() != nullptr);
    UpdateExtCliButton->setEnabled(p.UpdateEnabled);
    NewCLIButton->setEnabled(p.NewEnabled);
}

// ---- Directory Configuration ----

QWidget* TDirectoryConfigPages::BuildDirectoryConfiguration() {
    // readFields and showStructure test only this pointer and then use the widgets of all five
    // sub-pages without further checks. The five build calls below must therefore be finished
    // before either of them runs, and none can be left out.
    DirectoryConfigurationSubPageControl =
        new platform::ui::PageControl("DirectoryConfigurationSubPageControl");
    auto& pc = *DirectoryConfigurationSubPageControl;
    DirectoryGeneralTabSheet = buildJobTitles();
    DirectoryRegionsTabSheet = buildRegions();
    DirectoryBranchesTabSheet = buildBranches();
    DirectoryDepartmentsTabSheet = buildDepartments();
    DirectoryIconSetsTabSheet = buildIconSets();
    pc.addPage(DirectoryGeneralTabSheet, "DirectoryGeneralTabSheet", "Job Titles");
    pc.addPage(DirectoryRegionsTabSheet, "DirectoryRegionsTabSheet", " Regions ");
    pc.addPage(DirectoryBranchesTabSheet, "DirectoryBranchesTabSheet", " Branches ");
    pc.addPage(DirectoryDepartmentsTabSheet, "DirectoryDepartmentsTabSheet", "Departments");
    pc.addPage(DirectoryIconSetsTabSheet, "DirectoryIconSetsTabSheet", " Icons ");
    // The tab sheet and the inner page control are the same widget. PageEntered depends on it:
    // entering this tab is passed on to whichever sub-page is current.
    DirectoryConfigurationTabSheet = DirectoryConfigurationSubPageControl;
    return DirectoryConfigurationSubPageControl;
}

// Builds the job titles page: the list with its buttons on the left, the details on the right.
// Typing marks the entry as edited, while New, Update and Delete go through run(), which refreshes
// the list.
QWidget* TDirectoryConfigPages::buildJobTitles() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* titles = cfgGroup(" Job Titles ", "JobTitlesGroupBox");
    auto* v = new QVBoxLayout(titles);
    DirectoryJobTitlesListView = list(
        "DirectoryJobTitlesListView", structure_.JobTitleRows, {153},
        [this](int row) { return structure_.SelectJobTitleRow(row); }, true);
    DirectoryJobTitlesListView->setMinimumWidth(262);
    v->addWidget(DirectoryJobTitlesListView, 1);
    auto* row = new QHBoxLayout;
    DirectoryJobTitleNewButton = cfgButton("&New", "DirectoryJobTitleNewButton");
    DirectoryJobTitleDeleteButton = cfgButton("&Delete", "DirectoryJobTitleDeleteButton");
    row->addWidget(DirectoryJobTitleNewButton);
    row->addWidget(DirectoryJobTitleDeleteButton);
    v->addLayout(row);
    outer->addWidget(titles);
    DirectoryJobTitleDetailsGroupBox = cfgGroup(" Job Title Details ", "DirectoryJobTitleDetailsGroupBox");
    auto* g = new QGridLayout(DirectoryJobTitleDetailsGroupBox);
    DirectoryFullJobTitleEdit = cfgEdit("DirectoryFullJobTitleEdit", 40);
    DirectoryJobTitleEdit = cfgEdit("DirectoryJobTitleEdit", 3);
    DropQuotes(*DirectoryFullJobTitleEdit);
    DropQuotes(*DirectoryJobTitleEdit);
    g->addWidget(new QLabel("Full Job Title:"), 0, 0);
    g->addWidget(DirectoryFullJobTitleEdit, 0, 1);
    g->addWidget(new QLabel("Job Code:"), 1, 0);
    g->addWidget(DirectoryJobTitleEdit, 1, 1, Qt::AlignLeft);
    DirectoryJobTitleEdit->setFixedWidth(50);
    DirectoryJobTitleUpdateButton = cfgButton("&Update", "DirectoryJobTitleUpdateButton");
    g->addWidget(DirectoryJobTitleUpdateButton, 2, 1, Qt::AlignRight);
    g->setRowStretch(3, 1);
    outer->addWidget(DirectoryJobTitleDetailsGroupBox, 1);
    QObject* ctx = guard_.get();
    cfgDeleteKey(DirectoryJobTitlesListView, DirectoryJobTitleDeleteButton);
    // Job codes are kept in capitals. setText does not send textEdited, so this does not call
    // itself, but it does move the cursor to the end, hence the saved position: "mGR" with the
    // cursor at 1 becomes "MGR" with the cursor still at 1.
    QObject::connect(DirectoryJobTitleEdit, &QLineEdit::textEdited, ctx, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = DirectoryJobTitleEdit->cursorPosition();
            DirectoryJobTitleEdit->setText(t.toUpper());
            DirectoryJobTitleEdit->setCursorPosition(at);
        }
    });
    // This must stay below the capitals handler. Qt calls handlers in the order they were
    // connected, so readFields picks up the code after it has been converted.
    for (QLineEdit* e : {DirectoryFullJobTitleEdit, DirectoryJobTitleEdit})
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this] {
            readFields();
            structure_.JobTitleEdited();
            DirectoryJobTitleUpdateButton->setEnabled(true);
        });
    QObject::connect(DirectoryJobTitleNewButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.NewJobTitle(); }); });
    QObject::connect(DirectoryJobTitleUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateJobTitle(); }); });
    QObject::connect(DirectoryJobTitleDeleteButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.DeleteJobTitle(); }); });
    return page;
}

// Builds the regions page. The filter below the list is page state like the details, so it is read
// and rewritten by every run(); the list itself narrows only when the filter is applied.
QWidget* TDirectoryConfigPages::buildRegions() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    DirectoryRegionsListView = list(
        "DirectoryRegionsListView", structure_.RegionRows, {},
        [this](int row) { return structure_.SelectRegionRow(row); }, true);
    DirectoryRegionsListView->setMinimumWidth(240);
    left->addWidget(DirectoryRegionsListView, 1);
    auto* filters = cfgGroup(" Filters ", "RegionFiltersGroupBox");
    auto* f = new QGridLayout(filters);
    RegionNameFilterEdit = cfgEdit("RegionNameFilterEdit");
    RegionApplyFilterButton = cfgButton("&Apply", "RegionApplyFilterButton");
    RegionClearFilterButton = cfgButton("Cl&ear", "RegionClearFilterButton");
    f->addWidget(new QLabel("Region Name:"), 0, 0);
    f->addWidget(RegionNameFilterEdit, 0, 1, 1, 2);
    f->addWidget(RegionApplyFilterButton, 1, 1);
    f->addWidget(RegionClearFilterButton, 1, 2);
    left->addWidget(filters);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    DirectoryRegionDetailsGroupBox = cfgGroup(" Region Details ", "DirectoryRegionDetailsGroupBox");
    auto* g = new QGridLayout(DirectoryRegionDetailsGroupBox);
    DirectoryRegionNameEdit = cfgEdit("DirectoryRegionNameEdit", 40);
    DropQuotes(*DirectoryRegionNameEdit);
    g->addWidget(new QLabel("Region Name:"), 0, 0);
    g->addWidget(DirectoryRegionNameEdit, 0, 1);
    right->addWidget(DirectoryRegionDetailsGroupBox);
    auto* buttons = new QHBoxLayout;
    DirectoryRegionNewButton = cfgButton("&New", "DirectoryRegionNewButton");
    DirectoryRegionUpdateButton = cfgButton("&Update", "DirectoryRegionUpdateButton");
    DirectoryRegionDeleteButton = cfgButton("&Delete", "DirectoryRegionDeleteButton");
    buttons->addStretch(1);
    for (QPushButton* b :
         {DirectoryRegionNewButton, DirectoryRegionUpdateButton, DirectoryRegionDeleteButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    right->addStretch(1);
    outer->addLayout(right, 1);
    QObject* ctx = guard_.get();
    cfgDeleteKey(DirectoryRegionsListView, DirectoryRegionDeleteButton);
    QObject::connect(DirectoryRegionNameEdit, &QLineEdit::textEdited, ctx, [this] {
        readFields();
        structure_.RegionEdited();
        DirectoryRegionUpdateButton->setEnabled(true);
    });
    QObject::connect(DirectoryRegionNewButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.NewRegion(); }); });
    QObject::connect(DirectoryRegionUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateRegion(); }); });
    QObject::connect(DirectoryRegionDeleteButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.DeleteRegion(); }); });
    // textChanged is also sent when a refresh rewrites the edit, hence the loading_ test;
    // showStructure sets the button itself in that case. A filter of spaces alone counts as blank.
    QObject::connect(RegionNameFilterEdit, &QLineEdit::textChanged, ctx, [this] {
        if (!loading_)
            RegionApplyFilterButton->setEnabled(
                !editor_detail::trimmed(cfgText(RegionNameFilterEdit)).empty());
    });
    // Shared by the button and the Enter key. Enter works even while the button is disabled, so
    // the blank test is repeated here. RegionFilter is up to date because run() reads the edits
    // before the step.
    const auto apply = [this] {
        run([this] {
            if (editor_detail::trimmed(structure_.RegionFilter).empty())
                return false;
            structure_.ApplyRegionFilter();
            return true;
        });
    };
    QObject::connect(RegionApplyFilterButton, &QPushButton::clicked, ctx, apply);
    QObject::connect(RegionNameFilterEdit, &QLineEdit::returnPressed, ctx, apply);
    QObject::connect(RegionClearFilterButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            structure_.ClearRegionFilter();
            return true;
        });
    });
    return page;
}

// Builds the branches page, including the two queue lists between which queues move by button or
// by drag. Both ways change the queue lists in the page state, and the widgets are then refilled
// from it.
QWidget* TDirectoryConfigPages::buildBranches() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    DirectoryBranchesListView = list(
        "DirectoryBranchesListView", structure_.BranchRows, {130},
        [this](int row) { return structure_.SelectBranchRow(row); }, true);
    DirectoryBranchesListView->setMinimumWidth(260);
    left->addWidget(DirectoryBranchesListView, 1);
    auto* filters = cfgGroup(" Filters ", "BranchFiltersGroupBox");
    auto* f = new QGridLayout(filters);
    BranchRegionFilterEdit = cfgEdit("BranchRegionFilterEdit");
    BranchFilterEdit = cfgEdit("BranchFilterEdit");
    BranchApplyFilterButton = cfgButton("A&pply", "BranchApplyFilterButton");
    BranchClearFilterButton = cfgButton("Cl&ear", "BranchClearFilterButton");
    f->addWidget(new QLabel("Region Name:"), 0, 0);
    f->addWidget(BranchRegionFilterEdit, 0, 1, 1, 2);
    f->addWidget(new QLabel("Branch Name:"), 1, 0);
    f->addWidget(BranchFilterEdit, 1, 1, 1, 2);
    f->addWidget(BranchApplyFilterButton, 2, 1);
    f->addWidget(BranchClearFilterButton, 2, 2);
    left->addWidget(filters);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    DirectoryBranchDetailsGroupBox = cfgGroup(" Branch Details ", "DirectoryBranchDetailsGroupBox");
    auto* g = new QGridLayout(DirectoryBranchDetailsGroupBox);
    DirectoryBranchNameEdit = cfgEdit("DirectoryBranchNameEdit", 40);
    DirectoryBranchCodeEdit = cfgEdit("DirectoryBranchCodeEdit", 4);
    DropQuotes(*DirectoryBranchNameEdit);
    DropQuotes(*DirectoryBranchCodeEdit);
    DirectoryBranchRegionsComboBox = cfgCombo("DirectoryBranchRegionsComboBox");
    g->addWidget(new QLabel("Branch Name:"), 0, 0);
    g->addWidget(DirectoryBranchNameEdit, 0, 1, 1, 3);
    g->addWidget(new QLabel("Branch Code:"), 1, 0);
    g->addWidget(DirectoryBranchCodeEdit, 1, 1);
    g->addWidget(new QLabel("Region:"), 2, 0);
    g->addWidget(DirectoryBranchRegionsComboBox, 2, 1, 1, 3);
    AvailableQueuesListView = new TDragList("AvailableQueuesListView");
    SelectedQueuesListView = new TDragList("SelectedQueuesListView");
    // Each list takes drops only from the other, so a drag moves a queue across and cannot reorder
    // a list within itself.
    AvailableQueuesListView->Accepts = {"SelectedQueuesListView"};
    SelectedQueuesListView->Accepts = {"AvailableQueuesListView"};
    g->addWidget(new QLabel("Available Queues:"), 3, 0, 1, 2);
    g->addWidget(new QLabel("Selected Queues:"), 3, 3);
    g->addWidget(AvailableQueuesListView, 4, 0, 1, 2);
    auto* moves = new QVBoxLayout;
    AddQueueButton = cfgButton(">", "AddQueueButton");
    RemoveQueueButton = cfgButton("<", "RemoveQueueButton");
    moves->addStretch(1);
    moves->addWidget(AddQueueButton);
    moves->addWidget(RemoveQueueButton);
    moves->addStretch(1);
    g->addLayout(moves, 4, 2);
    g->addWidget(SelectedQueuesListView, 4, 3);
    right->addWidget(DirectoryBranchDetailsGroupBox, 1);
    auto* buttons = new QHBoxLayout;
    DirectoryBranchNewButton = cfgButton("&New", "DirectoryBranchNewButton");
    DirectoryBranchUpdateButton = cfgButton("&Update", "DirectoryBranchUpdateButton");
    DirectoryBranchDeleteButton = cfgButton("&Delete", "DirectoryBranchDeleteButton");
    buttons->addStretch(1);
    for (QPushButton* b :
         {DirectoryBranchNewButton, DirectoryBranchUpdateButton, DirectoryBranchDeleteButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    outer->addLayout(right, 1);
    QObject* ctx = guard_.get();
    cfgDeleteKey(DirectoryBranchesListView, DirectoryBranchDeleteButton);
    for (QLineEdit* e : {DirectoryBranchNameEdit, DirectoryBranchCodeEdit})
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this] {
            readFields();
            structure_.BranchEdited();
            DirectoryBranchUpdateButton->setEnabled(true);
        });
    QObject::connect(DirectoryBranchRegionsComboBox, &QComboBox::activated, ctx, [this] {
        readFields();
        structure_.BranchEdited();
        DirectoryBranchUpdateButton->setEnabled(true);
    });
    QObject::connect(DirectoryBranchNewButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.NewBranch(); }); });
    QObject::connect(DirectoryBranchUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateBranch(); }); });
    QObject::connect(DirectoryBranchDeleteButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.DeleteBranch(); }); });
    // Rows out of range are ignored, so callers may pass the -1 that count() - 1 gives for an
    // empty list.
    const auto select = [](QListWidget* l, int row) {
        if (row >= 0 && row < l->count()) {
            l->setCurrentRow(row);
            l->scrollToItem(l->item(row));
        }
    };
    QObject::connect(AddQueueButton, &QPushButton::clicked, ctx, [this, select] {
        // The row is read before run(), which clears and refills both lists. After it, the current
        // row might be gone or belong to another queue.
        const int row = AvailableQueuesListView->currentRow();
        if (!run([&] { return structure_.AddBranchQueue(row); }))
            return;
        // The selection in the target goes to its last entry, which also enables the button for
        // the way back.
        select(SelectedQueuesListView, SelectedQueuesListView->count() - 1);
        // The same row is kept in the source so that pressing the button again moves the next
        // queue. With four entries and row 3 moved, three are left and min(3, 2) selects row 2;
        // with none left the result is -1 and nothing is selected.
        select(AvailableQueuesListView, std::min(row, AvailableQueuesListView->count() - 1));
    });
    QObject::connect(RemoveQueueButton, &QPushButton::clicked, ctx, [this, select] {
        const int row = SelectedQueuesListView->currentRow();
        if (!run([&] { return structure_.RemoveBranchQueue(row); }))
            return;
        select(AvailableQueuesListView, AvailableQueuesListView->count() - 1);
        select(SelectedQueuesListView, std::min(row, SelectedQueuesListView->count() - 1));
    });
    for (TDragList* target : {AvailableQueuesListView, SelectedQueuesListView}) {
        // Captured by value for each list, since the loop variable is gone by the time a drop
        // arrives. The source name handed to OnDrop is not needed: each list accepts one source,
        // so the target alone tells the direction.
        const bool intoSelected = target == SelectedQueuesListView;
        target->OnDrop = [this, intoSelected, target, select](const std::string&, int row, int before) {
            // at is the row where the queue ended up. It stays negative if the drop was refused,
            // and the selection is then left as the refresh put it.
            int at = -1;
            run([&] {
                at = structure_.DropBranchQueue(intoSelected, row, before);
                return at >= 0;
            });
            if (at < 0)
                return;
            TDragList* source = intoSelected ? AvailableQueuesListView : SelectedQueuesListView;
            select(target, at);
            select(source, std::min(row, source->count() - 1));
            // The two select calls above may have enabled both buttons through the selection
            // handlers. This comes after them and leaves only the button that would move the
            // dropped queue back.
            AddQueueButton->setEnabled(!intoSelected);
            RemoveQueueButton->setEnabled(intoSelected);
        };
    }
    QObject::connect(AvailableQueuesListView, &QListWidget::itemSelectionChanged, ctx,
                     [this] { AddQueueButton->setEnabled(AvailableQueuesListView->currentRow() >= 0); });
    QObject::connect(SelectedQueuesListView, &QListWidget::itemSelectionChanged, ctx,
                     [this] { RemoveQueueButton->setEnabled(SelectedQueuesListView->currentRow() >= 0); });
    // Either filter is enough to apply; only when both are blank is there nothing to do. The Apply
    // button's own test below follows the same rule, and Enter in either edit comes here without
    // passing through the button.
    const auto apply = [this] {
        run([this] {
            if (editor_detail::trimmed(structure_.BranchFilter).empty() &&
                editor_detail::trimmed(structure_.BranchRegionFilter).empty())
                return false;
            structure_.ApplyBranchFilter();
            return true;
        });
    };
    for (QLineEdit* e : {BranchRegionFilterEdit, BranchFilterEdit}) {
        QObject::connect(e, &QLineEdit::textChanged, ctx, [this] {
            if (!loading_)
                BranchApplyFilterButton->setEnabled(
                    !editor_detail::trimmed(cfgText(BranchRegionFilterEdit)).empty() ||
                    !editor_detail::trimmed(cfgText(BranchFilterEdit)).empty());
        });
        QObject::connect(e, &QLineEdit::returnPressed, ctx, apply);
    }
    QObject::connect(BranchApplyFilterButton, &QPushButton::clicked, ctx, apply);
    QObject::connect(BranchClearFilterButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            structure_.ClearBranchFilter();
            return true;
        });
    });
    return page;
}

// Builds the departments page. It holds two separate forms: the details of one department, and the
// order of the departments within a branch, which has its own branch combo and its own Update
// button.
QWidget* TDirectoryConfigPages::buildDepartments() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    DirectoryDepartmentsListView = list(
        "DirectoryDepartmentsListView", structure_.DepartmentRows, {130},
        [this](int row) { return structure_.SelectDepartmentRow(row); }, true);
    DirectoryDepartmentsListView->setMinimumWidth(260);
    left->addWidget(DirectoryDepartmentsListView, 1);
    auto* filters = cfgGroup(" Filters ", "DeptFiltersGroupBox");
    auto* f = new QGridLayout(filters);
    DeptBranchFilterEdit = cfgEdit("DeptBranchFilterEdit");
    DeptFilterEdit = cfgEdit("DeptFilterEdit");
    DeptApplyFilterButton = cfgButton("&Apply", "DeptApplyFilterButton");
    DeptClearFilterButton = cfgButton("Cl&ear", "DeptClearFilterButton");
    f->addWidget(new QLabel("Branch Name:"), 0, 0);
    f->addWidget(DeptBranchFilterEdit, 0, 1, 1, 2);
    f->addWidget(new QLabel("Department Name:"), 1, 0);
    f->addWidget(DeptFilterEdit, 1, 1, 1, 2);
    f->addWidget(DeptApplyFilterButton, 2, 1);
    f->addWidget(DeptClearFilterButton, 2, 2);
    left->addWidget(filters);
    outer->addLayout(left);
    auto* right = new QVBoxLayout;
    DirectoryDepartmentDetailsGroupBox =
        cfgGroup(" Department Details ", "DirectoryDepartmentDetailsGroupBox");
    auto* g = new QGridLayout(DirectoryDepartmentDetailsGroupBox);
    DirectoryDepartmentNameEdit = cfgEdit("DirectoryDepartmentNameEdit", 40);
    DirectoryDepartmentNotesEdit = cfgEdit("DirectoryDepartmentNotesEdit", 255);
    DirectoryDepartmentURLEdit = cfgEdit("DirectoryDepartmentURLEdit", 256);
    DropQuotes(*DirectoryDepartmentNameEdit);
    DirectoryDepartmentRegionsComboBox = cfgCombo("DirectoryDepartmentRegionsComboBox");
    DirectoryDepartmentBranchComboBox = cfgCombo("DirectoryDepartmentBranchComboBox");
    const std::pair<const char*, QWidget*> rows[] = {{"Department Name:", DirectoryDepartmentNameEdit},
                                                     {"Region:", DirectoryDepartmentRegionsComboBox},
                                                     {"Branch:", DirectoryDepartmentBranchComboBox},
                                                     {"Notes:", DirectoryDepartmentNotesEdit},
                                                     {"URL:", DirectoryDepartmentURLEdit}};
    // The caption uses the row as it stands and the widget then advances it, so the order of the
    // table above is the order on screen.
    int at = 0;
    for (const auto& [caption, w] : rows) {
        g->addWidget(new QLabel(caption), at, 0);
        g->addWidget(w, at++, 1);
    }
    right->addWidget(DirectoryDepartmentDetailsGroupBox);
    auto* buttons = new QHBoxLayout;
    DirectoryDepartmentNewButton = cfgButton("&New", "DirectoryDepartmentNewButton");
    DirectoryDepartmentUpdateButton = cfgButton("&Update", "DirectoryDepartmentUpdateButton");
    DirectoryDepartmentDeleteButton = cfgButton("&Delete", "DirectoryDepartmentDeleteButton");
    buttons->addStretch(1);
    for (QPushButton* b :
         {DirectoryDepartmentNewButton, DirectoryDepartmentUpdateButton, DirectoryDepartmentDeleteButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    DirDeptPriorityGroupBox = cfgGroup(" Department Priority ", "DirDeptPriorityGroupBox");
    auto* p = new QGridLayout(DirDeptPriorityGroupBox);
    DirDeptPriorityBranchesComboBox = cfgCombo("DirDeptPriorityBranchesComboBox");
    DirDeptPriorityListView = new TDragList("DirDeptPriorityListView");
    // The list accepts itself, so dragging an entry within it changes the order.
    DirDeptPriorityListView->Accepts = {"DirDeptPriorityListView"};
    DirDeptMoveUpSpeedBtn = cfgButton("\u25B2", "DirDeptMoveUpSpeedBtn");
    DirDeptMoveDownSpeedBtn = cfgButton("\u25BC", "DirDeptMoveDownSpeedBtn");
    for (QPushButton* b : {DirDeptMoveUpSpeedBtn, DirDeptMoveDownSpeedBtn})
        b->setFixedWidth(28);
    DirDeptPriorityUpdateButton = cfgButton("U&pdate", "DirDeptPriorityUpdateButton");
    p->addWidget(new QLabel("Branch: "), 0, 0);
    p->addWidget(DirDeptPriorityBranchesComboBox, 0, 1);
    p->addWidget(new QLabel("Departments: "), 1, 0, Qt::AlignTop);
    p->addWidget(DirDeptPriorityListView, 1, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(DirDeptMoveUpSpeedBtn);
    moves->addWidget(DirDeptMoveDownSpeedBtn);
    moves->addStretch(1);
    p->addLayout(moves, 1, 2);
    p->addWidget(DirDeptPriorityUpdateButton, 2, 1, Qt::AlignRight);
    right->addWidget(DirDeptPriorityGroupBox, 1);
    outer->addLayout(right, 1);

    QObject* ctx = guard_.get();
    cfgDeleteKey(DirectoryDepartmentsListView, DirectoryDepartmentDeleteButton);
    for (QLineEdit* e :
         {DirectoryDepartmentNameEdit, DirectoryDepartmentNotesEdit, DirectoryDepartmentURLEdit})
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this] {
            readFields();
            structure_.DepartmentEdited();
            DirectoryDepartmentUpdateButton->setEnabled(true);
        });
    // Unlike the branch combo below, this needs the full run(): the choice of region can change
    // DeptBranchChoices, and the branch combo has to be rebuilt from them. The index is looked up
    // in RegionChoices before the refresh refills the combos.
    QObject::connect(DirectoryDepartmentRegionsComboBox, &QComboBox::activated, ctx, [this](int index) {
        run([&] {
            structure_.DepartmentRegionChosen(cfgChosenIn(structure_.RegionChoices, index));
            structure_.DepartmentEdited();
            return true;
        });
        // Set after run(), because showStructure has just set the button from the page's own
        // flags.
        DirectoryDepartmentUpdateButton->setEnabled(true);
    });
    QObject::connect(DirectoryDepartmentBranchComboBox, &QComboBox::activated, ctx, [this] {
        readFields();
        structure_.DepartmentEdited();
        DirectoryDepartmentUpdateButton->setEnabled(true);
    });
    QObject::connect(DirectoryDepartmentNewButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.NewDepartment(); }); });
    QObject::connect(DirectoryDepartmentUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateDepartment(); }); });
    QObject::connect(DirectoryDepartmentDeleteButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.DeleteDepartment(); }); });
    const auto apply = [this] {
        run([this] {
            if (editor_detail::trimmed(structure_.DeptFilter).empty() &&
                editor_detail::trimmed(structure_.DeptBranchFilter).empty())
                return false;
            structure_.ApplyDepartmentFilter();
            return true;
        });
    };
    for (QLineEdit* e : {DeptBranchFilterEdit, DeptFilterEdit}) {
        QObject::connect(e, &QLineEdit::textChanged, ctx, [this] {
            if (!loading_)
                DeptApplyFilterButton->setEnabled(
                    !editor_detail::trimmed(cfgText(DeptBranchFilterEdit)).empty() ||
                    !editor_detail::trimmed(cfgText(DeptFilterEdit)).empty());
        });
        QObject::connect(e, &QLineEdit::returnPressed, ctx, apply);
    }
    QObject::connect(DeptApplyFilterButton, &QPushButton::clicked, ctx, apply);
    QObject::connect(DeptClearFilterButton, &QPushButton::clicked, ctx, [this] {
        run([this] {
            structure_.ClearDepartmentFilter();
            return true;
        });
    });
    // The priority group.
    const auto selectPriority = [this](int row) {
        if (row >= 0 && row < DirDeptPriorityListView->count()) {
            DirDeptPriorityListView->setCurrentRow(row);
            DirDeptPriorityListView->scrollToItem(DirDeptPriorityListView->item(row));
        }
    };
    // A newly chosen branch brings its own department list, so the selection starts again at the
    // first entry. For a branch without departments, row 0 is out of range and nothing is
    // selected.
    QObject::connect(
        DirDeptPriorityBranchesComboBox, &QComboBox::activated, ctx, [this, selectPriority](int index) {
            run([&] {
                structure_.ChoosePriorityBranch(cfgChosenIn(structure_.PriorityBranchChoices, index));
                return true;
            });
            selectPriority(0);
        });
    // The step returns the row the department moved to, and that row is selected after run(). The
    // refresh alone would restore the old row number, where a neighbour now stands, and a second
    // press would move the wrong department.
    const auto moveBy = [this, selectPriority](bool up) {
        int to = -1;
        run([&] {
            to = structure_.MovePriorityDept(DirDeptPriorityListView->currentRow(), up);
            return true;
        });
        selectPriority(to);
    };
    QObject::connect(DirDeptMoveUpSpeedBtn, &QPushButton::clicked, ctx, [moveBy] { moveBy(true); });
    QObject::connect(DirDeptMoveDownSpeedBtn, &QPushButton::clicked, ctx, [moveBy] { moveBy(false); });
    // onto is the row under the pointer, or -1 for a drop below the last entry. As with the
    // buttons, the selection follows the moved department.
    DirDeptPriorityListView->OnDrop = [this, selectPriority](const std::string&, int row, int onto) {
        int to = -1;
        run([&] {
            to = structure_.DropPriorityDept(row, onto);
            return true;
        });
        selectPriority(to);
    };
    // Clearing and refilling the list also changes the current row, with counts that are only
    // partly built up, so this waits until loading_ is off. With three entries, row 0 allows only
    // down, row 2 only up, and -1 neither. showStructure applies the same rule after a refill and
    // the two must stay alike.
    QObject::connect(DirDeptPriorityListView, &QListWidget::currentRowChanged, ctx, [this](int row) {
        if (loading_)
            return;
        const int count = DirDeptPriorityListView->count();
        DirDeptMoveUpSpeedBtn->setEnabled(row > 0 && count > 1);
        DirDeptMoveDownSpeedBtn->setEnabled(row >= 0 && row < count - 1 && count > 1);
    });
    QObject::connect(DirDeptPriorityUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateDepartmentPriorities(); }); });
    return page;
}

// Builds the icon sets page and the upload form below it. Four icons are handled by index, each
// with a path edit, a preview and a browse button.
QWidget* TDirectoryConfigPages::buildIconSets() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    DirectoryIconSetsListView = list(
        "DirectoryIconSetsListView", structure_.IconSetRows, {},
        [this](int row) { return structure_.SelectIconSetRow(row); }, true);
    DirectoryIconSetsListView->setMinimumWidth(230);
    outer->addWidget(DirectoryIconSetsListView);
    auto* right = new QVBoxLayout;
    DirectoryIconSetDetailsGroupBox = cfgGroup(" Icon Set Details ", "DirectoryIconSetDetailsGroupBox");
    auto* g = new QGridLayout(DirectoryIconSetDetailsGroupBox);
    DirectoryIconSetNameEdit = cfgEdit("DirectoryIconSetNameEdit", 40);
    g->addWidget(new QLabel("Icon Set Name:"), 0, 0);
    g->addWidget(DirectoryIconSetNameEdit, 0, 1, 1, 3);
    // The four arrays here run in parallel with IconEdits, IconImages and the page's IconPaths:
    // index i means the same icon in each. Changing the order in one calls for the same change in
    // the others.
    static constexpr const char* kCaptions[4] = {
        "Available Icon: ", "Unavailable Icon: ", "Forward Icon: ", "RingingIn Icon: "};
    static constexpr const char* kEdits[4] = {"DirectoryIconAvailableEdit", "DirectoryIconUnAvailableEdit",
                                              "DirectoryIconForwardEdit", "DirectoryIconRingingInEdit"};
    static constexpr const char* kImages[4] = {"DirectoryIconAvailableImage", "DirectoryIconUnAvailableImage",
                                               "DirectoryIconForwardImage", "DirectoryIconRingingInImage"};
    static constexpr const char* kBrowse[4] = {
        "DirectoryIconAvailableBrowseButton", "DirectoryIconUnAvailableBrowseButton",
        "DirectoryIconForwardBrowseButton", "DirectoryIconRingingInBrowseButton"};
    QObject* ctx = guard_.get();
    for (int i = 0; i < 4; ++i) {
        IconEdits[size_t(i)] = cfgEdit(kEdits[i]);
        auto* panel = new QFrame;
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The size leaves exactly the 16 by 16 preview inside: 22 less a frame line of 1 and a
        // margin of 2 on either side.
        panel->setFixedSize(22, 22);
        auto* inner = new QHBoxLayout(panel);
        inner->setContentsMargins(2, 2, 2, 2);
        IconImages[size_t(i)] = new QLabel;
        IconImages[size_t(i)]->setObjectName(kImages[i]);
        IconImages[size_t(i)]->setFixedSize(16, 16);
        inner->addWidget(IconImages[size_t(i)]);
        IconBrowseButtons[size_t(i)] = cfgButton("...", kBrowse[i]);
        IconBrowseButtons[size_t(i)]->setFixedWidth(28);
        g->addWidget(new QLabel(kCaptions[i]), i + 1, 0);
        g->addWidget(IconEdits[size_t(i)], i + 1, 1);
        g->addWidget(panel, i + 1, 2);
        g->addWidget(IconBrowseButtons[size_t(i)], i + 1, 3);
        // Typing a path stores it but does not load the picture; the preview catches up the next
        // time showStructure runs.
        QObject::connect(IconEdits[size_t(i)], &QLineEdit::textEdited, ctx, [this] {
            readFields();
            structure_.IconSetEdited();
            DirectoryIconSetUpdateButton->setEnabled(true);
        });
        // i is captured by value because the loop has ended by the time the button is pressed.
        QObject::connect(IconBrowseButtons[size_t(i)], &QPushButton::clicked, ctx, [this, i] {
            platform::ui::OpenFileRequest request;
            request.filter = "Icon Files (*.ICO)|*.ico";
            request.defaultExt = "ico";
            request.parent = root();
            // Cancelling the dialog gives no value, which becomes an empty string here, and the
            // handler then leaves the path, the preview and the Update button as they were.
            const std::string chosen =
                editor_detail::trimmed(platform::ui::chooseOpenFile(request).value_or(""));
            if (chosen.empty())
                return;
            // setText does not send textEdited, so the three steps of the typing handler are
            // repeated by hand below. Without them the chosen path would be on screen but not in
            // the page state.
            IconEdits[size_t(i)]->setText(qt(chosen));
            readFields();
            structure_.IconSetEdited();
            DirectoryIconSetUpdateButton->setEnabled(true);
            const QPixmap icon(qt(chosen));
            // A file that cannot be loaded as a picture gives a null pixmap. It is replaced by an
            // empty one without scaling, so the preview goes blank and does not keep the former
            // icon.
            IconImages[size_t(i)]->setPixmap(icon.isNull() ? QPixmap() : icon.scaled(16, 16));
        });
    }
    right->addWidget(DirectoryIconSetDetailsGroupBox);
    auto* buttons = new QHBoxLayout;
    DirectoryIconSetNewButton = cfgButton("&New", "DirectoryIconSetNewButton");
    DirectoryIconSetUpdateButton = cfgButton("&Update", "DirectoryIconSetUpdateButton");
    DirectoryIconSetDeleteButton = cfgButton("&Delete", "DirectoryIconSetDeleteButton");
    buttons->addStretch(1);
    for (QPushButton* b :
         {DirectoryIconSetNewButton, DirectoryIconSetUpdateButton, DirectoryIconSetDeleteButton})
        buttons->addWidget(b);
    right->addLayout(buttons);
    auto* upload = cfgGroup(" Upload Icons ", "UploadIconsGroupBox");
    auto* u = new QGridLayout(upload);
    WebServerEdit = cfgEdit("WebServerEdit");
    UserNameEdit = cfgEdit("UserNameEdit");
    UserPasswordEdit = cfgEdit("UserPasswordEdit");
    UserPasswordEdit->setEchoMode(QLineEdit::Password);
    UploadIconsButton = cfgButton("Up&load", "UploadIconsButton");
    u->addWidget(new QLabel("Web Server:"), 0, 0);
    u->addWidget(WebServerEdit, 0, 1);
    u->addWidget(new QLabel("User Name: "), 1, 0);
    u->addWidget(UserNameEdit, 1, 1);
    u->addWidget(new QLabel("Password: "), 2, 0);
    u->addWidget(UserPasswordEdit, 2, 1);
    u->addWidget(UploadIconsButton, 3, 1, Qt::AlignRight);
    right->addWidget(upload);
    right->addStretch(1);
    outer->addLayout(right, 1);
    cfgDeleteKey(DirectoryIconSetsListView, DirectoryIconSetDeleteButton);
    QObject::connect(DirectoryIconSetNameEdit, &QLineEdit::textEdited, ctx, [this] {
        readFields();
        structure_.IconSetEdited();
        DirectoryIconSetUpdateButton->setEnabled(true);
    });
    QObject::connect(DirectoryIconSetNewButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.NewIconSet(); }); });
    QObject::connect(DirectoryIconSetUpdateButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.UpdateIconSet(); }); });
    QObject::connect(DirectoryIconSetDeleteButton, &QPushButton::clicked, ctx,
                     [this] { run([this] { return structure_.DeleteIconSet(); }); });
    // The connection fields have their own changed mark, apart from that of the icon set, so
    // editing them enables Upload and leaves Update alone.
    for (QLineEdit* e : {WebServerEdit, UserNameEdit, UserPasswordEdit})
        QObject::connect(e, &QLineEdit::textEdited, ctx, [this] {
            readFields();
            structure_.ConnectionEdited();
            UploadIconsButton->setEnabled(true);
        });
    QObject::connect(UploadIconsButton, &QPushButton::clicked, ctx, [this] {
        // Switched off before anything else so that a second press cannot start another upload
        // while this one is running.
        UploadIconsButton->setEnabled(false);
        run([this] {
            HourglassCursor busy;
            // Shown while the upload runs; modal, so the window is drawn but takes no input.
            QProgressDialog progress(UploadIconsButton->window());
            progress.setObjectName("IconUploadProgress");
            progress.setWindowTitle("Icon Files File....");
            progress.setCancelButton(nullptr);
            progress.setWindowModality(Qt::ApplicationModal);
            // Qt would otherwise hold the dialog back for some seconds, and a short upload would
            // show nothing.
            progress.setMinimumDuration(0);
            // The callback holds a reference to the local dialog, so it is valid only inside this
            // step and is removed again below, before the dialog goes out of scope.
            structure_.OnUploadProgress = [&progress](const std::string& caption, int done, int total) {
                progress.setLabelText(platform::ui::toQt(caption));
                // A maximum of 0 would turn the bar into Qt's endless busy display, so an empty
                // upload counts as 1. The maximum is set before the value so that the value falls
                // within the new range.
                progress.setMaximum(std::max(total, 1));
                // For a modal dialog setValue also processes pending events. That keeps the window
                // painted although the upload holds up this handler until it is done.
                progress.setValue(done);
            };
            progress.show();
            structure_.UploadIcons();
            // Must come before the end of the step: a later call through the callback would reach
            // a dialog that no longer exists.
            structure_.OnUploadProgress = nullptr;
            // showStructure sets the Upload button from this flag right after the step, so the
            // button stays off until a connection field is edited again.
            structure_.ConnectionChanged = false;
            return true;
        });
    });
    return page;
}

// ---- Fields ----

void TDirectoryConfigPages::readFields() {
    // Without a graph there is nothing the fields could belong to, so the page state is left as it
    // is. showFields stops on the same test.
    if (editor_.Graph() == nullptr)
        return;
    // Each page is read only if it has been built; one widget stands for the whole page. Reading
    // the others' fields goes on regardless.
    if (GroupNameEdit != nullptr) {
        groups_.GroupName = cfgText(GroupNameEdit);
        groups_.GroupDesc = cfgText(GroupDescEdit);
    }
    if (ExternalEdits[0] != nullptr)
        for (int f = 0; f < TExternalCLIPage::kFieldCount; ++f)
            cli_.Fields[f] = cfgText(ExternalEdits[size_t(f)]);
    if (DirectoryConfigurationSubPageControl == nullptr)
        return;
    TDirectoryStructurePages& s = structure_;
    s.FullJobTitle = cfgText(DirectoryFullJobTitleEdit);
    s.JobCode = cfgText(DirectoryJobTitleEdit);
    s.RegionName = cfgText(DirectoryRegionNameEdit);
    s.RegionFilter = cfgText(RegionNameFilterEdit);
    s.BranchName = cfgText(DirectoryBranchNameEdit);
    s.BranchCode = cfgText(DirectoryBranchCodeEdit);
    // The combo row means something only against the choices it was filled from. run() therefore
    // reads the fields before the step, which may replace those choices, and refills the combos
    // after it.
    s.BranchRegion = cfgChosenIn(s.RegionChoices, DirectoryBranchRegionsComboBox->currentIndex());
    s.BranchRegionFilter = cfgText(BranchRegionFilterEdit);
    s.BranchFilter = cfgText(BranchFilterEdit);
    s.DeptName = cfgText(DirectoryDepartmentNameEdit);
    s.DeptNotes = cfgText(DirectoryDepartmentNotesEdit);
    s.DeptUrl = cfgText(DirectoryDepartmentURLEdit);
    s.DeptRegion = cfgChosenIn(s.RegionChoices, DirectoryDepartmentRegionsComboBox->currentIndex());
    s.DeptBranch = cfgChosenIn(s.DeptBranchChoices, DirectoryDepartmentBranchComboBox->currentIndex());
    s.DeptBranchFilter = cfgText(DeptBranchFilterEdit);
    s.DeptFilter = cfgText(DeptFilterEdit);
    s.IconSetName = cfgText(DirectoryIconSetNameEdit);
    for (int i = 0; i < 4; ++i)
        s.IconPaths[i] = cfgText(IconEdits[size_t(i)]);
    s.WebServer = cfgText(WebServerEdit);
    s.UserName = cfgText(UserNameEdit);
    // The password goes from the edit to the page state only. showStructure does not write it
    // back, so the edit is left alone by a refresh.
    s.Password = cfgText(UserPasswordEdit);
}

void TDirectoryConfigPages::showFields() {
    if (editor_.Graph() == nullptr)
        return;
    // Also guards callers that do not set loading_ themselves. Called from run(), it finds the
    // flag already true and puts true back, so the guard holds until run() ends it.
    const bool was = loading_;
    loading_ = true;
    showGroups();
    showExternalCLI();
    showStructure();
    loading_ = was;
}

void TDirectoryConfigPages::showStructure() {
    if (DirectoryConfigurationSubPageControl == nullptr)
        return;
    TDirectoryStructurePages& s = structure_;
    // Sorting comes before the selection is set, because the views are told a row number and RowOf
    // gives the right one only once the rows are in their final order.
    for (TEditorRows* rows :
         {&s.JobTitleRows, &s.RegionRows, &s.BranchRows, &s.DepartmentRows, &s.IconSetRows})
        s.SortList(*rows);
    // Selects the row of the object on show, or nothing for nullptr. Looking it up afresh keeps
    // the selection on the same object through sorting, filtering and deletion.
    const auto shown = [](platform::ui::TableView& view, const TEditorRows& rows, const void* object) {
        form_detail::selectOnly(view, object == nullptr ? -1 : rows.RowOf(object));
    };
    // Job titles.
    shown(*DirectoryJobTitlesListView, s.JobTitleRows, s.ShownJobTitle());
    cfgSetText(*DirectoryFullJobTitleEdit, s.FullJobTitle);
    cfgSetText(*DirectoryJobTitleEdit, s.JobCode);
    // The five forms share this pattern: details are open for a shown or a new entry, New is off
    // while a new entry is pending, Update needs a new or changed entry, and Delete needs an
    // existing one.
    DirectoryJobTitleDetailsGroupBox->setEnabled(s.ShownJobTitle() != nullptr || s.JobTitleNew);
    DirectoryJobTitleNewButton->setEnabled(!s.JobTitleNew);
    DirectoryJobTitleUpdateButton->setEnabled(s.JobTitleNew || s.JobTitleChanged);
    DirectoryJobTitleDeleteButton->setEnabled(s.ShownJobTitle() != nullptr && !s.JobTitleNew);
    // Regions.
    shown(*DirectoryRegionsListView, s.RegionRows, s.ShownRegion());
    cfgSetText(*DirectoryRegionNameEdit, s.RegionName);
    DirectoryRegionDetailsGroupBox->setEnabled(s.ShownRegion() != nullptr || s.RegionNew);
    DirectoryRegionNewButton->setEnabled(!s.RegionNew);
    DirectoryRegionUpdateButton->setEnabled(s.RegionNew || s.RegionChanged);
    DirectoryRegionDeleteButton->setEnabled(s.ShownRegion() != nullptr && !s.RegionNew);
    cfgSetText(*RegionNameFilterEdit, s.RegionFilter);
    RegionApplyFilterButton->setEnabled(!editor_detail::trimmed(s.RegionFilter).empty());
    // Branches.
    std::vector<std::string> regionCaptions;
    // The captions keep the order of RegionChoices, with "None" for its null entry, so a combo row
    // can be turned back into a region by position. Skipping an entry here would shift every later
    // choice. The department form uses the same captions.
    for (const TDirectoryRegion* r : s.RegionChoices)
        regionCaptions.push_back(r == nullptr ? "None" : r->RegionName);
    shown(*DirectoryBranchesListView, s.BranchRows, s.ShownBranch());
    cfgSetText(*DirectoryBranchNameEdit, s.BranchName);
    cfgSetText(*DirectoryBranchCodeEdit, s.BranchCode);
    cfgFillCombo(*DirectoryBranchRegionsComboBox, regionCaptions,
                 cfgIndexIn(s.RegionChoices, s.BranchRegion));
    // The current row is kept by number, not by queue, so after a move it may point to another
    // one; the move handlers select the right entries afterwards. If row 3 was current and only
    // three entries are left, none is current.
    const auto fillQueues = [](QListWidget& l, const std::vector<TQDXQueueDetails*>& queues) {
        const int current = l.currentRow();
        l.clear();
        for (const TQDXQueueDetails* q : queues)
            l.addItem(qt(editor_detail::trimmed(q->QueueName)));
        if (current >= 0 && current < l.count())
            l.setCurrentRow(current);
    };
    fillQueues(*AvailableQueuesListView, s.AvailableQueues);
    fillQueues(*SelectedQueuesListView, s.SelectedQueues);
    const bool branchOpen = s.ShownBranch() != nullptr || s.BranchNew;
    DirectoryBranchDetailsGroupBox->setEnabled(branchOpen);
    // Worked out after the refill above, since clearing the lists also clears their current row.
    AddQueueButton->setEnabled(branchOpen && AvailableQueuesListView->currentRow() >= 0);
    RemoveQueueButton->setEnabled(branchOpen && SelectedQueuesListView->currentRow() >= 0);
    DirectoryBranchNewButton->setEnabled(!s.BranchNew);
    DirectoryBranchUpdateButton->setEnabled(s.BranchNew || s.BranchChanged);
    DirectoryBranchDeleteButton->setEnabled(s.ShownBranch() != nullptr && !s.BranchNew);
    cfgSetText(*BranchRegionFilterEdit, s.BranchRegionFilter);
    cfgSetText(*BranchFilterEdit, s.BranchFilter);
    BranchApplyFilterButton->setEnabled(!editor_detail::trimmed(s.BranchFilter).empty() ||
                                        !editor_detail::trimmed(s.BranchRegionFilter).empty());
    // Departments.
    shown(*DirectoryDepartmentsListView, s.DepartmentRows, s.ShownDepartment());
    cfgSetText(*DirectoryDepartmentNameEdit, s.DeptName);
    cfgSetText(*DirectoryDepartmentNotesEdit, s.DeptNotes);
    cfgSetText(*DirectoryDepartmentURLEdit, s.DeptUrl);
    cfgFillCombo(*DirectoryDepartmentRegionsComboBox, regionCaptions,
                 cfgIndexIn(s.RegionChoices, s.DeptRegion));
    std::vector<std::string> branchCaptions;
    for (const TDirectoryBranch* b : s.DeptBranchChoices)
        branchCaptions.push_back(b == nullptr ? "None" : b->BranchName);
    // The branch captions follow DeptBranchChoices in the same way, which may be a different set
    // after another region was chosen.
    cfgFillCombo(*DirectoryDepartmentBranchComboBox, branchCaptions,
                 cfgIndexIn(s.DeptBranchChoices, s.DeptBranch));
    DirectoryDepartmentDetailsGroupBox->setEnabled(s.ShownDepartment() != nullptr || s.DeptNew);
    DirectoryDepartmentNewButton->setEnabled(!s.DeptNew);
    DirectoryDepartmentUpdateButton->setEnabled(s.DeptNew || s.DeptChanged);
    DirectoryDepartmentDeleteButton->setEnabled(s.ShownDepartment() != nullptr && !s.DeptNew);
    cfgSetText(*DeptBranchFilterEdit, s.DeptBranchFilter);
    cfgSetText(*DeptFilterEdit, s.DeptFilter);
    DeptApplyFilterButton->setEnabled(!editor_detail::trimmed(s.DeptFilter).empty() ||
                                      !editor_detail::trimmed(s.DeptBranchFilter).empty());
    std::vector<std::string> priorityCaptions;
    for (const TDirectoryBranch* b : s.PriorityBranchChoices)
        priorityCaptions.push_back(b == nullptr ? "None" : b->BranchName);
    cfgFillCombo(*DirDeptPriorityBranchesComboBox, priorityCaptions,
                 cfgIndexIn(s.PriorityBranchChoices, s.PriorityBranch));
    // Saved before clear(), which resets it. The number is restored if it still exists; moves and
    // drops then correct it to the row of the moved department.
    const int priorityRow = DirDeptPriorityListView->currentRow();
    DirDeptPriorityListView->clear();
    for (const TDirectoryDepartment* d : s.PriorityDepts)
        DirDeptPriorityListView->addItem(qt(d->DeptName));
    if (priorityRow >= 0 && priorityRow < DirDeptPriorityListView->count())
        DirDeptPriorityListView->setCurrentRow(priorityRow);
    // Read again because the old row may not have been restored. The list's own handler skips its
    // work while loading_ is set, so the move buttons have to be set here by the same rule.
    const int row = DirDeptPriorityListView->currentRow(), count = DirDeptPriorityListView->count();
    DirDeptMoveUpSpeedBtn->setEnabled(row > 0 && count > 1);
    DirDeptMoveDownSpeedBtn->setEnabled(row >= 0 && row < count - 1 && count > 1);
    DirDeptPriorityUpdateButton->setEnabled(s.PriorityChanged);
    // Icon sets.
    shown(*DirectoryIconSetsListView, s.IconSetRows, s.ShownIconSet());
    cfgSetText(*DirectoryIconSetNameEdit, s.IconSetName);
    for (int i = 0; i < 4; ++i)
        cfgSetText(*IconEdits[size_t(i)], s.IconPaths[i]);
    // At least four names are expected, one for each icon in the order of IconPaths, as the loop
    // below indexes them without a check.
    const std::vector<std::string> previews = s.PreviewFiles();
    for (size_t i = 0; i < 4; ++i) {
        const QPixmap icon(qt(previews[i]));
        IconImages[i]->setPixmap(icon.isNull() ? QPixmap() : icon.scaled(16, 16));
    }
    DirectoryIconSetDetailsGroupBox->setEnabled(s.ShownIconSet() != nullptr || s.IconSetNew);
    DirectoryIconSetNewButton->setEnabled(!s.IconSetNew);
    DirectoryIconSetUpdateButton->setEnabled(s.IconSetNew || s.IconSetChanged);
    // The page itself decides here whether the set may be deleted, where the other four forms only
    // ask if an entry is on show.
    DirectoryIconSetDeleteButton->setEnabled(s.IconSetDeletable() && !s.IconSetNew);
    cfgSetText(*WebServerEdit, s.WebServer);
    cfgSetText(*UserNameEdit, s.UserName);
    UploadIconsButton->setEnabled(s.ConnectionChanged);
}

// Called when a tab is opened: it picks the matching fill for the page and then refreshes the
// controls. A page that belongs to none of these tabs is ignored.
void TDirectoryConfigPages::PageEntered(QWidget* page) {
    if (editor_.Graph() == nullptr || page == nullptr)
        return;
    if (page == DirectoryConfigurationTabSheet) {
        // The outer tab has no content of its own, so the call is repeated for the current
        // sub-page. If there is none, the nullptr test above ends it.
        PageEntered(DirectoryConfigurationSubPageControl->currentWidget());
        return;
    }
    std::function<void()> fill;
    if (page == DirectoryGroupsTabSheet)
        fill = [this] { groups_.ShowDirectoryGroups(); };
    else if (page == ExternalCLITabSheet)
        fill = [this] { cli_.ShowExternalCLIPage(); };
    else if (page == DirectoryGeneralTabSheet)
        fill = [this] { structure_.ShowJobTitlesPage(); };
    else if (page == DirectoryRegionsTabSheet)
        fill = [this] { structure_.ShowRegionsPage(); };
    else if (page == DirectoryBranchesTabSheet)
        fill = [this] { structure_.ShowBranchesPage(); };
    else if (page == DirectoryDepartmentsTabSheet)
        fill = [this] { structure_.ShowDepartmentsPage(); };
    else if (page == DirectoryIconSetsTabSheet)
        fill = [this] {
            structure_.ShowIconSetsPage();
            // Cleared on every entry to the page, so a password has to be typed again after
            // leaving it. clear() does not send textEdited, so the connection is not marked as
            // changed by this.
            if (UserPasswordEdit != nullptr)
                UserPasswordEdit->clear();
        };
    if (!fill)
        return;
    const bool was = loading_;
    // Filling a page replaces its rows, and the views may report row changes while that happens.
    // The flag keeps those from being taken for choices by the user.
    loading_ = true;
    fill();
    // Unlike run(), nothing is read from the edits first: the fill sets the state and the controls
    // are only written. A focus request made by the fill is not carried out either, and the next
    // run() clears it.
    showFields();
    loading_ = was;
}

} // namespace admin
