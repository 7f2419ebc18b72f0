// The serial port driver: one of COM1 or COM2 open at a time, a 1024-byte
// receive ring, polled transmission with a time-out, line speed and data
// format, and break.
//
// Received bytes wait in the kernel's buffer until the ring has room for
// them, so none is lost while the ring is full; they move into the ring
// whenever serial_available or serial_read_timed look at the line.
#pragma once

#include "port/line_device.hpp"

#include <cstdint>
#include <string>

namespace serial {

// Speed (bits per second: one of the table's, or the speed a device was
// found at, or 0 when nothing is known) and the data format as a
// line-control byte: 03h 8 data bits no parity, 0Ah 7 data bits odd parity,
// 1Ah 7 data bits even parity. 32 bits hold the fastest ports.
struct LineSetting {
    std::uint32_t speed;
    std::uint8_t line_control;
};

inline constexpr int ring_size = 1024;
inline constexpr std::uint8_t format_none_8 = 0x03;
inline constexpr std::uint8_t format_odd_7 = 0x0A;
inline constexpr std::uint8_t format_even_7 = 0x1A;

// Results of serial_open.
inline constexpr int open_ok = 0;
inline constexpr int open_was_open = 1;    // the open port was closed instead
inline constexpr int open_unavailable = 2; // the device could not be had

// True when the speed is one of the table's: 50 to 57600 as on the PC
// (135 is 134.5), then 115200, 230400, 460800 and 921600.
bool speed_in_table(std::uint32_t speed);
// The 8250 divisor latch value of a table speed for the PC's 1.8432 MHz
// clock, 0 for others and for those faster than that clock reaches; and back.
std::uint16_t divisor_for_speed(std::uint32_t speed);
std::uint32_t speed_for_divisor(std::uint16_t divisor);
// The table speed after this one; after the last one, and for a speed the
// table lacks, the first (50).
std::uint32_t speed_after(std::uint32_t speed);

// Port 1 is COM1, any other value COM2. Format choice 1 odd parity 7 bits,
// 2 even parity 7 bits, anything else 8 bits no parity.
int serial_open(int port, int format_choice);
// The line-control byte of a format choice, as serial_open programs it.
std::uint8_t line_control_for(int format_choice);
int serial_close();
// Programs the port when it is the open one; a port that is not open only
// records the setting, which serial_open then applies. Either way the
// setting becomes the current line setting. 0, or 1 when the device refused
// the speed: the current setting then holds the speed the device kept.
int serial_set_line(int port, LineSetting setting);
// The port's setting: the open port's as the device reports it (a speed
// the table lacks as it is, 134 as 135; the format last programmed where the device keeps
// none, as on a pseudo-terminal); a port that is not open gives the setting
// last made for it, else the device's own. A device that cannot be read and
// has had no setting made gives speed 0, which leaves its speed alone.
LineSetting serial_get_line(int port);
// The setting last made; its speed is the dialer's configured speed.
LineSetting& current_line();

// 0 when every byte went out, 1 when the line took nothing for more than
// 1000 ms (or no port is open, or it was lost): the rest is not sent.
int serial_write(const void* bytes, int length);
int serial_available();
// The next unread byte; only while serial_available is above 0.
int serial_get_byte();
// Reads up to *count bytes; *count becomes the number read. 0 when all
// came, -1 when the time (in 10 ms steps, at least one) ran out first or the
// port was lost.
int serial_read_timed(int* count, unsigned char* buffer, int timeout_ms);
void serial_flush();
// Takes what has been received, up to size bytes, waiting at most
// timeout_ms for the first: the count, 0 when nothing came, -1 when the
// port is closed or lost. For the transfers that move files in bulk.
int serial_read_some(unsigned char* buffer, int size, int timeout_ms);
// Waits, at most timeout_ms, until what was written has left the line, so
// that a new line setting does not reach the last bytes sent.
void serial_drain(int timeout_ms);
int serial_send_break();
// Drops DTR for the given time and raises it again: a Hayes modem hangs up.
// 0, or 1 when the port refused (or none is open).
int serial_drop_dtr(int ms);

// What the user's terminal is (type and view size), told to the open port
// now and to every port opened later; the built-in modem passes it on to a
// telnet far end.
void serial_describe_terminal(const port::TerminalDescription& terminal);

// Which port is open: 0 none, else 1 or 2.
int serial_open_port();
// True when the open port hung up or vanished.
bool serial_line_lost();
// Why the last serial_open could not have its port, one line of text.
const std::string& serial_failure_text();
// Waits until a key is waiting (bit 1), received bytes are in the ring or
// on the line (bit 2; a line that hung up too: the next read says so) or
// the time-out passes (0; -1 waits for ever).
int serial_wait_key_or_data(int timeout_ms);

// Back to program start: port closed, ring empty, current line setting
// 1200 bits per second with line control 0. For tests.
void serial_reset();

} // namespace serial
