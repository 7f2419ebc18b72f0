// The XModem transfers of the terminal's F3 and F4: the serial library's
// sender and receiver, talking to the user through the modem window and the
// dialer's keyboard.
#include "dialer/dialer.hpp"
#include "dialer/windowed_console.hpp"
#include "serial/xmodem.hpp"

namespace dialer {

namespace {

int key_waiting() {
    return keyboard_service(1);
}

int read_key() {
    return keyboard_service(0);
}

serial::XmodemCaller transfer_caller() {
    return serial::XmodemCaller{text_write, read_console_line,           key_waiting,
                                read_key,   &dialer_state().dialer_mode, settings().port};
}

} // namespace

int xmodem_send() {
    serial::XmodemCaller caller = transfer_caller();
    return serial::xmodem_send(caller);
}

int xmodem_receive() {
    serial::XmodemCaller caller = transfer_caller();
    return serial::xmodem_receive(caller);
}

} // namespace dialer
