#include <gtest/gtest.h>

#include "platform/ui_line_view.h"
#include "wallboard/queue_lists.h"

namespace wallboard {
namespace {

using TQueueRows = platform::ui::LineListModel<console::TOwningLineList, console::TLineObserver>;

serverlink::TQDXQueueDetails acdQueue(const std::string& ref) {
    serverlink::TQDXQueueDetails d;
    d.QueueReference = ref;
    d.QueueName = "Queue " + ref;
    d.FirstQueueValue = queuetype::ACD;
    return d;
}

TEST(WallboardListModels, ASubListShowsThroughTheLineModel) {
    TListServices services; // no loop: the list does not check the thread
    TQInfoList queues(services);
    TQueueRows rows(queues.ACDQueues);
    queues.AddACDQueue(acdQueue("Q2"));
    queues.AddACDQueue(acdQueue("Q1"));
    ASSERT_EQ(rows.rowCount(), 2);
    // In key order, the model showing the list's own records.
    EXPECT_EQ(rows.lineAt(0), queues.ACDQueues.FindRecord("Q1"));
    EXPECT_EQ(rows.lineAt(1), queues.ACDQueues.FindRecord("Q2"));
    queues.ClearAll();
    EXPECT_EQ(rows.rowCount(), 0);

    TSumUpRows sumUps(services);
    TQueueRows sumUpRows(sumUps);
    EXPECT_EQ(sumUpRows.rowCount(), 5);
}

} // namespace
} // namespace wallboard
