/*
 * Builds a main window filled with fixed sample data, without an agent or a console context behind
 * it. buildDemoWindow makes the actions, menus and tool bar, then nests two splitters: the call
 * list on the left, the directory above the message pages on the right. The panel helpers each
 * return a widget created under the parent they are given. Painting and label clicks run later
 * through callbacks, so what those capture has to outlive the helper that set them up.
 */
#include "demo_window.h"

#include "console/window/filter_align_edit.h"
#include "console/window/list_boxes.h"
#include "console/window/string_constants.h"
#include "console/window/web_style_label.h"
#include "platform/ui_actions.h"
#include "platform/ui_controls.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace console::demo {

using namespace platform::ui;

namespace {
struct DemoCall {
    std::string caller, number, queue;
    QColor queueColour;
    int waiting;
};

// The call list keeps pointers to these rows, so they live at namespace scope rather than inside
// callPanel.
DemoCall gCalls[] = {{"Reception", "2001", "Main", QColor(0xC0, 0x30, 0x30), 42},
                     {"A. Fontaine", "0131 496 0018", "Sales", QColor(0x30, 0x90, 0x30), 17},
                     {"Caf\xe9 R\xf6ssli", "0044 20 7946 0123", "Support", QColor(0x30, 0x50, 0xC0), 5}};

// Puts a header above an owner-drawn list. The list has no columns of its own; its draw callback
// takes them from the header.
QWidget* callPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("CallPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new HeaderControl("CallListHeader", panel);
    // The text is read once, while the panel is built; an empty one falls back to "Caller".
    header->addSection({strCALLER.empty() ? "Caller" : strCALLER, 160, 60});
    header->addSection({"Number", 130, 60});
    header->addSection({"Queue", 80, 40});
    header->addSection({"Wait", 50, 40, 10000, true, Qt::AlignRight | Qt::AlignVCenter});
    header->setSortMarker(0);
    header->setFixedHeight(header->sizeHint().height());
    auto* list = new TListBoxNoPageUp("CallList", panel);
    list->setListStyle(ListBoxStyle::OwnerDrawFixed);
    list->setItemHeight(30);
    // The loop variable must be a reference: &c is stored with the item and read back while
    // painting, and the address of a loop copy would dangle.
    for (auto& c : gCalls)
        list->addItem(c.caller, &c);
    // Runs for a row being painted. It captures the list and header pointers by value because the
    // local variables are gone by then; both widgets are children of the same panel.
    list->onDrawItem = [list, header](QPainter& p, int index, const QRect& rect, ListItemState) {
        auto* call = list->itemObjectAs<DemoCall>(index);
        // The queue-colour triangle in the row's corner.
        QPolygon tri;
        // The corners are the row's top left, 12 pixels to its right and 12 pixels below it, which
        // makes a right-angled triangle.
        tri << rect.topLeft() << rect.topLeft() + QPoint(12, 0) << rect.topLeft() + QPoint(0, 12);
        p.setBrush(call->queueColour);
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri);
        p.setPen(p.pen().color() == Qt::transparent ? Qt::black : p.pen().color());
        // The triangle was drawn with no pen, and text needs one, so the palette's text colour is
        // set before the cells.
        p.setPen(QPalette().color(QPalette::Text));
        const std::string cells[] = {call->caller, call->number, call->queue,
                                     std::to_string(call->waiting) + "s"};
        // Cell positions come from the header at paint time, so they follow its current widths. If
        // the third section starts at 290 and is 80 wide, its text starts 294 from the row's left
        // edge and has 72 pixels, 4 being left free on each side. Longer text is cut with an
        // ellipsis. The last cell is right-aligned like its header section.
        for (int s = 0; s < 4; ++s) {
            QRect cell(rect.left() + header->sectionLeft(s) + 4, rect.top(), header->sectionWidth(s) - 8,
                       rect.height());
            const QString text = p.fontMetrics().elidedText(toQt(cells[s]), Qt::ElideRight, cell.width());
            p.drawText(cell, int(Qt::AlignVCenter | (s == 3 ? Qt::AlignRight : Qt::AlignLeft)), text);
        }
    };
    // Resizing a section does not repaint the list by itself, so the rows are redrawn to stay
    // under their headings. The viewport as context object ends the connection when it is
    // destroyed.
    QObject::connect(header, &QHeaderView::sectionResized, list->viewport(),
                     [list] { list->viewport()->update(); });
    list->setItemIndex(1);
    layout->addWidget(header);
    layout->addWidget(list);
    return panel;
}

QWidget* directoryPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("DirectoryPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    const char* names[] = {"BLFLabel", "InternalLabel", "ExternalLabel"};
    const char* captions[] = {"[F2] - Busy Lamp", "[F3] - Internal Directory", "[F4] - External Directory"};
    std::vector<TWebStyleLabel*> labels;
    for (int i = 0; i < 3; ++i) {
        auto* l = new TWebStyleLabel(names[i], panel);
        l->setCaption(captions[i]);
        l->setMargin(3);
        labels.push_back(l);
        tabs->addWidget(l);
    }
    // Each label gets its own copy of the pointer list, since the local vector ends with this
    // function. A click presses the clicked label and releases the others, so the three act like
    // radio buttons; the list below does not change.
    for (auto* l : labels)
        l->onClick = [labels](TWebStyleLabel& clicked) {
            for (auto* other : labels)
                other->setPressed(other == &clicked);
        };
    // No click has happened yet, so the first label is pressed by hand.
    labels[0]->setPressed(true);
    tabs->addStretch();
    layout->addLayout(tabs);
    auto* search = new TFilterAlignEdit("SearchEdit", panel);
    search->setValidChars("[0..9,(,), ,-,+,.,#,*]");
    search->setPlaceholderText("Number");
    layout->addWidget(search);
    auto* blf = new TColWidthChangeListBox("BLFList", panel);
    blf->setListStyle(ListBoxStyle::OwnerDrawFixed);
    blf->setItemHeight(18);
    const char* people[] = {"Adams 2101", "Baker 2102", "Clark 2103", "Davis 2104",
                            "Evans 2105", "Fox 2106",   "Green 2107", "Hill 2108",
                            "Irwin 2109", "Jones 2110", "King 2111",  "Lewis 2112"};
    for (const char* p : people)
        blf->addItem(p);
    blf->onDrawItem = [blf](QPainter& p, int index, const QRect& rect, ListItemState) {
        // An invented pattern that gives both colours: indexes 1, 4, 7 and 10 are busy, which are
        // Baker, Evans, Hill and King.
        const bool busy = index % 3 == 1;
        p.setBrush(busy ? QColor(0xD0, 0x20, 0x20) : QColor(0x20, 0xA0, 0x20));
        p.setPen(Qt::NoPen);
        // The 10 pixel dot starts 4 pixels down, which centres it in the 18 pixel row. It ends 13
        // pixels from the left, so text starting at 18 clears it by 5.
        p.drawEllipse(QRect(rect.left() + 3, rect.top() + 4, 10, 10));
        p.setPen(QPalette().color(QPalette::Text));
        p.drawText(rect.adjusted(18, 0, 0, 0), Qt::AlignVCenter, toQt(blf->itemText(index)));
    };
    blf->setHotTrackItems(true);
    layout->addWidget(blf);
    blf->setColumnWidth(110);
    return panel;
}

QWidget* pages(QWidget* parent) {
    auto* pc = new PageControl("InfoPages", parent);
    // The page widgets are made without a parent and handed over by addPage once they are filled.
    auto* messages = new QWidget;
    auto* messagesLayout = new QVBoxLayout(messages);
    messagesLayout->setContentsMargins(2, 2, 2, 2);
    auto* report = new ReportView("StatusList", messages);
    messagesLayout->addWidget(report);
    // Every row supplies four values to match the four columns; the last, the key, goes to a
    // column of width 0.
    report->setColumns({{"Time", 70}, {"From", 120}, {"Message", 200}, {"Key", 0, true}});
    report->addRow({"09:14", "Reception", "Visitor in the lobby", "1"});
    report->addRow({"09:20", "J. Smith", "Back at 11", "2"});
    report->addRow({"10:02", "Switchboard", "Line 4 out of order", "3"});
    report->setSelectedRow(0);
    pc->addPage(messages, "MessagesSheet", "Messages");
    auto* paging = new QWidget;
    auto* pagingLayout = new QVBoxLayout(paging);
    pagingLayout->setContentsMargins(2, 2, 2, 2);
    auto* tree = new TreeView("PageMessageTree", paging);
    pagingLayout->addWidget(tree);
    auto* group = tree->addNode(nullptr, "Page messages");
    tree->addNode(group, "Please call the switchboard");
    tree->addNode(group, "Visitor waiting");
    tree->expandAll();
    pc->addPage(paging, "PagingSheet", "Paging");
    return pc;
}
} // namespace

// The caller owns the window through the returned pointer. The parts built here are given the
// window, or a widget inside it, as parent or are handed to it.
std::unique_ptr<QMainWindow> buildDemoWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName("ConsoleForm");
    window->setWindowTitle("Demo");
    auto* actions = new ActionList(window.get());
    auto* answer = actions->add("QueueCallsAnswerAction", "&Answer");
    answer->setShortcut(QKeySequence(Qt::Key_Return));
    auto* hold = actions->add("CallControlHoldAction", "&Hold");
    auto* park = actions->add("CallControlParkAction", "&Park");
    // Both park views get group index 1 before the first of them is checked.
    actions->setGroupIndex(actions->add("ParkViewAllAction", "All Parks"), 1);
    actions->setGroupIndex(actions->add("ParkViewMineAction", "My Parks"), 1);
    actions->find("ParkViewAllAction")->setChecked(true);
    QMenu* call = window->menuBar()->addMenu("&Call");
    // Menu and tool bar share the same action objects, so a change to an action's text or enabled
    // state shows in both.
    call->addActions({answer, hold, park});
    QMenu* view = window->menuBar()->addMenu("&View");
    view->addActions({actions->find("ParkViewAllAction"), actions->find("ParkViewMineAction")});
    window->menuBar()->addMenu("&Help");
    auto* bar = window->addToolBar("CallControlToolBar");
    bar->setObjectName("CallControlToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({answer, hold, park});

    auto* split = new Splitter("MainSplitter", Qt::Horizontal, window.get());
    split->addWidget(callPanel(split));
    auto* right = new Splitter("RightSplitter", Qt::Vertical, split);
    right->addWidget(directoryPanel(right));
    right->addWidget(pages(right));
    split->addWidget(right);
    split->setMinSize(120);
    // Sizes follow the order in which the children were added, so they are set after both are in:
    // 440 for the calls and 520 for the right side.
    split->setSizes({440, 520}); // room for the three directory tabs
    right->setSizes({260, 200});
    window->setCentralWidget(split);

    auto* status = new StatusBar("StatusBar", window.get());
    status->addPanel(160, "Logged in: 2001");
    status->addPanel(120, "Queued: 3");
    status->addPanel(140);
    status->addPanel(0, "Connected to primary server");
    // Panel indexes count from 0, so 2 is the third panel, which was added without text. The panel
    // has to exist before its progress bar is asked for.
    status->progressBar(2)->setValue(60);
    window->setStatusBar(status);
    window->resize(980, 560);
    return window;
}

} // namespace console::demo
