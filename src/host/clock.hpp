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
void sleep_ms(int ms);

} // namespace host
