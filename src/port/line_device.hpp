// What stands behind a port in place of a serial device (the built-in
// modem): the port's descriptor is the computer's side of it, and the
// modem-control line and break, which a pseudo-terminal cannot carry, reach
// it here. Destroying it hangs up and stops it.
#pragma once

namespace port {

struct LineDevice {
    LineDevice() = default;
    LineDevice(const LineDevice&) = delete;
    LineDevice& operator=(const LineDevice&) = delete;
    virtual ~LineDevice() = default;

    // Dropping DTR hangs up.
    virtual void set_dtr(bool on) = 0;
    virtual void set_break(bool on) = 0;
};

} // namespace port
