// The driver's one instance of state.
#pragma once

#include "port/tty_port.hpp"
#include "serial/serial_port.hpp"

#include <cstdint>
#include <string>

namespace serial {

struct ReceiveRing {
    unsigned char bytes[ring_size];
    int write_pos = 0;
    int read_pos = 0;
    std::int16_t count = 0;
};

struct SerialState {
    int open_port = 0; // 0 while closed, else 1 or 2
    port::TtyPort tty;
    LineSetting saved{0, 0};      // the port's setting as found at open
    LineSetting current{1200, 0}; // last made
    int current_port = 0;         // the port current was made for, 0 none yet
    // The format last programmed on the open port, for a device that keeps
    // none (a pseudo-terminal always reports 8 bits without parity); -1
    // until one is programmed.
    int open_format = -1;
    ReceiveRing ring;
    std::string failure_text;
    port::TerminalDescription terminal; // told to each port as it opens
};

SerialState& serial_state();

// The COM port a port number stands for: 1 for 1, 2 for any other value.
inline int com_number(int port) {
    return port == 1 ? 1 : 2;
}

// Moves what the kernel holds into the ring, as far as it has room.
void ring_fill_from_line();
void ring_clear();

} // namespace serial
