// A Hayes-compatible modem built into the host whose telephone line is the
// network: NORVDIAL_COM1=net (or NORVDIAL_COM2=net) gives a port whose far
// end is this modem instead of a device. It dials telnet or plain TCP
// systems from a phone book (NORVDIAL_PHONEBOOK) and, with NORVDIAL_LISTEN,
// answers calls on a TCP port.
//
// The port's descriptor is the slave of a pseudo-terminal, so every tty
// operation (line setting, reads, writes, waits, flushes) works on it as on
// a device; a background thread serves the master side, the network and
// the modem's timers, each wait a poll with the next deadline. DTR and
// break reach the modem through the port operations.
#pragma once

namespace host {

struct TtyPort;
struct TtyOpenReport;

// The port path that names the built-in modem.
bool net_modem_path(const char* path);
// Starts a modem behind the port. 0, or -1 with the reason in report (the
// listening address cannot be had, no pseudo-terminal).
int net_modem_open(TtyPort& port, TtyOpenReport* report);
// Hangs up, stops the modem and frees it; the port's descriptor is already
// closed or is closed here.
void net_modem_close(TtyPort& port);
// DTR: dropping it hangs up and returns to command state. Always 0.
int net_modem_set_dtr(TtyPort& port, bool on);
// Break: sent to a telnet system as the telnet BREAK command.
void net_modem_set_break(TtyPort& port, bool on);

} // namespace host
