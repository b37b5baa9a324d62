#include "console/window/line_list_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "console/model/call_lists.h"
#include "console/model/console_context.h"

using namespace console;
using platform::ui::kLineRole;

namespace {

void paintNow(QListView& view) {
    view.viewport()->repaint();
    QApplication::processEvents();
}

const void* lineOfRow(QListView& view, int row) {
    return view.model()->data(view.model()->index(row, 0), kLineRole).value<void*>();
}

TEST(LineListViewTest, QueuedCallsShowThroughTheAdapterAndLeaveInRandomOrderWhileTheViewScrolls) {
    constexpr int kCalls = 1000;
    TConsoleContext context;
    TLineListView view(context.CallList);
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.resize(300, 400);
    view.show();

    // Every line painted must be one the list holds at that moment.
    int painted = 0, strays = 0;
    view.onDrawLine = [&](QPainter& painter, const void* shown, int row, const QRect& rect,
                          platform::ui::ListItemState) {
        const auto* line = AsLine<TCallDisplayObject>(static_cast<const TObject*>(shown));
        if (line == nullptr || context.CallList.IndexOf(line) != row) {
            ++strays;
            return;
        }
        ++painted;
        painter.drawText(rect, QString::number(line->IPCallID) + " " + QString::fromStdString(line->Number));
    };

    std::mt19937 random(11);
    std::vector<std::unique_ptr<TCallObject>> calls;
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= kCalls; ++id) {
        calls.push_back(std::make_unique<TCallObject>());
        TCallObject& call = *calls.back();
        call.IPCallID = id;
        call.SetCallPriority(static_cast<int32_t>(random() % 20));
        auto line = std::make_unique<TCallDisplayObject>();
        line->Link(&call);
        line->IPCallID = id;
        line->Number = "0163296" + std::to_string(id);
        GP_CLAddNewCall(WindowList::CallList, std::move(line));
        ids.push_back(id);
    }
    ASSERT_EQ(view.model()->rowCount(), kCalls);
    for (int row = 0; row < kCalls; ++row)
        ASSERT_EQ(lineOfRow(view, row), context.CallList.Line(row));
    paintNow(view);
    EXPECT_GT(painted, 0);

    std::shuffle(ids.begin(), ids.end(), random);
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(GP_CLDeleteCall(WindowList::CallList, ids[i]));
        if (i % 20 == 0 && context.CallList.Count() > 0) {
            const int count = context.CallList.Count();
            view.SetTopIndex(static_cast<int>(random() % static_cast<unsigned>(count)));
            view.SetItemIndex(count - 1);
            paintNow(view);
        }
    }
    paintNow(view);
    EXPECT_EQ(strays, 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
    for (const auto& call : calls)
        EXPECT_EQ(call->DisplayObject, nullptr);
}

// A line that counts its frees, by its number.
class TCountedLine final : public TObject {
public:
    TCountedLine(int id, std::map<int, int>& freed) : Id(id), freed_(freed) {}
    ~TCountedLine() override { ++freed_[Id]; }
    int Id;

private:
    std::map<int, int>& freed_;
};

TEST(LineListViewTest, EachLineIsFreedOnceAndALineRemovedWhilePaintedIsNotTouchedAfterwards) {
    constexpr int kLines = 40, kVictim = 3;
    std::map<int, int> freed;
    std::unique_ptr<TObject> taken;
    {
        auto owned = std::make_unique<TLineList>(WindowList::BusyLampList);
        TLineList& lines = *owned;
        for (int id = 0; id < kLines; ++id)
            lines.Add(std::make_unique<TCountedLine>(id, freed));
        TLineListView view(lines);
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        view.resize(200, 300);
        view.show();

        bool removed = false, aliveWhileStillPainted = false;
        std::set<int> drawnAfterRemoval;
        view.onDrawLine = [&](QPainter&, const void* shown, int row, const QRect&,
                              platform::ui::ListItemState) {
            const auto* line = static_cast<const TCountedLine*>(static_cast<const TObject*>(shown));
            if (removed) {
                drawnAfterRemoval.insert(line->Id);
                return;
            }
            if (line->Id != kVictim)
                return;
            // Taken off the list in the middle of its own paint: it must outlive the paint.
            lines.Delete(row);
            removed = true;
            aliveWhileStillPainted = freed[line->Id] == 0 && line->Id == kVictim;
        };
        paintNow(view);
        ASSERT_TRUE(removed);
        EXPECT_TRUE(aliveWhileStillPainted);
        EXPECT_EQ(freed[kVictim], 1);
        drawnAfterRemoval.clear();
        paintNow(view);
        EXPECT_FALSE(drawnAfterRemoval.empty());
        EXPECT_EQ(drawnAfterRemoval.count(kVictim), 0u);

        // Every other way out of the list, with the view following along.
        view.onDrawLine = nullptr;
        taken = lines.Take(0);
        lines.Move(0, 10);
        lines.Move(12, 1);
        lines.Changed(5);
        lines.Insert(4, std::make_unique<TCountedLine>(kLines + 99, freed));
        lines.Delete(4);
        paintNow(view);
        for (int i = 0; i < 10; ++i)
            lines.Delete(lines.Count() - 1);
        lines.Clear();
        EXPECT_EQ(view.model()->rowCount(), 0);
        for (int id = kLines; id < kLines + 5; ++id)
            lines.Add(std::make_unique<TCountedLine>(id, freed));
        // The list goes while the view still shows it; the rest are freed with it.
        owned.reset();
        EXPECT_EQ(view.model()->rowCount(), 0);
        paintNow(view);
    }
    EXPECT_EQ(freed.count(0), 0u); // still the test's
    taken.reset();
    ASSERT_EQ(freed.size(), static_cast<size_t>(kLines + 6));
    for (const auto& [id, times] : freed)
        EXPECT_EQ(times, 1) << "line " << id;
}

// The call lists place their rows by index. Side by side with QListView's own layout of the same
// lines, they must stand, scroll, select, answer the keys and the mouse and look the same, and
// what they show on screen after lines come and go must be what a fresh drawing shows.
TEST(LineListViewTest, RowsPlacedByIndexStandScrollAndMoveAsQListViewPlacesThem) {
    std::map<int, int> freed;
    TLineList lines(WindowList::BusyLampList);
    TLineListView plain(lines), byIndex(lines);
    byIndex.setRowsByIndex(true);
    for (TLineListView* view : {&plain, &byIndex}) {
        view->setItemHeight(23);
        view->resize(100, 250);
        // A line is drawn as it is wherever it stands (the rows moved by index keep their pixels).
        view->onDrawLine = [](QPainter& painter, const void* shown, int, const QRect& rect,
                              platform::ui::ListItemState state) {
            const auto* line = static_cast<const TCountedLine*>(static_cast<const TObject*>(shown));
            painter.drawText(rect, QString("line %1%2").arg(line->Id).arg(state.focused ? " *" : ""));
        };
        view->show();
    }
    // What a view shows and how it stands, as text.
    auto state = [&](TLineListView& v) {
        std::ostringstream out;
        const QScrollBar* bar = v.verticalScrollBar();
        out << "bar " << bar->maximum() << "/" << bar->pageStep() << "/" << bar->value() << "/"
            << bar->isVisible() << " h " << v.horizontalScrollBar()->maximum() << " viewport "
            << v.viewport()->width() << "x" << v.viewport()->height() << " item " << v.ItemIndex() << " top "
            << v.TopIndex() << " lines " << v.VisibleLines() << " focus " << v.hasFocus() << "\n";
        const int count = lines.Count();
        for (int row : {0, 1, count / 2, count - 2, count - 1, count}) {
            const QRect r = v.itemRect(row);
            out << "rect " << row << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                << "\n";
        }
        const QSize size = v.viewport()->size();
        out << "rows at";
        for (int x : {-1, 0, 5, size.width() - 1, size.width()})
            for (int y = -1; y <= size.height(); y += 11)
                for (int dy : {0, 1})
                    out << " " << v.indexAt(QPoint(x, y + dy)).row();
        return out.str();
    };
    // What a view shows on screen, and a fresh drawing of it.
    auto shown = [](TLineListView& v) {
        return QGuiApplication::primaryScreen()->grabWindow(v.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    };
    auto drawn = [](TLineListView& v) { return v.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // First each view on screen against its fresh drawing (a change repaints every row it
    // moved), then the two views, each with the focus in turn (one window has it at a time).
    auto same = [&](const std::string& where) {
        SCOPED_TRACE(where);
        // The layouts at a timer, then the paints they ask for.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        EXPECT_EQ(shown(plain), drawn(plain)) << "QListView on screen";
        EXPECT_EQ(shown(byIndex), drawn(byIndex)) << "by index on screen";
        std::string text[2];
        QImage image[2];
        for (int i : {0, 1}) {
            TLineListView& v = i == 0 ? plain : byIndex;
            QApplication::processEvents(); // the platform's own activations first
            QApplication::setActiveWindow(&v);
            v.setFocus();
            QApplication::processEvents();
            text[i] = state(v);
            image[i] = drawn(v);
        }
        EXPECT_EQ(text[0], text[1]);
        EXPECT_EQ(image[0], image[1]);
        return !::testing::Test::HasFailure();
    };
    auto both = [&](auto&& act) {
        act(plain);
        act(byIndex);
    };
    int next = 0;
    // Viewports of rows and a part, of whole rows, of less than two rows.
    for (const auto& [viewHeight, rowCount] : std::vector<std::pair<int, int>>{
             {250, 0}, {250, 1}, {250, 10}, {250, 11}, {250, 60}, {140, 30}, {40, 30}}) {
        const int height = viewHeight, count = rowCount;
        both([&](TLineListView& v) { v.resize(100, height); });
        const std::string rows = std::to_string(count) + " rows in " + std::to_string(height);
        while (lines.Count() < count)
            lines.Add(std::make_unique<TCountedLine>(next++, freed));
        while (lines.Count() > count)
            lines.Delete(lines.Count() / 2);
        if (!same(rows))
            return;
        for (int top : {0, 3, count / 2, count - 1, count + 5}) {
            both([&](TLineListView& v) { v.SetTopIndex(top); });
            if (!same(rows + ", top " + std::to_string(top)))
                return;
        }
        for (int current : {0, 1, count / 2, count - 2, count - 1}) {
            for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home,
                            Qt::Key_End, Qt::Key_Right}) {
                if (current == 1 || current == count - 2)
                    break; // the keys from the ends and the middle
                both([&](TLineListView& v) {
                    v.SetTopIndex(0);
                    v.SetItemIndex(current);
                    QTest::keyClick(&v, static_cast<Qt::Key>(key));
                });
                if (!same(rows + ", from " + std::to_string(current) + " key " + std::to_string(key)))
                    return;
            }
            for (auto hint : {QAbstractItemView::PositionAtTop, QAbstractItemView::PositionAtBottom,
                              QAbstractItemView::PositionAtCenter, QAbstractItemView::EnsureVisible})
                if (current >= 0 && current < count) {
                    both([&](TLineListView& v) { v.scrollTo(v.model()->index(current, 0), hint); });
                    if (!same(rows + ", " + std::to_string(current) + " scrolled " + std::to_string(hint)))
                        return;
                }
        }
        for (int y : {0, 30, 120, 240}) {
            both([&](TLineListView& v) {
                QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(40, y));
            });
            if (!same(rows + ", clicked at " + std::to_string(y)))
                return;
        }
        // Lines come and go on screen and below it, the list at its top.
        if (count > 2) {
            both([&](TLineListView& v) { v.SetTopIndex(0); });
            lines.Insert(1, std::make_unique<TCountedLine>(next++, freed));
            if (!same(rows + ", a line in on screen"))
                return;
            lines.Delete(lines.Count() - 1);
            if (!same(rows + ", the last line out"))
                return;
            both([&](TLineListView& v) { v.SetItemIndex(0); });
            QApplication::processEvents();
            lines.Delete(0); // the current line: the next one becomes current
            lines.Add(std::make_unique<TCountedLine>(next++, freed));
            if (!same(rows + ", the first line out, one in at the end"))
                return;
        }
        // Lines come and go above and below while the list is scrolled down.
        if (count > 20) {
            both([&](TLineListView& v) { v.SetTopIndex(count - 1); });
            lines.Insert(0, std::make_unique<TCountedLine>(next++, freed));
            lines.Delete(lines.Count() - 1);
            lines.Delete(lines.Count() - 1);
            if (!same(rows + ", changed while scrolled"))
                return;
        }
    }
}

// A changed line placed by index is drawn anew only when on screen, and by itself: the rows
// between two changed lines and the rows off screen are not drawn again, while what the view
// shows is the lines as they are now.
TEST(LineListViewTest, AChangedLineByIndexIsDrawnAloneAndOnlyOnScreen) {
    std::map<int, int> freed;
    TLineList lines(WindowList::BusyLampList);
    for (int id = 0; id < 60; ++id)
        lines.Add(std::make_unique<TCountedLine>(id, freed));
    TLineListView view(lines);
    view.setRowsByIndex(true);
    view.setItemHeight(20);
    view.resize(100, 250);
    std::set<int> drawn;
    view.onDrawLine = [&](QPainter& painter, const void* shown, int row, const QRect& rect,
                          platform::ui::ListItemState) {
        drawn.insert(row);
        const auto* line = static_cast<const TCountedLine*>(static_cast<const TObject*>(shown));
        painter.drawText(rect, QString("line %1").arg(line->Id));
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto settled = [&] {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    };
    settled();
    ASSERT_GT(view.VisibleLines(), 9);

    const struct {
        std::vector<int> changed;
        std::set<int> drawnAgain;
    } cases[] = {
        {{40}, {}},          // off screen
        {{1, 8}, {1, 8}},    // on screen, far apart
        {{2, 50}, {2}},      // one on, one off
        {{5, 5, 6}, {5, 6}}, // neighbours, one twice
    };
    for (const auto& c : cases) {
        drawn.clear();
        for (int row : c.changed) {
            static_cast<TCountedLine*>(lines.Line(row))->Id += 100;
            lines.Changed(row);
        }
        settled();
        EXPECT_EQ(drawn, c.drawnAgain) << "changed " << c.changed.front();
        EXPECT_EQ(QGuiApplication::primaryScreen()
                      ->grabWindow(view.winId())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32),
                  view.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "changed " << c.changed.front();
    }
}

} // namespace
