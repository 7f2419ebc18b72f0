// What stands behind a port in place of a serial device (the built-in
// modem): the port's descriptor is the computer's side of it, and the
// modem-control line and break, which a pseudo-terminal cannot carry, reach
// it here, as does what the terminal on the computer's side is, which a
// network far end asks for. Destroying it hangs up and stops it.
#pragma once

#include <string>

namespace port {

// The terminal the user is at: its type (a TERM name such as "xterm") and
// its view's size in characters.
struct TerminalDescription {
    std::string type;
    int cols = 0;
    int rows = 0;
    friend bool operator==(const TerminalDescription&, const TerminalDescription&) = default;
};

struct LineDevice {
    LineDevice() = default;
    LineDevice(const LineDevice&) = delete;
    LineDevice& operator=(const LineDevice&) = delete;
    virtual ~LineDevice() = default;

    // Dropping DTR hangs up.
    virtual void set_dtr(bool on) = 0;
    virtual void set_break(bool on) = 0;
    // The terminal changed (another emulation, another view size).
    virtual void describe_terminal(const TerminalDescription& terminal) = 0;
};

} // namespace port
