// The modem's telephone line: name resolution off the modem's thread,
// non-blocking connects, and the listening socket for calls coming in.
#pragma once

#include <atomic>
#include <memory>
#include <string>

struct addrinfo;

namespace netmodem {

// One name being resolved by a helper thread. The helper writes error and
// addresses, publishes them by setting answered (release), then signals
// done_fd (an eventfd) for the modem's poll. The modem reads the answer
// only after resolve_answered said it is in; it may drop the job at any
// time, and the helper frees it when it is done.
struct ResolveJob {
    std::string host;
    std::string service;
    int done_fd = -1;
    std::atomic<bool> answered{false};
    int error = 0; // getaddrinfo's result
    addrinfo* addresses = nullptr;
    ~ResolveJob();
};

// Starts resolving host and port; nullptr when no helper can be started.
std::shared_ptr<ResolveJob> resolve_start(const char* host, int port);
// True once the answer is in (acquiring what the helper wrote, so error
// and addresses may then be read); its signal is taken, so done_fd no
// longer wakes a poll. False while the helper is still at work.
bool resolve_answered(ResolveJob& job);

// A non-blocking connect to the address: the socket, or -1 with errno. A
// socket whose connect is in progress becomes writable when it is done.
int connect_start(const addrinfo& address);
// 0 when the connect of a writable socket stood, else its errno.
int connect_result(int fd);

// NORVDIAL_LISTEN's value, [address:]port [raw]: loopback (127.0.0.1)
// unless an address is given, numeric addresses only ([::1]:2323 for
// IPv6); raw (set in *raw) when callers get a plain TCP stream rather than
// telnet. The listening socket, or -1 with errno (EINVAL for a malformed
// value).
int listen_start(const char* value, std::string* where, bool* raw);

} // namespace netmodem
