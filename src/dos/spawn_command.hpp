// Running a helper program with a fixed argument list (no shell): its
// standard input from a descriptor, its output collected, its error output
// discarded, and a bound on how long it may take.
#pragma once

#include <string>
#include <vector>

namespace dos {

struct CommandResult {
    bool started = false;   // false when the program could not be run
    bool timed_out = false; // it was killed at the deadline
    int exit_status = -1;   // its exit status when it ended normally, else -1
    std::string output;     // what it wrote on its standard output
};

// The full path of a program found on PATH, or an empty string.
std::string find_program(const char* name);
// The same, then in the system's administration folders (/usr/sbin, /sbin),
// which a user's PATH often leaves out.
std::string find_system_program(const char* name);

// Runs path with argv (argv[0] first). input_fd becomes its standard input
// (-1: /dev/null). Its environment is ours with messages in the C locale, so
// that replies can be read. Waits at most timeout_ms. With an output_fd its
// standard output goes there instead, and output holds its error output.
CommandResult run_command(const std::string& path, const std::vector<std::string>& argv,
                          int input_fd, int timeout_ms, int output_fd = -1);

} // namespace dos
