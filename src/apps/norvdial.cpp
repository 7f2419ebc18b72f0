// norvdial: dials telephone numbers through a Hayes-compatible modem.
#include "dialer/dialer.hpp"
#include "info_request.hpp"
#include "program_environment.hpp"

int main(int argc, char** argv) {
    // Comes before the environment is read and the dialer is entered, so --help and --version need
    // neither a serial port nor a terminal.
    if (int status = apps::answer_info_request(argc, argv, "norvdial"); status >= 0)
        return status;
    // Has to run before program_entry: the port and network modem settings reach the dialer
    // through port_configure, not through the arguments below.
    apps::read_norvdial_environment();
    dialer::DialerEnvironment environment;
    // Empty when NORVDIAL_DOWNLOADS is unset, which the help text describes as the current folder.
    environment.download_folder = apps::norvdial_download_folder();
    return dialer::program_entry(argc, argv, environment);
}
