#include "platform/ui_line_view.h"

#include "owner_draw.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace platform::ui {

QVariant LineListModelBase::data(const QModelIndex& index, int role) const {
    if (role != kLineRole || !index.isValid())
        return {};
    const void* line = lineAt(index.row());
    return line == nullptr ? QVariant() : QVariant::fromValue(const_cast<void*>(line));
}

QHash<int, QByteArray> LineListModelBase::roleNames() const {
    return {{kLineRole, "line"}};
}

class LineListView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(LineListView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        LineListModelBase* model = view_.model_;
        if (model == nullptr)
            return;
        const ListItemState state = beginOwnerDrawnRow(*painter, option);
        // The line is asked for now, not kept: a row removed since the paint began shows nothing.
        model->beginPaint();
        if (const void* line = model->lineAt(index.row()); line != nullptr && view_.onDrawLine)
            view_.onDrawLine(*painter, line, index.row(), option.rect, state);
        model->endPaint();
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int height = view_.measure_ ? view_.measure_(index.row()) : view_.itemHeight_;
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height > 0 ? height : 1);
    }

private:
    LineListView& view_;
};

LineListView::LineListView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new Delegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    itemHeight_ = fontMetrics().height() + 2;
}

LineListView::~LineListView() = default;

void LineListView::setLineModel(LineListModelBase* model) {
    model_ = model;
    setModel(model);
}

void LineListView::setItemHeight(int pixels) {
    itemHeight_ = pixels > 0 ? pixels : 1;
    scheduleDelayedItemsLayout();
}

void LineListView::setMeasureLine(std::function<int(int row)> measure) {
    measure_ = std::move(measure);
    setUniformItemSizes(!measure_);
    scheduleDelayedItemsLayout();
}

void LineListView::remeasure() {
    scheduleDelayedItemsLayout();
}

int LineListView::itemIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel() && selectionModel()->isSelected(current) ? current.row()
                                                                                          : -1;
}

void LineListView::setItemIndex(int row) {
    if (model_ == nullptr)
        return;
    if (row < 0 || row >= model_->rowCount()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex wanted = model_->index(row);
    setCurrentIndex(wanted);
    scrollTo(wanted);
}

int LineListView::topIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void LineListView::setTopIndex(int row) {
    if (model_ != nullptr && row >= 0 && row < model_->rowCount())
        scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

int LineListView::visibleLines() const {
    return itemHeight_ > 0 ? viewport()->height() / itemHeight_ : 0;
}

QRect LineListView::itemRect(int row) const {
    return model_ != nullptr && row >= 0 && row < model_->rowCount() ? visualRect(model_->index(row))
                                                                     : QRect();
}

void LineListView::invalidateLine(int row) {
    if (const QRect rect = itemRect(row); !rect.isEmpty())
        viewport()->update(rect);
}

// Rows by index. The geometry below is QListView's for one column of rows of one height
// scrolled by item (its list mode with uniform item sizes), worked out from the row and the row
// height instead of a position kept for every row; the tests hold the two side by side.

void LineListView::setRowsByIndex(bool on) {
    rowsByIndex_ = on;
    // Either way the geometry is laid anew: QListView's positions are stale while it is on.
    scheduleDelayedItemsLayout();
}

bool LineListView::byIndex() const {
    return rowsByIndex_ && model_ != nullptr && !measure_ && viewMode() == ListMode &&
           flow() == TopToBottom && !isWrapping() && spacing() == 0 && !gridSize().isValid() &&
           verticalScrollMode() == ScrollPerItem && !alternatingRowColors() && rootIndex() == QModelIndex() &&
           modelColumn() == 0;
}

QRect LineListView::rowRect(int row) const {
    return {0, row * itemHeight_, viewport()->width(), itemHeight_};
}

bool LineListView::rowsMeeting(const QRect& area, int& first, int& last) const {
    const int count = rowCount();
    const QRect a = area.normalized();
    if (count == 0 || a.right() < 0 || a.bottom() < 0 || a.top() > count * itemHeight_)
        return false;
    first = std::clamp(a.top() < 0 ? 0 : a.top() / itemHeight_, 0, count - 1);
    last = std::min(count - 1, a.bottom() / itemHeight_);
    return first <= last;
}

QRect LineListView::visualRect(const QModelIndex& index) const {
    if (!byIndex())
        return QListView::visualRect(index);
    const_cast<LineListView*>(this)->executeDelayedItemsLayout();
    if (!index.isValid() || index.parent().isValid() || index.column() != 0 || index.row() >= rowCount())
        return {};
    return rowRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex LineListView::indexAt(const QPoint& point) const {
    if (!byIndex())
        return QListView::indexAt(point);
    const_cast<LineListView*>(this)->executeDelayedItemsLayout();
    int first = 0, last = 0;
    if (!rowsMeeting(QRect(point.x() + horizontalOffset(), point.y() + verticalOffset(), 1, 1), first, last))
        return {};
    const QModelIndex index = model_->index(last);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void LineListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!byIndex()) {
        QListView::scrollTo(index, hint);
        return;
    }
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return;
    settleGeometries();
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible && rect.top() < area.top())
        hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom())
        hint = PositionAtBottom;
    const int row = index.row();
    // The rows that end on screen with this one at the bottom.
    const int shown = std::min(row, std::max(0, area.height() / itemHeight_ - 1)) + 1;
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop)
        value = row;
    else if (hint == PositionAtBottom)
        value = row - shown + 1;
    else if (hint == PositionAtCenter)
        value = row - shown / 2;
    verticalScrollBar()->setValue(value);
}

void LineListView::doItemsLayout() {
    if (byIndex())
        QAbstractItemView::doItemsLayout();
    else
        QListView::doItemsLayout();
}

void LineListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    if (!byIndex()) {
        QListView::rowsInserted(parent, start, end);
        return;
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsShifted(start, end - start + 1);
}

void LineListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    if (!byIndex()) {
        QListView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    rowsShifted(start, start - end - 1);
}

void LineListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // QListView lays every row out again for a change, in case a row's size changed; rows of one
    // height placed by index stand where they stood, so only the rows changed are drawn anew.
    if (byIndex())
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

void LineListView::rowsShifted(int row, int by) {
    const QRect area = viewport()->rect();
    const int top = std::max(area.top(), rowRect(row).top() - verticalOffset());
    if (top <= area.bottom()) {
        const QRect below(area.left(), top, area.width(), area.bottom() - top + 1);
        // The rows on screen below move by whole rows: Qt moves their pixels (and what is still
        // to be repainted among them) and repaints only the rows uncovered. With a single
        // selection the view has taken the current line off removed rows before this; otherwise
        // the selection model does it afterwards, marking the new current line where it stood
        // before the move, so those rows are drawn anew.
        if (selectionMode() == SingleSelection)
            viewport()->scroll(0, by * itemHeight_, below);
        else
            viewport()->update(below);
    }
    // The rows removed are still counted now: the bar is set once they are gone.
    if (!geometries_.isActive())
        geometries_.start(0, this);
}

void LineListView::settleGeometries() {
    if (geometries_.isActive()) {
        geometries_.stop();
        updateGeometries();
    }
}

void LineListView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != geometries_.timerId()) {
        QListView::timerEvent(event);
        return;
    }
    geometries_.stop();
    if (byIndex())
        updateGeometries();
}

void LineListView::scrollContentsBy(int dx, int dy) {
    if (!byIndex()) {
        QListView::scrollContentsBy(dx, dy);
        return;
    }
    // The vertical bar counts rows.
    QAbstractItemView::scrollContentsBy(dx, dy * itemHeight_);
}

int LineListView::horizontalOffset() const {
    if (!byIndex())
        return QListView::horizontalOffset();
    return isRightToLeft() ? -horizontalScrollBar()->value() : horizontalScrollBar()->value();
}

int LineListView::verticalOffset() const {
    if (!byIndex())
        return QListView::verticalOffset();
    return verticalScrollBar()->value() * itemHeight_;
}

void LineListView::updateGeometries() {
    if (!byIndex()) {
        QListView::updateGeometries();
        return;
    }
    const int count = rowCount();
    QScrollBar* bar = verticalScrollBar();
    if (geometry().isEmpty() || count == 0) {
        bar->setRange(0, 0); // the steps are left as they were
    } else {
        // A step for each row and one for the end; all of them a page while every row fits.
        const int height = viewport()->height();
        const int page = count * itemHeight_ <= height ? count + 1 : height / itemHeight_;
        bar->setSingleStep(1);
        bar->setPageStep(page);
        bar->setRange(0, count - page);
    }
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    // Shows or hides the bars now, as QListView does, so the viewport has its size at once.
    setViewportMargins(viewportMargins());
}

QModelIndex LineListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (!byIndex())
        return QListView::moveCursor(cursorAction, modifiers);
    executeDelayedItemsLayout();
    const int count = rowCount();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return count > 0 ? model_->index(0) : QModelIndex();
    const int row = current.row();
    const int height = viewport()->height();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return row > 0 ? model_->index(row - 1) : current;
    case MoveDown:
    case MoveNext:
        return row + 1 < count ? model_->index(row + 1) : current;
    case MoveHome:
        return model_->index(0);
    case MoveEnd:
        return model_->index(count - 1);
    case MovePageUp:
    case MovePageDown: {
        // A page less one row, as QListView moves through rows of one height.
        if (itemHeight_ >= height)
            return moveCursor(cursorAction == MovePageUp ? MoveUp : MoveDown, modifiers);
        const int step = height / itemHeight_ - 1;
        return model_->index(cursorAction == MovePageUp ? std::max(0, row - step)
                                                        : std::min(count - 1, row + step));
    }
    default: // one column: nothing to the left or right
        return current;
    }
}

void LineListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!byIndex()) {
        QListView::setSelection(rect, command);
        return;
    }
    if (selectionModel() == nullptr)
        return;
    executeDelayedItemsLayout();
    const QPoint offset(horizontalOffset(), verticalOffset());
    // The last row that a point of the viewport falls in; -1: none.
    auto rowAt = [&](const QPoint& point) {
        int first = 0, last = -1;
        return rowsMeeting(QRect(point + offset, QSize(1, 1)), first, last) ? last : -1;
    };
    QItemSelection selection;
    int first = -1, last = -1;
    if (rect.width() == 1 && rect.height() == 1) {
        first = last = rowAt(rect.topLeft());
    } else if (state() == DragSelectingState) {
        if (!rowsMeeting(rect.translated(offset), first, last))
            first = last = -1;
    } else {
        first = rowAt(rect.topLeft());
        last = rowAt(rect.bottomRight());
        if (first < 0 || last < 0)
            first = last = -1;
        else if (first > last)
            std::swap(first, last);
    }
    if (first >= 0)
        selection.select(model_->index(first), model_->index(last));
    selectionModel()->select(selection, command);
}

QRegion LineListView::visualRegionForSelection(const QItemSelection& selection) const {
    if (!byIndex())
        return QListView::visualRegionForSelection(selection);
    // Only the rows on screen: a range of many rows costs no more than the screen.
    QRegion region;
    int top = 0, bottom = -1;
    if (!rowsMeeting(viewport()->rect().translated(horizontalOffset(), verticalOffset()), top, bottom))
        return region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid() || range.left() > 0 || range.right() < 0)
            continue;
        const int first = std::max(range.top(), top), last = std::min(range.bottom(), bottom);
        if (first <= last)
            region += QRect(visualRect(model_->index(first)).topLeft(),
                            visualRect(model_->index(last)).bottomRight());
    }
    return region;
}

void LineListView::paintEvent(QPaintEvent* event) {
    if (!byIndex()) {
        QListView::paintEvent(event);
        return;
    }
    executeDelayedItemsLayout();
    if (itemDelegate() == nullptr)
        return;
    // The rows of the region's rectangles, each once and in order: rows changed far apart are
    // drawn without the rows between them (the bounding rectangle's).
    const QPoint offset(horizontalOffset(), verticalOffset());
    std::vector<std::pair<int, int>> spans;
    for (const QRect& area : event->region()) {
        int first = 0, last = -1;
        if (rowsMeeting(area.translated(offset), first, last))
            spans.emplace_back(first, last);
    }
    if (spans.empty())
        return;
    std::sort(spans.begin(), spans.end());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const int width = viewport()->width();
    // The drawing asks nothing of the hovered row, so no row is drawn as under the mouse.
    auto drawRow = [&](int row) {
        const QModelIndex index = model_->index(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(width, option.rect.width()));
        option.state = state;
        if (selections != nullptr && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model_->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.features.setFlag(QStyleOptionViewItem::Alternate, false);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    };
    int next = 0; // the first row not drawn yet
    for (const auto& [first, last] : spans) {
        for (int row = std::max(first, next); row <= last; ++row)
            drawRow(row);
        next = std::max(next, last + 1);
    }
}

} // namespace platform::ui
