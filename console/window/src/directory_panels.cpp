// The directory and busy-lamp panels of the main window: building them, switching them, the
// busy-lamp columns and their letter headers, the search fields, filling, drawing and sorting
// the lists, and the two toggles of each panel.
#include "console/window/directory_panels.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "common/controls/filter_align_edit.h"
#include "common/ctbinding/tsapi.h"
#include "console/controls/list_boxes.h"
#include "console/controls/web_style_label.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/settings.h"
#include "console/model/text_output.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/pictures/console_pictures.h"
#include "console/texts/message_text_globals.h"
#include "console/window/console_form.h"
#include "console/window/directory_drawing.h"
#include "console/window/line_list_view.h"
#include "console/window/list_header.h"
#include "platform/text.h"
#include "platform/ui_actions.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::HeaderControl;
using platform::ui::HeaderSection;
using platform::ui::toQt;

// ---- The arithmetic ----

std::string BLFColumnHeaderText(int column, int topLine, int rows, int count,
                                const std::function<std::string(int line)>& keyOf) {
    // With nothing in the list no column has a label.
    if (count <= 0)
        return {};
    rows = std::max(1, rows);
    const int first = topLine + column * rows;
    const int last = first + rows - 1;
    if (first < 0 || first >= count)
        return {};
    auto letter = [&keyOf](int line) {
        const std::string key = keyOf(line);
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values, which letters outside ASCII can have. An empty key gives an empty letter.
        return key.empty()
                   ? std::string()
                   : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    };
    const std::string from = letter(first);
    // One line per column: a range cannot form, and only the last line's column is labelled.
    if (rows == 1)
        return first == count - 1 ? from : std::string();
    std::string to;
    if (count > last)
        to = letter(last);
    else if (count > first)
        to = letter(count - 1);
    // Lines from Adams to Avery are labelled "A", from Adams to Clark "A - C". When only the first
    // line has no key, the last letter stands alone.
    if (!from.empty() && from == to)
        return from;
    if (!from.empty() && !to.empty())
        return from + " - " + to;
    return to;
}

int BLFColumnWidth(int setting, int clientWidth, int readable) {
    // -1 stands for a width that follows the list; any other setting is passed on as it is,
    // without limits.
    if (setting != -1)
        return setting;
    // As many columns as stay readable, from one to four: 900 pixels with 274 readable give 3
    // columns of 300, while 200 pixels still give one. A client width of 0 gives width 0, which
    // SetupIntExtColumns turns away.
    const int columns = readable > 0 ? std::clamp(clientWidth / readable, 1, 4) : 4;
    return clientWidth / columns;
}

int SearchFieldCount(std::string_view setting) {
    const std::string_view text = platform::trim(setting);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be a number: "3" gives 3, while an empty text, "3x" or a number
    // too large for int gives 6. The value is not limited here, so LayoutSearchFields also has to
    // take negative counts and counts above six.
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? 6 : value;
}

bool LayoutSearchFields(int count, int rowWidth, int toolBarRight, int firstLeft,
                        std::array<TSearchFieldPlace, 6>& places) {
    // A count of 0 leaves the places untouched, and on false SetupSearchFields keeps the fields as
    // they are.
    if (count == 0)
        return false;
    // Three fields in a row of 500 with the tool bar ending at 57 get (500 - 57 - 23) / 3 = 140
    // each. From a first left of 57 they stand at 57, 202 and 347. A negative count never reaches
    // the division's result, as it makes no field visible.
    const int width = count > 0 ? (rowWidth - toolBarRight - 23) / count : 0;
    int left = firstLeft;
    for (int k = 1; k <= 6; ++k) {
        TSearchFieldPlace& place = places[static_cast<size_t>(k - 1)];
        place.visible = count >= k;
        if (!place.visible)
            continue;
        place.left = left;
        // The last field takes whatever is left up to the row's end, 153 pixels in that case,
        // which absorbs the rounding of the division. In a row too narrow for it the width stops
        // at 0.
        place.width = k == count ? std::max(0, rowWidth - left) : width;
        left = place.left + place.width + 5;
    }
    return true;
}

// Only a field whose column carries the number caption is held to digits, and only when the
// setting says "Numeric". A field without a column counts as an ordinary text field.
std::string SearchFieldValidChars(const TDisplayColumn* column, std::string_view numberType) {
    return NumberValidChars(numberType == "Numeric" && column != nullptr &&
                            column->DisplayName == strNUMBER_TEXT);
}

// ---- The panels of the main window ----

namespace {

// Shared by the item height, the busy-lamp grid and the rows counted per column. If these
// differed, the header letters would name other lines than those standing below them.
constexpr int kLineHeight = 16;
constexpr int kSearchRowHeight = 40;
// This and the following arrays are indexed by panel number: 0 busy lamp, 1 internal, 2 external.
// Methods taking an int panel rely on the same order.
const char* const kPanelNames[3] = {"BusyLampPanel", "InternalExtensionsPanel", "ExternalExtensionsPanel"};
const char* const kLabelNames[3] = {"BusyLampLabel", "InternalExtensionsLabel", "ExternalExtensionsLabel"};
const char* const kLabelCaptions[3] = {"[F2] - Busy Lamp", "[F3] - Internal Directory",
                                       "[F4] - External Directory"};
const char* const kSearchPanelNames[3] = {"BLFSearchBasePanel", "IntSearchBasePanel", "ExtSearchBasePanel"};
const char* const kPrefixes[3] = {"BLF", "Int", "Ext"};
const char* const kToolBarNames[3] = {"BLFFilterActionToolBar", "INTFilterActionToolBar",
                                      "EXTFilterActionToolBar"};
const char* const kHeaderNames[3] = {"BusyLampHeaderControl", "InternalDirectoryHeaderControl",
                                     "ExternalNumbersHeaderControl"};
const WindowAction kCallFilterActions[3] = {WindowAction::BLFToggleCallFilterAction,
                                            WindowAction::INTToggleCallFilterAction,
                                            WindowAction::EXTToggleCallFilterAction};
const WindowAction kFilterSearchActions[3] = {WindowAction::BLFToggleContactsAction,
                                              WindowAction::INTToggleContactsAction,
                                              WindowAction::EXTToggleContactsAction};
// Fields 2 to 6 of a panel are reached by adding 1 to 5 to these values, so the six values of a
// panel must follow each other without gaps. SearchEditChange also needs the panels in this order.
const WindowEdit kFirstEdits[3] = {WindowEdit::BusyLampSearch1, WindowEdit::InternalSearch1,
                                   WindowEdit::ExternalSearch1};
const QColor kInfoTip(0xff, 0xff, 0xe1);
// The names the panels' routines log under.
const char* const kSortRoutines[3] = {"SetupBusyLampSort", "SetupInternalDirectorySort",
                                      "SetupExternalDirectorySort"};
const char* const kSearchFieldRoutines[3] = {"SetupBLFSearchFields", "SetupIntSearchFields",
                                             "SetupExtSearchFields"};

// Runs `run` whenever the watched widget is resized.
class ResizeWatch : public QObject {
public:
    // The watched widget becomes the parent, so the watch is deleted with it and needs no owner of
    // its own.
    ResizeWatch(QWidget* watched, std::function<void()> run) : QObject(watched), run_(std::move(run)) {
        watched->installEventFilter(this);
    }
    // The widget has its new size by the time this event is sent, so run_ can read the width
    // directly. Returning false lets the widget handle the resize as well.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && run_)
            run_();
        return false;
    }

private:
    std::function<void()> run_;
};

// The settings; before the window has read them the panels' routines do nothing.
TRegistryObject& settings() {
    // Callers reach this inside their own try blocks, so a call made too early ends in a log entry
    // under the caller's name rather than in an exception leaving a Qt handler.
    if (!consoleContext().G_Operator_Registry)
        throw std::logic_error("no settings yet");
    return *consoleContext().G_Operator_Registry;
}

// Gives null for a line outside the list and for a display object that is not a TDisplayObject, so
// the result has to be tested.
TDisplayObject* entryOf(const TLineList& lines, int line) {
    if (line < 0 || line >= lines.Count())
        return nullptr;
    return dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(lines.Line(line)));
}

void logException(const char* routine, const std::exception& e) {
    EXCEPTION(std::string("TConsoleForm.") + routine, e.what());
}

} // namespace

// The index is not checked, and the panels exist only once buildDirectoryPanels has made them.
// Anything that can run earlier must not come through here.
TDirectoryPanel& TConsoleForm::DirectoryPanel(int panel) const {
    return *directoryPanels_[static_cast<size_t>(panel)];
}

// Each round of the loop makes one complete panel; what differs between the busy lamp and the two
// directories is wired after it. Widgets get Qt parents that delete them, while directoryPanels_
// owns the records pointing at them.
QWidget* TConsoleForm::buildDirectoryPanels(QWidget* parent) {
    auto* base = new QWidget(parent);
    base->setObjectName("ContactBasePanel");
    auto* layout = new QVBoxLayout(base);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* labels = new QWidget(base);
    labels->setObjectName("LabelsPanel");
    auto* labelsLayout = new QHBoxLayout(labels);
    labelsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labels);
    TLineList* lines[3] = {&context_.BusyLampList, &context_.InternalDirectoryListBox,
                           &context_.ExternalNumbersList};
    TLineListView** views[3] = {&BusyLampList, &InternalDirectoryListBox, &ExternalNumbersList};
    for (int d = 0; d < 3; ++d) {
        directoryPanels_[static_cast<size_t>(d)] = std::make_unique<TDirectoryPanel>();
        TDirectoryPanel& p = DirectoryPanel(d);
        p.Label = new TWebStyleLabel(kLabelNames[d], labels);
        p.Label->setCaption(kLabelCaptions[d]);
        p.Label->setMargin(3);
        labelsLayout->addWidget(p.Label);
        p.Label->onClick = [this, d](TWebStyleLabel&) { DirectoryLabelClick(d); };

        p.Panel = new QWidget(base);
        p.Panel->setObjectName(kPanelNames[d]);
        auto* panelLayout = new QVBoxLayout(p.Panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->setSpacing(0);
        p.SearchBasePanel = new QWidget(p.Panel);
        p.SearchBasePanel->setObjectName(kSearchPanelNames[d]);
        p.SearchBasePanel->setFixedHeight(kSearchRowHeight);
        p.FilterToolBar = new QToolBar(p.SearchBasePanel);
        p.FilterToolBar->setObjectName(kToolBarNames[d]);
        p.FilterToolBar->setIconSize(QSize(16, 16));
        p.FilterToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        p.FilterToolBar->setMovable(false);
        p.CallFilterAction = ActionOf(kCallFilterActions[d]);
        p.FilterSearchAction = ActionOf(kFilterSearchActions[d]);
        // Pictures 24 (call filter) and 23 (filter search) of the action pictures.
        const std::pair<platform::ui::Action*, QStyle::StandardPixmap> tools[] = {
            {p.CallFilterAction, QStyle::SP_FileDialogListView},
            {p.FilterSearchAction, QStyle::SP_FileDialogContentsView}};
        // An action the window does not have is left out, and its pointer in the panel stays null,
        // so later uses test it. An icon the action already carries is kept.
        for (const auto& [action, picture] : tools)
            if (action != nullptr) {
                action->setCheckable(true);
                if (action->icon().isNull())
                    action->setIcon(style()->standardIcon(picture));
                p.FilterToolBar->addAction(action);
            }
        // The call filter buttons all run the same group toggle, so they need no panel number. The
        // filter search works on one panel and captures d.
        if (p.CallFilterAction != nullptr)
            p.CallFilterAction->onExecute = [this](platform::ui::Action&) { FilterActionExecute(); };
        if (p.FilterSearchAction != nullptr)
            p.FilterSearchAction->onExecute = [this, d](platform::ui::Action&) {
                SearchFilterSpeedButtonClick(d);
            };
        // The tool bar is in no layout, so it has to take its size before its height can place it
        // at the row's bottom. SetupSearchFields later starts the fields at its right edge.
        p.FilterToolBar->adjustSize();
        p.FilterToolBar->move(0, kSearchRowHeight - p.FilterToolBar->height());
        for (int k = 0; k < 6; ++k) {
            const std::string prefix = kPrefixes[d] + std::string("Search") + std::to_string(k + 1);
            auto* label = new QLabel(p.SearchBasePanel);
            label->setObjectName(toQt(prefix + "Label"));
            auto* edit = new TFilterAlignEdit(prefix + "Edit", p.SearchBasePanel);
            QPalette tip = edit->palette();
            tip.setColor(QPalette::Base, kInfoTip);
            edit->setPalette(tip);
            edit->setEnabled(false);
            const auto which = static_cast<WindowEdit>(static_cast<int>(kFirstEdits[d]) + k);
            edits_[which] = edit;
            edit->onKeyPress = [](char& key) {
                if (key == '+')
                    key = 0;
            };
            // textChanged also fires when the code clears a field. Without the flag, emptying the
            // neighbouring fields would start a search for each and clear the field being typed
            // in.
            QObject::connect(edit, &QLineEdit::textChanged, edit, [this, which] {
                if (!clearingSearchEdits_)
                    SearchEditChange(which);
            });
            p.SearchLabels[static_cast<size_t>(k)] = label;
            p.SearchEdits[static_cast<size_t>(k)] = edit;
        }
        // Must come after the loop that makes the fields, since SetupSearchFields goes through all
        // six labels and edits without testing them for null.
        new ResizeWatch(p.SearchBasePanel, [this, d] { SetupSearchFields(d); });
        panelLayout->addWidget(p.SearchBasePanel);

        p.Header = new HeaderControl(kHeaderNames[d], p.Panel);
        p.Header->setFixedHeight(20);
        panelLayout->addWidget(p.Header);
        auto* view = new TLineListView(*lines[d], p.Panel);
        view->setObjectName(d == 0   ? "BusyLampList"
                            : d == 1 ? "InternalDirectoryListBox"
                                     : "ExternalNumbersList");
        view->setItemHeight(kLineHeight);
        QPalette tip = view->palette();
        tip.setColor(QPalette::Base, kInfoTip);
        view->setPalette(tip);
        p.List = view;
        *views[d] = view;
        lists_[lines[d]->Which()] = view;
        panelLayout->addWidget(view, 1);
        // The handler keeps a plain pointer to the context's line list, so that list has to
        // outlive the view. A double click goes the same way as DirectoryListEnter, with key 13.
        TLineList* shown = lines[d];
        QObject::connect(view, &QAbstractItemView::doubleClicked, view, [shown] {
            KP_ProcessDirectoryKeyPress(GP_SelectedDisplayObject(shown), shown->Which(), FormControl::Other,
                                        13, 0);
        });
        layout->addWidget(p.Panel, 1);
    }
    labelsLayout->addStretch();

    // The busy-lamp list lays its lines out in columns, top to bottom, then left to right.
    BusyLampList->setFlow(QListView::TopToBottom);
    // Wrapping makes a full column continue at the top of the next one, so the list grows to the
    // right and scrolls only sideways.
    BusyLampList->setWrapping(true);
    BusyLampList->setResizeMode(QListView::Adjust);
    BusyLampList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the viewport's height, and with it the rows per
    // column and the letters above them.
    BusyLampList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BusyLampList->onDrawLine = [this](QPainter& painter, const void* line, int row, const QRect& rect,
                                      platform::ui::ListItemState state) {
        BusyLampListDrawItem(painter, static_cast<const TObject*>(line), row, rect, state);
    };
    // The viewport's own resize: when the list's arrives, the scroll area has not yet given the
    // viewport its new size, and the columns would follow the list's previous width.
    new ResizeWatch(BusyLampList->viewport(), [this] {
        SetupIntExtColumns();
        RefreshColumnHeaders();
    });
    // Scrolling changes the top line, from which the columns' first and last lines are counted, so
    // the letters are worked out again.
    QObject::connect(BusyLampList->horizontalScrollBar(), &QScrollBar::valueChanged, BusyLampList, [this] {
        RefreshColumnHeaders();
        BusyLampList->viewport()->update();
    });
    DirectoryPanel(0).Header->onDrawSection = [this](QPainter& painter, int section, const QRect& rect,
                                                     bool pressed) {
        GP_DrawHeaderSection(*DirectoryPanel(0).Header, painter, section, rect, pressed);
    };
    DirectoryPanel(0).Header->onSectionTrack = [this](int section, int width,
                                                      platform::ui::TrackState state) {
        BusyLampHeaderControlSectionTrack(section, width, state);
    };
    for (int d = 1; d < 3; ++d) {
        TDirectoryPanel& p = DirectoryPanel(d);
        TLineListView* view = p.List;
        // Only the two directories get sortable, clickable headers. The busy-lamp header was given
        // its own drawing and tracking above, as its sections are stretches of one sorted list
        // rather than fields.
        ConnectListHeader(*p.Header, view, d == 1 ? hkInternal : hkExternal,
                          [view] { return view->viewport()->width(); });
        p.Header->onSectionClick = [this, d](int section) { IntExtHeaderClick(d, section); };
        p.Header->images = [this](int index) {
            return pictures_.Picture(SharedPicture(ImageList::IntCallStateImageList, index));
        };
        view->onDrawLine = [this, d](QPainter& painter, const void* line, int, const QRect& rect,
                                     platform::ui::ListItemState state) {
            IntExtDirectoryListBoxDrawItem(d, painter, static_cast<const TObject*>(line), rect, state);
        };
    }
    // A handler registered before the panels are built is kept, and the same goes for
    // PerformSearch below.
    if (handlers_.find(WindowMessage::WM_SNAPSHOTDEVICE) == handlers_.end())
        handlers_[WindowMessage::WM_SNAPSHOTDEVICE] = [this](PostedMessage& message) {
            WMSNAPSHOTDEVICE(message);
        };
    ConnectContactActions();
    if (!PerformSearch)
        PerformSearch = [this](bool filterSearch, WindowList list, WindowEdit edit) {
            DirectorySearch(filterSearch, list, edit);
        };
    // Comes last because it needs all three labels and panels. It leaves just the busy lamp
    // showing.
    DirectoryLabelClick(0);
    return base;
}

// ---- Switching ----

void TConsoleForm::DirectoryLabelClick(int panel) {
    try {
        // A pressed label means its panel is already showing, so a second click neither rewrites
        // the setting nor works out the tool buttons again.
        if (DirectoryPanel(panel).Label->pressed())
            return;
        for (int d = 0; d < 3; ++d) {
            DirectoryPanel(d).Label->setPressed(d == panel);
            DirectoryPanel(d).Panel->setVisible(d == panel);
        }
        // Without settings the switch itself still happens; only remembering the panel and
        // updating the buttons are left out.
        if (context_.G_Operator_Registry) {
            settings().LastActiveContactWindow = panel == 0   ? strBUSY_LAMP
                                                 : panel == 1 ? strINTERNAL_DIRECTORY
                                                              : strEXTERNAL_DIRECTORY;
            if (panel > 0)
                if (QWidget* labels = findControl("LabelsPanel"))
                    labels->setProperty("helpContext", panel == 1 ? 88 : 89);
            // The selected object is now looked up after the switch, so the buttons are set for
            // the panel just shown and not for the one left.
            GP_SetupToolButtonState(GP_SelectedDisplayObject());
        }
    } catch (const std::exception& e) {
        logException("BusyLampLabelClick", e);
    }
}

void TConsoleForm::BusyLampLabelClick() {
    DirectoryLabelClick(0);
}
void TConsoleForm::InternalExtensionsLabelClick() {
    DirectoryLabelClick(1);
}
void TConsoleForm::ExternalExtensionsLabelClick() {
    DirectoryLabelClick(2);
}

// ---- The busy-lamp columns ----

int TConsoleForm::BLFRowsPerColumn() const {
    // Only whole lines count: a height of 250 gives 15 rows. The minimum of 1 covers a viewport
    // that has no height yet.
    return std::max(1, BusyLampList->viewport()->height() / kLineHeight);
}

int TConsoleForm::BLFColumnsOnScreen() const {
    bool partial = false;
    return ListColumnsOnScreen(BusyLampList->viewport()->width(), blfColumnWidth_, partial);
}

void TConsoleForm::SetupIntExtColumns() {
    try {
        HeaderControl& header = *DirectoryPanel(0).Header;
        // Until the operator sets a width (-1), the columns follow the list's width, each wide
        // enough for a line's pictures, number and a name of some twenty letters.
        const int readable = 16 + 5 * 18 + QFontMetrics(BusyLampList->font()).averageCharWidth() * 24;
        const int width = BLFColumnWidth(settings().InternalExtensionsColumnWidth,
                                         BusyLampList->viewport()->width(), readable);
        // Also a width just worked out from the list's: the header keeps to the list's columns.
        const bool reset = width != blfColumnWidth_;
        // Leaves before blfColumnWidth_ is touched, so a list that has no width yet keeps its
        // earlier columns and the next resize still sees a change.
        if (width <= 0)
            return;
        // Has to be set before BLFColumnsOnScreen is called, which divides the viewport by this
        // field.
        blfColumnWidth_ = width;
        BusyLampList->setGridSize(QSize(width, kLineHeight));
        const int columns = BLFColumnsOnScreen();
        auto addSection = [&header, width](const std::string& text) {
            HeaderSection section;
            section.text = text;
            section.width = width;
            section.minWidth = 80;
            // Kept at 80 or more so that the largest width cannot fall below the smallest in a
            // very narrow window.
            section.maxWidth = std::max(80, header.viewport()->width());
            section.allowClick = false;
            section.alignment = Qt::AlignCenter;
            section.ownerDraw = true;
            header.addSection(section);
        };
        if (header.sectionCount() > columns) {
            // The header cannot drop a single section: it is built again with the columns shown.
            std::vector<std::string> texts;
            for (int s = 0; s < columns; ++s)
                texts.push_back(header.section(s).text);
            header.clearSections();
            for (const std::string& text : texts)
                addSection(text);
        }
        // The section about to be added has the current count as its index, so the text is fetched
        // before the section is added.
        while (header.sectionCount() < columns) {
            std::string text;
            GetColumnHeaderText(header.sectionCount(), text);
            addSection(text);
        }
        // Sections that were kept still have the old width. Setting it only after a change avoids
        // needless work on resizes that leave the columns alone.
        if (reset)
            for (int s = 0; s < header.sectionCount(); ++s)
                header.setSectionWidth(s, width);
    } catch (const std::exception& e) {
        logException("SetupIntExtColumns", e);
    }
}

void TConsoleForm::BusyLampHeaderControlSectionTrack(int section, int width, platform::ui::TrackState state) {
    try {
        // Widths passing by during the drag are ignored; only the final one counts, and only if it
        // differs.
        if (state != platform::ui::TrackState::End || width == blfColumnWidth_ || section < 0)
            return;
        // This replaces the -1 of the automatic width, so from now on the columns keep the
        // operator's width when the list is resized.
        settings().InternalExtensionsColumnWidth = width;
        SetupIntExtColumns();
        RefreshColumnHeaders();
        BusyLampList->viewport()->update();
    } catch (const std::exception& e) {
        logException("BusyLampHeaderControlSectionTrack", e);
    }
}

void TConsoleForm::GetColumnHeaderText(int column, std::string& text) const {
    text.clear();
    try {
        const TLineList& lines = context_.BusyLampList;
        // The letters come from the column the list is sorted by, because only there do first and
        // last line bound a column. Without a sort column the last name is used.
        const TDisplayColumn* key = context_.G_Operator_Registry ? settings().BusyLampSorts[0] : nullptr;
        // Limited to 0 so that an empty list, which may have no top line, does not shift the
        // columns.
        const int top = std::max(0, BusyLampList->topIndex());
        text = BLFColumnHeaderText(column, top, BLFRowsPerColumn(), lines.Count(), [&](int line) {
            const TDisplayObject* entry = entryOf(lines, line);
            if (entry == nullptr)
                return std::string();
            return key != nullptr ? entry->GetFieldValue(key->Name)
                                  : std::string(entry->Text(DisplayText::LastName));
        });
    } catch (const std::exception& e) {
        logException("GetColumnHeaderText", e);
    }
}

void TConsoleForm::RefreshColumnHeaders() {
    try {
        HeaderControl& header = *DirectoryPanel(0).Header;
        for (int s = 0; s < header.sectionCount(); ++s) {
            std::string text;
            GetColumnHeaderText(s, text);
            // Only changed texts are written. BusyLampListDrawItem calls this for each line it
            // draws, so unconditional writing would repaint the header over and over.
            if (header.section(s).text != text)
                header.setSectionText(s, text);
        }
    } catch (const std::exception& e) {
        logException("RefreshColumnHeaders", e);
    }
}

// ---- Search fields ----

void TConsoleForm::SetupDirectorySort(int panel) {
    try {
        TRegistryObject& s = settings();
        const std::array<TDisplayColumn*, 7>& sorts = panel == 0   ? s.BusyLampSorts
                                                      : panel == 1 ? s.InternalSorts
                                                                   : s.ExternalSorts;
        // Entry 0 of the sorts is the list's own sort column; entries 1 to 6 belong to the six
        // search fields. Without an entry 0 the present sort column stays.
        if (context_.G_DirectoryViews && sorts[0] != nullptr)
            context_.G_DirectoryViews->ShownIn(kDirectoryListBoxes[panel]).SortColumn =
                sorts[0]->ColumnNumber;
        TDirectoryPanel& p = DirectoryPanel(panel);
        for (size_t k = 0; k < 6; ++k) {
            p.SearchColumns[k] = sorts[k + 1];
            // The column number is also left on the field itself, with -1 for a field that has no
            // column.
            p.SearchEdits[k]->setProperty("displayColumn", sorts[k + 1] ? sorts[k + 1]->ColumnNumber : -1);
            p.SearchEdits[k]->setValidChars(SearchFieldValidChars(sorts[k + 1], s.ContactNumberType));
        }
        // Runs after the columns are stored, since the labels take their texts from SearchColumns.
        SetupSearchFields(panel);
    } catch (const std::exception& e) {
        logException(kSortRoutines[panel], e);
    }
}

void TConsoleForm::SetupBusyLampSort() {
    SetupDirectorySort(0);
}
void TConsoleForm::SetupInternalDirectorySort() {
    SetupDirectorySort(1);
}
void TConsoleForm::SetupExternalDirectorySort() {
    SetupDirectorySort(2);
}

void TConsoleForm::SetupSearchFields(int panel) {
    try {
        // Tested here instead of letting settings() throw, because the resize watch can call this
        // before the settings exist and each such resize would be logged as an exception.
        if (!context_.G_Operator_Registry)
            return;
        const TRegistryObject& s = settings();
        TDirectoryPanel& p = DirectoryPanel(panel);
        const int count = SearchFieldCount(panel == 0   ? s.NoOfBLFSearchFields
                                           : panel == 1 ? s.NoOfInternalSearchFields
                                                        : s.NoOfExternalSearchFields);
        const QRect bar = p.FilterToolBar->geometry();
        std::array<TSearchFieldPlace, 6> places;
        // QRect::right() is the last pixel inside the bar, so the first free one is a step
        // further. It serves both as the bar's end and as the first field's left.
        if (!LayoutSearchFields(count, p.SearchBasePanel->width(), bar.right() + 1, bar.right() + 1, places))
            return;
        for (size_t k = 0; k < 6; ++k) {
            TFilterAlignEdit* edit = p.SearchEdits[k];
            QLabel* label = p.SearchLabels[k];
            edit->setVisible(places[k].visible);
            label->setVisible(places[k].visible);
            if (!places[k].visible)
                continue;
            edit->setGeometry(places[k].left, 17, places[k].width, 21);
            label->setGeometry(places[k].left, 1, places[k].width, 15);
            // The caption is shortened to the field's new width, so it has to be set again
            // whenever the layout changes, not just when the column does.
            if (const TDisplayColumn* column = p.SearchColumns[k];
                column != nullptr && !platform::trim(column->DisplayName).empty())
                label->setText(label->fontMetrics().elidedText(
                    toQt(std::string(platform::trim(column->DisplayName))), Qt::ElideRight, places[k].width));
        }
    } catch (const std::exception& e) {
        logException(kSearchFieldRoutines[panel], e);
    }
}

void TConsoleForm::SetupBLFSearchFields() {
    SetupSearchFields(0);
}
void TConsoleForm::SetupIntSearchFields() {
    SetupSearchFields(1);
}
void TConsoleForm::SetupExtSearchFields() {
    SetupSearchFields(2);
}

void TConsoleForm::SetupInternalDirectory(bool resize) {
    try {
        TDirectoryPanel& p = DirectoryPanel(1);
        // These picture flags must match the ones IntExtDirectoryListBoxDrawItem passes when
        // drawing; otherwise the room kept for pictures and the pictures drawn would differ.
        GP_SetupIntExtColumns(p.List->viewport()->width(), *p.Header, p.List, resize,
                              lpSecondary | lpMeeting | lpAlternates, hkInternal, settings().InternalColumns);
        // The header keeps a pointer into the settings object. If that object were replaced, this
        // routine would have to run again before the tag is used.
        p.Header->tag = &settings().InternalColumns;
    } catch (const std::exception& e) {
        logException("SetupInternalDirectory", e);
    }
}

void TConsoleForm::SetupExternalDirectory(bool resize) {
    try {
        TDirectoryPanel& p = DirectoryPanel(2);
        // The external directory has no secondary picture, here as in the drawing.
        GP_SetupIntExtColumns(p.List->viewport()->width(), *p.Header, p.List, resize,
                              lpMeeting | lpAlternates, hkExternal, settings().ExternalColumns);
        p.Header->tag = &settings().ExternalColumns;
    } catch (const std::exception& e) {
        logException("SetupExternalDirectory", e);
    }
}

void TConsoleForm::SetupDirectoryPanels() {
    SetupInternalDirectory(false);
    SetupExternalDirectory(false);
    for (int d = 0; d < 3; ++d)
        SetupDirectorySort(d);
    SetupIntExtColumns();
}

void TConsoleForm::SearchEditChange(WindowEdit edit) {
    try {
        // The panel is found from the order of the enum values: anything before InternalSearch1 is
        // busy lamp, anything before ExternalSearch1 internal, the rest external.
        const int first = static_cast<int>(edit) < static_cast<int>(WindowEdit::InternalSearch1)   ? 0
                          : static_cast<int>(edit) < static_cast<int>(WindowEdit::ExternalSearch1) ? 1
                                                                                                   : 2;
        // A search works on one field at a time, so the other five of the panel are emptied:
        // typing in field 3 clears 1, 2, 4, 5 and 6. The fields of the other panels keep their
        // texts.
        clearingSearchEdits_ = true;
        for (int k = 0; k < 6; ++k) {
            const auto other = static_cast<WindowEdit>(static_cast<int>(kFirstEdits[first]) + k);
            if (other != edit)
                Edit(other)->clear();
        }
        clearingSearchEdits_ = false;
        // The search goes to the panel on screen. isVisible is also false while the window itself
        // is hidden, and then no search is started.
        for (int d = 0; d < 3; ++d)
            if (DirectoryPanel(d).Panel->isVisible()) {
                const bool filter = DirectoryPanel(d).FilterSearchAction != nullptr &&
                                    DirectoryPanel(d).FilterSearchAction->isChecked();
                if (PerformSearch)
                    PerformSearch(filter, kDirectoryListBoxes[d], edit);
                break;
            }
    } catch (const std::exception& e) {
        // Without this an exception while clearing would leave the flag set, and typing in any
        // search field would have no effect from then on.
        clearingSearchEdits_ = false;
        logException("SearchEditChange", e);
    }
}

void TConsoleForm::DirectorySearch(bool filterSearch, WindowList list, WindowEdit edit) {
    try {
        int panel = -1;
        for (int d = 0; d < 3; ++d)
            if (kDirectoryListBoxes[d] == list)
                panel = d;
        // A list that is none of the three directories, or a call before the views exist, ends
        // here.
        if (panel < 0 || !context_.G_DirectoryViews)
            return;
        // The distance from the panel's first field, 0 to 5, selects the column. A field of
        // another panel falls outside that range and is treated as having no column, which gives
        // kind 6 below.
        const int field = static_cast<int>(edit) - static_cast<int>(kFirstEdits[panel]);
        const TDisplayColumn* column = field >= 0 && field < 6
                                           ? DirectoryPanel(panel).SearchColumns[static_cast<size_t>(field)]
                                           : nullptr;
        int kind = column != nullptr ? column->ColumnNumber : 6;
        TDirectoryViews::Shown& shown = context_.G_DirectoryViews->ShownIn(list);
        // The keyword field searches by the list's own sort column.
        const bool sortColumnSearch = kind == 7;
        // Only the kind is replaced; sortColumnSearch still tells the search that the text came
        // from the keyword field.
        if (sortColumnSearch)
            kind = shown.SortColumn;
        // The result comes back through the callback rather than as a return value, and the
        // callback fills the panel the search was started for.
        GP_FindDisplayItem(
            *shown.View, sortColumnSearch, filterSearch, EditText(edit), kind, shown.SortColumn, list,
            [this, panel](TCustomSearchList* sorted) { PopulateDirectoryList(panel, sorted); });
    } catch (const std::exception& e) {
        logException("PerformSearch", e);
    }
}

// ---- Filling ----

void TConsoleForm::PopulateDirectoryList(int panel, TCustomSearchList* sorted) {
    static const char* const kNames[3] = {"TConsoleForm.PopulateBusyLampList",
                                          "TConsoleForm.PopulateInternalDirectoryList",
                                          "TConsoleForm.PopulateExternalDirectoryList"};
    try {
        TLineList& lines = context_.List(kDirectoryListBoxes[panel]);
        TDirectoryPanel& p = DirectoryPanel(panel);
        GP_LogFields({kNames[panel], "Enter", "Items:" + std::to_string(lines.Count())});
        // With painting off, the list is not redrawn for the clearing and each added line; the
        // matching start repaints it once.
        GP_StopScreenOutput(p.List);
        lines.Clear();
        // A null list simply leaves the panel empty. Objects that are not TDisplayObjects are
        // passed over, so the panel can hold fewer lines than the sorted list.
        if (sorted != nullptr)
            for (int i = 0; i < sorted->Count(); ++i)
                if (auto* entry = sorted->ObjectAs<TDisplayObject>(i))
                    lines.Add(std::make_unique<TDirectoryLine>(entry));
        GP_StartScreenOutput(p.List);
        GP_LogFields({kNames[panel], "Exit", "Items:" + std::to_string(lines.Count())});
        // The letters are otherwise refreshed while lines are being drawn. An empty list draws
        // none, so without this call the old letters would stay above it.
        if (panel == 0) {
            if (lines.Count() == 0)
                RefreshColumnHeaders();
            return;
        }
        const int sortColumn = context_.G_DirectoryViews
                                   ? context_.G_DirectoryViews->ShownIn(kDirectoryListBoxes[panel]).SortColumn
                                   : -1;
        const TDisplayColumnList& columns =
            panel == 1 ? settings().InternalColumns : settings().ExternalColumns;
        // -1 means that no section is marked, which happens when the list is sorted by a column
        // that is not shown. Section s stands for column s - 1, as section 0 holds the pictures.
        int marked = -1;
        for (int s = 1; s < p.Header->sectionCount() && s - 1 < columns.Count(); ++s)
            if (columns.Items(s - 1)->ColumnNumber == sortColumn)
                marked = s;
        p.Header->setSortMarker(marked);
        // The marked section shows the marker picture, the others none.
        for (int s = 1; s < p.Header->sectionCount(); ++s)
            p.Header->setSectionImage(s, s == marked ? kSortMarkerPicture : -1);
        p.Header->viewport()->update();
    } catch (const std::exception& e) {
        EXCEPTION(kNames[panel], e.what());
    }
}

void TConsoleForm::PopulateBusyLampList(TCustomSearchList* sorted) {
    PopulateDirectoryList(0, sorted);
}
void TConsoleForm::PopulateInternalDirectoryList(TCustomSearchList* sorted) {
    PopulateDirectoryList(1, sorted);
}
void TConsoleForm::PopulateExternalDirectoryList(TCustomSearchList* sorted) {
    PopulateDirectoryList(2, sorted);
}

void TConsoleForm::IntExtHeaderClick(int panel, int section) {
    try {
        const TDisplayColumnList& columns =
            panel == 1 ? settings().InternalColumns : settings().ExternalColumns;
        // Section 0 holds the pictures and has nothing to sort by.
        if (section < 1 || section - 1 >= columns.Count() || !context_.G_DirectoryViews)
            return;
        TDirectoryViews::Shown& shown = context_.G_DirectoryViews->ShownIn(kDirectoryListBoxes[panel]);
        const int index = columns.Items(section - 1)->ColumnNumber;
        // A click on the column already sorted by does nothing; the order is not reversed.
        if (index == shown.SortColumn)
            return;
        // Stored before filling, because PopulateDirectoryList reads it to place the marker in the
        // header.
        shown.SortColumn = index;
        // An active filter survives the new order: only the found entries are sorted, in place,
        // with the last index included in the range. Without a filter the list for the chosen
        // column is taken from the view.
        if (shown.View->FilterActive) {
            shown.View->FilterList.QuickSort(index, 0, shown.View->FilterList.Count() - 1);
            PopulateDirectoryList(panel, &shown.View->FilterList);
        } else {
            PopulateDirectoryList(panel, GP_ReturnSearchList(index, *shown.View));
        }
    } catch (const std::exception& e) {
        logException("IntExtHeaderClick", e);
    }
}

// ---- The toggles ----

void TConsoleForm::SearchFilterSpeedButtonClick(int panel) {
    try {
        GP_LogFields({"TConsoleForm.SearchFilterSpeedButtonClick", "Enter"});
        TRegistryObject& s = settings();
        // The states of all three buttons are stored, not just the clicked one, so settings and
        // buttons agree whichever panel was used.
        bool* stored[3] = {&s.BLFFilterSearchOn, &s.INTFilterSearchOn, &s.EXTFilterSearchOn};
        for (int d = 0; d < 3; ++d)
            if (DirectoryPanel(d).FilterSearchAction != nullptr)
                *stored[d] = DirectoryPanel(d).FilterSearchAction->isChecked();
        GP_SetFilterButtonStates();
        TDirectoryPanel& p = DirectoryPanel(panel);
        // The old search text belongs to the other mode and is dropped. The flag keeps the
        // clearing from starting searches with empty texts.
        clearingSearchEdits_ = true;
        for (TFilterAlignEdit* edit : p.SearchEdits)
            edit->clear();
        clearingSearchEdits_ = false;
        const bool on = p.FilterSearchAction != nullptr && p.FilterSearchAction->isChecked();
        // Switching the filter off brings back the full list in its present order. Switching it on
        // leaves the lines as they are until the next search.
        if (!on && context_.G_DirectoryViews) {
            TDirectoryViews::Shown& shown = context_.G_DirectoryViews->ShownIn(kDirectoryListBoxes[panel]);
            if (shown.View->FilterActive) {
                shown.View->FilterActive = false;
                shown.View->FilterList.Clear();
                PopulateDirectoryList(panel, GP_ReturnSearchList(shown.SortColumn, *shown.View));
            }
        }
        // The internal list loses its selection whether the filter was switched on or off.
        if (panel == 1)
            p.List->setItemIndex(-1);
        GP_LogFields({"TConsoleForm.SearchFilterSpeedButtonClick", "Exit"});
    } catch (const std::exception& e) {
        clearingSearchEdits_ = false;
        logException("SearchFilterSpeedButtonClick", e);
    }
}

void TConsoleForm::FilterActionExecute() {
    try {
        // One setting governs the call filter buttons of all three panels, and the toggle waits
        // until the external contacts have been created.
        if (settings().DisplayCallFilterBusyLamp && DirectoryReady())
            ToggleDirectoryGroups();
    } catch (const std::exception& e) {
        logException("FilterActionExecute", e);
    }
}

bool TConsoleForm::DirectoryReady() const {
    // A download that does not exist yet counts as not ready.
    return context_.G_ConfigurationDownload != nullptr &&
           context_.G_ConfigurationDownload->ExternalContactsCreated;
}

// ---- Drawing ----

void TConsoleForm::BusyLampListDrawItem(QPainter& painter, const TObject* line, int, const QRect& rect,
                                        platform::ui::ListItemState state) {
    try {
        const auto* entry =
            dynamic_cast<const TDisplayObject*>(DisplayObjectOfLine(const_cast<TObject*>(line)));
        if (entry == nullptr)
            return;
        const QPalette& palette = BusyLampList->palette();
        QWidget* focus = QApplication::focusWidget();
        const TDirectoryPanel& p = DirectoryPanel(0);
        // While the operator types in a search field the list has no focus, yet the line found
        // should stay highlighted, so this case is kept out of the neutral colours.
        const bool searchFocused =
            std::find(p.SearchEdits.begin(), p.SearchEdits.end(), focus) != p.SearchEdits.end();
        if (state.selected && !state.focused && !searchFocused) {
            painter.fillRect(rect, palette.color(QPalette::Button));
            painter.setPen(palette.color(QPalette::WindowText));
        }
        // A negative value means that the state has no colour: the number is then drawn with the
        // line's own pen and no background. Otherwise it is white on the state's colour.
        const int32_t colour = entry->GetStateColour();
        const QColor background =
            colour < 0 ? QColor() : platform::ui::toQColor(static_cast<uint32_t>(colour));
        // Read after the neutral pen may have been set, so that a number without a state colour
        // matches the rest of the line.
        const QColor canvasPen = painter.pen().color();
        const QColor numberPen = colour < 0 ? canvasPen : QColor(Qt::white);
        // Lines in the leftmost column start 2 pixels in; those further right are set in by 16, so
        // a column at 300 starts drawing at 316.
        int x = rect.left() == 0 ? 2 : rect.left() + 16;
        const int y = rect.top() + std::max(0, (rect.height() - TConsolePictures::kSize) / 2);
        // With always set, a missing picture takes no room here; the caller then adds what is
        // needed. Without it, 18 pixels stay free so that later pictures keep their places.
        auto picture = [&](const TSharedPicture* shown, bool always) {
            if (shown != nullptr) {
                const QPixmap& bitmap = pictures_.Picture(shown);
                if (!bitmap.isNull())
                    painter.drawPixmap(x, y, bitmap);
                x += TConsolePictures::kSize + 2;
            } else if (!always) {
                x += 18;
            }
        };
        const TSharedPicture* state0 = entry->GetImage();
        // The device's picture stands in when there is no state picture. With neither, the texts
        // and remaining pictures move left, just 2 pixels being added.
        picture(state0 != nullptr ? state0 : entry->GetDeviceImage(), true);
        if (state0 == nullptr && entry->GetDeviceImage() == nullptr)
            x += 2;
        picture(entry->GetSecondaryImage(), false);
        picture(entry->GetMeetingImage(), false);
        picture(entry->GetNotesImage(), false);
        picture(entry->GetAlternatesImage(), false);

        TPainterCanvas canvas(painter);
        const TDisplayColumnList& columns = settings().BusyLampColumns;
        // The number gets no blanks of its own, so that its coloured box ends with the digits; the
        // text after it brings the gap instead. Number, last name and first name become "2001", "
        // Smith " and "Ann".
        bool afterNumber = false;
        for (int i = 0; i < columns.Count(); ++i) {
            const TDisplayColumn& column = *columns.Items(i);
            const bool number = column.Name == "Number";
            std::string text;
            if (number) {
                text = std::string(platform::trim(entry->GetNumber()));
            } else {
                text = (afterNumber ? " " : "") + entry->GetFieldValue(column.Name);
                if (i + 1 < columns.Count())
                    text += " ";
            }
            const int width = canvas.TextWidth(text);
            // What is left of the line: with the line from 300 to 599 and x at 420 there are 180
            // pixels. Past the end the width is 0.
            const TLineRect room{x, rect.top(), std::max(0, rect.right() + 1 - x), rect.height()};
            bool fitted;
            if (number) {
                painter.save();
                // The box is cut at the line's end so that a long number does not colour the
                // neighbouring column.
                if (background.isValid())
                    painter.fillRect(QRect(x, rect.top(), std::min(width, room.width), rect.height()),
                                     background);
                painter.setPen(numberPen);
                fitted = GP_OutputText(canvas, text, room);
                painter.restore();
            } else {
                fitted = GP_OutputText(canvas, text, room);
            }
            // Once a text does not fit, the columns after it are not drawn at all, since they
            // would start beyond the room left.
            if (!fitted)
                break;
            x += width;
            afterNumber = number;
        }
        // Whatever changes the visible lines also repaints them, so the letters follow from here
        // without each such place having to ask for it.
        RefreshColumnHeaders();
    } catch (const std::exception& e) {
        logException("BusyLampListDrawItem", e);
    }
}

void TConsoleForm::IntExtDirectoryListBoxDrawItem(int panel, QPainter& painter, const TObject* line,
                                                  const QRect& rect, platform::ui::ListItemState state) {
    try {
        const TCustomDisplayObject* entry = DisplayObjectOfLine(const_cast<TObject*>(line));
        if (entry == nullptr)
            return;
        const TDirectoryPanel& p = DirectoryPanel(panel);
        QWidget* focus = QApplication::focusWidget();
        // A search field of either directory keeps the highlight. The range starts at the second
        // panel, which leaves the busy lamp's fields out.
        const bool searchFocused =
            std::any_of(directoryPanels_.begin() + 1, directoryPanels_.end(), [focus](const auto& other) {
                return std::find(other->SearchEdits.begin(), other->SearchEdits.end(), focus) !=
                       other->SearchEdits.end();
            });
        GP_DrawIntExtListItems(
            painter, *p.Header, panel == 1 ? settings().InternalColumns : settings().ExternalColumns, *entry,
            rect, state, searchFocused,
            panel == 1 ? lpSecondary | lpMeeting | lpAlternates : lpMeeting | lpAlternates, pictures_);
    } catch (const std::exception& e) {
        logException("IntExtDirectoryListBoxDrawItem", e);
    }
}

// ---- The device snapshot ----

void TConsoleForm::WMSNAPSHOTDEVICE(PostedMessage&) {
    try {
        // The snapshot is asked for only when the console controls calls itself and the telephony
        // interface exists.
        if (settings().ServerBasedCallControl || !tsapi_)
            return;
        const std::string device = settings().UserExt;
        GP_LogFields({"TConsoleForm.WMSNAPSHOTDEVICE", "TSnapshotDeviceState(" + device});
        // The return value tells only how the request went; it is turned into a name for the log
        // and nothing else depends on it.
        const int result = tsapi_->TSnapshotDeviceState(device);
        std::string name;
        GP_GetActionError(result, name);
        GP_LogFields({"TConsoleForm.WMSNAPSHOTDEVICE", "TSnapshotDeviceState - " + name});
    } catch (const std::exception& e) {
        logException("WMSNAPSHOTDEVICE", e);
    }
}

} // namespace console
