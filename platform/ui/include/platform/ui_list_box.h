// The list box of the windows: rows of 8-bit text, each with an object pointer the list does
// not own; owner-drawn rows of fixed or variable height; an optional multi-column layout (rows
// run top to bottom, then into the next column, scrolling sideways). A list of objects that a
// program owns is a model shown by LineListView instead. GUI thread only.
#pragma once

#include <QListWidget>

#include <functional>
#include <string>

class QKeyEvent;

namespace platform::ui {

enum class ListBoxStyle { Standard, OwnerDrawFixed, OwnerDrawVariable };

struct ListItemState {
    bool selected = false;
    bool focused = false;
};

class ListBox : public QListWidget {
public:
    explicit ListBox(const std::string& name, QWidget* parent = nullptr);
    ~ListBox() override;

    void setListStyle(ListBoxStyle style);
    ListBoxStyle listStyle() const { return style_; }
    // Height of every row for the standard and fixed styles.
    void setItemHeight(int pixels);
    int itemHeight() const { return itemHeight_; }
    // 0: one column; otherwise the width of each column of the multi-column layout.
    void setColumnLayout(int columnWidth);
    int columnLayoutWidth() const { return columnWidth_; }

    int addItem(const std::string& text, void* object = nullptr);
    void insertItem(int index, const std::string& text, void* object = nullptr);
    void deleteItem(int index);
    int count() const { return QListWidget::count(); }
    std::string itemText(int index) const;
    void setItemText(int index, const std::string& text);
    void* itemObject(int index) const;
    template <class T> T* itemObjectAs(int index) const { return static_cast<T*>(itemObject(index)); }
    void setItemObject(int index, void* object);
    int indexOfObject(const void* object) const;

    // The selected row (-1: none); setting it scrolls it into view.
    int itemIndex() const;
    void setItemIndex(int index);
    int topIndex() const;
    void setTopIndex(int index);
    // The row at a point of the list's viewport, or -1.
    int itemAtPos(const QPoint& viewportPos) const;
    QRect itemRect(int index) const;
    // Repaints one row (after its object changed).
    void invalidateItem(int index);
    // The rows whose height changed (variable style) are measured again.
    void remeasure();

    // Stops painting while many rows change (nests).
    void beginUpdate();
    void endUpdate();

    // Owner draw: paint row `index` into `rect` (the background is already filled).
    std::function<void(QPainter&, int index, const QRect& rect, ListItemState state)> onDrawItem;
    // Variable style: the height of row `index`.
    std::function<int(int index)> onMeasureItem;
    // Sees a key before the list handles it; true means handled (the list does nothing more).
    std::function<bool(QKeyEvent&)> onKeyDown;
    std::function<void(int index)> onDoubleClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Whether the list's own key handling (moving the selection) sees `e`. Derived lists keep
    // keys they leave to the program.
    virtual bool passKeyToList(const QKeyEvent& e) const;

private:
    class Delegate;
    Delegate* delegate_;
    ListBoxStyle style_ = ListBoxStyle::Standard;
    int itemHeight_ = 16;
    int columnWidth_ = 0;
    int updateDepth_ = 0;
};

} // namespace platform::ui
