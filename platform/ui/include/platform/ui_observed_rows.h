// The observer side of the adapters that show a Qt-free list in Qt (LineListModel, TableModel):
// the list's before/after calls become the Qt model's. GUI thread only.
//
// The list (`Rows`) provides `void AddObserver(Observer*)` and `void RemoveObserver(Observer*)`
// and tells its `Observer` of every change, before and after, as Qt's models count rows:
//   BeginInsertLines(first, last) / EndInsertLines(), BeginRemoveLines(first, last) /
//   EndRemoveLines(), BeginMoveLine(from, to) / EndMoveLine() (the line at `from` ends up at
//   `to`), LineChanged(row), BeginResetLines() / EndResetLines(), and ListDestroyed() when it
//   goes away first.
#pragma once

#include <QAbstractItemModel>

namespace platform::ui {

// `Base` is the Qt model (a QAbstractItemModel) and has `void rowChanged(int row)`, which tells
// Qt's views that the cells of that row changed.
template <class Base, class Rows, class Observer> class ObservedRows : public Base, private Observer {
public:
    explicit ObservedRows(Rows& rows, QObject* parent = nullptr) : Base(parent), rows_(&rows) {
        rows.AddObserver(this);
    }
    ~ObservedRows() override {
        if (rows_ != nullptr)
            rows_->RemoveObserver(this);
    }
    ObservedRows(const ObservedRows&) = delete;
    ObservedRows& operator=(const ObservedRows&) = delete;

    // False once the list is gone.
    bool attached() const { return rows_ != nullptr; }

protected:
    // The list; null once it is gone.
    Rows* rows() const { return rows_; }

private:
    void BeginInsertLines(int first, int last) override { this->beginInsertRows(QModelIndex(), first, last); }
    void EndInsertLines() override { this->endInsertRows(); }
    void BeginRemoveLines(int first, int last) override { this->beginRemoveRows(QModelIndex(), first, last); }
    void EndRemoveLines() override { this->endRemoveRows(); }
    // Qt counts the destination before the move: a line moving down goes before row to + 1.
    void BeginMoveLine(int from, int to) override {
        this->beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    }
    void EndMoveLine() override { this->endMoveRows(); }
    void LineChanged(int row) override { this->rowChanged(row); }
    void BeginResetLines() override { this->beginResetModel(); }
    void EndResetLines() override { this->endResetModel(); }
    void ListDestroyed() override {
        this->beginResetModel();
        rows_ = nullptr;
        this->endResetModel();
    }

    Rows* rows_;
};

} // namespace platform::ui
