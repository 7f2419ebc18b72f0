#include "host/clock.hpp"

#include <gtest/gtest.h>

namespace {

// A test that speeds the clock up still sleeps the whole time it asks for,
// on the clock it asks by.
TEST(TestClock, ASleepLastsItsWholeTimeAtEveryRate) {
    for (int rate : {1, 10}) {
        SCOPED_TRACE(rate);
        host::set_clock_rate_for_tests(rate);
        std::int64_t before = host::monotonic_ms();
        host::sleep_ms(400);
        EXPECT_GE(host::monotonic_ms() - before, 400);
    }
    host::set_clock_rate_for_tests(1);
}

} // namespace
