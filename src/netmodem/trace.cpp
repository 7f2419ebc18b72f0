/*
 * Writes timestamped lines to an optional trace file and turns modem answers, socket addresses and
 * telnet option numbers into text fit for such a line. The descriptor in ModemTrace is the only
 * state: while it is negative, trace_line returns before formatting anything. The trace_ helpers
 * that return strings touch no file.
 */
#include "netmodem/private/trace.hpp"

#include "host/fd_io.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace netmodem {

int trace_open(ModemTrace& trace, const std::string& path) {
    trace.fd.reset(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644));
    return trace.fd.fd >= 0 ? 0 : -1;
}

bool trace_on(const ModemTrace& trace) {
    return trace.fd.fd >= 0;
}

void trace_line(ModemTrace& trace, const char* format, ...) {
    if (!trace_on(trace))
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char line[640];
    std::size_t n = std::strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S", &local);
    n += static_cast<std::size_t>(
        std::snprintf(line + n, sizeof line - n, ".%03ld ", now.tv_nsec / 1000000));
    va_list args;
    va_start(args, format);
    // One byte is held back for the newline, so overlong text is cut, not the line end.
    int text = std::vsnprintf(line + n, sizeof line - n - 1, format, args);
    va_end(args);
    // vsnprintf returns the untruncated length, so it is clamped to what was stored. With a
    // 24-character stamp, 1000 characters of text count as 614; the newline goes to index 638 of
    // 640.
    if (text > 0)
        n += std::min(static_cast<std::size_t>(text), sizeof line - n - 2);
    line[n++] = '\n';
    // A trace that cannot be written is given up: it must never hold the
    // modem up.
    if (host::write_all(trace.fd.fd, line, n) != 0)
        trace.fd.reset();
}

std::string trace_answer(const char* text, std::size_t size) {
    std::string answer;
    // Line breaks vanish without a space in their place: "\r\nOK\r\n" gives "OK", but two answers
    // in one buffer run together.
    for (std::size_t i = 0; i < size; ++i)
        if (text[i] != '\r' && text[i] != '\n')
            answer += text[i];
    return answer;
}

std::string trace_address(const sockaddr* address) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        // Brackets keep the address's own colons apart from the port, as in "[::1]:23".
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return host;
}

std::string trace_telnet_option(int option) {
    switch (option) {
    case 0:
        return "BINARY";
    case 1:
        return "ECHO";
    case 3:
        return "SUPPRESS-GO-AHEAD";
    case 5:
        return "STATUS";
    case 24:
        return "TERMINAL-TYPE";
    case 31:
        return "NAWS";
    case 32:
        return "TERMINAL-SPEED";
    case 33:
        return "LFLOW";
    case 34:
        return "LINEMODE";
    case 36:
        return "ENVIRON";
    case 39:
        return "NEW-ENVIRON";
    case 86:
        return "COMPRESS2";
    default:
        return "option " + std::to_string(option);
    }
}

} // namespace netmodem
