#include "console/window/line_list_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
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

} // namespace
