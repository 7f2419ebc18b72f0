// XModem send and receive over the open serial port, in 128-byte blocks
// with a checksum or a CRC-16. The transfers talk to the user through the
// program that runs them: it supplies its text output, line input, keyboard
// and mode flag in an XmodemCaller.
#pragma once

#include <cstdint>

namespace serial {

// Which of the dialer's loops runs: the command menu, the terminal, the
// setup screen or a transfer. A transfer runs while the mode is its own and
// ends by setting the command menu's.
enum class DialerMode : std::int16_t { command_menu, terminal, setup, xmodem_send, xmodem_receive };

struct XmodemCaller {
    void (*print)(const char* text);             // text into the current window
    int (*read_line)(char* buffer, int maximum); // a typed line; Esc gives the one character 27
    int (*key_waiting)();                        // non-zero when a keystroke is waiting
    int (*read_key)();                           // takes it: a BIOS key word
    DialerMode* dialer_mode;                     // a transfer runs while it keeps its value
    int port;                                    // the open port, for its line setting
};

inline constexpr int xmodem_name_capacity = 24;
// Asks for a file and sends it; runs while *dialer_mode is xmodem_send and
// ends by setting it to command_menu. Returns 0.
int xmodem_send(const XmodemCaller& caller);
// Asks for a new file's name and receives into it; runs while *dialer_mode
// is xmodem_receive and ends by setting it to command_menu. Returns 0.
int xmodem_receive(const XmodemCaller& caller);

// Program start: CRC mode on, the sender's switch counter at 2, the
// receiver ready for a first block, no file open. For tests.
void xmodem_reset();

} // namespace serial
