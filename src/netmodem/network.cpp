// Name resolution, connects and listening for the built-in modem.
#include "netmodem/private/network.hpp"

#include "netmodem/private/phonebook.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace netmodem {

// Turns host names and address text into non-blocking sockets that the modem's poll loop can wait
// on. A lookup runs on a detached thread sharing its job with the caller, so whichever lets go
// last runs this destructor and frees the results. The thread stores its answer, sets a flag, then
// makes done_fd readable. Connecting also takes two steps: start it, then ask for the outcome once
// the socket is writable. Listening needs no wait, since it accepts numeric addresses only.
ResolveJob::~ResolveJob() {
    if (addresses)
        freeaddrinfo(addresses);
    if (done_fd >= 0)
        ::close(done_fd);
}

std::shared_ptr<ResolveJob> resolve_start(const char* host, int port) {
    auto job = std::make_shared<ResolveJob>();
    job->host = host;
    job->service = std::to_string(port);
    job->done_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (job->done_fd < 0)
        return nullptr;
    try {
        // getaddrinfo may wait for a name server for a long time: the
        // helper holds the job, so the modem can give up on it freely.
        std::thread([job] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV; // loopback-only machines too
            job->error =
                getaddrinfo(job->host.c_str(), job->service.c_str(), &hints, &job->addresses);
            // Release pairs with the acquire in resolve_answered: whoever sees the flag also sees
            // error and addresses, which must therefore be written first.
            job->answered.store(true, std::memory_order_release);
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(job->done_fd, &one, sizeof one);
        }).detach();
    } catch (...) {
        return nullptr;
    }
    return job;
}

bool resolve_answered(ResolveJob& job) {
    if (!job.answered.load(std::memory_order_acquire))
        return false;
    // Reading resets the eventfd's counter, so poll stops reporting it. The flag is set before the
    // write, so the counter may still be zero here; the descriptor is non-blocking and the read
    // then just fails.
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(job.done_fd, &count, sizeof count);
    return true;
}

int connect_start(const addrinfo& address) {
    int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // EINPROGRESS counts as success: the descriptor only means the attempt has begun, and
    // connect_result tells how it ended.
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0 || errno == EINPROGRESS)
        return fd;
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

int connect_result(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

// Returns a listening socket, or -1 with errno set. "[::1]:2323 raw" gives address "::1", port
// 2323 and raw true; "2323" alone listens on 127.0.0.1.
int listen_start(const char* value, std::string* where, bool* raw) {
    std::string text = value;
    *raw = false;
    // A word after the address, as in the phone book: raw for callers
    // that send a plain TCP stream, telnet (the default) for the others.
    std::size_t blank = text.find_first_of(" \t");
    if (blank != std::string::npos) {
        std::size_t word = text.find_first_not_of(" \t", blank);
        // A trailing blank leaves an empty word, which is refused like an unknown one.
        std::string kind = word == std::string::npos ? "" : text.substr(word);
        text.resize(blank);
        if (!link_kind_word(kind.data(), kind.size(), *raw)) {
            errno = EINVAL;
            return -1;
        }
    }
    std::string address = "127.0.0.1";
    std::string port = text;
    std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
            address = address.substr(1, address.size() - 2);
        else if (address.find(':') != std::string::npos)
            address.clear(); // an IPv6 address needs its brackets
    }
    int number = 0;
    if (address.empty() || !parse_port(port.c_str(), &number)) {
        errno = EINVAL;
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        errno = EINVAL;
        return -1;
    }
    // Set only once the text has parsed: net_modem_open takes an empty where as a malformed
    // setting, a filled one as a socket, bind or listen failure.
    if (where)
        *where =
            (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" + port;
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
            error = errno;
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    // Restored last, because close and freeaddrinfo may change errno.
    errno = error;
    return fd;
}

} // namespace netmodem
