// The dialer's settings and module state, shared by all its screens.
#pragma once

#include "dialer/windowed_console.hpp"
#include "dos/dos_file.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/xmodem.hpp"

#include <cstdint>
#include <string>

namespace dialer {

inline constexpr int area_code_capacity = 3;
inline constexpr int text_capacity = 40;
inline constexpr int config_name_capacity = 79;
inline constexpr int capture_name_capacity = 24;
// Dial command, prefix, number and charge number of 40 characters each,
// the CR and the terminator.
inline constexpr int command_buffer_size = 4 * text_capacity + 2;

// normal, reverse, intense: one attribute each, in the low byte.
struct ColorSet {
    std::int16_t normal = 0x07;
    std::int16_t reverse = 0x70;
    std::int16_t intense = 0x0F;
};

struct DialerSettings {
    std::int16_t port = 1;          // 1 COM1, 2 COM2
    std::int16_t format_choice = 0; // 0 None,8; 1 Odd,7; 2 Even,7
    char local_area_code[area_code_capacity + 1] = "714";
    char access_number[text_capacity + 1] = "1-";
    char charge_number[text_capacity + 1] = "";
    char business_phone[text_capacity + 1] = "";
    char home_phone[text_capacity + 1] = "";
    char other_phone[text_capacity + 1] = "";
    ColorSet colors;
    std::int16_t echo_on = 1;
    char reset_command[text_capacity + 1] = "+++ATZ";
    char dial_command[text_capacity + 1] = "ATDT";
    char answer_command[text_capacity + 1] = "ATS0=1";
    // The terminal's emulation as its letter: D dumb, A ANSI, U ANSI with
    // UTF-8 (see Emulation).
    char emulation[2] = "D";
    std::int16_t zmodem_autostart = 1; // a ZModem sender's start begins a receive
    char config_name[config_name_capacity + 1] = "NORVDIAL.CFG";
    char capture_name[capture_name_capacity + 1] = "DIARY.LOG";
};

// The terminal's emulations: the dumb terminal; ANSI for bulletin boards,
// in code page 437; ANSI with UTF-8 for Linux and other Unix hosts.
enum class Emulation { dumb, ansi, ansi_utf8 };

// The two text windows: the modem window above, the command window below.
enum class DialerWindow : std::int16_t { modem, command };

struct DialerState {
    DialerSettings settings;
    serial::DialerMode dialer_mode = serial::DialerMode::command_menu;
    DialerWindow current_window = DialerWindow::modem;
    TextState saved_window[2] = {}; // the window that is not current, by DialerWindow
    std::int16_t capture_open = 0;
    std::int16_t capture_on = 0;
    dos::DosFile capture_file; // text mode, appending; open while capture_open
    char command_buffer[command_buffer_size] = {};
    bool port_failed = false;        // no port could be opened, at start or in setup
    bool line_loss_reported = false; // the port vanished and the user was told
    // Why the configuration could not be written at the end, said once the
    // screen is given back; empty when it was written.
    std::string config_failure;
    std::string download_folder;     // received files go here; empty: the current folder
};

DialerState& dialer_state();
// Copies a value into a setting of the given capacity, cut to it.
void copy_setting(char* setting, int capacity, const char* value);
inline DialerSettings& settings() {
    return dialer_state().settings;
}
// Program start: defaults, closed windows, mode 0, no capture. For tests.
void reset_dialer();

// The three colours of the settings.
int normal_color();
int reverse_color();
int intense_color();
void set_colors(int normal, int reverse, int intense);
// Replaces all three colours from colour letters (B G R W +, separated by
// , or /): normal foreground and background, reverse foreground and
// background; intense is normal made bright.
void parse_color_letters(const char* text);

// The dialer's toolkit: the mode text in reverse on the status line, menu
// titles centred in their frame, the chart titled "Colors" on rows 2-11 with
// upper-case digits, and the colours of the settings.
screen::Profile toolkit_profile();

} // namespace dialer
