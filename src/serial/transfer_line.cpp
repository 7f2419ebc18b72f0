#include "serial/private/transfer_line.hpp"

namespace serial {

namespace {

constexpr int drain_timeout_ms = 2000;

} // namespace

void transfer_line_begin(int port, LineSetting* saved) {
    *saved = current_line();
    LineSetting eight_none = *saved;
    eight_none.line_control = format_none_8;
    serial_set_line(port, eight_none);
}

void transfer_line_end(int port, const LineSetting& saved) {
    // The last byte sent keeps the transfer's data format.
    serial_drain(drain_timeout_ms);
    serial_set_line(port, saved);
}

} // namespace serial
