// The lazy binding of the line API: looked up once, missing functions unavailable for good,
// results passed through unchanged.
#include <gtest/gtest.h>

#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

using namespace ctdriver;

namespace {

const bool g_environmentSet = [] {
    setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
    return true;
}();

void ignore(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

TEST(DriverBinding, BindsByNameOnceAndPassesResultsThrough) {
    platform::PollLoop loop;
    tapisim_reset();
    const char* addresses[] = {"1000"};
    ASSERT_EQ(tapisim_add_line("A", nullptr, addresses, 1, 0), 0);
    EXPECT_EQ(tapi::loadAttempts(), 0);

    // A function the library does not have: unavailable, now and later.
    EXPECT_EQ(tapi::lineAccept(1, nullptr, 0), LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(tapi::lineAccept(1, nullptr, 0), LINEERR_OPERATIONUNAVAIL);
    EXPECT_EQ(tapi::loadAttempts(), 1);

    HLINEAPP app = 0;
    uint32_t devices = 0, version = 0x20000;
    ASSERT_EQ(tapi::lineInitializeExA(&app, nullptr, ignore, "binding", &devices, &version, nullptr), 0u);
    EXPECT_EQ(devices, 1u);
    HLINE line = 0;
    ASSERT_EQ(tapi::lineOpenA(app, 0, &line, 0x20001, 0, 0, 2, 4, nullptr), 0u);
    uint32_t request = tapi::lineDevSpecific(line, 0, 0, nullptr, 0);
    EXPECT_GT(static_cast<int32_t>(request), 0);
    EXPECT_EQ(tapi::lineShutdown(0xDEAD), 0x80000103u);
    EXPECT_LT(static_cast<int32_t>(tapi::lineShutdown(0xDEAD)), 0);
    EXPECT_EQ(tapi::lineShutdown(app), 0u);
    EXPECT_EQ(tapi::loadAttempts(), 1);
}

} // namespace
