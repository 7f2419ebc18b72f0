// peltar: prints mailing labels and envelopes.
#include "host/terminal.hpp"
#include "info_request.hpp"
#include "label/program.hpp"
#include "program_environment.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    // Answered ahead of the environment, so --help still works when PELTAR_DATA_CHARSET holds a
    // name that would stop the program below.
    if (int status = apps::answer_info_request(argc, argv, "peltar"); status >= 0)
        return status;
    // Runs while the terminal is still in its ordinary state, so the message about a refused
    // character set goes to a normal screen. That message is already printed when this returns, so
    // only the exit status is left to give.
    if (apps::read_peltar_environment() != 0)
        return 1;
    if (host::terminal_start() != 0) {
        std::fprintf(stderr, "peltar: %s\n", host::terminal_start_error());
        return 1;
    }
    // The status is kept in a variable so that terminal_stop runs before main returns; returning
    // the call directly would leave the terminal as terminal_start set it.
    int status = label::run_peltar(argc, argv);
    host::terminal_stop();
    return status;
}
