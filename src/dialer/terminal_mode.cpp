// The dumb terminal: what the modem sends is shown in the modem window (and
// captured), what the user types goes to the modem, and the function keys
// of the panel reach the dialer's other services.
#include "dialer/dialer.hpp"
#include "dialer/private/terminal_zoom.hpp"

#include "host/stop_request.hpp"
#include "screen/primitives.hpp"
#include "serial/file_transfers.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "serial/zmodem_autostart.hpp"

#include <cstring>

namespace dialer {

namespace {

constexpr const char* terminal_title = "Terminal (F2 Zoom)";
constexpr int receive_size = 100;
constexpr int receive_wait_ms = 10;

void show_terminal_title() {
    show_status(terminal_title);
}

// A transfer runs under its own title while dialer_mode holds the
// transfer's mode.
void run_transfer(const char* title, serial::DialerMode mode, int (*transfer)()) {
    DialerState& d = dialer_state();
    show_status(title);
    d.dialer_mode = mode;
    transfer();
    d.dialer_mode = serial::DialerMode::terminal;
    show_terminal_title();
}

void send_break(ZoomView&) {
    text_print("\r\n *** Sending Break ***\r\n");
    serial::serial_send_break();
}

void toggle_zoom(ZoomView& view) {
    if (view.zoomed)
        zoom_off(view);
    else
        zoom_on(view);
}

void toggle_echo(ZoomView&) {
    DialerSettings& s = settings();
    s.echo_on = !s.echo_on;
    show_terminal_title();
}

void capture_key(ZoomView&) {
    DialerState& d = dialer_state();
    if (toggle_capture() == 0)
        d.capture_on = !d.capture_on;
    show_terminal_title();
}

void back_to_commands(ZoomView& view) {
    dialer_state().dialer_mode = serial::DialerMode::command_menu;
    if (view.zoomed)
        zoom_off(view);
}

// The dial menu and the panel after it belong to the normal layout: drawn
// over the full-screen view they would scroll up through the remote's text
// and be carried into the modem window at zoom off.
void dial_from_terminal(ZoomView& view) {
    if (view.zoomed)
        zoom_off(view);
    dial_menu();
    show_terminal_keys();
}

struct TerminalKey {
    std::uint16_t word;     // the BIOS key word
    const char* panel_text; // nullptr: not on the panel
    int col, row;           // its place in the command window
    void (*action)(ZoomView&);
};

const TerminalKey terminal_keys[] = {
    {0x3B00, "F1  Help", 2, 2, [](ZoomView&) { show_help("terminal"); }},
    {0x3C00, "F2  Full Screen Toggle On/Off", 37, 2, toggle_zoom},
    {0x3D00, "F3  Xmodem Send", 2, 3,
     [](ZoomView&) {
         run_transfer("Terminal XModem Send", serial::DialerMode::xmodem_send, xmodem_send);
     }},
    {0x3E00, "F4  Xmodem Receive", 37, 3,
     [](ZoomView&) {
         run_transfer("Terminal XModem Recv", serial::DialerMode::xmodem_receive, xmodem_receive);
     }},
    {0x3F00, "F5  Echo Toggle On/Off", 2, 4, toggle_echo},
    {0x4000, "F6  Modem Capture Toggle On/Off", 37, 4, capture_key},
    {0x4100, "F7  Dial A Number With Modem", 2, 5, dial_from_terminal},
    {0x4200, "F8  Hang-up (Disconnect Modem From Phone)", 37, 5, [](ZoomView&) { hang_up(true); }},
    {0x4300, "F9  Auto Answer (Wait For Call)", 2, 6, [](ZoomView&) { auto_answer(); }},
    {0x4400, "F10 Return To Command Mode", 37, 6, back_to_commands},
    // Ctrl-Break, and Shift-F1 in its place.
    {0x5600, "Shift-F3 Send Files (Z/YModem)", 2, 7,
     [](ZoomView&) {
         run_transfer("Terminal Send Files", serial::DialerMode::batch_send, send_files);
     }},
    {0x5700, "Shift-F4 YModem Receive", 37, 7,
     [](ZoomView&) {
         run_transfer("Terminal YModem Recv", serial::DialerMode::ymodem_receive,
                      ymodem_receive_files);
     }},
    {0x0000, "CTRL-BREAK  Send Break Signal", 2, 8, send_break},
    {0x5400, nullptr, 0, 0, send_break},
};

// What the terminal shows and captures.
void show(const char* text) {
    text_write(text);
    capture_write(text, std::strlen(text));
}

// The received bytes the terminal shows, bit 7 stripped: the printable ones,
// backspace, and tab to carriage return; every other code is dropped.
void show_received(const unsigned char* bytes, int count) {
    char shown[receive_size + 1];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        char ch = static_cast<char>(bytes[i] & 0x7F);
        if ((ch >= 0x20 && ch <= 0x7E) || (ch >= '\b' && ch <= '\r'))
            shown[kept++] = ch;
    }
    shown[kept] = '\0';
    if (kept > 0)
        show(shown);
}

// A typed character goes to the modem at once; with echo on it is shown and
// captured too, a CR followed there by an LF.
void send_typed(char ch) {
    serial::serial_write(&ch, 1);
    if (!settings().echo_on)
        return;
    const char echo[3] = {ch, ch == '\r' ? '\n' : '\0', '\0'};
    show(echo);
}

// A ZModem sender's start begins a receive at once: what came before it is
// shown, the rest of its header is the receiver's to answer.
bool autostart_receive(serial::AutostartWatch& watch, const unsigned char* received, int count) {
    if (!settings().zmodem_autostart)
        return false;
    int upto = serial::zmodem_autostart_seen(watch, received, count);
    if (upto < 0)
        return false;
    show_received(received,
                  upto > serial::zmodem_start_length ? upto - serial::zmodem_start_length : 0);
    run_transfer("Terminal ZModem Recv", serial::DialerMode::zmodem_receive, zmodem_receive_files);
    return true;
}

void handle_key(std::uint16_t word, ZoomView& view) {
    char ch = static_cast<char>(word & 0xFF);
    if (ch != '\0') {
        send_typed(ch);
        return;
    }
    for (const TerminalKey& key : terminal_keys)
        if (key.word == word) {
            key.action(view);
            return;
        }
}

} // namespace

void show_terminal_keys() {
    use_command_window();
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Terminal Mode Commands");
    show_terminal_title();
    clear_text_window();
    for (const TerminalKey& key : terminal_keys)
        if (key.panel_text) {
            text_goto(key.col, key.row);
            text_print("%s", key.panel_text);
        }
    text_goto(37, 8);
    text_print("ZModem Auto-Receive %s", settings().zmodem_autostart ? "On" : "Off");
    use_modem_window();
}

int terminal_mode() {
    DialerState& d = dialer_state();
    ZoomView view;
    serial::AutostartWatch autostart;
    // What arrived since the last command (a dial from the command menu
    // among them) is shown, not thrown away: the modem's answer to a call
    // is the first thing the user wants to read.
    show_terminal_keys();
    while (d.dialer_mode == serial::DialerMode::terminal) {
        // A stop request (SIGTERM, SIGHUP) leaves as F10 does; the command
        // menu then ends the program.
        if (host::stop_requested()) {
            back_to_commands(view);
            break;
        }
        unsigned char received[receive_size];
        int count = receive_size;
        int result = serial::serial_read_timed(&count, received, receive_wait_ms);
        if (result != 0 && result != -1)
            text_print("read_comm error %x\n\r", result);
        if (!autostart_receive(autostart, received, count))
            show_received(received, count);
        // What is on the screen is in the diary before the loop waits again.
        capture_flush();
        if (serial::serial_line_lost()) {
            // Nothing more can come: back to the command menu, where the
            // user can still close the capture and leave.
            report_lost_line();
            back_to_commands(view);
            break;
        }
        if (keyboard_service(1)) {
            handle_key(static_cast<std::uint16_t>(keyboard_service(0)), view);
            capture_flush();
        }
    }
    use_command_window();
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Command");
    return 0;
}

} // namespace dialer
