// The modem's trace (NORVDIAL_TRACE): one time-stamped line for each
// command line and result, telnet negotiation, connect, ring and hang-up,
// so that a failed call can be read afterwards. Written by the modem's
// thread only; no file, no trace.
#pragma once

#include "host/unique_fd.hpp"

#include <string>

struct sockaddr;

namespace netmodem {

struct ModemTrace {
    host::UniqueFd fd;
};

// Opens (appends to) the trace file. 0, or -1 with errno.
int trace_open(ModemTrace& trace, const std::string& path);
bool trace_on(const ModemTrace& trace);
// One line: the local date and time to the millisecond, then the text.
void trace_line(ModemTrace& trace, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text of a modem's answer without its line ends.
std::string trace_answer(const char* text, std::size_t size);
// A socket address as host:port ([host]:port for IPv6).
std::string trace_address(const sockaddr* address);
// A telnet option's name, or its number.
std::string trace_telnet_option(int option);

} // namespace netmodem
