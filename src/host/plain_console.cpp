#include "host/plain_console.hpp"

#include "host/fd_io.hpp"
#include "host/private/key_source.hpp"
#include "host/stop_request.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace host {

void plain_write(const char* text) {
    std::fflush(stdout);
    write_all(1, text, std::strlen(text));
}

int plain_wait_key() {
    termios saved{};
    bool raw = ::isatty(0) && ::tcgetattr(0, &saved) == 0;
    if (raw) {
        termios t = saved;
        // Ctrl-C, Ctrl-Z and Ctrl-\ are keys like the others.
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::tcsetattr(0, TCSANOW, &t);
    }
    unsigned char c = 0;
    ssize_t n;
    do {
        n = ::read(0, &c, 1);
    } while (n < 0 && errno == EINTR && !stop_requested());
    if (raw) {
        // An escape sequence (a function key) is one keystroke: take the
        // rest of it too.
        pollfd p{0, POLLIN, 0};
        unsigned char rest[16];
        while (::poll(&p, 1, 30) > 0 && ::read(0, rest, sizeof rest) > 0) {
        }
        ::tcsetattr(0, TCSANOW, &saved);
    }
    return n == 1 ? c : 0;
}

namespace {
// Before a program takes the terminal (or after it gave it back), a key is
// one keystroke on standard input; the end of input reads as Esc.
struct PlainKeys final : KeySource {
    bool next_key(Key* key, int timeout_ms) override {
        if (timeout_ms >= 0) {
            pollfd p{0, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0)
                return false;
        }
        int c = plain_wait_key();
        *key = c == 0      ? keys::Esc
               : c == '\n' ? keys::Enter
                           : keys::ch(static_cast<unsigned char>(c));
        return true;
    }
    bool key_waiting(Key*, bool) override { return false; }
    int input_fd() override { return -1; }
};
} // namespace

KeySource& plain_keys() {
    static PlainKeys source;
    return source;
}

void ignore_interrupt_signal() {
    std::signal(SIGINT, SIG_IGN);
}

} // namespace host
