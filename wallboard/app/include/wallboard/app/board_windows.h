// The statistic panel control and the data window that shows a window model's panels. The
// window observes its model's panel list and repaints a panel when its item changes; closing
// it hands the model to the alarm engine's destroy event. Main (GUI) thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "common/lists/owning_line_list.h"
#include "wallboard/controls/grad_pan.h"
#include "wallboard/window_models.h"

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;

namespace wallboard {

// One statistic: a bold title strip, a splitter and a value area whose text fills its height.
class TQStatPanel : public TGradPan {
public:
    explicit TQStatPanel(QWidget* parent);
    // Shows the item's title, value and looks.
    void Show(const TQStatItem& item);
    // An arrangement command's placement: with `smallTitle`, a height below 45 also shrinks the
    // title strip to height / 2 - 2 (and a later placement of 45 or more gives the strip its
    // 20 pixels back). A drag by the user stops at 60 x 45.
    void PlaceAt(const QRect& where, bool smallTitle);
    // The title strip's height, as a template or the user's splitter drag set it.
    void SetTitleHeight(int height);
    TGradPan* TitlePanel;
    TGradPan* ValuePanel;
    bool SmallTitle = false;

private:
    QSplitter* splitter_;
    bool shrunk_ = false;
};

class TDataWindow : public QWidget, private console::TLineObserver {
public:
    // Shows `model` (which the template list owns); `onDestroyed` runs when the window goes.
    TDataWindow(TWindowProperties& model, QWidget* parent = nullptr);
    ~TDataWindow() override;
    TWindowProperties& Model() const { return *model_; }
    TQStatPanel& PanelAt(int slot) const { return *panels_[static_cast<size_t>(slot)]; }
    // Shows the panels whose ShownItems flag is set (the default three when none is). A voice
    // session's window never shows its Number and Free panels. A new window also tiles them.
    void ShowQueueStats();
    // Places the panels that were just shown, in the area's stacking order, cascading 20 pixels
    // right and down from the last one; one that would not fit goes back to the top-left corner,
    // where the cascade starts again. The panels keep those places until a Layout command.
    void SetPanelPosition();
    // The Layout commands on the shown panels, in the panel list's order: two rows (a single
    // panel fills the area), one row of columns, one column of rows. Each hides the scroll bars
    // and marks the template changed.
    void TileAllPanels();
    void ColumnAllPanels();
    void RowAllPanels();
    // Copies the window's place and state and its panels' places into the model (for saving).
    void StorePlacement();
    // Places the window and its panels as the template read into the model said; the panels
    // then keep those places when the window is resized, until a Layout command (a resize
    // otherwise repeats the last Layout command).
    void ApplyTemplatePlacement();
    // Runs after a Layout command and after the window moved: the main window marks the
    // template changed.
    std::function<void()> OnLayoutChanged;
    // The window menu's and the panel menu's "Properties..." and "Layout" entries: the main
    // window brings this window to the top and runs its Properties or Layout command (without
    // a main window the Layout commands run here).
    enum class TLayoutCommand { Tile, Row, Column };
    std::function<void()> OnProperties;
    std::function<void(TLayoutCommand)> OnLayoutCommand;
    // The active window's title the last template read named (the main settings'); a template
    // window whose title it is keeps its panels when maximised or restored.
    const std::string* FocusedWindow = nullptr;
    // Keeps the window's place, size and state in the model as the user changes them (through
    // its MDI frame): not while it is being set up, arranged by its own Layout command or
    // closed, nor while hidden. During the 2 s after a template opened it (and until the first
    // click in it) a change to or from maximised re-tiles its panels. `wasMaximized`: the state
    // before the change.
    void WindowHasMoved(bool wasMaximized);
    // Set until the main window has shown the window in its place.
    bool Creating = true;
    QMenu* WindowMenu; // "Properties..." and "Layout"
    // Sets Closing and queues the model's destroy event; the window no longer watches it.
    void CloseModel();
    // The panel menu at `global` for the panel in `slot`: "&Acknowledge Alarm" is enabled
    // while that panel's alarm is raised.
    void ShowPanelMenu(int slot, QPoint global);
    QMenu* PanelMenu;
    QAction* FontsAction; // the colours, fonts and thresholds dialog for the menu's panel
    QAction* AcknowledgeAction;
    // The panels lie on `Client`, the scrolled area of `Scroller`.
    QScrollArea* Scroller;
    QWidget* Client;
    // After a panel of a queue window moved or was resized: a scroll bar shows while a shown
    // panel reaches past the visible area in its direction and goes once every one lies within
    // (decided on all shown panels, so a bar stays while any panel is beyond). User windows have
    // no scroll bars.
    void PanelPositionChanged();

protected:
    void resizeEvent(class QResizeEvent* event) override;
    void closeEvent(class QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<TQStatPanel*> shownPanels() const;
    // The first `first` panels in a row of `w1` x `h1` at the top, the rest in a row of `w2` x
    // `h2` below.
    void TilePanels(int first, int w1, int h1, int w2, int h2);
    void afterArranging();
    void BeginInsertLines(int, int) override {}
    void EndInsertLines() override {}
    void BeginRemoveLines(int, int) override {}
    void EndRemoveLines() override {}
    void BeginMoveLine(int, int) override {}
    void EndMoveLine() override {}
    void LineChanged(int index) override;
    void BeginResetLines() override {}
    void EndResetLines() override {}
    void ListDestroyed() override { model_ = nullptr; }

    TWindowProperties* model_;
    std::vector<TQStatPanel*> panels_;
    int menuSlot_ = -1;
    // What a resize does: the last Layout command again, or nothing to the panels' places once
    // a template placed them.
    enum class TLayout { Tile, Row, Column, Kept } layout_ = TLayout::Tile;
    bool arranging_ = false;        // placing panels or the area: their moves decide nothing yet
    bool arrangingCommand_ = false; // one of its Layout commands runs
    int nextLeft_ = 0, nextTop_ = 0;
    QWidget* frame_ = nullptr; // the MDI frame it lives in
    bool frameMaximized_ = false;
    void runLayoutCommand(TLayoutCommand command);
    // "Properties..." and "Layout"; returns the Properties and Tile items.
    std::pair<QAction*, QAction*> addLayoutEntries(class QMenu& menu);
    // The help contexts of the window menu's Properties and Tile and of the panel menu's
    // fonts and acknowledge items; the others have none.
    void SetHelpJumps(QAction* properties, QAction* tile);
};

} // namespace wallboard
