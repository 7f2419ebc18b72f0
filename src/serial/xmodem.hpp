// XModem send and receive over the open serial port, in 128-byte blocks
// with a checksum or a CRC-16. The transfers talk to the user through the
// program that runs them: it supplies its text output, line input, keyboard
// and mode flag in a TransferCaller.
#pragma once

#include "serial/transfer_caller.hpp"

#include <cstdint>

namespace serial {

using XmodemCaller = TransferCaller;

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
