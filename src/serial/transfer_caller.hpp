// How a transfer on the serial line talks to the program that runs it: its
// text output, line input, keyboard and mode flag, where received files go,
// and the progress it reports for the program to show.
#pragma once

#include <cstdint>

namespace serial {

// Which of the dialer's loops runs: the command menu, the terminal, the
// setup screen or a transfer. A transfer runs while the mode is its own and
// ends by setting the command menu's.
enum class DialerMode : std::int16_t {
    command_menu,
    terminal,
    setup,
    xmodem_send,
    xmodem_receive,
    zmodem_receive,
    batch_send,
    ymodem_receive,
};

// One file on its way.
struct TransferProgress {
    const char* name = "";        // as shown: the file's name here
    long long size = -1;          // -1 when the far end did not say
    long long position = 0;       // bytes sent or received so far
    long long start_position = 0; // where this run began (a resumed file)
    std::int64_t elapsed_ms = 0;  // since this file began to move
    bool sending = false;
};

struct TransferCaller {
    void (*print)(const char* text);             // text into the current window
    int (*read_line)(char* buffer, int maximum); // a typed line; Esc gives the one character 27
    int (*key_waiting)();                        // non-zero when a keystroke is waiting
    int (*read_key)();                           // takes it: a BIOS key word
    DialerMode* dialer_mode;                     // a transfer runs while it keeps its value
    int port;                                    // the open port, for its line setting
    const char* download_folder = nullptr;       // received files go here; nullptr: "."
    // Called often while a file moves, and once when it is done with the
    // line that says how it ended.
    void (*progress)(const TransferProgress& file) = nullptr;
    void (*file_done)(const TransferProgress& file, const char* result) = nullptr;
};

} // namespace serial
