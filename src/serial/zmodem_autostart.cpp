/*
 * Runs a small matcher over received bytes whose only memory is the caller's match count, so a
 * start split across calls is still found.
 */
#include "serial/zmodem_autostart.hpp"

#include <cstring>

namespace serial {

namespace {

constexpr unsigned char start[zmodem_start_length] = {'*', '*', 0x18, 'B', '0', '0'};

} // namespace

int zmodem_autostart_seen(AutostartWatch& watch, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        // Outside a start, only its first byte matters.
        if (watch.matched == 0) {
            const void* star = std::memchr(bytes + i, '*', static_cast<std::size_t>(count - i));
            if (!star)
                return -1;
            i = static_cast<int>(static_cast<const unsigned char*>(star) - bytes);
        }
        unsigned char c = bytes[i];
        if (c == start[watch.matched]) {
            // The count is cleared before returning, so the bytes after the start can be watched
            // afresh. If a call begins at matched 4 with "00", this returns 2.
            if (++watch.matched == zmodem_start_length) {
                watch.matched = 0;
                return i + 1;
            }
        } else if (c == '*') {
            // "***" still ends in the "**" a start begins with.
            watch.matched = watch.matched == 2 ? 2 : 1;
        } else {
            watch.matched = 0;
        }
    }
    return -1;
}

} // namespace serial
