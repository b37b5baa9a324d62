// Showing a Qt-free table of rows in a grid: TableModel adapts the rows to QAbstractTableModel,
// with the cells the grid lets edit, and TableView shows it. Neither owns a row: the rows' model
// does, and the grid asks for a cell's text only while it shows it. GUI thread only.
//
// The rows (`Rows`) provide:
//   int Count() const;  int ColumnCount() const;
//   std::string Heading(int column) const;
//   std::string CellText(int row, int column) const;      8-bit texts
//   bool SetCellText(int row, int column, const std::string& text);
//     false refuses the edit and leaves the cell; a cell set tells the observers LineChanged(row)
// and tell their `Observer` of every change as ui_observed_rows.h says (a change of the columns
// is a reset).
#pragma once

#include "platform/ui_observed_rows.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <string>
#include <vector>

namespace platform::ui {

// Cells are read-only unless their column is made editable. A check-box column shows its cells
// as boxes: ticked for the `ticked` text, clear for any other, and a click writes `ticked` or
// `unticked` into the cell.
class TableModelBase : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumnEditable(int column, bool editable);
    bool columnEditable(int column) const;
    void setCheckColumn(int column, const std::string& ticked, const std::string& unticked);

    // The text of a cell; empty outside the rows.
    virtual std::string cellText(int row, int column) const = 0;

protected:
    virtual bool setCellText(int row, int column, const std::string& text) = 0;
    virtual std::string heading(int column) const = 0;
    void rowChanged(int row);

private:
    struct Column {
        bool editable = false;
        bool check = false;
        std::string ticked, unticked;
    };
    const Column* setupOf(int column) const;
    Column& setupFor(int column);
    void columnChanged(int column);
    std::vector<Column> columns_;
};

template <class Rows, class Observer>
class TableModel final : public ObservedRows<TableModelBase, Rows, Observer> {
public:
    explicit TableModel(Rows& rows, QObject* parent = nullptr)
        : ObservedRows<TableModelBase, Rows, Observer>(rows, parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || this->rows() == nullptr ? 0 : this->rows()->Count();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || this->rows() == nullptr ? 0 : this->rows()->ColumnCount();
    }
    std::string cellText(int row, int column) const override {
        return inside(row, column) ? this->rows()->CellText(row, column) : std::string();
    }

private:
    bool setCellText(int row, int column, const std::string& text) override {
        return inside(row, column) && this->rows()->SetCellText(row, column, text);
    }
    std::string heading(int column) const override {
        return this->rows() != nullptr && column >= 0 && column < this->rows()->ColumnCount()
                   ? this->rows()->Heading(column)
                   : std::string();
    }
    bool inside(int row, int column) const {
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
    }
};

// A grid of a TableModel: whole rows are selected (one unless the selection mode says more), and
// an editable cell is edited on a double click, on F2 or by typing into it.
class TableView : public QTableView {
public:
    explicit TableView(QWidget* parent = nullptr);

    // The view does not own the model.
    void setTableModel(TableModelBase* model);
    TableModelBase* tableModel() const { return model_; }

    // The current row (-1: none) and the selected rows in ascending order.
    int currentRow() const;
    std::vector<int> selectedRows() const;

private:
    TableModelBase* model_ = nullptr;
};

} // namespace platform::ui
