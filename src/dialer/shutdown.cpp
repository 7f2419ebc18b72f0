// The one way the dialer ends once its port has been opened: after Esc, the
// setup screen's failure, SIGTERM or SIGHUP, or a port that went away.
#include "dialer/dialer.hpp"

#include "serial/serial_port.hpp"

namespace dialer {

void shut_down_dialer() {
    // An open capture keeps all it holds; no End line is written.
    close_capture();
    // The reset string reaches the modem unless the port has gone; the
    // configuration is written either way.
    hang_up(false);
    write_config();
    // Gives the device its own settings back and releases its locks.
    serial::serial_close();
}

} // namespace dialer
