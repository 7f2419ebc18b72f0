#include "host/private/backend_state.hpp"
#include "host/private/curses.hpp"
#include "host/private/key_decode.hpp"

#include <poll.h>

namespace host {

bool decode_curses_key(int status, unsigned value, KeyEvent* key) {
    if (status == OK) {
        switch (value) {
        case '\n':
        case '\r':
            *key = keys::Enter;
            return true;
        case 127:
        case 8:
            *key = keys::Backspace;
            return true;
        case 9:
            *key = keys::Tab;
            return true;
        case 27:
            *key = keys::Esc;
            return true;
        default:
            if (value > 255)
                return false;
            *key = keys::ch(static_cast<unsigned char>(value));
            return true;
        }
    }
    if (status != KEY_CODE_YES)
        return false;
    if (value >= static_cast<unsigned>(KEY_F(1)) && value <= static_cast<unsigned>(KEY_F(10))) {
        *key = KeyEvent{0, static_cast<std::uint8_t>(0x3B + value - KEY_F(1))};
        return true;
    }
    switch (value) {
    case KEY_F(11):
        *key = KeyEvent{0, 0x85};
        return true;
    case KEY_F(12):
        *key = KeyEvent{0, 0x86};
        return true;
    case KEY_F(13): // Shift-F1 on xterm-like terminals
        *key = keys::ShiftF1;
        return true;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
        *key = keys::Home;
        return true;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
        *key = keys::End;
        return true;
    case KEY_UP:
        *key = keys::Up;
        return true;
    case KEY_DOWN:
        *key = keys::Down;
        return true;
    case KEY_LEFT:
        *key = keys::Left;
        return true;
    case KEY_RIGHT:
        *key = keys::Right;
        return true;
    case KEY_PPAGE:
    case KEY_A3:
        *key = keys::PgUp;
        return true;
    case KEY_NPAGE:
    case KEY_C3:
        *key = keys::PgDn;
        return true;
    case KEY_IC:
        *key = keys::Ins;
        return true;
    case KEY_DC:
        *key = keys::Del;
        return true;
    case KEY_BACKSPACE:
        *key = keys::Backspace;
        return true;
    case KEY_ENTER:
        *key = keys::Enter;
        return true;
    case KEY_BTAB:
        *key = KeyEvent{0, 0x0F};
        return true;
    default:
        return false;
    }
}

namespace {
struct KeyReader {
    bool has_lookahead = false;
    KeyEvent lookahead{};
};
KeyReader reader;

// One read from curses: 1 got something, 0 nothing within the time-out.
int read_curses(int timeout_ms, int* status, wint_t* value) {
    wtimeout(stdscr, timeout_ms);
    *status = wget_wch(stdscr, value);
    return *status == ERR ? 0 : 1;
}

// After an Esc, a '[' or 'O' already waiting starts a sequence curses did
// not know: swallow it so it changes nothing. Anything else is the next key,
// typed at once (tmux sends Esc and a key pressed soon after as one chord):
// it stays for the next read, so no keystroke is lost.
bool swallow_unknown_sequence() {
    int status;
    wint_t value;
    if (!read_curses(0, &status, &value))
        return false;
    if (status != OK || (value != '[' && value != 'O')) {
        if (status == OK)
            unget_wch(static_cast<wchar_t>(value));
        else
            ungetch(static_cast<int>(value));
        return false;
    }
    bool csi = value == '[';
    while (read_curses(0, &status, &value)) {
        if (status != OK)
            break;
        if (!csi || (value >= 0x40 && value <= 0x7E))
            break;
    }
    return true;
}

// Decodes one input item; false when it is no PC key.
bool decode_next(int timeout_ms, KeyEvent* key, bool* got_input) {
    int status;
    wint_t value;
    *got_input = read_curses(timeout_ms, &status, &value);
    if (!*got_input)
        return false;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        terminal_present(true);
        return false;
    }
    if (!decode_curses_key(status, value, key))
        return false;
    if (key->character == 27 && swallow_unknown_sequence())
        return false;
    return true;
}
} // namespace

bool terminal_input_lost() {
    pollfd p{terminal_input_fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool terminal_next_key(KeyEvent* key, int timeout_ms) {
    if (reader.has_lookahead) {
        reader.has_lookahead = false;
        *key = reader.lookahead;
        return true;
    }
    for (;;) {
        bool got_input;
        if (decode_next(timeout_ms, key, &got_input))
            return true;
        if (!got_input) {
            // curses reports a closed terminal as nothing read, at once.
            if (terminal_input_lost())
                terminal_hang_up();
            return false;
        }
        terminal_present(false);
    }
}

bool terminal_key_waiting(KeyEvent* key) {
    if (!reader.has_lookahead) {
        bool got_input = true;
        while (got_input && !reader.has_lookahead)
            reader.has_lookahead = decode_next(0, &reader.lookahead, &got_input);
    }
    if (reader.has_lookahead)
        *key = reader.lookahead;
    return reader.has_lookahead;
}

} // namespace host
