#include "host/clock.hpp"
#include "host/cp437.hpp"
#include "host/private/backend_state.hpp"
#include "host/private/curses.hpp"
#include "host/private/display_buffer.hpp"
#include "host/private/key_decode.hpp"
#include "host/private/resize_wake.hpp"
#include "host/stop_request.hpp"

#include <poll.h>

#include <cerrno>
#include <deque>

namespace host {

bool decode_curses_key(int status, unsigned value, Key* key) {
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
        default: {
            int code = cp437_code(static_cast<char32_t>(value));
            if (code >= 0) {
                *key = keys::ch(static_cast<unsigned char>(code));
                return true;
            }
            // A letter code page 437 has not; C1 controls and what is no
            // character are no key.
            if (value < 0xA0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
            *key = keys::Unicode;
            return true;
        }
        }
    }
    if (status != KEY_CODE_YES)
        return false;
    if (value >= static_cast<unsigned>(KEY_F(1)) && value <= static_cast<unsigned>(KEY_F(10))) {
        *key = keys::word(key_scan(keys::F1) + value - KEY_F(1), 0);
        return true;
    }
    switch (value) {
    case KEY_F(11):
        *key = keys::F11;
        return true;
    case KEY_F(12):
        *key = keys::F12;
        return true;
    case KEY_F(13): // Shift-F1 on xterm-like terminals
        *key = keys::ShiftF1;
        return true;
    case KEY_F(15):
        *key = keys::ShiftF3;
        return true;
    case KEY_F(16):
        *key = keys::ShiftF4;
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
        *key = keys::word(key_scan(keys::Tab), 0); // Shift-Tab
        return true;
    default:
        return false;
    }
}

void define_common_key_sequences() {
    static constexpr struct {
        const char* sequence;
        int code;
    } common[] = {
        {"\x1b[1~", KEY_HOME},  {"\x1b[H", KEY_HOME},   {"\x1bOH", KEY_HOME}, {"\x1b[4~", KEY_END},
        {"\x1b[F", KEY_END},    {"\x1bOF", KEY_END},    {"\x1b[2~", KEY_IC},  {"\x1b[3~", KEY_DC},
        {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
    };
    for (const auto& k : common)
        define_key(k.sequence, k.code);
}

namespace {

// Keys decoded but not yet read. While the too-small notice covers the
// screen they wait here, so nothing typed then acts on a screen the user
// cannot see.
constexpr std::size_t held_keys_max = 64;
// How often a loop that asks for a waiting key really looks at the input.
constexpr std::int64_t quick_look_interval_ms = 5;

// A key and the character it was typed as (0 for a function key).
struct HeldKey {
    Key key;
    char32_t character;
};

struct KeyReader {
    std::deque<HeldKey> held;
    char32_t taken = 0; // the character of the key taken last
    std::int64_t last_look_ms = 0;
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

// Decodes what curses has now into the held keys. False when it had nothing.
bool decode_available() {
    int status;
    wint_t value;
    if (!read_curses(0, &status, &value))
        return false;
    Key key;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
        display_flush(true);
    } else if (decode_curses_key(status, value, &key) &&
               !(key == keys::Esc && swallow_unknown_sequence())) {
        if (reader.held.size() < held_keys_max)
            reader.held.push_back({key, status == OK ? static_cast<char32_t>(value) : 0});
    }
    return true;
}

bool key_ready() {
    return !reader.held.empty() && !display_blocked();
}

// Reads input until a key is ready or the time-out passes (-1 waits for
// ever). Frames held back by the frame limit are shown while it waits.
bool wait_for_key(int timeout_ms) {
    std::int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
        resize_wake_drain();
        while (!key_ready() && decode_available()) {
        }
        if (key_ready())
            return true;
        // curses reports a closed terminal as nothing read, at once.
        if (terminal_input_lost())
            terminal_hang_up();
        // A stop request ends the wait like its time-out.
        if (stop_requested())
            return false;
        int left = -1;
        if (deadline >= 0) {
            left = static_cast<int>(deadline - monotonic_ms());
            if (left <= 0)
                return false;
        }
        pollfd p[3] = {{terminal_input_fd(), POLLIN, 0},
                       {stop_wake_fd(), POLLIN, 0},
                       {resize_wake_fd(), POLLIN, 0}};
        // An interruption or a wake-up (a resize) goes round to read what
        // it brought.
        if (poll_showing_frames(p, 3, left) == 0)
            return false;
    }
}

struct TerminalKeys final : KeySource {
    bool next_key(Key* key, int timeout_ms) override {
        if (!wait_for_key(timeout_ms))
            return false;
        *key = reader.held.front().key;
        reader.taken = reader.held.front().character;
        reader.held.pop_front();
        return true;
    }
    char32_t taken_character(Key) override { return reader.taken; }
    bool key_waiting(Key* key, bool quick) override {
        if (!key_ready()) {
            // Asked after every line printed: the cheap clock.
            std::int64_t now = coarse_monotonic_ms();
            if (quick && now - reader.last_look_ms < quick_look_interval_ms)
                return false;
            reader.last_look_ms = now;
            if (!wait_for_key(0))
                return false;
        }
        *key = reader.held.front().key;
        return true;
    }
    int input_fd() override { return terminal_input_fd(); }
    int wake_fd() override { return resize_wake_fd(); }
    void input_lost() override { terminal_hang_up(); }
};

} // namespace

bool terminal_input_lost() {
    pollfd p{terminal_input_fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

KeySource& terminal_keys() {
    static TerminalKeys source;
    return source;
}

void reset_terminal_keys() {
    reader = KeyReader{};
}

} // namespace host
