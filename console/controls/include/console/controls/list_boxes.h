// The two list boxes that leave the console's call keys (Page Up, Page Down, End, Home) to the
// window: their key events still fire, but the list does not move its selection on them.
// GUI thread only.
#pragma once

#include "platform/ui_list_box.h"

#include <QColor>
#include <QCursor>

#include <functional>
#include <string>

class QScrollBar;

namespace console {

// Page Up, Page Down, End and Home (virtual keys 33 to 36).
bool isCallListKey(int qtKey);

class TListBoxNoPageUp : public platform::ui::ListBox {
public:
    explicit TListBoxNoPageUp(const std::string& name, QWidget* parent = nullptr);

protected:
    bool passKeyToList(const QKeyEvent& e) const override;
};

enum class THScrollType {
    hstColLeft,
    hstPageLeft,
    hstColRight,
    hstPageRight,
    hstThumbTrack,
    hstThumbPosition,
    hstEndScroll
};

// The columns a multi-column list `width` wide shows with columns `columnWidth` wide (a
// partly shown one counts; never fewer than 2 once one would show, 1 for none).
int ListColumnsOnScreen(int width, int columnWidth, bool& partial);

// A multi-column list box: rows run down a column and on into the next one.
class TColWidthChangeListBox : public platform::ui::ListBox {
public:
    explicit TColWidthChangeListBox(const std::string& name, QWidget* parent = nullptr);

    void setAllowPageUpDown(bool on) { allowPageUpDown_ = on; }
    bool allowPageUpDown() const { return allowPageUpDown_; }
    // 0 is ignored. Sets the width of each column and works out Columns and PartialColumn from
    // the control's width.
    void setColumnWidth(int pixels);
    int columnWidth() const { return columnWidth_; }
    int columns() const { return columns_; }
    bool partialColumn() const { return partialColumn_; }
    void setSorted(bool on);
    bool sorted() const { return sorted_; }

    void setHotTrackItems(bool on);
    bool hotTrackItems() const { return hotTrackItems_; }
    void setHotTrackColor(const QColor& c) { hotTrackColor_ = c; }
    QColor hotTrackColor() const { return hotTrackColor_; }
    void setHotTrackCursor(const QCursor& c) { hotTrackCursor_ = c; }
    int hotItem() const { return hotItem_; }

    std::function<void(TColWidthChangeListBox& sender, int scrollColumn, THScrollType scrollType)> onHScroll;
    std::function<void(TColWidthChangeListBox& sender)> onResize;

protected:
    bool passKeyToList(const QKeyEvent& e) const override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyColumnWidth();
    void hotTrack(int index);
    void scrolled(THScrollType type);

    bool allowPageUpDown_ = false;
    int columnWidth_ = 0;
    int columns_ = 1;
    bool partialColumn_ = false;
    bool sorted_ = false;
    bool hotTrackItems_ = false;
    QColor hotTrackColor_ = Qt::red;
    QCursor hotTrackCursor_ = QCursor(Qt::PointingHandCursor);
    int hotItem_ = -1;
    QRect hotRect_;
};

} // namespace console
