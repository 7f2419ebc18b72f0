#include "host/clock.hpp"

#include "host/private/display_buffer.hpp"

#include <cerrno>
#include <ctime>

namespace host {

LocalTime local_time() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    ::localtime_r(&now.tv_sec, &parts);
    return LocalTime{parts.tm_year + 1900,
                     parts.tm_mon + 1,
                     parts.tm_mday,
                     parts.tm_hour,
                     parts.tm_min,
                     parts.tm_sec,
                     static_cast<int>(now.tv_nsec / 10000000)};
}

namespace {

std::int64_t real_monotonic_ms(clockid_t clock = CLOCK_MONOTONIC) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The test clock: from the moment the rate was set, rate times real time.
struct ClockRate {
    int rate = 1;
    std::int64_t real_origin = 0;
    std::int64_t scaled_origin = 0;
};
ClockRate clock_rate;

// The test clock's time for a real reading.
std::int64_t scaled(std::int64_t real) {
    if (clock_rate.rate == 1)
        return real;
    return clock_rate.scaled_origin + (real - clock_rate.real_origin) * clock_rate.rate;
}

} // namespace

std::int64_t monotonic_ms() {
    return scaled(real_monotonic_ms());
}

std::int64_t coarse_monotonic_ms() {
    return scaled(real_monotonic_ms(CLOCK_MONOTONIC_COARSE));
}

void set_clock_rate_for_tests(int rate) {
    // The clock never runs backwards across a change of rate.
    std::int64_t now = monotonic_ms();
    clock_rate.rate = rate < 1 ? 1 : rate;
    clock_rate.real_origin = real_monotonic_ms();
    clock_rate.scaled_origin = now;
}

int real_wait_ms(int ms) {
    if (ms <= 0 || clock_rate.rate == 1)
        return ms;
    return (ms + clock_rate.rate - 1) / clock_rate.rate;
}

void sleep_ms(int ms) {
    if (ms <= 0)
        return;
    // A frame the frame limit held back is shown while we sleep. The poll
    // waits real time for the clock's: ms stays in the clock's milliseconds.
    std::int64_t end = monotonic_ms() + ms;
    for (std::int64_t left = ms; left > 0; left = end - monotonic_ms())
        poll_showing_frames(nullptr, 0, static_cast<int>(left));
}

} // namespace host
