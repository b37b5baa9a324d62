#include "platform/ui_line_view.h"

#include "owner_draw.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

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

} // namespace platform::ui
