// --help and --version, answered before a program reads its own arguments,
// on standard output and without taking the terminal.
#pragma once

namespace apps {

// The program's help text: what it does, its arguments, environment, files
// and exit statuses. Each program links its own.
extern const char* const help_text;

// When an argument is --help or --version (the first of them counts):
// prints the help text, or the program's name and the project's version,
// and gives the exit status (0, or 1 when standard output cannot take the
// text). Otherwise -1, and the program goes on.
int answer_info_request(int argc, const char* const* argv, const char* program);

} // namespace apps
