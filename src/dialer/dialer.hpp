// The dialer's operations: entry, configuration, command line, screen,
// menus, dialing and help.
#pragma once

#include "dialer/dialer_state.hpp"
#include "dos/dos_file.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dialer {

// Exit statuses of program_entry.
inline constexpr int exit_ok = 0;
inline constexpr int exit_argument_errors = 1;
inline constexpr int exit_port_unavailable = 2;
inline constexpr int exit_no_terminal = 3;
inline constexpr int exit_config_not_saved = 4;

// What the program takes from its environment, read once at its start.
struct DialerEnvironment {
    std::string download_folder; // NORVDIAL_DOWNLOADS; empty: the current folder
};

// The whole program: settings, command line, terminal, dialer screen.
int program_entry(int argc, char** argv, const DialerEnvironment& environment = {});

int parse_arguments(int argc, char** argv);
void read_config();
int read_config_line(dos::DosFile& file, char* buffer, int maximum);
// A failure (a full disk, a name that leads to no regular file) leaves the
// old file whole and is kept in config_failure, to be said at the end.
void write_config();

// From drawing the dialer screen to closing the port.
void run_dialer();
// Resets the modem, writes the configuration and closes the port: every way
// out of a dialer whose port was opened ends here.
void shut_down_dialer();
void draw_dialer_screen();
void use_modem_window();
void use_command_window();
// Back to the window a screen noted on entry (current_window).
void back_to_window(DialerWindow noted);
void show_status(const char* title);
int keyboard_service(int service);
std::uint16_t wait_key();

int command_menu();
void dial_menu();
void dial_number(const char* number);
int ask_yes_no(const char* question, const char* yes_description, const char* no_description);
void hang_up(bool disconnect);
void auto_answer();
// Edits a text setting of width characters in a field on the screen, on a
// copy: Esc leaves the setting as it was.
void edit_setting(int row, int col, int width, char* setting, const char* help_topic);
// Sends the text and a CR to the modem in one piece.
void send_command(const char* text);

// Tells the user once, in the modem window, that the port has gone away.
void report_lost_line();

// The terminal (result 0) and the setup screen (non-zero when no port could
// be opened); both end with dialer_mode back at 0.
int terminal_mode();
void show_terminal_keys();
int setup_screen();
// The 16-bit value of the text's leading hexadecimal digits.
std::uint16_t parse_hex(const char* text);

// Capture. toggle_capture closes an open capture with its End line, or asks
// for a name and opens it with a Begin line: 0 done, 1 the file could not be
// opened, 2 no name given.
int toggle_capture();
// "MM/DD/YYYY  hh:mm:ss" in local time, in a buffer of timestamp_size.
inline constexpr int timestamp_size = 32;
void format_timestamp(char* buffer);
// Appends shown text to the capture while capture is on; a failed write
// closes the capture and says so.
void capture_write(const char* text, std::size_t size);
// Hands what the capture holds to the system.
void capture_flush();
// Closes an open capture without an End line, as at program end.
void close_capture();
// A line typed with echo, at most maximum characters (the buffer holds one
// more); its length. Esc gives the one character 27.
int read_console_line(char* buffer, int maximum);
// The XModem transfers of the terminal's F3 and F4; both end with
// dialer_mode at 0.
int xmodem_send();
int xmodem_receive();
// The batch transfers: a ZModem receive (begun by a sender's start),
// Shift-F3's files sent by a protocol from a menu, Shift-F4's YModem
// receive. Each ends with dialer_mode at 0.
int zmodem_receive_files();
int send_files();
int ymodem_receive_files();

void show_help(const char* topic);

} // namespace dialer
