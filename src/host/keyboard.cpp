#include "host/keyboard.hpp"

#include "host/headless.hpp"
#include "host/private/backend_state.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {
struct KeyboardState {
    int pending_scan = -1; // second half of an extended key for dos_read_char
};
KeyboardState keyboard;

// 0 time-out, 1 ready (or hung up), -1 not watched.
int poll_fd(int fd, int timeout_ms) {
    if (fd < 0)
        return -1;
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? 1 : 0;
}
} // namespace

KeyEvent bios_read_key() {
    KeyEvent key{};
    switch (backend_state().backend) {
    case Backend::terminal:
        terminal_present(false);
        while (!terminal_next_key(&key, -1)) {
        }
        return key;
    case Backend::headless:
        if (!headless_next_key(&key, true))
            throw HeadlessKeysExhausted();
        return key;
    case Backend::none:
        break;
    }
    unsigned char c;
    ssize_t n;
    do {
        n = ::read(0, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1)
        return keys::Esc;
    return c == '\n' ? keys::Enter : keys::ch(c);
}

bool bios_key_waiting(KeyEvent* key) {
    KeyEvent scratch;
    if (!key)
        key = &scratch;
    switch (backend_state().backend) {
    case Backend::terminal:
        present_lazy();
        return terminal_key_waiting(key);
    case Backend::headless:
        return headless_next_key(key, false);
    case Backend::none:
        return false;
    }
    return false;
}

int dos_read_char() {
    if (keyboard.pending_scan >= 0) {
        int scan = keyboard.pending_scan;
        keyboard.pending_scan = -1;
        return scan;
    }
    KeyEvent key = bios_read_key();
    if (key.character == 0) {
        keyboard.pending_scan = key.scan;
        return 0;
    }
    return key.character;
}

int wait_key_or_fd(int fd, int timeout_ms) {
    KeyEvent key;
    switch (backend_state().backend) {
    case Backend::headless: {
        if (headless_next_key(&key, false))
            return 1 | (poll_fd(fd, 0) == 1 ? 2 : 0);
        if (fd < 0 && timeout_ms < 0)
            throw HeadlessKeysExhausted();
        if (fd < 0) {
            ::poll(nullptr, 0, timeout_ms);
            return 0;
        }
        return poll_fd(fd, timeout_ms) == 1 ? 2 : 0;
    }
    case Backend::terminal: {
        present_now();
        if (terminal_key_waiting(&key))
            return 1 | (poll_fd(fd, 0) == 1 ? 2 : 0);
        int tty = terminal_input_fd();
        pollfd p[2] = {{tty, POLLIN, 0}, {fd, POLLIN, 0}};
        int count = fd >= 0 ? 2 : 1;
        for (;;) {
            int n = ::poll(p, count, timeout_ms);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                terminal_hang_up();
            int result = 0;
            if (count == 2 && p[1].revents)
                result |= 2;
            // Bytes that decode to no PC key (a mouse report, an unknown
            // sequence) are swallowed; keep waiting for a real key.
            if (p[0].revents && terminal_key_waiting(&key))
                result |= 1;
            if (result)
                return result;
            if (timeout_ms >= 0)
                return 0;
        }
    }
    case Backend::none:
        break;
    }
    int r = poll_fd(fd, timeout_ms);
    return r == 1 ? 2 : 0;
}

} // namespace host
