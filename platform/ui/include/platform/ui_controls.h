// Page controls with a veto on page changes, splitters with size limits, status bars with
// panels and a progress bar, and date and time pickers. GUI thread only.
#pragma once

#include "platform/clock.h"

#include <QDateTimeEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace platform::ui {

// Pages chosen by the user (tab click, Ctrl+Tab, arrow keys on the tabs) are first offered to
// onChanging; false keeps the current page. Changes made by the program are not offered.
class PageControl : public QTabWidget {
public:
    explicit PageControl(const std::string& name, QWidget* parent = nullptr);

    // The page gets objectName `name`.
    int addPage(QWidget* page, const std::string& name, const std::string& caption);
    int pageIndex(const std::string& name) const;
    void setActivePage(int index) { setCurrentIndex(index); }
    int activePage() const { return currentIndex(); }
    void setPageVisible(int index, bool visible) { setTabVisible(index, visible); }

    std::function<bool(int fromPage, int toPage)> onChanging;
    std::function<void(int page)> onChange;

    // The page a user's switch would go to, then asks onChanging. Used by the event filter.
    bool allowSwitch(int toPage);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// A splitter whose panes keep a minimum size; onCanResize may refuse or change a move of the
// first pane's size; onMoved reports a finished move.
class Splitter : public QSplitter {
public:
    Splitter(const std::string& name, Qt::Orientation orientation, QWidget* parent = nullptr);
    // Neither side of any handle gets smaller than `pixels`.
    void setMinSize(int pixels);
    int minSize() const { return minSize_; }
    std::function<bool(int& newSize)> onCanResize;
    std::function<void()> onMoved;

protected:
    QSplitterHandle* createHandle() override;

private:
    void moved();
    int minSize_ = 30;
    QList<int> last_;
    bool adjusting_ = false;
};

// Panels of fixed width left to right; the last one takes the rest. A progress bar can sit in a panel.
class StatusBar : public QStatusBar {
public:
    explicit StatusBar(const std::string& name, QWidget* parent = nullptr);
    int addPanel(int width, const std::string& text = {});
    int panelCount() const { return static_cast<int>(panels_.size()); }
    void setPanelText(int index, const std::string& text);
    std::string panelText(int index) const;
    void setPanelWidth(int index, int width);
    int panelWidth(int index) const;
    // The progress bar shown over panel `index` (created on first use).
    QProgressBar* progressBar(int index);
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutPanels();
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<QLabel*> panels_;
    QProgressBar* progress_ = nullptr;
    int progressPanel_ = -1;
};

// A TDateTime as Qt's local date and time, and back.
QDateTime toQDateTime(TDateTime t);
TDateTime fromQDateTime(const QDateTime& d);

// A date or time field holding a TDateTime.
class DateTimePicker : public QDateTimeEdit {
public:
    enum class Kind { Date, Time };
    DateTimePicker(const std::string& name, Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    // The date part (Date kind) or the time part (Time kind) are taken from `value`; the other
    // part of dateTime() is that of the last value set.
    void setDateTimeValue(TDateTime value);
    TDateTime dateTimeValue() const;

private:
    Kind kind_;
};

} // namespace platform::ui
