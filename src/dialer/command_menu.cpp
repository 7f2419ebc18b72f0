// The command menu in the lower box, hang-up, auto answer and the commands
// sent to the modem.
#include "dialer/dialer.hpp"

#include "host/stop_request.hpp"
#include "screen/popup_menu.hpp"
#include "serial/serial_port.hpp"

#include <cstdio>
#include <cstring>

namespace dialer {

namespace {

// A row's index is the result command_menu switches on, so the order here must match its case
// numbers, exit_item and command_descriptions.
const char* const command_items[] = {
    " F1 For Help ",
    " Dial Phone Using Modem ",
    " Hang-up (Disconnect Modem From Phone)                                        ",
    " Auto Answer (Wait For A Call) ",
    " Terminal Mode ",
    " Modify Program Setup",
    " ",
    " ",
    " Esc - Hang Up Modem & Exit Program ",
    nullptr,
};
// sizeof counts the terminator, so 79 means 78 characters: the columns left between a frame at
// column 0 and one at column 79.
static_assert(
    sizeof " Hang-up (Disconnect Modem From Phone)                                        " == 79);

const char* const command_descriptions[] = {
    "Help for the various topics",
    "Allows dialing of the phone using modem commands",
    "Disconnect the modem from phone (will not interfere if phone is off hook)",
    "Commands modem to enter auto answer mode",
    "Enters dumb terminal mode for dialog with modem",
    "Changes defaults for modem, serial port, and program",
    " ",
    " ",
    "Disconnects from modem from phone and exits program",
    nullptr,
};

// Index of the Esc row in command_items; a row added above it moves it.
constexpr int exit_item = 8;
constexpr int hang_up_dtr_drop_ms = 500;

} // namespace

void back_to_window(DialerWindow noted) {
    if (noted == DialerWindow::modem)
        use_modem_window();
    else
        use_command_window();
}

// send_command calls this after each write, so a vanished port is reported at the first command
// that meets it; line_loss_reported then keeps later commands quiet.
void report_lost_line() {
    DialerState& d = dialer_state();
    if (!serial::serial_line_lost() || d.line_loss_reported)
        return;
    d.line_loss_reported = true;
    DialerWindow noted = d.current_window;
    use_modem_window();
    text_print("\r\n ERROR: COM%d Not Available\r\n", settings().port);
    back_to_window(noted);
}

void send_command(const char* text) {
    DialerState& d = dialer_state();
    int length = std::snprintf(d.command_buffer, sizeof d.command_buffer, "%s\r", text);
    // snprintf returns the length it wanted, not the length it stored, so without this cap an
    // overlong text would make serial_write read past the 162-byte buffer. "ATZ" gives 4, the CR
    // included.
    if (length >= static_cast<int>(sizeof d.command_buffer))
        length = static_cast<int>(sizeof d.command_buffer) - 1;
    serial::serial_write(d.command_buffer, length);
    report_lost_line();
}

// Both forms end by sending the reset command; only disconnect drops DTR first. run_dialer uses
// the plain reset right after opening the port.
void hang_up(bool disconnect) {
    DialerWindow noted = dialer_state().current_window;
    use_modem_window();
    text_print(disconnect ? "\r\nDisconnecting Modem From Phone\r\n"
                          : "\r\nReset Modem Issued\r\n");
    // A modem that is online takes "+++" as data unless a guard time frames
    // it; dropping DTR hangs it up whatever the reset string does.
    if (disconnect) {
        serial::serial_drop_dtr(hang_up_dtr_drop_ms);
    }
    send_command(settings().reset_command);
    back_to_window(noted);
}

// Returns as soon as the command is sent, without waiting for a call; command_menu goes on into
// the terminal, where the call is seen.
void auto_answer() {
    DialerWindow noted = dialer_state().current_window;
    use_modem_window();
    show_status("Auto Answer");
    text_print("\r\nIn auto answer mode (waiting for call)\r\n");
    send_command(settings().answer_command);
    back_to_window(noted);
}

int command_menu() {
    DialerState& d = dialer_state();
    int selected = 1;
    while (d.dialer_mode == serial::DialerMode::command_menu) {
        // A stop request (SIGTERM, SIGHUP) leaves like the exit item.
        if (host::stop_requested())
            return 1;
        int result = screen::popup_menu(13, 0, normal_color(), reverse_color(), intense_color(), 24,
                                        selected, command_items, command_descriptions, "Command");
        // Choosing the Esc row and pressing Esc must leave by the same return.
        if (result == exit_item)
            result = screen::menu_esc;
        // Negative results are not rows, so the highlight stays on the last row chosen.
        if (result >= 0)
            selected = result;
        switch (result) {
        case screen::menu_help:
        case 0:
            show_help("main");
            break;
        case screen::menu_esc:
            return 1;
        case 1:
            dial_menu();
            break;
        case 2:
            hang_up(true);
            break;
        case 3:
            auto_answer();
            // The mode is set before the call, and terminal_mode puts it back on return; otherwise
            // the while condition would end the menu.
            d.dialer_mode = serial::DialerMode::terminal;
            terminal_mode();
            break;
        case 4:
            d.dialer_mode = serial::DialerMode::terminal;
            terminal_mode();
            break;
        case 5:
            d.dialer_mode = serial::DialerMode::setup;
            if (setup_screen() != 0) {
                // hang_up goes back to the window it finds current, so selecting the modem window
                // first keeps the closing message there too.
                use_modem_window();
                hang_up(false);
                text_print("\r\nClosing COM%d.", settings().port);
                serial::serial_close();
                return 1;
            }
            break;
        default:
            break;
        }
    }
    return 0;
}

} // namespace dialer
