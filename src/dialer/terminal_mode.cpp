// The terminal: what the modem sends is shown in the modem window (and
// captured) by the dumb terminal or an ANSI emulation, what the user types
// goes to the modem, and the function keys of the panel reach the dialer's
// other services.
#include "dialer/dialer.hpp"
#include "dialer/emulation.hpp"
#include "dialer/private/ansi_terminal.hpp"
#include "dialer/private/terminal_zoom.hpp"

#include "host/keyboard.hpp"
#include "host/stop_request.hpp"
#include "screen/primitives.hpp"
#include "serial/file_transfers.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "serial/zmodem_autostart.hpp"

#include <algorithm>
#include <cstring>

namespace dialer {

namespace {

// What one pass of the terminal takes from the line at most before it
// looks at the keys again: a few milliseconds of work at the most. The
// kernel hands a pseudo-terminal's bytes over 4 KB a read; a pass takes
// several such reads, so that a flood is shown, and written to the diary,
// in fewer and larger steps.
constexpr int receive_size = 32768;

// What the driver holds, up to a pass's worth, without waiting; *drained
// when it then held nothing more (or the line was lost: seen by the loop).
int read_pass(unsigned char* buffer, bool* drained) {
    int count = 0;
    *drained = false;
    while (count < receive_size) {
        int got = serial::serial_read_some(buffer + count, receive_size - count, 0);
        if (got <= 0) {
            *drained = true;
            break;
        }
        count += got;
    }
    return count;
}

// Sleeps until a key or the line's next bytes; true for a key. The
// emulator's screen waiting for its frame is drawn when the frame is due,
// unless the line's next bytes come first: a flood that the terminal keeps
// up with is drawn once a frame, not after every read.
bool wait_for_key_or_line() {
    for (;;) {
        int due_ms = ansi_frame_due_ms();
        int woken = serial::serial_wait_key_or_data(due_ms);
        if (woken != 0 || due_ms < 0 || host::stop_requested())
            return (woken & 1) != 0;
        ansi_draw();
    }
}

void show_terminal_title() {
    switch (current_emulation()) {
    case Emulation::dumb:
        show_status("Terminal (F2 Zoom)");
        break;
    case Emulation::ansi:
        show_status("ANSI Terminal (F2 Zoom)");
        break;
    case Emulation::ansi_utf8:
        show_status("UTF-8 Terminal (F2 Zoom)");
        break;
    }
}

// The emulator's view is the current text window; the dialer's own
// messages written there join the far end's screen.
TextTap emulator_tap;

void tap_emulator_view() {
    AnsiView where = ansi_view();
    emulator_tap = TextTap{where.top, where.left, where.top + where.rows - 1,
                           where.left + where.cols - 1, ansi_show_own};
    set_text_tap(&emulator_tap);
}

void start_emulator(const ZoomView& view) {
    Emulation emulation = current_emulation();
    if (emulation == Emulation::dumb)
        return;
    ansi_start(emulation, view.zoomed ? full_screen_view() : modem_window_view());
    tap_emulator_view();
}

void stop_emulator() {
    set_text_tap(nullptr);
    ansi_stop();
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

// The full-screen view on or off, for the dumb terminal or the emulator;
// the far end hears of the new size.
void set_zoom(ZoomView& view, bool on) {
    if (view.zoomed == on)
        return;
    if (ansi_running()) {
        if (on)
            emulator_zoom_on(view);
        else
            emulator_zoom_off(view);
        tap_emulator_view();
    } else if (on) {
        zoom_on(view);
    } else {
        zoom_off(view);
    }
    describe_terminal(on);
}

void toggle_zoom(ZoomView& view) {
    set_zoom(view, !view.zoomed);
}

// F11: the next emulation, from the screen as it is.
void cycle_emulation(ZoomView& view) {
    stop_emulator();
    set_emulation(next_emulation(current_emulation()));
    if (view.zoomed)
        show_terminal_title();
    else
        show_terminal_keys();
    start_emulator(view);
    describe_terminal(view.zoomed);
}

void toggle_echo(ZoomView&) {
    DialerSettings& s = settings();
    s.echo_on = !s.echo_on;
    show_terminal_title();
}

void capture_key(ZoomView&) {
    DialerState& d = dialer_state();
    // The line begun is the capture's last.
    if (d.capture_open)
        ansi_capture_end_line();
    if (toggle_capture() == 0)
        d.capture_on = !d.capture_on;
    show_terminal_title();
}

void back_to_commands(ZoomView& view) {
    dialer_state().dialer_mode = serial::DialerMode::command_menu;
    set_zoom(view, false);
}

// The dial menu and the panel after it belong to the normal layout: drawn
// over the full-screen view they would scroll up through the remote's text
// and be carried into the modem window at zoom off.
void dial_from_terminal(ZoomView& view) {
    set_zoom(view, false);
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
    // Its panel line names the emulation (show_terminal_keys).
    {host::keys::F11, nullptr, 2, 9, cycle_emulation},
};

// What the terminal shows and captures, the size of the text given.
void show(const char* text, std::size_t size) {
    text_write(text);
    capture_write(text, size);
}

// The codes the dumb terminal shows (of the low 7 bits): the printable
// ones, backspace, and tab to carriage return.
bool dumb_shows(unsigned char ch) {
    return (ch >= 0x20 && ch <= 0x7E) || (ch >= '\b' && ch <= '\r');
}

// The dumb terminal shows the received bytes with bit 7 stripped; every
// other code is dropped. A flood is mostly shown as it came: blocks of
// such bytes are copied whole.
void show_dumb(const unsigned char* bytes, int count) {
    char shown[receive_size + 1];
    int kept = 0;
    auto filter = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            auto ch = static_cast<unsigned char>(bytes[i] & 0x7F);
            shown[kept] = static_cast<char>(ch);
            kept += dumb_shows(ch);
        }
    };
    constexpr int block = 32;
    int at = 0;
    for (; at + block <= count; at += block) {
        unsigned as_they_came = 1; // a sum the compiler can take in vectors
        for (int i = 0; i < block; ++i)
            as_they_came &= dumb_shows(bytes[at + i]);
        if (as_they_came) {
            std::memcpy(shown + kept, bytes + at, block);
            kept += block;
        } else {
            filter(at, at + block);
        }
    }
    filter(at, count);
    shown[kept] = '\0';
    if (kept > 0)
        show(shown, static_cast<std::size_t>(kept));
}

// Every byte the terminal receives passes here, whatever the emulation.
void show_received(const unsigned char* bytes, int count) {
    if (count <= 0)
        return;
    if (ansi_running())
        ansi_receive(bytes, static_cast<std::size_t>(count));
    else
        show_dumb(bytes, count);
}

// A typed character goes to the modem at once; with echo on it is shown and
// captured too, a CR followed there by an LF.
void send_typed(char ch) {
    serial::serial_write(&ch, 1);
    if (!settings().echo_on)
        return;
    const char echo[3] = {ch, ch == '\r' ? '\n' : '\0', '\0'};
    show(echo, std::strlen(echo));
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

void handle_key(std::uint16_t word, char32_t character, ZoomView& view) {
    for (const TerminalKey& key : terminal_keys)
        if (key.word == word && (word & 0xFF) == 0) {
            key.action(view);
            return;
        }
    if (ansi_running()) {
        ansi_send_key(word, character);
        return;
    }
    char ch = static_cast<char>(word & 0xFF);
    if (ch != '\0')
        send_typed(ch);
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
    text_goto(2, 9);
    text_print("F11 Emulation: %s", emulation_name(current_emulation()));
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
    start_emulator(view);
    describe_terminal(false);
    while (d.dialer_mode == serial::DialerMode::terminal) {
        // A stop request (SIGTERM, SIGHUP) leaves as F10 does; the command
        // menu then ends the program.
        if (host::stop_requested()) {
            back_to_commands(view);
            break;
        }
        unsigned char received[receive_size];
        bool drained = false;
        int count = read_pass(received, &drained);
        if (!autostart_receive(autostart, received, count))
            show_received(received, count);
        // The emulator's screen reaches video memory during a flood once a
        // frame, and always before a key is acted on.
        ansi_draw_when_due();
        // What is on the screen is in the diary before the loop waits again.
        capture_flush();
        if (serial::serial_line_lost()) {
            // Nothing more can come: back to the command menu, where the
            // user can still close the capture and leave.
            stop_emulator();
            report_lost_line();
            back_to_commands(view);
            break;
        }
        // With the driver empty the loop sleeps; otherwise it only looks
        // at the keys before it reads on.
        bool key = drained ? wait_for_key_or_line() : keyboard_service(1) != 0;
        if (key) {
            ansi_draw();
            auto word = static_cast<std::uint16_t>(keyboard_service(0));
            handle_key(word, host::bios_key_character(), view);
            capture_flush();
        }
    }
    stop_emulator();
    use_command_window();
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Command");
    return 0;
}

} // namespace dialer
