// Showing a Qt-free list of lines in Qt: LineListModel adapts the list to QAbstractListModel,
// LineListView shows it with an owner-drawn delegate. Neither owns a line: the list does, and
// the view asks for a line only while it paints it. GUI thread only.
//
// The list (`Lines`) provides:
//   int Count() const;  a pointer Line(int) const;
//   void BeginPaint();  void EndPaint();  (lines removed meanwhile are freed at the end)
// and tells its `Observer` of every change as ui_observed_rows.h says.
#pragma once

#include "platform/ui_list_box.h"
#include "platform/ui_observed_rows.h"

#include <QAbstractListModel>
#include <QBasicTimer>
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

protected:
    void rowChanged(int row) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    }
};

template <class Lines, class Observer>
class LineListModel final : public ObservedRows<LineListModelBase, Lines, Observer> {
public:
    explicit LineListModel(Lines& lines, QObject* parent = nullptr)
        : ObservedRows<LineListModelBase, Lines, Observer>(lines, parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || lines() == nullptr ? 0 : lines()->Count();
    }
    // The view asks for the index of every row each time it lays the rows out (after every
    // insert or removal): one check of the row, without the general model's calls.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override {
        return column == 0 && !parent.isValid() && lines() != nullptr && row >= 0 && row < lines()->Count()
                   ? this->createIndex(row, 0)
                   : QModelIndex();
    }
    const void* lineAt(int row) const override {
        return lines() != nullptr && row >= 0 && row < lines()->Count() ? lines()->Line(row) : nullptr;
    }
    void beginPaint() override {
        if (lines() != nullptr)
            lines()->BeginPaint();
    }
    void endPaint() override {
        if (lines() != nullptr)
            lines()->EndPaint();
    }

private:
    Lines* lines() const { return this->rows(); }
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

    // Rows placed at row × itemHeight() by the view itself, for a single column of rows of one
    // height (no measured rows, wrapping, grid, spacing or alternating colours; scrolling by
    // item; setRowHidden is not followed). QListView lays every row out again and repaints the
    // whole viewport after each insert, removal or change of a row; this way a change costs
    // nothing for the rows off screen: the rows on screen below an insert or removal are moved by
    // their pixels, only those uncovered are drawn, a changed row is drawn only when on screen,
    // a paint draws only the rows its region meets, and the scroll bar is set once at the loop's
    // next turn. So a line's drawing must not depend on its row. Shown, scrolled, selected and
    // moved through as QListView does.
    void setRowsByIndex(bool on);

    // Paints `line` (row `row`) into `rect`; the background is already filled.
    std::function<void(QPainter&, const void* line, int row, const QRect& rect, ListItemState state)>
        onDrawLine;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    void doItemsLayout() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void timerEvent(QTimerEvent* event) override;

private:
    class Delegate;
    // Whether the rows are placed by index now (setRowsByIndex and a layout it can place).
    bool byIndex() const;
    int rowCount() const { return model_ != nullptr ? model_->rowCount() : 0; }
    // The rows whose rectangles (contents coordinates) meet `area`, first and last; false: none.
    bool rowsMeeting(const QRect& area, int& first, int& last) const;
    // A row's rectangle in contents coordinates.
    QRect rowRect(int row) const;
    // Rows from `row` down moved `by` rows (down, or up if negative) by an insert or removal:
    // moves those on screen and sets the scroll bar at the loop's next turn.
    void rowsShifted(int row, int by);
    // Sets the scroll bar now if a change left it to the loop's next turn.
    void settleGeometries();
    QBasicTimer geometries_;
    bool rowsByIndex_ = false;
    LineListModelBase* model_ = nullptr;
    int itemHeight_ = 16;
    std::function<int(int row)> measure_;
};

} // namespace platform::ui
