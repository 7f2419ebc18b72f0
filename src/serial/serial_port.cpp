// Opening and closing the port, transmission with its time-out, timed
// reads and break.
#include "serial/private/serial_state.hpp"

#include "host/clock.hpp"
#include "host/keyboard.hpp"

namespace serial {

namespace {

SerialState state;

constexpr int write_timeout_ms = 1000;
constexpr int read_step_ms = 10;

} // namespace

std::uint8_t line_control_for(int format_choice) {
    switch (format_choice) {
    case 1:
        return format_odd_7;
    case 2:
        return format_even_7;
    default:
        return format_none_8;
    }
}

SerialState& serial_state() {
    return state;
}

int serial_open(int port, int format_choice) {
    if (state.open_port != 0) {
        serial_close();
        return open_was_open;
    }
    port = com_number(port);
    port::TtyOpenReport report;
    std::string path = port::tty_com_path(port);
    if (port::tty_open(state.tty, path.c_str(), &report) != 0) {
        state.failure_text = port::tty_failure_text(report);
        return open_unavailable;
    }
    state.failure_text.clear();
    if (!state.terminal.type.empty())
        port::tty_describe_terminal(state.tty, state.terminal);
    state.open_port = port;
    state.open_format = -1;
    state.saved = serial_get_line(port);
    // A speed nobody set is the one the device already runs at.
    if (state.current.speed == 0)
        state.current.speed = state.saved.speed;
    state.current.line_control = line_control_for(format_choice);
    serial_set_line(port, state.current);
    return open_ok;
}

int serial_close() {
    if (state.open_port == 0)
        return 0;
    // Puts back everything found at open; DTR stays up.
    port::tty_close(state.tty);
    state.current = state.saved;
    state.current_port = state.open_port;
    state.open_port = 0;
    return 0;
}

int serial_write(const void* bytes, int length) {
    if (state.open_port == 0)
        return length > 0 ? 1 : 0;
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    int left = length;
    std::int64_t last_progress = host::monotonic_ms();
    while (left > 0) {
        long n = port::tty_write(state.tty, next, static_cast<std::size_t>(left));
        if (n < 0)
            return 1;
        if (n > 0) {
            next += n;
            left -= static_cast<int>(n);
            last_progress = host::monotonic_ms();
            continue;
        }
        int waited = static_cast<int>(host::monotonic_ms() - last_progress);
        if (waited > write_timeout_ms)
            return 1;
        if (port::tty_wait_writable(state.tty, write_timeout_ms + 1 - waited) < 0)
            return 1;
    }
    return 0;
}

int serial_read_timed(int* count, unsigned char* buffer, int timeout_ms) {
    int wanted = *count;
    int steps = timeout_ms / read_step_ms;
    if (steps == 0)
        steps = 1;
    // Only time spent waiting on an empty ring uses up the time-out.
    int budget_ms = steps * read_step_ms;
    int got = 0;
    while (got < wanted) {
        // The line is looked at only once the ring is empty, not for every
        // byte taken from it.
        if (state.ring.count > 0 || serial_available() > 0) {
            buffer[got++] = static_cast<unsigned char>(serial_get_byte());
            continue;
        }
        if (budget_ms <= 0 || state.open_port == 0)
            break;
        std::int64_t start = host::monotonic_ms();
        int ready = port::tty_wait_readable(state.tty, budget_ms);
        if (ready < 0)
            break; // lost: nothing more will come
        int spent = static_cast<int>(host::monotonic_ms() - start);
        if (ready == 0) {
            budget_ms = 0;
        } else if (spent == 0 && serial_available() == 0) {
            host::sleep_ms(1); // woken with nothing to read: never spin
            budget_ms -= 1;
        } else {
            budget_ms -= spent;
        }
    }
    *count = got;
    return got == wanted ? 0 : -1;
}

int serial_send_break() {
    std::uint32_t speed = state.current.speed != 0 ? state.current.speed : 1200;
    int duration_ms = static_cast<int>(120000L / speed + 10);
    port::tty_set_break(state.tty, true);
    host::sleep_ms(duration_ms);
    port::tty_set_break(state.tty, false);
    return 0;
}

int serial_drop_dtr(int ms) {
    if (state.open_port == 0 || port::tty_set_dtr(state.tty, false) != 0)
        return 1;
    host::sleep_ms(ms);
    return port::tty_set_dtr(state.tty, true) == 0 ? 0 : 1;
}

int serial_open_port() {
    return state.open_port;
}

bool serial_line_lost() {
    return state.open_port != 0 && state.tty.lost;
}

const std::string& serial_failure_text() {
    return state.failure_text;
}

void serial_describe_terminal(const port::TerminalDescription& terminal) {
    if (terminal == state.terminal)
        return;
    state.terminal = terminal;
    if (state.open_port != 0)
        port::tty_describe_terminal(state.tty, terminal);
}

int serial_wait_key_or_data(int timeout_ms) {
    // Bytes still in the ring; the kernel's are seen by the wait itself.
    if (state.ring.count > 0)
        return 2 | (host::bios_key_waiting(nullptr) ? 1 : 0);
    int fd = state.open_port != 0 && !state.tty.lost ? state.tty.fd : -1;
    // What the line holds stays in the kernel for the next read, which
    // takes it in one piece (and finds a hang-up too).
    return host::wait_key_or_fd(fd, timeout_ms);
}

void serial_reset() {
    serial_close();
    state.tty.lost = false;
    state.current = LineSetting{1200, 0};
    state.current_port = 0;
    state.open_format = -1;
    state.saved = LineSetting{0, 0};
    state.failure_text.clear();
    state.terminal = port::TerminalDescription{};
    ring_clear();
}

} // namespace serial
