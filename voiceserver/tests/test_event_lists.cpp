#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "voiceserver/engine/runtime_events.h"
#include "voiceserver/service/service_events.h"

using namespace voiceserver;

namespace {

constexpr platform::TDateTime kBase = 46000.5;
constexpr platform::TDateTime kMs = 1.0 / 86400000.0;

// The kinds in the order the engine would take them once all are due.
std::vector<int> TakeAll(TRuntimeTimerEventList& list) {
    std::vector<int> order;
    while (auto item = list.GetNextDueEvent(kBase + 1))
        order.push_back(static_cast<int>(item->Kind));
    return order;
}

} // namespace

// The engine's list keeps arrival order among equal due times; the service-event list puts a
// newcomer before the equal item its search probes. The two rules differ on purpose.
TEST(EventLists, EqualDueTimesKeepTheirOwnListsRule) {
    struct Add {
        int kind;
        int atMs;
    };
    const struct Case {
        std::vector<Add> adds;
        std::vector<int> runtimeOrder;
        std::vector<int> serviceOrder;
    } cases[] = {
        {{{1, 0}, {2, 0}}, {1, 2}, {2, 1}},
        {{{1, 0}, {2, 0}, {3, 0}}, {1, 2, 3}, {3, 2, 1}},
        {{{1, 5}, {2, 5}, {3, 1}}, {3, 1, 2}, {3, 2, 1}},
        {{{1, 0}, {2, 10}, {3, 20}, {4, 10}}, {1, 2, 4, 3}, {1, 4, 2, 3}},
        {{{3, 30}, {1, 10}, {2, 20}}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TRuntimeTimerEventList runtime;
        TServiceEventList service;
        for (const Add& a : c.adds) {
            auto r = std::make_unique<TRuntimeTimerEventItem>(static_cast<TRuntimeEventKind>(a.kind));
            r->DueTime = kBase + a.atMs * kMs;
            runtime.AddEvent(std::move(r));
            auto s = std::make_unique<TServiceEventItem>(TServiceEventKind::SRV_EVENT_START_SERVER, a.kind);
            s->DueTime = kBase + a.atMs * kMs;
            service.Add(std::move(s));
        }
        EXPECT_EQ(TakeAll(runtime), c.runtimeOrder) << c.adds.size() << " adds";
        EXPECT_EQ(service.SubTypes(), c.serviceOrder) << c.adds.size() << " adds";
    }
}

TEST(EventLists, OnlyDueItemsAreTakenAndATakenItemIsNotRemovedAgain) {
    TRuntimeTimerEventList list;
    auto later = std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetTimeOut);
    later->DueTime = kBase + 100 * kMs;
    const TRuntimeTimerEventItem* laterPtr = later.get();
    list.AddEvent(std::move(later));
    list.AddEvent(nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetNextDueEvent(kBase + 99 * kMs), nullptr); // not yet, though nothing else waits

    auto now = std::make_unique<TRuntimeTimerEventItem>(TRuntimeEventKind::rtetUnused);
    now->DueTime = kBase;
    list.AddEvent(std::move(now));
    auto taken = list.GetNextDueEvent(kBase);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->Kind, TRuntimeEventKind::rtetUnused);
    EXPECT_FALSE(list.RemoveEvent(taken.get())); // the handler that took it frees it
    EXPECT_TRUE(list.RemoveEvent(laterPtr));
    EXPECT_TRUE(list.Empty());

    TServiceEventList service;
    for (auto kind : {TServiceEventKind::SRV_EVENT_START_SERVER, TServiceEventKind::SRV_EVENT_STATISTICS,
                      TServiceEventKind::SRV_EVENT_START_SERVER}) {
        auto item = std::make_unique<TServiceEventItem>(kind);
        item->DueTime = kBase + 50 * kMs;
        service.Add(std::move(item));
    }
    EXPECT_EQ(service.TakeDue(kBase + 49 * kMs), nullptr);
    service.DeleteKind(TServiceEventKind::SRV_EVENT_START_SERVER);
    EXPECT_EQ(service.Kinds(), std::vector<TServiceEventKind>{TServiceEventKind::SRV_EVENT_STATISTICS});
    EXPECT_NE(service.TakeDue(kBase + 50 * kMs), nullptr);
    EXPECT_TRUE(service.Empty());
}
