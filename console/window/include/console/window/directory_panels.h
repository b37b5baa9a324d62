// The three directory panels of the main window (the busy-lamp field, the internal and the
// external directory): the arithmetic of the busy-lamp columns and their letter headers, the
// layout and characters of the search fields, and the controls of each panel. The main window
// builds the panels and runs their routines (TConsoleForm, directory_panels.cpp). GUI thread
// only; the arithmetic is plain.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QToolBar;
class QWidget;

namespace platform::ui {
class Action;
class HeaderControl;
} // namespace platform::ui

namespace console {

class TDisplayColumn;
class TFilterAlignEdit;
class TLineListView;
class TWebStyleLabel;

// The letters over one busy-lamp column: `column` counts from the first column on screen,
// whose first line is `topLine`; `rows` lines per column (at least 1), `count` lines in all,
// `keyOf` the key field of a line (empty for a line without an entry). "A - C", "H", or empty.
// With one line per column only the column over the list's last line shows its letter.
std::string BLFColumnHeaderText(int column, int topLine, int rows, int count,
                                const std::function<std::string(int line)>& keyOf);

// "Internal Extensions Column Width": -1 means a quarter of the list's client width, or fewer,
// wider columns where a quarter is narrower than `readable` (one column at the least).
int BLFColumnWidth(int setting, int clientWidth, int readable = 0);

// "No Of ... Search Fields" as a whole number; 6 when the text is not one.
int SearchFieldCount(std::string_view setting);

struct TSearchFieldPlace {
    bool visible = false;
    int left = 0, width = 0;
};
// The six search fields of a row `rowWidth` wide whose tool bar ends at `toolBarRight`, for
// `count` fields: false (nothing changes) for 0; a negative count hides every field. The first
// field starts at `firstLeft`, each next one 5 pixels after the one before; the last shown
// reaches the row's right edge.
bool LayoutSearchFields(int count, int rowWidth, int toolBarRight, int firstLeft,
                        std::array<TSearchFieldPlace, 6>& places);

// The characters a search field takes: the dialling characters for the Number column while
// "Contact Number Type" is "Numeric", else every character.
std::string SearchFieldValidChars(const TDisplayColumn* column, std::string_view numberType);

// One panel's controls (owned by the window's widgets).
struct TDirectoryPanel {
    QWidget* Panel = nullptr;
    TWebStyleLabel* Label = nullptr;
    QWidget* SearchBasePanel = nullptr;
    std::array<QLabel*, 6> SearchLabels{};
    std::array<TFilterAlignEdit*, 6> SearchEdits{};
    std::array<const TDisplayColumn*, 6> SearchColumns{};
    QToolBar* FilterToolBar = nullptr;
    platform::ui::Action* CallFilterAction = nullptr;
    platform::ui::Action* FilterSearchAction = nullptr;
    platform::ui::HeaderControl* Header = nullptr;
    TLineListView* List = nullptr;
};

} // namespace console
