// Speed table, and reading and programming a port's speed and data format.
#include "serial/private/serial_state.hpp"

namespace serial {

namespace {

struct SpeedRow {
    std::uint32_t speed;
    std::uint16_t divisor; // for the PC's 1.8432 MHz UART clock; 0 past its reach
};

// The PC's speeds, then those of today's serial consoles and USB adapters.
constexpr SpeedRow speed_table[] = {
    {50, 2304}, {75, 1536},  {110, 1047}, {135, 857},  {150, 768},  {300, 384},
    {600, 192}, {1200, 96},  {1800, 64},  {2000, 58},  {2400, 48},  {3600, 32},
    {4800, 24}, {7200, 16},  {9600, 12},  {19200, 6},  {28800, 4},  {38400, 3},
    {57600, 2}, {115200, 1}, {230400, 0}, {460800, 0}, {921600, 0},
};

// The device's speed in bits per second for a table speed: "135" is 134.5,
// which the kernel calls 134.
std::uint32_t device_speed(std::uint32_t speed) {
    return speed == 135 ? 134 : speed;
}

// A device's speed as the table names it; one the table lacks stays itself.
std::uint32_t table_speed(std::uint32_t device) {
    return device == 134 ? 135 : device;
}

// True when the port is the open one; a closed driver (open_port 0) has none.
bool is_open_port(int port) {
    return serial_state().open_port == com_number(port);
}

} // namespace

bool speed_in_table(std::uint32_t speed) {
    for (const SpeedRow& row : speed_table)
        if (row.speed == speed)
            return true;
    return false;
}

std::uint16_t divisor_for_speed(std::uint32_t speed) {
    for (const SpeedRow& row : speed_table)
        if (row.speed == speed)
            return row.divisor;
    return 0;
}

std::uint32_t speed_for_divisor(std::uint16_t divisor) {
    for (const SpeedRow& row : speed_table)
        if (divisor != 0 && row.divisor == divisor)
            return row.speed;
    return 0;
}

std::uint32_t speed_after(std::uint32_t speed) {
    constexpr int rows = sizeof speed_table / sizeof speed_table[0];
    for (int i = 0; i + 1 < rows; ++i)
        if (speed_table[i].speed == speed)
            return speed_table[i + 1].speed;
    return speed_table[0].speed;
}

LineSetting& current_line() {
    return serial_state().current;
}

int serial_set_line(int port, LineSetting setting) {
    SerialState& s = serial_state();
    s.current = setting;
    s.current_port = com_number(port);
    if (!is_open_port(port))
        return 0; // serial_open programs it
    // A speed the table lacks (0 included) leaves the device's speed as it
    // is and changes only the data format.
    std::uint32_t speed = speed_in_table(setting.speed) ? device_speed(setting.speed) : 0;
    s.open_format = setting.line_control;
    if (port::tty_set_line(s.tty.fd, port::TtyLine{speed, setting.line_control}) == 0)
        return 0;
    // Refused: the speed the device kept is the one in use.
    s.current.speed = serial_get_line(port).speed;
    return 1;
}

LineSetting serial_get_line(int port) {
    SerialState& s = serial_state();
    port = com_number(port);
    port::TtyLine line{};
    if (is_open_port(port)) {
        if (s.tty.lost || port::tty_get_line(s.tty.fd, &line) != 0)
            return s.current;
        std::uint8_t format = line.line_control;
        if (s.tty.is_pty && s.open_format >= 0)
            format = static_cast<std::uint8_t>(s.open_format);
        return LineSetting{table_speed(line.speed), format};
    }
    // What was made for a port that is not open stands until it opens.
    if (s.current_port == port)
        return s.current;
    if (port::tty_peek_line(port::tty_com_path(port).c_str(), &line) == 0)
        return LineSetting{table_speed(line.speed), line.line_control};
    return LineSetting{0, format_none_8}; // nothing known: the speed is left as it is
}

} // namespace serial
