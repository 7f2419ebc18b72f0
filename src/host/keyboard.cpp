#include "host/keyboard.hpp"

#include "host/cp437.hpp"

#include "host/private/display_buffer.hpp"
#include "host/private/key_source.hpp"
#include "host/stop_request.hpp"
#include "host/terminal.hpp"

#include <cerrno>

namespace host {

namespace {
struct Keyboard {
    KeySource* source = nullptr;
    char32_t last_character = 0;
};
Keyboard keyboard;

KeySource& source() {
    return keyboard.source ? *keyboard.source : plain_keys();
}
} // namespace

void use_key_source(KeySource& s) {
    keyboard.source = &s;
}

Key bios_read_key() {
    present_now();
    Key key = 0;
    // Once a stop is requested, a wait for a key gives Esc at once: it
    // leaves every menu and field.
    while (!stop_requested()) {
        if (source().next_key(&key, -1)) {
            keyboard.last_character = source().taken_character(key);
            return key;
        }
    }
    keyboard.last_character = 27;
    return keys::Esc;
}

char32_t bios_key_character() {
    return keyboard.last_character;
}

char32_t KeySource::taken_character(Key key) {
    unsigned code = key_char(key);
    return code < 0x80 ? code : cp437_glyph[code];
}

bool bios_key_waiting(Key* key) {
    Key scratch;
    present_lazy();
    return source().key_waiting(key ? key : &scratch, true);
}

int wait_key_or_fd(int fd, int timeout_ms) {
    // A frame at most every few milliseconds, shown during the wait when
    // it is not due yet: a loop that waits often (a terminal keeping up
    // with a flood) draws no more frames than one that never waits.
    present_lazy();
    if (stop_requested())
        return 0; // as on a time-out
    return source().wait_key_or_fd(fd, timeout_ms);
}

int KeySource::wait_key_or_fd(int fd, int timeout_ms) {
    Key key;
    // A stop request ends the wait like its time-out.
    pollfd p[4] = {{input_fd(), POLLIN, 0},
                   {fd, POLLIN, 0},
                   {stop_wake_fd(), POLLIN, 0},
                   {wake_fd(), POLLIN, 0}};
    if (key_waiting(&key, false))
        return 1 | (fd >= 0 && poll_showing_frames(&p[1], 1, 0) > 0 ? 2 : 0);
    if (p[0].fd < 0 && fd < 0 && p[2].fd < 0 && timeout_ms < 0)
        return 0; // nothing could ever end the wait
    for (;;) {
        int n = poll_showing_frames(p, 4, timeout_ms);
        if (stop_requested())
            return 0;
        if ((n < 0 && errno == EINTR) || (n > 0 && p[3].revents)) {
            // A resize arrives as a signal and a wake-up: let the source
            // see it.
            if (key_waiting(&key, false))
                return 1;
            continue;
        }
        if (n <= 0)
            return 0;
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            input_lost();
            if (stop_requested())
                return 0;
        }
        int result = 0;
        if (p[1].revents)
            result |= 2;
        // Bytes that decode to no PC key (a mouse report, an unknown
        // sequence) are swallowed; keep waiting for a real key.
        if (p[0].revents && key_waiting(&key, false))
            result |= 1;
        if (result)
            return result;
        if (timeout_ms >= 0)
            return 0;
    }
}

} // namespace host
