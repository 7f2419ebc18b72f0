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

std::int64_t monotonic_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
    if (ms <= 0)
        return;
    // A frame the frame limit held back is shown while we sleep.
    std::int64_t end = monotonic_ms() + ms;
    for (std::int64_t left = ms; left > 0; left = end - monotonic_ms())
        poll_showing_frames(nullptr, 0, static_cast<int>(left));
}

} // namespace host
