// The line during a transfer: 8 data bits without parity, the setting found
// before it kept and put back once what was sent has left the line.
#pragma once

#include "serial/serial_port.hpp"

namespace serial {

void transfer_line_begin(int port, LineSetting* saved);
void transfer_line_end(int port, const LineSetting& saved);

} // namespace serial
