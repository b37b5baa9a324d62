/*
 * Wraps three Qt item views so that callers work with byte strings, row numbers and callback
 * members instead of Qt models and signals. ReportView reads from its own Model, which either
 * stores rows or asks the caller's functions for them, and its Selection can refuse a change of
 * row. Grid is an editable table whose filling_ flag separates changes made by code from those
 * made by the user. TreeView ties a caller's pointer to each node. In all three, onKeyDown sees a
 * key first and returns true to keep it from Qt.
 */
#include "platform/ui_views.h"

#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace platform::ui {

// ---------------------------------------------------------------------------------------------
// ReportView

class ReportView::Model : public QAbstractTableModel {
public:
    // The view is the QObject parent and so deletes the model, which keeps view_ valid for as long
    // as the view uses the model.
    explicit Model(ReportView& view) : QAbstractTableModel(&view), view_(view) {}

    // cells may be shorter than the list of columns; the missing ones read as empty. object is the
    // caller's pointer and is never deleted here.
    struct Row {
        std::vector<std::string> cells;
        void* object = nullptr;
    };

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid())
            return 0;
        // Whether ownerCell_ is set decides the mode: with it the count comes from setRowCount,
        // without it from the stored rows.
        return ownerCell_ ? ownerRows_ : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    // A row out of range gives an empty text in both modes, so ownerCell_ is never called for a
    // row that does not exist. The column is only checked for being negative before ownerCell_
    // gets it.
    std::string cellText(int row, int column) const {
        if (row < 0 || row >= rowCount() || column < 0)
            return {};
        if (ownerCell_)
            return ownerCell_(row, column);
        const auto& cells = rows_[static_cast<size_t>(row)].cells;
        return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                          : std::string();
    }

    // Views call this often while painting, and the callbacks for texts, tips and colours run from
    // here without any caching, so they should be quick and should not change the rows.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return toQt(cellText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return QVariant(columns_[static_cast<size_t>(index.column())].alignment.toInt());
        case Qt::ToolTipRole:
            if (view_.onInfoTip) {
                const std::string tip = view_.onInfoTip(index.row());
                if (!tip.empty())
                    return toQt(tip);
            }
            return {};
        case Qt::ForegroundRole:
        case Qt::BackgroundRole:
            if (view_.onRowColours) {
                // Negative means no colour of its own, so 0 is still a real colour. That is why
                // the values are wider than the 32 bits passed to toQColor. The callback fills
                // both colours each time, though only one is used per role.
                int64_t text = -1, back = -1;
                view_.onRowColours(index.row(), text, back);
                const int64_t c = role == Qt::ForegroundRole ? text : back;
                if (c >= 0)
                    return QBrush(toQColor(static_cast<uint32_t>(c)));
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
            return {};
        if (role == Qt::DisplayRole)
            return toQt(columns_[static_cast<size_t>(section)].caption);
        if (role == Qt::TextAlignmentRole)
            return QVariant(columns_[static_cast<size_t>(section)].alignment.toInt());
        return {};
    }

    // In owner mode the pointer comes from ownerObject_, which is optional; without it no row has
    // an object.
    void* object(int row) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        if (ownerCell_)
            return ownerObject_ ? ownerObject_(row) : nullptr;
        return rows_[static_cast<size_t>(row)].object;
    }

    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    ReportView& view_;
    std::vector<ReportColumn> columns_;
    std::vector<Row> rows_;
    // Doubles as the mode switch: while it is set, rows_ is not read.
    std::function<std::string(int, int)> ownerCell_;
    std::function<void*(int)> ownerObject_;
    int ownerRows_ = 0;
};

// Asks the view before the selected row changes; a refusal leaves selection and current row.
class ReportView::Selection : public QItemSelectionModel {
public:
    // Made a child of the view, which therefore deletes it.
    Selection(QAbstractItemModel* model, ReportView& view) : QItemSelectionModel(model, &view), view_(view) {}

    void select(const QModelIndex& index, SelectionFlags command) override {
        if (allowed(index.isValid() ? index.row() : -1, command))
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override {
        // An empty selection stands for no row and is passed on as -1, as is one without any
        // selectable cell, since value(0) then yields an invalid index.
        const int to = selection.isEmpty() ? -1 : selection.indexes().value(0).row();
        if (allowed(to, command))
            QItemSelectionModel::select(selection, command);
    }

private:
    // Lets a command through without asking when it changes nothing: selecting row 2 while row 2
    // is selected is silent. Deselecting that same row does change something, so the callback is
    // asked even though from equals to.
    bool allowed(int to, SelectionFlags command) {
        if (!view_.onSelectionChanging || command == NoUpdate)
            return true;
        const int from = view_.selectedRow();
        if (from == to && !(command & Deselect))
            return true;
        return view_.onSelectionChanging(from, to);
    }
    ReportView& view_;
};

// The order matters. setModel installs a default selection model, which setSelectionModel then
// replaces, so the connection to selectionChanged must come after both or it would listen to the
// discarded one.
ReportView::ReportView(const std::string& name, QWidget* parent)
    : QTreeView(parent), model_(new Model(*this)) {
    setObjectName(toQt(name));
    setModel(model_);
    setSelectionModel(new Selection(model_, *this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets Qt measure one row and use its height for the rest, which keeps long lists quick; rows
    // must therefore all be equally high.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this the header does not emit sectionClicked, and onColumnClick would not be called.
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (onColumnClick)
            onColumnClick(column);
    });
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (onSelectionChanged)
            onSelectionChanged(selectedRow());
    });
    QObject::connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (onDoubleClick && i.isValid())
            onDoubleClick(i.row());
    });
}

ReportView::~ReportView() = default;

// Replaces the columns but keeps the rows. Widths and hidden states are applied after the reset,
// because the header has no sections for the new columns until the model has announced them.
void ReportView::setColumns(const std::vector<ReportColumn>& columns) {
    model_->beginResetModel();
    model_->columns_ = columns;
    model_->endResetModel();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        header()->resizeSection(i, columns[static_cast<size_t>(i)].width);
        setColumnHidden(i, columns[static_cast<size_t>(i)].hidden);
    }
}

int ReportView::columnCount() const {
    return static_cast<int>(model_->columns_.size());
}
// Throws std::out_of_range for a bad index, while the column setters ignore one.
const ReportColumn& ReportView::column(int index) const {
    return model_->columns_.at(static_cast<size_t>(index));
}

void ReportView::setColumnCaption(int index, const std::string& caption) {
    if (index < 0 || index >= columnCount())
        return;
    model_->columns_[static_cast<size_t>(index)].caption = caption;
    emit model_->headerDataChanged(Qt::Horizontal, index, index);
}

// The state is kept in two places, the stored column that column() returns and Qt's header, and
// both must change together.
void ReportView::setColumnHiddenState(int index, bool hidden) {
    if (index < 0 || index >= columnCount())
        return;
    model_->columns_[static_cast<size_t>(index)].hidden = hidden;
    setColumnHidden(index, hidden);
}

int ReportView::addRow(const std::vector<std::string>& cells, void* object) {
    insertRow(rowCount(), cells, object);
    return rowCount() - 1;
}

void ReportView::insertRow(int row, const std::vector<std::string>& cells, void* object) {
    // Brings the row into range, as beginInsertRows needs a real position: with three rows, 9
    // becomes 3 and appends, while -1 becomes 0.
    row = std::max(0, std::min(row, static_cast<int>(model_->rows_.size())));
    model_->beginInsertRows({}, row, row);
    model_->rows_.insert(model_->rows_.begin() + row, Model::Row{cells, object});
    model_->endInsertRows();
}

// Does nothing in owner mode, where the rows belong to the caller. The row's object is not
// deleted.
void ReportView::removeRow(int row) {
    if (model_->ownerCell_ || row < 0 || row >= static_cast<int>(model_->rows_.size()))
        return;
    model_->beginRemoveRows({}, row, row);
    model_->rows_.erase(model_->rows_.begin() + row);
    model_->endRemoveRows();
}

// Works in both modes. The owner functions stay installed, so in owner mode the list remains empty
// until setRowCount is called again.
void ReportView::clearRows() {
    model_->beginResetModel();
    model_->rows_.clear();
    model_->ownerRows_ = 0;
    model_->endResetModel();
}

void ReportView::setCell(int row, int column, const std::string& text) {
    if (model_->ownerCell_ || row < 0 || row >= static_cast<int>(model_->rows_.size()) || column < 0)
        return;
    auto& cells = model_->rows_[static_cast<size_t>(row)].cells;
    // Fills the gap with empty cells: setting column 3 of a row with one cell leaves it with four,
    // the two in between empty.
    if (cells.size() <= static_cast<size_t>(column))
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
    const QModelIndex i = model_->index(row, column);
    emit model_->dataChanged(i, i);
}

void* ReportView::rowObject(int row) const {
    return model_->object(row);
}

// Searches from the top and returns the first match, so an object used by two rows gives the upper
// one. In owner mode this may call ownerObject_ for every row.
int ReportView::rowOfObject(const void* object) const {
    for (int r = 0; r < rowCount(); ++r)
        if (model_->object(r) == object)
            return r;
    return -1;
}

// Switches to owner mode and drops the stored rows. The count starts at 0, so call setRowCount
// afterwards or nothing is shown. An empty cell function switches back to stored rows.
void ReportView::setOwnerData(std::function<std::string(int, int)> cell, std::function<void*(int)> object) {
    model_->beginResetModel();
    model_->rows_.clear();
    model_->ownerCell_ = std::move(cell);
    model_->ownerObject_ = std::move(object);
    model_->ownerRows_ = 0;
    model_->endResetModel();
}

// Takes effect in owner mode only, as stored rows count themselves. The reset emits no
// selectionChanged, so onSelectionChanged does not report a selection lost this way; a caller that
// follows the selection has to look again.
void ReportView::setRowCount(int rows) {
    model_->beginResetModel();
    model_->ownerRows_ = std::max(0, rows);
    model_->endResetModel();
}

// Has the cells read again without a reset, so the selection and the scroll position stay. Use it
// when the contents changed but the number of rows did not.
void ReportView::refreshRows() {
    if (rowCount() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(rowCount() - 1, columnCount() - 1));
}

int ReportView::rowCount() const {
    return model_->rowCount();
}
std::string ReportView::cell(int row, int column) const {
    return model_->cellText(row, column);
}

int ReportView::selectedRow() const {
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

std::vector<int> ReportView::selectedRows() const {
    std::vector<int> out;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        out.push_back(i.row());
    // Sorted because Qt does not promise to list selected rows from top to bottom.
    std::sort(out.begin(), out.end());
    return out;
}

// A row out of range, such as -1, clears the selection. Changes made here also pass through
// Selection, so onSelectionChanging can refuse them as it does a click.
void ReportView::setSelectedRow(int row) {
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    // The index names column 0 only; the Rows flag extends the selection to the whole row, which
    // selectedRows needs in order to report it.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

void ReportView::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(*e)) {
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Grid

class Grid::ComboDelegate : public QStyledItemDelegate {
public:
    ComboDelegate(QObject* parent, std::vector<std::string> choices)
        : QStyledItemDelegate(parent), choices_(std::move(choices)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("GridCombo"));
        for (const auto& c : choices_)
            box->addItem(toQt(c));
        box->setMaxVisibleItems(6);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // findText gives -1 for a text that is not among the choices, and the box then opens with
        // nothing chosen.
        box->setCurrentIndex(box->findText(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // Writing through the model makes the table emit itemChanged, so a choice reaches
        // onSetEditText just like typed text.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    std::vector<std::string> choices_;
};

Grid::Grid(const std::string& name, QWidget* parent) : QTableWidget(parent) {
    setObjectName(toQt(name));
    setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires when code sets a text or a colour. filling_ is raised around
        // those calls so that only the user's edits are reported.
        if (!filling_ && onSetEditText)
            onSetEditText(item->row(), item->column(), fromQt(item->text()));
    });
    QObject::connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (onButtonClick &&
            std::find(buttonColumns_.begin(), buttonColumns_.end(), column) != buttonColumns_.end())
            onButtonClick(row, column);
    });
    // Qt reports the new cell after the move, so a refusal is carried out by moving back. filling_
    // is raised meanwhile, or the move back would ask onSelectCell again. A negative row means
    // there is no current cell, and nothing is asked.
    QObject::connect(this, &QTableWidget::currentCellChanged, this,
                     [this](int row, int column, int oldRow, int oldColumn) {
                         if (filling_ || !onSelectCell || row < 0 || onSelectCell(row, column))
                             return;
                         filling_ = true;
                         setCurrentCell(oldRow, oldColumn);
                         filling_ = false;
                     });
}

void Grid::setSize(int rows, int columns) {
    setRowCount(rows);
    setColumnCount(columns);
}

// Items are made on first use, and the table owns them once setItem has taken them. The cell must
// lie within the size given to setSize.
void Grid::setCell(int row, int column, const std::string& text) {
    filling_ = true;
    QTableWidgetItem* i = item(row, column);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(row, column, i);
    }
    i->setText(toQt(text));
    filling_ = false;
}

std::string Grid::cell(int row, int column) const {
    const QTableWidgetItem* i = item(row, column);
    // A cell that was never filled has no item and reads as empty.
    return i ? fromQt(i->text()) : std::string();
}

void Grid::setCellColours(int row, int column, int64_t textColour, int64_t backColour) {
    // Done before filling_ is raised, because setCell lowers the flag when it returns; the colour
    // changes below would then be reported as edits.
    if (!item(row, column))
        setCell(row, column, {});
    filling_ = true;
    QTableWidgetItem* i = item(row, column);
    // An empty brush removes an earlier colour, so the cell goes back to the view's own.
    i->setForeground(textColour >= 0 ? QBrush(toQColor(static_cast<uint32_t>(textColour))) : QBrush());
    i->setBackground(backColour >= 0 ? QBrush(toQColor(static_cast<uint32_t>(backColour))) : QBrush());
    filling_ = false;
}

void Grid::setColumnCaption(int column, const std::string& caption) {
    // The table takes ownership of the heading item, but only for a column it has, so call setSize
    // first.
    setHorizontalHeaderItem(column, new QTableWidgetItem(toQt(caption)));
}

void Grid::setComboColumn(int column, const std::vector<std::string>& choices) {
    // A view does not own the delegate of a column, so the grid is made its parent and deletes it.
    setItemDelegateForColumn(column, new ComboDelegate(this, choices));
}

void Grid::setButtonColumn(int column) {
    buttonColumns_.push_back(column);
}

// Button columns never open an editor, so a click there is left to onButtonClick. With
// NoEditTriggers, Qt merely offers an event to the delegate and opens no editor, so onCanEdit is
// not asked then.
bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (std::find(buttonColumns_.begin(), buttonColumns_.end(), index.column()) != buttonColumns_.end())
        return false;
    if (onCanEdit && trigger != NoEditTriggers && !onCanEdit(index.row(), index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void Grid::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(*e)) {
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// TreeView

namespace {
constexpr int kNodeDataRole = Qt::UserRole + 1;
}

TreeView::TreeView(const std::string& name, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(toQt(name));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
                         // now is null when no node is current any more, so onChange must cope
                         // with that.
                         if (onChange)
                             onChange(now);
                     });
}

// A null parent makes a top-level node. The payload stays the caller's: it is stored as a number
// and never deleted. An imageIndex outside images_, such as -1, leaves the node without an icon.
QTreeWidgetItem* TreeView::addNode(QTreeWidgetItem* parent, const std::string& text, void* payload,
                                   int imageIndex) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, toQt(text));
    node->setData(0, kNodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(payload)));
    if (imageIndex >= 0 && imageIndex < static_cast<int>(images_.size()))
        node->setIcon(0, images_[static_cast<size_t>(imageIndex)]);
    return node;
}

void* TreeView::nodeData(const QTreeWidgetItem* node) {
    // A node that never got a payload yields 0 here, and so a null pointer.
    return node ? reinterpret_cast<void*>(node->data(0, kNodeDataRole).value<quintptr>()) : nullptr;
}

std::string TreeView::nodeText(const QTreeWidgetItem* node) {
    return node ? fromQt(node->text(0)) : std::string();
}

// Null leaves no node current, which onChange hears about if one was current before.
void TreeView::setSelectedNode(QTreeWidgetItem* node) {
    setCurrentItem(node);
    if (node)
        scrollToItem(node);
}

void TreeView::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(*e)) {
        e->accept();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

} // namespace platform::ui
