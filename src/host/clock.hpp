// Time of day and waits. Waits sleep; they never spin.
#pragma once

#include <cstdint>

namespace host {

struct LocalTime {
    int year, month, day;     // month 1-12
    int hour, minute, second; // local time of the machine
    int hundredths;
};

LocalTime local_time();
// Milliseconds on a monotonic clock, for time-outs.
std::int64_t monotonic_ms();
// The same clock read at a fraction of the cost, as coarse as the kernel's
// tick (a few milliseconds): for checks made many thousand times a second,
// such as whether a frame or a look at the keys is due.
std::int64_t coarse_monotonic_ms();
void sleep_ms(int ms);

// For tests of long time-outs only: the clock runs rate times as fast, so
// monotonic_ms advances rate milliseconds for each real one and a wait of
// ms milliseconds lasts ms / rate. 1, the start value, is real time.
void set_clock_rate_for_tests(int rate);
// How long in real milliseconds a wait of ms on this clock lasts (at least
// 1 for a positive ms); for poll time-outs. -1 (for ever) stays -1.
int real_wait_ms(int ms);

} // namespace host
