// The XModem transfers started from the terminal. Until they are built, a
// transfer ends at once.
#include "dialer/dialer.hpp"

namespace dialer {

int xmodem_send() {
    dialer_state().dialer_mode = 0;
    return 0;
}

int xmodem_receive() {
    dialer_state().dialer_mode = 0;
    return 0;
}

} // namespace dialer
