/*
 * Adapts a table of byte-string cells to Qt's model and view classes. A derived model supplies the
 * counts, the cell texts and the headings; the base turns them into Qt roles, flags and signals,
 * guided by a setup per column that says whether it is editable or a check box. Painting reads
 * through data and flags, and an edit goes through setData to setCellText. TableView adds
 * whole-row, single selection and reports rows as plain numbers.
 */
#include "platform/ui_table_view.h"

#include "platform/ui_text.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace platform::ui {

void TableModelBase::setColumnEditable(int column, bool editable) {
    if (column < 0)
        return;
    setupFor(column).editable = editable;
    columnChanged(column);
}

bool TableModelBase::columnEditable(int column) const {
    const Column* setup = setupOf(column);
    return setup != nullptr && setup->editable;
}

void TableModelBase::setCheckColumn(int column, const std::string& ticked, const std::string& unticked) {
    if (column < 0)
        return;
    Column& setup = setupFor(column);
    setup.check = true;
    setup.ticked = ticked;
    setup.unticked = unticked;
    columnChanged(column);
}

void TableModelBase::columnChanged(int column) {
    // A grid shown already shows the cells of that column anew.
    const int rows = rowCount();
    // dataChanged needs valid indexes, so nothing is sent while the table has no rows or lacks the
    // column. The setup is kept all the same and applies once the column exists.
    if (rows > 0 && column < columnCount())
        emit dataChanged(index(0, column), index(rows - 1, column));
}

const TableModelBase::Column* TableModelBase::setupOf(int column) const {
    return column >= 0 && static_cast<size_t>(column) < columns_.size()
               ? &columns_[static_cast<size_t>(column)]
               : nullptr;
}

// Grows the list on demand: column 4 on an empty list makes five entries. Growing can move the
// entries, so a reference obtained earlier must not be used after another call.
TableModelBase::Column& TableModelBase::setupFor(int column) {
    const auto at = static_cast<size_t>(column);
    if (at >= columns_.size())
        columns_.resize(at + 1);
    return columns_[at];
}

QVariant TableModelBase::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index))
        return {};
    const Column* setup = setupOf(index.column());
    // A check column yields a box and no text. Any cell text that differs from ticked counts as
    // unticked, not just the text set for unticked.
    if (setup != nullptr && setup->check) {
        if (role != Qt::CheckStateRole)
            return {};
        return static_cast<int>(cellText(index.row(), index.column()) == setup->ticked ? Qt::Checked
                                                                                       : Qt::Unchecked);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return toQt(cellText(index.row(), index.column()));
}

bool TableModelBase::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkIndex(index) || !columnEditable(index.column()))
        return false;
    // Never null here, because columnEditable has just found a setup for this column.
    const Column& setup = *setupOf(index.column());
    if (setup.check) {
        if (role != Qt::CheckStateRole)
            return false;
        return setCellText(index.row(), index.column(),
                           value.toInt() == Qt::Checked ? setup.ticked : setup.unticked);
    }
    return role == Qt::EditRole && setCellText(index.row(), index.column(), fromQt(value.toString()));
}

Qt::ItemFlags TableModelBase::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (columnEditable(index.column()))
        flags |= setupOf(index.column())->check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant TableModelBase::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headings, and roles other than the text, get Qt's own defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnCount())
        return {};
    return toQt(heading(section));
}

// The row must exist; only the number of columns is checked.
void TableModelBase::rowChanged(int row) {
    const int columns = columnCount();
    if (columns > 0)
        emit dataChanged(index(row, 0), index(row, columns - 1));
}

TableView::TableView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// Keeps the typed pointer in step with Qt's own, so change models here and not through setModel.
// The view does not take ownership of the model.
void TableView::setTableModel(TableModelBase* model) {
    model_ = model;
    setModel(model);
}

int TableView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::vector<int> TableView::selectedRows() const {
    std::vector<int> rows;
    // There is no selection model until a model has been set.
    if (selectionModel() == nullptr)
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt promises no particular order for the selected rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace platform::ui
