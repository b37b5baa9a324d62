/*
 * Wraps a Qt list widget so that rows are addressed by index, can carry a caller's pointer and can
 * be drawn and measured by callbacks. Painting and sizing go through one delegate, which reads the
 * list's style, item height and column width each time Qt asks, so a setter stores its value and
 * then forces a new layout. Row data lives in the widget's own items, with no second list to keep
 * in step. Keys and double clicks reach the callbacks through the overridden event handlers.
 */
#include "platform/ui_list_box.h"

#include "owner_draw.h"
#include "platform/ui_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace platform::ui {

namespace {
// Item data slot that holds the caller's pointer as an integer, apart from the roles Qt uses for
// text and looks.
constexpr int kObjectRole = Qt::UserRole + 1;
}

// Leaves the painter saved on return, so each call must be paired with a restore() once the row is
// drawn, as paint() does.
ListItemState beginOwnerDrawnRow(QPainter& painter, const QStyleOptionViewItem& option) {
    ListItemState state;
    state.selected = option.state & QStyle::State_Selected;
    state.focused = option.state & QStyle::State_HasFocus;
    painter.save();
    painter.fillRect(option.rect, state.selected ? option.palette.highlight() : option.palette.base());
    painter.setPen(state.selected ? option.palette.highlightedText().color() : option.palette.text().color());
    return state;
}

class ListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(ListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // An owner-drawn style without a draw callback falls back to Qt's normal row instead of
        // leaving it blank.
        if (list_.style_ == ListBoxStyle::Standard || !list_.onDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const ListItemState state = beginOwnerDrawnRow(*painter, option);
        list_.onDrawItem(*painter, index.row(), option.rect, state);
        painter->restore();
    }

    // The stored item height also applies to the Standard style; only OwnerDrawVariable with a
    // callback measures row by row. A column width of 120 makes each row 120 wide, while 0 keeps
    // the width Qt derives from the content.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int h = list_.itemHeight_;
        if (list_.style_ == ListBoxStyle::OwnerDrawVariable && list_.onMeasureItem)
            h = list_.onMeasureItem(index.row());
        int w = list_.columnWidth_ > 0 ? list_.columnWidth_
                                       : QStyledItemDelegate::sizeHint(option, index).width();
        return QSize(w, h);
    }

private:
    ListBox& list_;
};

ListBox::ListBox(const std::string& name, QWidget* parent)
    : QListWidget(parent), delegate_(new Delegate(*this)) {
    setObjectName(toQt(name));
    setItemDelegate(delegate_);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    itemHeight_ = fontMetrics().height() + 2;
}

ListBox::~ListBox() = default;

void ListBox::setListStyle(ListBoxStyle style) {
    style_ = style;
    remeasure();
}

void ListBox::setItemHeight(int pixels) {
    itemHeight_ = pixels > 0 ? pixels : 1;
    remeasure();
}

void ListBox::setColumnLayout(int columnWidth) {
    columnWidth_ = columnWidth > 0 ? columnWidth : 0;
    if (columnWidth_ > 0) {
        setFlow(QListView::TopToBottom);
        // Rows fill a column downwards and continue in the next one, so the list scrolls sideways
        // and needs no vertical bar.
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    } else {
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    remeasure();
}

int ListBox::addItem(const std::string& text, void* object) {
    insertItem(count(), text, object);
    return count() - 1;
}

void ListBox::insertItem(int index, const std::string& text, void* object) {
    auto* item = new QListWidgetItem(toQt(text));
    item->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    QListWidget::insertItem(index, item);
}

void ListBox::deleteItem(int index) {
    // takeItem gives null for an index out of range, and deleting null does nothing. The caller's
    // object is not deleted with the row.
    delete takeItem(index);
}

std::string ListBox::itemText(int index) const {
    const QListWidgetItem* i = item(index);
    return i ? fromQt(i->text()) : std::string();
}

void ListBox::setItemText(int index, const std::string& text) {
    if (QListWidgetItem* i = item(index))
        i->setText(toQt(text));
}

void* ListBox::itemObject(int index) const {
    const QListWidgetItem* i = item(index);
    return i ? reinterpret_cast<void*>(i->data(kObjectRole).value<quintptr>()) : nullptr;
}

void ListBox::setItemObject(int index, void* object) {
    if (QListWidgetItem* i = item(index))
        i->setData(kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

// Linear search that returns the first match, so searching for null finds the first row stored
// without an object.
int ListBox::indexOfObject(const void* object) const {
    for (int i = 0; i < count(); ++i)
        if (itemObject(i) == object)
            return i;
    return -1;
}

int ListBox::itemIndex() const {
    return currentRow();
}

void ListBox::setItemIndex(int index) {
    // Any index outside the list means "no selection", not an error.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
    scrollToItem(item(index));
}

int ListBox::topIndex() const {
    const QModelIndex i = indexAt(QPoint(2, 2));
    // Probes just inside the viewport's corner. If no row lies there, the answer is 0 for a filled
    // list and -1 for an empty one.
    return i.isValid() ? i.row() : (count() ? 0 : -1);
}

void ListBox::setTopIndex(int index) {
    if (QListWidgetItem* i = item(index))
        scrollToItem(i, QAbstractItemView::PositionAtTop);
}

int ListBox::itemAtPos(const QPoint& viewportPos) const {
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

QRect ListBox::itemRect(int index) const {
    const QListWidgetItem* i = item(index);
    return i ? visualItemRect(i) : QRect();
}

void ListBox::invalidateItem(int index) {
    if (index >= 0 && index < count())
        viewport()->update(itemRect(index));
}

void ListBox::remeasure() {
    // Re-laying out the items asks the delegate for every size again.
    scheduleDelayedItemsLayout();
    doItemsLayout();
}

void ListBox::beginUpdate() {
    // Calls nest: after two beginUpdate() calls the first endUpdate() only lowers the depth to 1,
    // and the second turns painting back on and lays the rows out again.
    if (updateDepth_++ == 0)
        setUpdatesEnabled(false);
}

void ListBox::endUpdate() {
    // The depth check makes a surplus endUpdate() harmless, as the count cannot go below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        setUpdatesEnabled(true);
        remeasure();
    }
}

bool ListBox::passKeyToList(const QKeyEvent&) const {
    return true;
}

void ListBox::keyPressEvent(QKeyEvent* e) {
    // The callback sees the key first and can consume it; passKeyToList() then decides whether the
    // list's own navigation gets it.
    if (onKeyDown && onKeyDown(*e)) {
        e->accept();
        return;
    }
    if (!passKeyToList(*e)) {
        e->ignore(); // the window's own key handling may still want it
        return;
    }
    QListWidget::keyPressEvent(e);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (onDoubleClick) {
        // The row is looked up after Qt's own handling, and a double click on empty space reports
        // nothing.
        const int row = itemAtPos(e->position().toPoint());
        if (row >= 0)
            onDoubleClick(row);
    }
}

} // namespace platform::ui
