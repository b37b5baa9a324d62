// The main window's three smaller panels: the speed dials below the directory (sorted by a
// header column, added, edited and deleted at the server), the park devices above them (one of
// four views, optionally only the selected call's), and the queues at the far left (a line per
// queue and the totals line, with the queue's picture, its number of calls and optional
// wallboard statistics; choosing a line chooses the queued calls shown). Each panel is a child
// of the main window, builds its controls and gives the window's actions of its panel their
// handlers. The lines are the console context's lists, kept up to date by the event processing.
// GUI (main) thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <exception>
#include <functional>
#include <string>

#include "console/model/window_services.h"
#include "platform/ui_list_box.h"

class QLineEdit;
class QPainter;
class QWidget;

namespace platform::ui {
class HeaderControl;
class PopupMenu;
class Splitter;
} // namespace platform::ui

namespace console {

class TConsoleForm;
class TCustomSearchList;
class TLineListView;
class TParkDevice;
class TQueueObject;
class TSpeedDial;

// The speed-dial list's sort columns (the directory's sort indexes for company and number).
inline constexpr int kSpeedDialSortCompany = 3;
inline constexpr int kSpeedDialSortNumber = 5;
inline constexpr int kSpeedDialSortName = 24;

class TSpeedDialPanel : public QObject {
public:
    TSpeedDialPanel(TConsoleForm& form, QWidget* parent);
    // The list no longer draws through the panel.
    ~TSpeedDialPanel() override;

    QWidget* Panel() const { return panel_; }
    TLineListView* List() const { return list_; }
    platform::ui::HeaderControl* Header() const { return header_; }

    // The header's texts, widths and styles; with `resize` the sections fit the list's width.
    void SetupSpeedDialList(bool resize);
    // Refills the list from a sorted index of the speed dials and sets the sort marker.
    void PopulateSpeedDialList(const TCustomSearchList& index);
    void ViewSpeedDialActionExecute();
    void SpeedDialHeaderControlSectionClick(int section);
    void SpeedDialListBoxDrawItem(QPainter& painter, int row, const QRect& rect,
                                  platform::ui::ListItemState state);
    void AddEditSpeedDialExecute(bool edit);
    void DeleteSpeedDialActionExecute();
    void SpeedDialListBoxDblClick();
    // The selected line's speed dial, or none.
    TSpeedDial* SelectedSpeedDial() const;

    // The speed-dial dialog for a speed dial (none: a new one), shown modally and freed.
    std::function<void(TSpeedDial*)> ShowSpeedDialForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TConsoleForm& form_;
    QWidget* panel_ = nullptr;
    platform::ui::HeaderControl* header_ = nullptr;
    TLineListView* list_ = nullptr;
    platform::ui::PopupMenu* popup_ = nullptr;
};

// The park view checked: every device, the available ones, this operator's, a colleague's.
enum class ParkView { All, Available, Mine, Colleague };

class TParkPanel : public QObject {
public:
    TParkPanel(TConsoleForm& form, QWidget* parent);
    // The list no longer draws through the panel.
    ~TParkPanel() override;

    QWidget* Panel() const { return panel_; }
    TLineListView* List() const { return list_; }

    ParkView CheckedView() const;
    // Refills the list from `shown` (always the shown park-device list) by the checked view.
    void PopulateParkDeviceList();
    void CallParkViewActionExecute();
    void ParkedDevicesListDrawItem(QPainter& painter, int row, const QRect& rect,
                                   platform::ui::ListItemState state);
    // The hint of the line at (x, y) of the list's viewport, after the drag start had its turn.
    void ParkedDevicesListMouseMove(Qt::MouseButtons buttons, const QPoint& at);
    void ParkedDevicesListClick();
    void ParkedDevicesListDblClick();
    // The park device of a line, or none.
    TParkDevice* DeviceAt(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TConsoleForm& form_;
    QWidget* panel_ = nullptr;
    TLineListView* list_ = nullptr;
    platform::ui::PopupMenu* popup_ = nullptr;
};

class TQueuePanel : public QObject {
public:
    TQueuePanel(TConsoleForm& form, QWidget* parent);
    // The list no longer draws through the panel.
    ~TQueuePanel() override;

    QWidget* Panel() const { return panel_; }
    TLineListView* List() const { return list_; }

    void ViewAllQueuesActionExecute();
    void ViewIndividualQueuesActionExecute();
    void ViewQueueStatsActionExecute();
    void SetQueuePanelState();
    int QueuesListBoxMeasureItem(int row) const;
    void QueuesListBoxDrawItem(QPainter& painter, int row, const QRect& rect,
                               platform::ui::ListItemState state);
    void QueuesListBoxClick();
    void OutputWallboardStats(QPainter& painter, const QRect& rect, const std::string& label, int32_t value);
    void EmergencyActionExecute();

    // The queue whose queued calls are shown: its reference, "All Queues", or empty before the
    // first choice.
    const std::string& ShownQueue() const { return shownQueue_; }
    TQueueObject* SelectedQueue() const { return selectedQueue_; }
    // The queue of a line, or none.
    TQueueObject* QueueAt(int row) const;
    // The text of the queued-calls header's queue section.
    std::string CallListHeaderText() const;

    // The emergency dialog, shown modally and freed.
    std::function<void()> ShowEmergencyForm;

private:
    void setCallListHeaderText(const std::string& text);
    bool loggedIn() const;

    TConsoleForm& form_;
    QWidget* panel_ = nullptr;
    platform::ui::HeaderControl* header_ = nullptr;
    TLineListView* list_ = nullptr;
    platform::ui::PopupMenu* popup_ = nullptr;
    TQueueObject* selectedQueue_ = nullptr; // FSelectedQueue; the queue list owns it
    std::string shownQueue_;                // G_ShownQueue
};

// An exception of a window routine, logged as "TConsoleForm.<routine>".
void FormException(const char* routine, const std::exception& e);
// The list shows on the info-tip colours, as the window's lists do.
void UseInfoTipColours(QWidget& list);

// The panel's frame: a header control over a list box, both under `panel`.
QWidget* BuildListPanel(QWidget* parent, const char* panelName, platform::ui::HeaderControl*& header,
                        const char* headerName, TLineListView* list);

} // namespace console
