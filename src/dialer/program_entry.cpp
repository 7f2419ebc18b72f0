// Program entry: settings from defaults, the configuration file and the
// command line; the terminal taken and given back around the dialer.
#include "dialer/dialer.hpp"

#include "host/plain_console.hpp"
#include "host/stop_request.hpp"
#include "host/terminal.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace dialer {

namespace {

// The colours follow the attribute found on the screen at start.
void derive_colors(int normal) {
    set_colors(normal, normal ^ 0x7F, normal | 0x08);
}

} // namespace

int program_entry(int argc, char** argv, const DialerEnvironment& environment) {
    // SIGTERM and SIGHUP end the dialer as Esc does: the loops see the
    // request and leave through shut_down_dialer.
    host::stop_on_termination_signals();
    reset_dialer();
    dialer_state().download_folder = environment.download_folder;
    screen::reset_toolkit(toolkit_profile());
    screen::toolkit().show_help = show_help;
    console_reset();
    derive_colors(get_text_state().normal_attribute);

    read_config();
    if (parse_arguments(argc, argv) != 0)
        return exit_argument_errors;

    if (host::terminal_start() != 0) {
        host::plain_write("norvdial: ");
        host::plain_write(host::terminal_start_error());
        host::plain_write("\n");
        return exit_no_terminal;
    }
    // The screen as found, to be given back.
    console_reset();
    std::vector<host::Cell> saved_screen(80 * 25);
    copy_cells_out(0, 0, 24, 79, saved_screen.data());
    TextState saved = get_text_state();

    run_dialer();

    copy_cells_in(0, 0, 24, 79, saved_screen.data());
    restore_text_state(saved);
    host::terminal_stop();

    const std::string& unsaved = dialer_state().config_failure;
    if (!unsaved.empty())
        host::plain_write(("norvdial: " + unsaved + "\n").c_str());

    if (dialer_state().port_failed) {
        // The dialer's screen is gone: say it again where it stays.
        std::string text = " ERROR: COM" + std::to_string(settings().port) + " Not Available\n";
        const std::string& reason = serial::serial_failure_text();
        if (!reason.empty())
            text += reason + "\n";
        host::plain_write(text.c_str());
        return exit_port_unavailable;
    }
    return unsaved.empty() ? exit_ok : exit_config_not_saved;
}

} // namespace dialer
