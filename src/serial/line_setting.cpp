// Speed table, and reading and programming a port's speed and data format.
#include "serial/private/serial_state.hpp"

namespace serial {

namespace {

struct SpeedRow {
    std::uint16_t speed;
    std::uint16_t divisor; // for the PC's 1.8432 MHz UART clock
};

constexpr SpeedRow speed_table[] = {
    {50, 2304}, {75, 1536}, {110, 1047}, {135, 857}, {150, 768}, {300, 384}, {600, 192},
    {1200, 96}, {1800, 64}, {2000, 58},  {2400, 48}, {3600, 32}, {4800, 24}, {7200, 16},
    {9600, 12}, {19200, 6}, {28800, 4},  {38400, 3}, {57600, 2},
};

// The device's speed in bits per second for a table speed: "135" is 134.5,
// which the kernel calls 134.
std::uint32_t device_speed(std::uint16_t speed) {
    return speed == 135 ? 134 : speed;
}

std::uint16_t table_speed(std::uint32_t device) {
    if (device == 134)
        return 135;
    for (const SpeedRow& row : speed_table)
        if (row.speed == device)
            return row.speed;
    return 0;
}

// True when the port is the open one; a closed driver (open_port 0) has none.
bool is_open_port(int port) {
    return serial_state().open_port == com_number(port);
}

} // namespace

bool speed_in_table(std::uint16_t speed) {
    return divisor_for_speed(speed) != 0;
}

std::uint16_t divisor_for_speed(std::uint16_t speed) {
    for (const SpeedRow& row : speed_table)
        if (row.speed == speed)
            return row.divisor;
    return 0;
}

std::uint16_t speed_for_divisor(std::uint16_t divisor) {
    for (const SpeedRow& row : speed_table)
        if (row.divisor == divisor)
            return row.speed;
    return 0;
}

LineSetting& current_line() {
    return serial_state().current;
}

void serial_set_line(int port, LineSetting setting) {
    SerialState& s = serial_state();
    if (is_open_port(port)) {
        // A speed the table lacks (0 included) leaves the device's speed as
        // it is and changes only the data format.
        std::uint32_t speed = speed_in_table(setting.speed) ? device_speed(setting.speed) : 0;
        host::tty_set_line(s.tty.fd, host::TtyLine{speed, setting.line_control});
    }
    s.current = setting;
}

LineSetting serial_get_line(int port) {
    SerialState& s = serial_state();
    host::TtyLine line{};
    int result;
    if (is_open_port(port))
        result = s.tty.lost ? -1 : host::tty_get_line(s.tty.fd, &line);
    else
        result = host::tty_peek_line(host::tty_com_path(com_number(port)).c_str(), &line);
    if (result != 0)
        return s.current;
    return LineSetting{table_speed(line.speed), line.line_control};
}

} // namespace serial
