// The XModem transfers of the terminal's F3 and F4: the serial library's
// sender and receiver, talking to the user through the modem window and the
// dialer's keyboard.
#include "dialer/dialer.hpp"
#include "dialer/private/transfer_caller.hpp"
#include "serial/xmodem.hpp"

namespace dialer {

int xmodem_send() {
    serial::XmodemCaller caller = transfer_caller();
    return serial::xmodem_send(caller);
}

int xmodem_receive() {
    serial::XmodemCaller caller = transfer_caller();
    return serial::xmodem_receive(caller);
}

} // namespace dialer
