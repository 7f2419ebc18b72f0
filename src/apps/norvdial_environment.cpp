/*
 * Turns norvdial's environment variables into settings for the serial ports and the network modem.
 * The modem settings are filled first, then moved into an opener stored in the port settings, and
 * these are handed over in one call to port_configure. Changes to either object must therefore
 * come before its move. The download folder takes a separate path: main asks for it and passes it
 * to the dialer itself.
 */
#include "program_environment.hpp"

#include "netmodem/net_modem.hpp"
#include "port/tty_port.hpp"

#include <cstdlib>

namespace apps {

void read_norvdial_environment() {
    read_dos_environment();
    port::PortSettings ports;
    const char* com_names[] = {"NORVDIAL_COM1", "NORVDIAL_COM2"};
    // Index 0 is COM1 and index 1 is COM2. An unset or empty variable leaves that entry at its
    // PortSettings default; NORVDIAL_COM2=net puts "net" into com_paths[1] and leaves COM1 alone.
    for (int i = 0; i < 2; ++i)
        if (const char* path = std::getenv(com_names[i]); path && *path)
            ports.com_paths[i] = path;
    netmodem::ModemSettings modem;
    // The three getenv results go in unchecked, so each may be null; choosing between them is left
    // to phonebook_path.
    modem.phonebook_path = netmodem::phonebook_path(
        std::getenv("NORVDIAL_PHONEBOOK"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // Only an unset variable skips the assignment here and for the trace below; one that is set
    // but empty stores an empty string, unlike the COM paths above.
    if (const char* listen = std::getenv("NORVDIAL_LISTEN"))
        modem.listen = listen;
    if (const char* trace = std::getenv("NORVDIAL_TRACE"))
        modem.trace_path = trace;
    // The opener takes over the modem settings, so modem must be complete by now and is not used
    // afterwards.
    ports.open_net_modem = netmodem::net_modem_opener(std::move(modem));
    port::port_configure(std::move(ports));
}

std::string norvdial_download_folder() {
    const char* folder = std::getenv("NORVDIAL_DOWNLOADS");
    // The null test is needed because building a std::string from a null pointer is undefined.
    // Unset and empty both come out as an empty string.
    return folder ? folder : "";
}

} // namespace apps
