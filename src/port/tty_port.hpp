// Serial ports as Linux terminal devices: COM1 and COM2 are device paths,
// opened exclusively (flock, TIOCEXCL and a UUCP lock file), raw, with the
// modem lines DTR and RTS raised and left up after close. Pseudo-terminals
// work too: the modem-control and break ioctls they refuse are ignored.
//
// Nothing here spins: waits are poll on the descriptor. A device that hangs
// up or vanishes (EIO, POLLHUP) is reported as lost and never watched again.
#pragma once

#include "port/line_device.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace port {

// Speed in bits per second and the data format as an 8250 line-control
// byte: bits 0-1 word length (00 = 5 .. 11 = 8 bits), bit 2 two stop bits,
// bit 3 parity on, bit 4 even parity.
struct TtyLine {
    std::uint32_t speed;
    std::uint8_t line_control;
};

// not_a_lock: the port's lock file name holds something that is no lock
// (a FIFO, a device, a folder, a link), which is taken as the port in use.
enum class TtyFailure { none, missing, busy, permission, not_a_terminal, not_a_lock, other };

// Why a port could not be had, for the user.
struct TtyOpenReport {
    TtyFailure failure = TtyFailure::none;
    int busy_pid = 0;  // process holding the port, when known
    std::string group; // group that grants access, for permission failures
    std::string path;  // the device path tried
    std::string lock;  // the lock file's path, for not_a_lock
    int error = 0;     // errno of the failing step
};

struct TtyPort;

// Opens what a port named "net" stands for (the built-in modem) and hands it
// to the port with tty_adopt. 0, or -1 with the reason in report.
using NetModemOpener = std::function<int(TtyPort& port, TtyOpenReport* report)>;

// Where COM1 and COM2 are and what "net" opens; the program sets them at
// start from its environment.
struct PortSettings {
    std::string com_paths[2] = {"/dev/ttyS0", "/dev/ttyS1"};
    NetModemOpener open_net_modem; // none: a port named "net" is missing
};
void port_configure(PortSettings settings);
// Back to /dev/ttyS0, /dev/ttyS1 and no built-in modem.
void port_reset();
// One port's device path, for programs and tests that change only that.
void set_com_path(int port, std::string path);

// The device path of COM1 (port 1) or COM2 (any other port).
std::string tty_com_path(int port);
// True for the port name that stands for the built-in modem.
bool tty_names_net_modem(const char* path);

// The complete settings of a device as found, kept to be put back.
struct TtySavedSettings {
    alignas(8) unsigned char bytes[64];
};

// One open port. Move-only; closing restores what was found at open.
struct TtyPort {
    TtyPort() = default;
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;
    ~TtyPort();

    bool is_open() const { return fd >= 0; }

    int fd = -1;
    bool lost = false;   // hung up or vanished; no more I/O is tried
    bool is_pty = false; // a pseudo-terminal: no modem lines, no data format
    bool have_saved = false;
    TtySavedSettings saved{};
    char lock_path[256] = {};           // UUCP lock file we own, or empty
    std::unique_ptr<LineDevice> device; // the built-in modem behind the port, if any
};

// Opens the device exclusively and raw; "net" opens the built-in modem
// through the opener of the settings. 0 on success; -1 with the reason in
// report (a device that cannot be made raw is not kept open).
int tty_open(TtyPort& port, const char* path, TtyOpenReport* report);
// Makes fd, the raw computer's side of a pseudo-terminal, the port, with the
// device that serves the other side.
void tty_adopt(TtyPort& port, int fd, std::unique_ptr<LineDevice> device);
// Restores the settings found at open (HUPCL stays cleared, so DTR stays up),
// drops the locks and closes. Safe on a closed port.
void tty_close(TtyPort& port);

// Reads and programs the line. Speeds the hardware has no standard code for
// go through termios2 (BOTHER). A speed of 0 changes only the data format.
// 0 on success; -1 when the device refused the setting or kept another
// speed than the one asked for (tty_get_line then tells what it has).
int tty_get_line(int fd, TtyLine* line);
int tty_set_line(int fd, const TtyLine& line);
// Reads the line of a device that is not open here: under its UUCP lock and
// flock, opened for reading and closed again, nothing changed. 0, or -1 when
// it is missing, busy or no terminal.
int tty_peek_line(const char* path, TtyLine* line);

// Moves up to size received bytes into buffer without waiting. Result: the
// count (0 when nothing is waiting), or -1 when the port is lost.
long tty_read(TtyPort& port, unsigned char* buffer, std::size_t size);
// Writes what the kernel takes now. Result: the count (0 when it takes
// nothing), or -1 when the port is lost.
long tty_write(TtyPort& port, const unsigned char* data, std::size_t size);
// Waits until bytes can be read (1), the time-out passes (0) or the port is
// lost (-1). A lost port returns -1 at once.
int tty_wait_readable(TtyPort& port, int timeout_ms);
// The same for writing.
int tty_wait_writable(TtyPort& port, int timeout_ms);
// Discards what was received and not yet read.
void tty_discard_input(TtyPort& port);
// Waits, up to timeout_ms, until written bytes have left the device: true
// when they have, false when some are still queued.
bool tty_drain(TtyPort& port, int timeout_ms);
// Holds the line in break (on) or releases it. Refusals are ignored.
void tty_set_break(TtyPort& port, bool on);
// Tells the device behind the port what the user's terminal is; a serial
// line carries no such news, so only the built-in modem hears it.
void tty_describe_terminal(TtyPort& port, const TerminalDescription& terminal);
// Raises or drops DTR. 0, or -1 when the device refused (a pseudo-terminal,
// which has no DTR, never does).
int tty_set_dtr(TtyPort& port, bool on);

// One line of text saying why the port could not be opened, e.g.
// "/dev/ttyS0: in use by process 1234".
std::string tty_failure_text(const TtyOpenReport& report);

} // namespace port
