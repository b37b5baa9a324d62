// Showing a Qt-free list of lines in Qt: LineListModel adapts the list to QAbstractListModel,
// LineListView shows it with an owner-drawn delegate. Neither owns a line: the list does, and
// the view asks for a line only while it paints it. GUI thread only.
//
// The list (`Lines`) provides:
//   int Count() const;  a pointer Line(int) const;
//   void AddObserver(Observer*);  void RemoveObserver(Observer*);
//   void BeginPaint();  void EndPaint();  (lines removed meanwhile are freed at the end)
// and tells its `Observer` (whose functions the adapter overrides) of every change, before and
// after, as Qt's models count rows.
#pragma once

#include "platform/ui_list_box.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>

namespace platform::ui {

// The role whose data is the line shown in a row (a void*; none for a row that is gone).
inline constexpr int kLineRole = Qt::UserRole + 1;

class LineListModelBase : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The line of a row; null outside the list.
    virtual const void* lineAt(int row) const = 0;
    // Around a paint: a line removed while it is painted stays until the paint ends.
    virtual void beginPaint() = 0;
    virtual void endPaint() = 0;
};

template <class Lines, class Observer>
class LineListModel final : public LineListModelBase, private Observer {
public:
    explicit LineListModel(Lines& lines, QObject* parent = nullptr)
        : LineListModelBase(parent), lines_(&lines) {
        lines.AddObserver(this);
    }
    ~LineListModel() override {
        if (lines_ != nullptr)
            lines_->RemoveObserver(this);
    }

    // False once the list is gone.
    bool attached() const { return lines_ != nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || lines_ == nullptr ? 0 : lines_->Count();
    }
    const void* lineAt(int row) const override {
        return lines_ != nullptr && row >= 0 && row < lines_->Count() ? lines_->Line(row) : nullptr;
    }
    void beginPaint() override {
        if (lines_ != nullptr)
            lines_->BeginPaint();
    }
    void endPaint() override {
        if (lines_ != nullptr)
            lines_->EndPaint();
    }

private:
    void BeginInsertLines(int first, int last) override { beginInsertRows(QModelIndex(), first, last); }
    void EndInsertLines() override { endInsertRows(); }
    void BeginRemoveLines(int first, int last) override { beginRemoveRows(QModelIndex(), first, last); }
    void EndRemoveLines() override { endRemoveRows(); }
    // Qt counts the destination before the move: a line moving down goes before row to + 1.
    void BeginMoveLine(int from, int to) override {
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    }
    void EndMoveLine() override { endMoveRows(); }
    void LineChanged(int row) override {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    }
    void BeginResetLines() override { beginResetModel(); }
    void EndResetLines() override { endResetModel(); }
    void ListDestroyed() override {
        beginResetModel();
        lines_ = nullptr;
        endResetModel();
    }

    Lines* lines_;
};

// A single-column list view of a LineListModel, rows of one height, painted by onDrawLine.
class LineListView : public QListView {
public:
    explicit LineListView(QWidget* parent = nullptr);
    ~LineListView() override;

    // The view does not own the model.
    void setLineModel(LineListModelBase* model);
    LineListModelBase* lineModel() const { return model_; }

    void setItemHeight(int pixels);
    int itemHeight() const { return itemHeight_; }
    // Rows of their own heights: `measure` gives the height of a row (none: every row is
    // itemHeight() high). remeasure() asks again for every row.
    void setMeasureLine(std::function<int(int row)> measure);
    void remeasure();

    // The selected row (-1: none); setting it scrolls it into view.
    int itemIndex() const;
    void setItemIndex(int row);
    // The first row shown.
    int topIndex() const;
    void setTopIndex(int row);
    // Whole rows that fit in the viewport.
    int visibleLines() const;
    QRect itemRect(int row) const;
    // Repaints one row.
    void invalidateLine(int row);

    // Paints `line` (row `row`) into `rect`; the background is already filled.
    std::function<void(QPainter&, const void* line, int row, const QRect& rect, ListItemState state)>
        onDrawLine;

private:
    class Delegate;
    LineListModelBase* model_ = nullptr;
    int itemHeight_ = 16;
    std::function<int(int row)> measure_;
};

} // namespace platform::ui
