// The dialer screen: the Modem box and its window, the lower box and the
// command window, the status line; switching between the two windows; the
// keyboard as the BIOS gives it.
#include "dialer/dialer.hpp"
#include "dialer/emulation.hpp"

#include "host/keyboard.hpp"
#include "host/plain_console.hpp"
#include "host/terminal.hpp"
#include "screen/primitives.hpp"
#include "serial/serial_port.hpp"

#include <cstring>

namespace dialer {

namespace {

struct Rectangle {
    int top, left, bottom, right;
};
constexpr Rectangle modem_window{1, 2, 11, 77};
constexpr Rectangle command_window{14, 1, 22, 78};
constexpr Rectangle status_window{24, 0, 24, 79};
constexpr Rectangle whole_screen{0, 0, 24, 79};

void set_window(const Rectangle& r) {
    set_text_window(r.top, r.left, r.bottom, r.right);
}

void switch_window(DialerWindow to) {
    DialerState& d = dialer_state();
    if (d.current_window == to)
        return;
    d.saved_window[static_cast<int>(d.current_window)] = get_text_state();
    restore_text_state(d.saved_window[static_cast<int>(to)]);
    d.current_window = to;
}

const char* format_name(int choice) {
    switch (choice) {
    case 0:
        return "None,8";
    case 1:
        return "Odd,7";
    default:
        return "Even,7";
    }
}

} // namespace

void use_modem_window() {
    switch_window(DialerWindow::modem);
}

void use_command_window() {
    switch_window(DialerWindow::command);
}

void show_status(const char* title) {
    const DialerSettings& s = settings();
    unsigned speed = serial::serial_get_line(s.port).speed;
    TextState kept = get_text_state();
    set_window(status_window);
    set_text_attribute(reverse_color());
    text_print("\r\n COM%d:%u,%s,1  %4s  %s", s.port, speed, format_name(s.format_choice),
               s.echo_on ? "Echo" : " ", dialer_state().capture_open ? s.capture_name : " ");
    int length = static_cast<int>(std::strlen(title));
    text_goto(79 - length, 1);
    text_print("%s", title);
    restore_text_state(kept);
}

int keyboard_service(int service) {
    host::Key key{};
    if (service == 1)
        return host::bios_key_waiting(&key) ? 1 : 0;
    key = host::bios_read_key();
    // Ctrl-Break's stand-ins: the BIOS queues a 0 word for it.
    if (host::is_ctrl_break(key))
        return 0;
    return key;
}

std::uint16_t wait_key() {
    // The BIOS read waits without spinning, so service 1 needs no loop.
    return static_cast<std::uint16_t>(keyboard_service(0));
}

void draw_dialer_screen() {
    set_window(whole_screen);
    set_text_attribute(normal_color());
    clear_text_window();
    screen::detect_display();
    screen::draw_box(0, 0, 12, 79, intense_color(), 2, ' ', "Modem");
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Command");
}

void run_dialer() {
    DialerState& d = dialer_state();
    draw_dialer_screen();
    set_window(command_window);
    d.saved_window[static_cast<int>(DialerWindow::command)] = get_text_state();
    set_window(modem_window);
    text_print("\n\r");
    text_print("NORVDIAL 1.22 05/12/90");
    text_print("\r\n\n");
    d.current_window = DialerWindow::modem;
    use_command_window();
    // Ctrl-C and Ctrl-Break never end the program.
    host::ignore_interrupt_signal();

    DialerSettings& s = settings();
    // A call made from the command menu tells the far end the terminal too.
    describe_terminal(false);
    if (serial::serial_open(s.port, s.format_choice) != serial::open_ok) {
        text_print("\r\n ERROR: COM%d Not Available", s.port);
        d.port_failed = true;
    } else {
        clear_text_window();
        hang_up(false);
        command_menu();
        shut_down_dialer();
    }
    set_window(whole_screen);
}

} // namespace dialer
