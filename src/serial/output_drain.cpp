// Waiting for what was written to leave the line.
#include "serial/private/serial_state.hpp"

namespace serial {

void serial_drain(int timeout_ms) {
    SerialState& s = serial_state();
    if (s.open_port != 0)
        port::tty_drain(s.tty, timeout_ms);
}

} // namespace serial
