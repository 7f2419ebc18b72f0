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

#include "port/tty_port.hpp"

#include <string>

namespace netmodem {

// What the modem is told at start (from the program's environment).
struct ModemSettings {
    std::string phonebook_path; // the phone book, read again at every dial
    std::string listen;         // NORVDIAL_LISTEN's "[address:]port [raw]", or empty
    std::string trace_path;     // NORVDIAL_TRACE: where the modem's trace goes, or empty
};

// Where the phone book is: named (NORVDIAL_PHONEBOOK) when set, else
// config_home/norvdial/phonebook ($XDG_CONFIG_HOME, when it is an absolute
// folder), else home/.config/norvdial/phonebook. Any may be null.
std::string phonebook_path(const char* named, const char* config_home, const char* home);

// Starts a modem behind the port: the port's descriptor becomes the
// computer's side of a pseudo-terminal, and its device the modem, which DTR
// and break reach and whose end hangs up and stops the thread. 0, or -1 with
// the reason in report (the listening address cannot be had, no
// pseudo-terminal).
int net_modem_open(port::TtyPort& port, port::TtyOpenReport* report, const ModemSettings& settings);
// The same as the opener of a port named "net".
port::NetModemOpener net_modem_opener(ModemSettings settings);

} // namespace netmodem
