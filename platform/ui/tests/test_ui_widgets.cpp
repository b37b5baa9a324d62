/*
 * Drives the toolkit's message boxes, actions, key filter, controls and dialogs with synthetic
 * mouse and key events, and checks what their hooks report. Calls that open a real box or dialog
 * block until it closes, so a test queues a zero timer first, and that timer acts from inside the
 * nested event loop. Other tests replace the user with ScriptedAnswers or an answerer function,
 * which hands back a prepared choice and lets the test read the request. Captions and answerers
 * outlive the call that sets them, so a test that changes them puts them back at its end.
 */
#include "platform/ui_actions.h"
#include "platform/ui_controls.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_header.h"
#include "platform/ui_keys.h"
#include "platform/ui_list_box.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace platform::ui;

namespace {
// Runs `inspect` on the first message box that opens, then presses the button captioned `press`.
void answerRealBox(std::function<void(QMessageBox&)> inspect, QString press) {
    // Must be called before the box is opened: the timer fires once the box's own event loop runs.
    // The arguments are captured by value because this function has returned by then, while
    // whatever `inspect` refers to has to live until the box closes.
    QTimer::singleShot(0, [inspect, press] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // Inspected before the click, since the click ends the box.
                inspect(*box);
                // The caption must match exactly. If no button carries it, nothing is pressed and
                // the box stays open.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == press)
                        b->click();
                return;
            }
    });
}

// Key clicks and shortcuts need an active window. A failed ASSERT returns from this helper but not
// from the test that called it.
void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}
} // namespace

TEST(MessageBoxes, RealBoxUsesTheLanguageCaptionsAndTheChosenDefault) {
    DialogCaptions c;
    c.yes = "Oui";
    c.no = "Non";
    c.cancel = "Annuler";
    c.confirm = "Confirmation";
    setDialogCaptions(c);
    QString title, text, defaultButton;
    QStringList captions;
    answerRealBox(
        [&](QMessageBox& box) {
            // Copied out while the box is open, to be compared after the call has returned.
            title = box.windowTitle();
            text = box.text();
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            for (QAbstractButton* b : box.buttons())
                captions << b->text();
        },
        "Non");
    // The text is Windows-1252 with an old-style line end: "\r" has to arrive as a newline and
    // byte A0 as the no-break space U+00A0. No caption is passed, so the title comes from the
    // `confirm` caption set above.
    EXPECT_EQ(askYesNoCancel("Supprimer\rle contact\xa0?", ModalResult::No), ModalResult::No);
    EXPECT_EQ(title, "Confirmation");
    EXPECT_EQ(text, QString::fromUtf8("Supprimer\nle contact\xc2\xa0?"));
    EXPECT_EQ(defaultButton, "Non");
    // Sorted so that the check does not depend on the order in which the box lists its buttons.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Annuler", "Non", "Oui"}));

    // The default is No and the button pressed is Oui, so the Yes can come only from the click.
    answerRealBox([](QMessageBox&) {}, "Oui");
    EXPECT_EQ(askYesNo("?", ModalResult::No, "Caption"), ModalResult::Yes);
    // Back to the built-in captions, which later tests compare with.
    setDialogCaptions(DialogCaptions{});
}

// The program ends with boxes open, one inside another: each closes as its close button would
// close it, innermost first, and a box asked for afterwards answers so without showing.
TEST(MessageBoxes, AtTheProgramsEndTheOpenBoxesCloseAndNoneOpens) {
    QObject scope; // the timers go with the test
    std::vector<std::string> returned;
    // Fires inside the outer box's event loop and opens the inner box there. The 20 ms timer has
    // to be started before askYesNo(), which blocks until that timer ends both boxes.
    QTimer::singleShot(0, &scope, [&] {
        QTimer::singleShot(20, &scope, [] { endMessageBoxes(); });
        returned.push_back(askYesNo("inner") == ModalResult::No ? "inner No" : "inner ?");
    });
    QTimer::singleShot(10'000, &scope, [] { // bound: a box left open
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    // The inner call must return before the outer one can, so the order of the strings shows that
    // the boxes closed from the inside out. Cancel is the close answer here because this box has a
    // Cancel button, while the Yes/No box answers No.
    returned.push_back(askYesNoCancel("outer") == ModalResult::Cancel ? "outer Cancel" : "outer ?");
    EXPECT_EQ(returned, (std::vector<std::string>{"inner No", "outer Cancel"}));
    bool shown = false;
    // Runs only if some event loop turns. When askOkCancel() answers without opening a box, the
    // timer is still waiting as `shown` is checked, and it dies with `scope`.
    QTimer::singleShot(0, &scope, [&] { shown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(askOkCancel("after"), ModalResult::Cancel);
    EXPECT_FALSE(shown);
    ScriptedAnswers again; // boxes show again for the next test
}

TEST(MessageBoxes, ScriptedAnswersComeInOrderAndUnexpectedBoxesTakeTheDefault) {
    ScriptedAnswers answers;
    answers.push(ModalResult::Yes);
    std::string seenWhileOpen;
    // The callback gets the request at the moment the box would be open, which lets a test look at
    // the state of the program during the question.
    answers.push(ModalResult::Cancel, [&](const MessageRequest& r) { seenWhileOpen = r.text; });
    EXPECT_EQ(askYesNo("first"), ModalResult::Yes);
    EXPECT_EQ(askYesNoCancel("second"), ModalResult::Cancel);
    EXPECT_EQ(seenWhileOpen, "second");
    EXPECT_EQ(answers.unexpected(), 0);
    // The script is used up, so this box and the next three count as unexpected and take their
    // defaults. The information box has nothing to choose but is counted as well, which gives
    // four.
    EXPECT_EQ(askYesNo("third"), ModalResult::No); // the question's default
    showInformation("fourth");
    EXPECT_EQ(askOkCancel("fifth", ModalResult::Cancel), ModalResult::Cancel);
    // Ok is not among Yes, No and Cancel, so the first button, Yes, is taken instead.
    EXPECT_EQ(askYesNoCancel("sixth", ModalResult::Ok), ModalResult::Yes); // not a button: the first
    EXPECT_EQ(answers.unexpected(), 4);
    // Expected and unexpected boxes are both recorded, in order: index 3 is "fourth", the
    // information box.
    ASSERT_EQ(answers.asked().size(), 6u);
    EXPECT_EQ(answers.asked()[3].kind, MessageKind::Information);
    EXPECT_EQ(answers.asked()[3].caption, "Information");
    EXPECT_EQ(answers.asked()[0].caption, "Confirm");
}

TEST(MessageBoxes, HourglassIsOnOrOffNotNested) {
    // Qt keeps override cursors on a stack. Two pushes with one pop would leave a wait cursor
    // behind, so the second call must not push again; the null overrideCursor() below shows it did
    // not.
    setHourglass(true);
    setHourglass(true);
    EXPECT_TRUE(hourglass());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setHourglass(false);
    EXPECT_FALSE(hourglass());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // The scope switches the hourglass on when it is built and off when it ends.
        HourglassScope busy;
        EXPECT_TRUE(hourglass());
    }
    EXPECT_FALSE(hourglass());
}

TEST(Actions, ExecuteUpdatesFirstAndRunsOnlyWhenEnabled) {
    QMainWindow window;
    ActionList list(&window);
    int runs = 0;
    bool allow = false;
    Action* hold = list.add("CallControlHoldAction", "&Hold", [&](Action&) { ++runs; });
    // execute() calls this hook before it looks at the enabled state, so changing `allow` is
    // enough to change the outcome and no setEnabled() is needed outside. The hook holds `allow`
    // by reference.
    hold->onUpdate = [&](Action& a) { a.setEnabled(allow); };
    EXPECT_EQ(hold->objectName(), "CallControlHoldAction");
    EXPECT_EQ(hold->caption(), "&Hold");
    // Refused: the handler does not run, which is why `runs` is 1 and not 2 after the next
    // execute().
    EXPECT_FALSE(hold->execute());
    allow = true;
    EXPECT_TRUE(hold->execute());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(list.find("CallControlHoldAction"), hold);
    EXPECT_EQ(list.find("Nothing"), nullptr);

    // Wrapped in std::string because the tag remembers its exact type; a bare literal would be
    // stored as const char* and tagAs<std::string>() would not find it.
    hold->setTag(std::string("entry 7"));
    ASSERT_NE(hold->tagAs<std::string>(), nullptr);
    // takeTag() hands the value out and leaves the action without one.
    EXPECT_EQ(std::any_cast<std::string>(hold->takeTag()), "entry 7");
    EXPECT_FALSE(hold->tag().has_value());

    // A shortcut executes it through the window; the update hook decides.
    hold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // Qt delivers a shortcut through the widgets an action was added to, and the window has to be
    // active for it.
    window.addAction(hold);
    showActive(window);
    list.updateAll();
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(runs, 2);
}

TEST(Actions, GroupsCheckOneAndMenusUpdateBeforeTheyOpen) {
    QWidget owner;
    ActionList list(&owner);
    Action* all = list.add("ParkViewAll", "All");
    Action* mine = list.add("ParkViewMine", "Mine");
    // Two actions with the same index form a group in which one is checked at a time, so
    // triggering `mine` takes the check from `all`.
    list.setGroupIndex(all, 1);
    list.setGroupIndex(mine, 1);
    all->setChecked(true);
    mine->trigger();
    EXPECT_TRUE(mine->isChecked());
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(mine->groupIndex(), 1);

    PopupMenu menu("DirectoryPopup", &owner);
    int updates = 0, popups = 0;
    // Called as the menu is about to open, so an action can still hide itself from it. The menu
    // holds just this action, hence one update.
    all->onUpdate = [&](Action& a) {
        ++updates;
        a.setVisible(false);
    };
    menu.addAction(all);
    menu.onPopup = [&](PopupMenu& m) {
        ++popups;
        EXPECT_EQ(m.popupComponent(), &owner);
        // No user is there to dismiss the menu, so a timer queued from the hook closes it once the
        // event loop turns.
        QTimer::singleShot(0, &m, [&m] { m.close(); });
    };
    menu.popupFor(&owner, QPoint(10, 10));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(all->isVisible());
}

TEST(KeyFilter, SeesKeysBeforeTheFocusedControlAndBeforeShortcuts) {
    QMainWindow window;
    auto* edit = new QLineEdit;
    window.setCentralWidget(edit);
    int shortcutRuns = 0;
    auto* act = new QAction(&window);
    act->setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(act, &QAction::triggered, [&] { ++shortcutRuns; });
    window.addAction(act);
    showActive(window);
    edit->setFocus();

    std::vector<KeyStroke> seen;
    bool eatF5 = false;
    // Returning true swallows the key: neither the focused control nor a shortcut gets it.
    // Returning false lets it pass on.
    KeyFilter filter([&](const KeyStroke& k) {
        seen.push_back(k);
        if (k.virtualKey == 'X')
            return true;
        // The function key codes are consecutive, so F1 + 4 is F5.
        return k.virtualKey == vk::F1 + 4 && eatF5;
    });
    // Three keys give at least six strokes, down and up. The filter sees the X and eats it, which
    // leaves "ab" in the field.
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(edit->text(), "ab");
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0].type, KeyStroke::Type::Down);
    // The virtual key is the capital letter whatever was typed; the typed character is in `text`.
    EXPECT_EQ(seen[0].virtualKey, 'A');
    EXPECT_EQ(seen[0].text, "a");
    EXPECT_EQ(seen[0].target, edit);
    EXPECT_EQ(seen[1].type, KeyStroke::Type::Up);

    seen.clear();
    // Qt offers a key that may be a shortcut as a ShortcutOverride event before the press. The
    // filter must report one Down for the key, not one per event.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(shortcutRuns, 1);
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](auto& k) { return k.type == KeyStroke::Type::Down; }), 1);
    // An eaten F5 must not reach the action, so the count stays at 1.
    eatF5 = true;
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(shortcutRuns, 1);

    seen.clear();
    QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_PageDown, QString(), Qt::ShiftModifier);
    // Sends a single event with the repeat flag set and does not press Shift again, so two strokes
    // remain after the Shift is taken off the front.
    QTest::simulateEvent(edit, true, Qt::Key_PageDown, Qt::ShiftModifier, QString(), true); // held down
    // Qt Test presses Shift itself first; the filter sees that key too.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().virtualKey, vk::Shift);
    seen.erase(seen.begin());
    ASSERT_EQ(seen.size(), 2u);
    // Page Down has the code after Prior, the Windows name for Page Up.
    EXPECT_EQ(seen[0].virtualKey, vk::Prior + 1);
    EXPECT_TRUE(seen[0].shift);
    EXPECT_FALSE(seen[0].autoRepeat);
    EXPECT_TRUE(seen[1].autoRepeat);
}

TEST(KeyFilter, VirtualKeyCodes) {
    // Expected values are Windows virtual key codes. Keypad digits have their own range from 96,
    // so keypad 5 is 96 + 5 = 101, while the 7 of the main row is its character code. Function
    // keys start at 112, which makes F12 112 + 11 = 123. The keypad's Enter shares 13 with Return,
    // and an unknown key gives 0.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int vk;
    } cases[] = {{Qt::Key_PageUp, {}, 33},
                 {Qt::Key_Home, {}, 36},
                 {Qt::Key_F2, {}, 113},
                 {Qt::Key_F12, {}, 123},
                 {Qt::Key_Pause, {}, 19},
                 {Qt::Key_Insert, {}, 45},
                 {Qt::Key_5, Qt::KeypadModifier, 101},
                 {Qt::Key_Plus, Qt::KeypadModifier, 107},
                 {Qt::Key_P, {}, 'P'},
                 {Qt::Key_7, {}, '7'},
                 {Qt::Key_NumLock, {}, 144},
                 {Qt::Key_Enter, Qt::KeypadModifier, 13},
                 {Qt::Key_unknown, {}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(toVirtualKey(c.key, c.mods), c.vk) << c.key;
}

TEST(PageControl, UserSwitchesAreOfferedAndMayBeRefused) {
    PageControl pages("SettingsPages");
    pages.addPage(new QWidget, "GeneralSheet", "General");
    pages.addPage(new QWidget, "ServerSheet", "Server");
    pages.addPage(new QWidget, "ColoursSheet", "Colours");
    EXPECT_EQ(pages.pageIndex("ServerSheet"), 1);
    EXPECT_EQ(pages.widget(2)->objectName(), "ColoursSheet");
    pages.resize(400, 300);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    bool allow = false;
    std::vector<std::pair<int, int>> offered;
    std::vector<int> changed;
    // Asked before a switch the user makes; false keeps the old page. The pairs are recorded even
    // when refused.
    pages.onChanging = [&](int from, int to) {
        offered.emplace_back(from, to);
        return allow;
    };
    pages.onChange = [&](int page) { changed.push_back(page); };
    QTabBar* bar = pages.findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages.activePage(), 0);
    // Ctrl+Tab from page 0 offers page 1 just as the click did and is refused too, which is the
    // second {0, 1} in the list.
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.activePage(), 0);
    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(pages.activePage(), 2);
    EXPECT_EQ(offered, (std::vector<std::pair<int, int>>{{0, 1}, {0, 1}, {0, 2}}));
    pages.setActivePage(0); // the program's own change is not offered
    EXPECT_EQ(offered.size(), 3u);
    // onChange reports the program's own switch to 0 as well as the user's to 2, and says nothing
    // of the refused ones.
    EXPECT_EQ(changed, (std::vector<int>{2, 0}));
    // With page 1 hidden, Ctrl+Tab goes from 0 straight to 2.
    pages.setPageVisible(1, false);
    QTest::keyClick(&pages, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.activePage(), 2); // the hidden page is skipped
}

TEST(HeaderControl, WidthsKeepTheirLimitsAndTrackingIsReported) {
    HeaderControl header("CallListHeader");
    // The numbers are the width, the least width and the greatest width. Caller is thus held
    // between 60 and 200: 20 becomes 60 and 500 becomes 200.
    header.addSection({"Caller", 100, 60, 200});
    header.addSection({"Number", 80, 40});
    HeaderSection fixed{"Wait", 50};
    fixed.allowClick = false;
    fixed.ownerDraw = true;
    header.addSection(fixed);
    header.setSectionWidth(0, 20);
    EXPECT_EQ(header.sectionWidth(0), 60);
    header.setSectionWidth(0, 500);
    EXPECT_EQ(header.sectionWidth(0), 200);
    header.resizeSection(1, 10); // as a drag would
    EXPECT_EQ(header.sectionWidth(1), 40);
    header.setSectionWidth(0, 100);
    header.setSortMarker(1, false);
    EXPECT_EQ(header.sortMarker(), 1);
    // -1 stands for no sorted section.
    header.setSortMarker(-1);
    EXPECT_EQ(header.sortMarker(), -1);

    header.resize(400, 24);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    std::vector<int> clicks;
    header.onSectionClick = [&](int i) { clicks.push_back(i); };
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(50, 12));
    // With widths 100 and 40 before it, section 2 starts at 140 and this click lands at 160. The
    // section does not allow clicks, so the one report is for section 0.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(header.sectionLeft(2) + 20, 12));
    EXPECT_EQ(clicks, (std::vector<int>{0}));

    std::vector<std::pair<int, TrackState>> track;
    header.onSectionTrack = [&](int i, int, TrackState s) { track.emplace_back(i, s); };
    // The last pixel of section 0, x = 99, lies in the grip between two sections, so a press there
    // starts a resize and not a click.
    const int edge = header.sectionLeft(1) - 1;
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, QPoint(edge, 12));
    // Built by hand so that the move carries the held left button; without it the header would see
    // a plain hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + 30, 12), header.mapToGlobal(QPointF(edge + 30, 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header.viewport(), &move);
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, QPoint(edge + 30, 12));
    // A drag may report more than one Track, so the End is looked for at the back and not at index
    // 2.
    ASSERT_GE(track.size(), 3u);
    EXPECT_EQ(track.front(), std::make_pair(0, TrackState::Begin));
    EXPECT_EQ(track[1], std::make_pair(0, TrackState::Track));
    EXPECT_EQ(track.back(), std::make_pair(0, TrackState::End));
    // 100 plus the 30 pixels dragged, well within the limit of 200.
    EXPECT_EQ(header.sectionWidth(0), 130);

    // Only the owner-drawn section is handed to the owner, with its own rectangle.
    std::vector<std::pair<int, QRect>> drawn;
    // Set only now, so that the paints made while the header was shown are not counted.
    header.onDrawSection = [&](QPainter&, int i, const QRect& r, bool) { drawn.emplace_back(i, r); };
    // repaint() paints before it returns, so the result can be checked without waiting for events.
    header.viewport()->repaint();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 2);
    EXPECT_EQ(drawn[0].second.left(), header.sectionLeft(2));
    EXPECT_EQ(drawn[0].second.width(), header.sectionWidth(2));
}

TEST(ListBox, OwnerDrawnRowsWithObjectsAndVariableHeights) {
    ListBox list("HoldQueueList");
    int objects[3] = {10, 20, 30};
    list.setListStyle(ListBoxStyle::OwnerDrawVariable);
    // Heights are 20, 30 and 40 for rows 0 to 2. Row 1 therefore covers y from 20 to 49, and the
    // point at y = 25 below falls into it.
    list.onMeasureItem = [](int index) { return 20 + 10 * index; };
    std::vector<int> drawn;
    list.onDrawItem = [&](QPainter&, int index, const QRect&, ListItemState) { drawn.push_back(index); };
    for (int i = 0; i < 3; ++i)
        list.addItem("row" + std::to_string(i), &objects[i]);
    list.resize(200, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.itemRect(i).height(), 20 + 10 * i);
    EXPECT_EQ(list.itemAtPos(QPoint(5, 25)), 1);
    EXPECT_EQ(*list.itemObjectAs<int>(2), 30);
    // Objects are found by address, so the array has to stay in place while the list refers to it.
    EXPECT_EQ(list.indexOfObject(&objects[1]), 1);
    list.repaint();
    // Looks for the last row anywhere among the draws, because showing the list has painted rows
    // already.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 2), drawn.end());
    list.setItemIndex(2);
    EXPECT_EQ(list.itemIndex(), 2);
    // The rows below move up, so row1 takes index 0.
    list.deleteItem(0);
    EXPECT_EQ(list.itemText(0), "row1");
    // -1 clears the selection.
    list.setItemIndex(-1);
    EXPECT_EQ(list.itemIndex(), -1);
}

TEST(ReportView, RowsWithObjectsHiddenColumnsAndARefusedSelection) {
    ReportView view("AlternateList");
    // The third column is hidden by its flag, yet its text stays readable through cell().
    view.setColumns({{"Name", 100}, {"Number", 80}, {"Ref", 40, true}});
    int a = 1, b = 2;
    view.addRow({"Smith", "2001", "R1"}, &a);
    view.addRow({"Jones", "2002", "R2"}, &b);
    EXPECT_TRUE(view.isColumnHidden(2));
    EXPECT_EQ(view.rowOfObject(&b), 1);
    EXPECT_EQ(view.cell(1, 2), "R2");
    view.setCell(0, 1, "2999");
    EXPECT_EQ(view.model()->index(0, 1).data().toString(), "2999");
    // The hook answers in Windows-1252, where E9 is an e with an acute accent; Qt has to get the
    // same character as Unicode.
    view.onInfoTip = [](int row) { return row == 0 ? std::string("Caf\xe9") : std::string(); };
    EXPECT_EQ(view.model()->index(0, 0).data(Qt::ToolTipRole).toString(), QString::fromUtf8("Caf\xc3\xa9"));

    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Done before onSelectionChanging is set, so the hook's fixed expectation of a change from 0
    // to 1 meets just the two clicks.
    view.setSelectedRow(0);
    bool allow = false;
    view.onSelectionChanging = [&](int from, int to) {
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 1);
        return allow;
    };
    const QRect row1 = view.visualRect(view.model()->index(1, 0));
    // Refused by the hook, so the selection must still be on row 0 after the click.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(view.selectedRow(), 0);
    allow = true;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(view.selectedRow(), 1);
    // Jones moves up to row 0 and keeps its object, so objects belong to rows and not to row
    // numbers.
    view.removeRow(0);
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.rowObject(0), &b);
}

TEST(ReportView, OwnerDataAsksForTheRowsItShows) {
    ReportView view("DirectoryList");
    view.setColumns({{"Name", 100}, {"Ext", 60}});
    std::set<int> asked;
    std::vector<int> objects(1000);
    // The view stores no cells in this mode. It calls the first function for a cell's text and the
    // second for a row's object, so both must answer for the rows that setRowCount() announces.
    view.setOwnerData(
        [&](int row, int column) {
            asked.insert(row);
            return "n" + std::to_string(row) + "." + std::to_string(column);
        },
        [&](int row) { return static_cast<void*>(&objects[static_cast<size_t>(row)]); });
    view.setRowCount(1000);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.rowCount(), 1000);
    EXPECT_EQ(view.cell(999, 1), "n999.1");
    EXPECT_EQ(view.rowObject(5), &objects[5]);
    // A view 200 pixels high shows far fewer than 100 of the 1000 rows. `asked` is a set, so
    // painting a row again does not raise its size.
    EXPECT_LT(asked.size(), 100u); // only what is on screen (and the row just read)
}

TEST(GridAndTree, EditsChoicesButtonsAndNodeData) {
    Grid grid("SecondarySortGrid");
    grid.setSize(3, 2);
    grid.setCell(0, 0, "Name");
    grid.setComboColumn(1, {"Ascending", "Descending"});
    grid.setButtonColumn(0);
    std::vector<std::string> edits;
    // An edit is written as row, column and text run together: "Ext" typed into row 0, column 0 is
    // "00Ext".
    grid.onSetEditText = [&](int r, int c, const std::string& t) {
        edits.push_back(std::to_string(r) + std::to_string(c) + t);
    };
    std::vector<int> buttons;
    grid.onButtonClick = [&](int r, int) { buttons.push_back(r); };
    grid.onCanEdit = [](int r, int) { return r != 2; };
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_TRUE(edits.empty()); // the program's own fill is not an edit
    // Changing the item directly goes past setCell() and so counts as a user's edit. The condition
    // guards against a cell without an item; in that case the next check fails instead of the
    // program crashing.
    grid.item(0, 0) ? grid.item(0, 0)->setText("Ext") : void();
    EXPECT_EQ(edits, (std::vector<std::string>{"00Ext"}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(1, 0)).center());
    EXPECT_EQ(buttons, (std::vector<int>{1}));
    grid.setCell(2, 1, "Ascending");
    // onCanEdit refuses row 2, so no combo box may appear there, while row 1 of the same column
    // gets one.
    grid.QAbstractItemView::edit(grid.model()->index(2, 1));
    EXPECT_EQ(grid.findChild<QComboBox*>("GridCombo"), nullptr);
    grid.QAbstractItemView::edit(grid.model()->index(1, 1));
    EXPECT_NE(grid.findChild<QComboBox*>("GridCombo"), nullptr);
    // The colour is in the Windows order 0x00BBGGRR, so 0x000000FF is red.
    grid.setCellColours(0, 1, 0x000000FF, -1);
    EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(255, 0, 0));

    TreeView tree("PageMessageTree");
    int data = 5;
    auto* root = tree.addNode(nullptr, "Messages");
    auto* leaf = tree.addNode(root, "Visitor", &data);
    QTreeWidgetItem* changedTo = nullptr;
    tree.onChange = [&](QTreeWidgetItem* n) { changedTo = n; };
    // A selection made by the program also reaches onChange.
    tree.setSelectedNode(leaf);
    EXPECT_EQ(changedTo, leaf);
    EXPECT_EQ(TreeView::nodeDataAs<int>(tree.selectedNode()), &data);
    EXPECT_EQ(TreeView::nodeText(root), "Messages");
    // A node added without data gives null, not a pointer to something empty.
    EXPECT_EQ(TreeView::nodeData(root), nullptr);
}

TEST(Layout, SplitterStatusBarAndPickers) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* split = new Splitter("ParkSplitter", Qt::Horizontal);
    split->addWidget(new QWidget);
    split->addWidget(new QWidget);
    split->setMinSize(50);
    layout->addWidget(split);
    auto* status = new StatusBar("StatusBar");
    // addPanel() returns the new panel's index, which the later calls use.
    EXPECT_EQ(status->addPanel(100, "one"), 0);
    status->addPanel(80, "two");
    // A width of 0 takes what the others leave: 500 - 100 - 80 is 320 less the margins, hence the
    // loose bound of 200 below.
    status->addPanel(0, "rest");
    layout->addWidget(status);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    split->setSizes({200, 300});
    EXPECT_EQ(status->panelWidth(0), 100);
    EXPECT_EQ(status->panelText(1), "two");
    // Panel texts are Windows-1252 on the way in and out, so the single byte E9 must come back
    // unchanged.
    status->setPanelText(1, "Caf\xe9");
    EXPECT_EQ(status->panelText(1), "Caf\xe9");
    EXPECT_GT(status->panelWidth(2), 200);
    QProgressBar* bar = status->progressBar(1);
    ASSERT_NE(bar, nullptr);
    // Asking again for the same panel gives the same bar, and an index without a panel gives null.
    EXPECT_EQ(status->progressBar(1), bar);
    EXPECT_EQ(status->progressBar(9), nullptr);

    int moves = 0;
    bool allow = false;
    // Asked for a new size before the splitter moves. False keeps the old position and onMoved is
    // not called.
    split->onCanResize = [&](int& size) { return allow && size >= 0; };
    split->onMoved = [&] { ++moves; };
    // Handle 1 lies between the two widgets; Qt's handle 0 belongs to the first widget and is not
    // shown.
    QSplitterHandle* handle = split->handle(1);
    // Presses at the centre of the handle, moves by dx with the button held, and releases there.
    // The move is built by hand to carry the held button.
    auto drag = [&](int dx) {
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                         handle->mapToGlobal(QPointF(start + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
    };
    // Read back and not assumed to be 200, because setSizes() shares out the space that is really
    // there.
    const int before = split->sizes().first();
    drag(40);
    EXPECT_EQ(split->sizes().first(), before);
    EXPECT_EQ(moves, 0);
    allow = true;
    drag(40);
    EXPECT_EQ(split->sizes().first(), before + 40);
    EXPECT_EQ(moves, 1);
    drag(-400);
    EXPECT_EQ(split->sizes().first(), 50); // the minimum size holds

    DateTimePicker date("MeetingDate", DateTimePicker::Kind::Date);
    DateTimePicker time("MeetingTime", DateTimePicker::Kind::Time);
    const platform::TDateTime t = platform::encodeDateTime({2026, 12, 16, 14, 35, 0, 0});
    date.setDateTimeValue(t);
    time.setDateTimeValue(t);
    // Both pickers got the same moment, but a picker is checked for the part it shows: the date
    // from one, the hour and minute from the other.
    const auto d = platform::decodeDateTime(date.dateTimeValue());
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 16);
    const auto h = platform::decodeDateTime(time.dateTimeValue());
    EXPECT_EQ(h.hour, 14);
    EXPECT_EQ(h.minute, 35);
}

TEST(Dialogs, ColoursFiltersAndScriptedChoices) {
    EXPECT_EQ(toQColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(0x00FF0000), QColor(0, 0, 255));
    // Green sits in the middle byte in both orders, so its value looks the same either way; red
    // and blue above are the ones that swap.
    EXPECT_EQ(fromQColor(QColor(0, 128, 0)), 0x00008000u);
    // The description already names its pattern, so it must not be added twice. Below, "Wave
    // files" lacks it and gets it in brackets, with the semicolon turned into a space, and ";;"
    // parts the entries.
    EXPECT_EQ(qtFilter("Wave files (*.wav)|*.wav"), "Wave files (*.wav)");
    EXPECT_EQ(qtFilter("Wave files|*.wav;*.wv|All files (*.*)|*.*"),
              "Wave files (*.wav *.wv);;All files (*.*)");

    OpenFileRequest seen;
    setOpenFileAnswerer([&](const OpenFileRequest& r) {
        seen = r;
        return std::optional<std::string>("/sounds/ring");
    });
    OpenFileRequest r;
    r.title = "Queued Wave File";
    r.filter = "Wave files (*.wav)|*.wav";
    r.defaultExt = "wav";
    // The answer "/sounds/ring" has no extension, so the default one is added after the choice.
    EXPECT_EQ(chooseOpenFile(r), "/sounds/ring.wav");
    EXPECT_EQ(seen.title, "Queued Wave File");
    // An empty optional stands for a cancelled dialog.
    setOpenFileAnswerer([](const OpenFileRequest&) { return std::optional<std::string>(); });
    EXPECT_FALSE(chooseOpenFile(r));
    setOpenFileAnswerer(nullptr);

    setColourAnswerer([](ColourRequest& c) {
        // The request is passed by reference, so the custom colours set here reach the caller's
        // object, as the size check below shows.
        c.customColours.assign(16, 0x00FFFFFF);
        // 0x8000 with its low byte flipped is 0x80FF, which shows that the initial colour reached
        // the answerer.
        return std::optional<uint32_t>(c.initial ^ 0xFF);
    });
    ColourRequest c;
    c.initial = 0x00008000;
    EXPECT_EQ(chooseColour(c), 0x000080FFu);
    EXPECT_EQ(c.customColours.size(), 16u);
    setColourAnswerer(nullptr);
}

namespace {
// A folder of its own for a test's files, removed at the end.
struct TempFolder {
    TempFolder() {
        // mkdtemp() replaces the six X in place and so needs a writable string. On failure `path`
        // stays empty, which the tests assert against before they use it.
        std::string pattern = (std::filesystem::temp_directory_path() / "ui_dialogs_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// A file that is missing or cannot be opened gives an empty string. The stream buffer iterator
// keeps white space as it is.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Accepts the first `Dialog` that opens, after `fill` has set it up.
template <class Dialog, class Fill> void acceptNextDialog(Fill fill) {
    // As with the message boxes, this must be queued before the call that opens the dialog and
    // blocks.
    QTimer::singleShot(0, [fill] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(w); dialog && dialog->isVisible()) {
                fill(*dialog);
                // The call is virtual, so the dialog's own accept() still runs and its choice is
                // taken over.
                static_cast<QDialog*>(dialog)->accept(); // public there
                return;
            }
    });
}

// What a program does with its save choice: writes the file that was chosen.
std::optional<std::string> saveLog(const SaveFileRequest& request, const std::string& text) {
    // A cancelled choice writes nothing; otherwise an existing file is cut to the new text.
    std::optional<std::string> chosen = chooseSaveFile(request);
    if (chosen)
        std::ofstream(*chosen) << text;
    return chosen;
}
} // namespace

TEST(Dialogs, SaveChoiceAsksBeforeReplacingAFileAndTheScriptAnswersIt) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string old = (folder.path / "Alarm.log").string(), fresh = (folder.path / "New.log").string();
    std::ofstream(old) << "old";
    SaveFileRequest request;
    request.title = "Save Alarm Log File";
    request.filter = "Alarm Log Files|*.log";
    request.defaultExt = "log";
    request.fileName = old;

    ScriptedAnswers answers;
    // No to replacing: the choice comes back with the name as chosen, and the old file stays.
    answers.pushSaveFile((folder.path / "Alarm").string());
    // "Alarm" becomes Alarm.log through the default extension, and that file exists, so the
    // question comes. The No leads to a second choice, answered with New.log, which does not exist
    // and ends the asking.
    answers.push(ModalResult::No);
    answers.pushSaveFile(fresh);
    EXPECT_EQ(saveLog(request, "new"), fresh);
    EXPECT_EQ(fileText(old), "old");
    EXPECT_EQ(fileText(fresh), "new");
    ASSERT_EQ(answers.saveFilesAsked().size(), 2u);
    EXPECT_EQ(answers.saveFilesAsked()[0].title, "Save Alarm Log File");
    // The second request starts from the name that was just refused.
    EXPECT_EQ(answers.saveFilesAsked()[1].fileName, old);
    ASSERT_EQ(answers.asked().size(), 1u);
    const MessageRequest& question = answers.asked()[0];
    EXPECT_EQ(question.text, old + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(question.caption, "Save Alarm Log File");
    EXPECT_EQ(question.kind, MessageKind::Warning);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    // No is the default, so a hasty Enter does not replace the file.
    EXPECT_EQ(question.defaultButton, ModalResult::No);

    // Yes replaces it; a new file, a cancelled choice and a choice without the prompt ask nothing.
    answers.clear();
    answers.pushSaveFile(old);
    // This is the one question of this half, which the count of 1 further down confirms over three
    // choices.
    answers.push(ModalResult::Yes);
    EXPECT_EQ(saveLog(request, "replaced"), old);
    EXPECT_EQ(fileText(old), "replaced");
    answers.pushSaveFile(std::nullopt);
    EXPECT_EQ(saveLog(request, "none"), std::nullopt);
    request.overwritePrompt = false;
    answers.pushSaveFile(old);
    EXPECT_EQ(saveLog(request, "again"), old);
    EXPECT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.unexpected(), 0);
    // Nothing pushed is left over, so the script and the questions matched one for one.
    EXPECT_EQ(answers.pending(), 0u);
    // A choice the script did not expect is cancelled.
    EXPECT_EQ(chooseSaveFile(request), std::nullopt);
    EXPECT_EQ(answers.unexpected(), 1);
}

TEST(Dialogs, FontChoiceIsAnsweredByTheScript) {
    ScriptedAnswers answers;
    const FontChoice bold{"Arial", 12, true};
    answers.pushFont(bold);
    // An empty optional plays the user who cancels the font dialog.
    answers.pushFont(std::nullopt);
    FontRequest request;
    request.initial = {"Courier New", 10};
    EXPECT_EQ(chooseFont(request), bold);
    EXPECT_EQ(chooseFont(request), std::nullopt);
    ASSERT_EQ(answers.fontsAsked().size(), 2u);
    // The request that was recorded carries the font the program started from, not the one chosen.
    EXPECT_EQ(answers.fontsAsked()[0].initial, request.initial);
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST(Dialogs, RealSaveAndFontDialogsLeaveTheReplaceQuestionToTheMessageBoxes) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string old = (folder.path / "Alarm.log").string();
    std::ofstream(old) << "old";
    ScriptedAnswers answers;
    setSaveFileAnswerer(nullptr);
    setFontAnswerer(nullptr);
    answers.push(ModalResult::Yes);
    acceptNextDialog<QFileDialog>(
        [](QFileDialog& dialog) { EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave); });
    SaveFileRequest save;
    save.initialDir = folder.path.string();
    save.fileName = old;
    EXPECT_EQ(chooseSaveFile(save), old);
    // One question reached the message boxes, the one about replacing the old file, so the file
    // dialog left it to them.
    EXPECT_EQ(answers.asked().size(), 1u);

    acceptNextDialog<QFontDialog>([](QFontDialog& dialog) {
        // Starts from the font the dialog shows and changes just the slant, so that the family can
        // be compared with the initial one.
        QFont font = dialog.currentFont();
        font.setItalic(true);
        dialog.setCurrentFont(font);
    });
    FontRequest font;
    // The application's own font family is used because a family that is not installed could be
    // replaced by another, and the last check would fail.
    font.initial = {QApplication::font().family().toStdString(), 11};
    const std::optional<FontChoice> chosen = chooseFont(font);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->italic);
    EXPECT_EQ(chosen->family, font.initial.family);
}
