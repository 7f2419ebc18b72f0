#include "host/stop_request.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace host {

namespace {

constexpr int stop_signals[] = {SIGTERM, SIGHUP};

struct StopRequest {
    std::atomic<bool> requested{false};
    int wake[2] = {-1, -1}; // a pipe: one byte in it once a stop is requested
    bool installed[2] = {};
    struct sigaction former[2] = {};
};
StopRequest stop;
static_assert(std::atomic<bool>::is_always_lock_free);

void on_stop_signal(int) {
    int saved_errno = errno; // the interrupted call's errno is still to be read
    request_stop();
    errno = saved_errno;
}

} // namespace

void stop_on_termination_signals() {
    if (stop.wake[0] < 0 && ::pipe2(stop.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        stop.wake[0] = stop.wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking call returns at once
    for (int i = 0; i < 2; ++i) {
        if (stop.installed[i])
            continue;
        struct sigaction now {};
        ::sigaction(stop_signals[i], nullptr, &now);
        if (now.sa_handler == SIG_IGN)
            continue; // started under nohup: keep ignoring it
        stop.installed[i] = ::sigaction(stop_signals[i], &action, &stop.former[i]) == 0;
    }
}

bool stop_requested() {
    return stop.requested.load();
}

void request_stop() {
    stop.requested.store(true);
    if (stop.wake[1] >= 0) {
        char byte = 1;
        ssize_t ignored = ::write(stop.wake[1], &byte, 1); // full: already awake
        (void)ignored;
    }
}

bool stop_handles_signal(int sig) {
    for (int i = 0; i < 2; ++i)
        if (stop_signals[i] == sig && stop.installed[i])
            return true;
    return false;
}

int stop_wake_fd() {
    return stop.wake[0];
}

void reset_stop_request() {
    for (int i = 0; i < 2; ++i)
        if (stop.installed[i])
            ::sigaction(stop_signals[i], &stop.former[i], nullptr);
    for (int fd : stop.wake)
        if (fd >= 0)
            ::close(fd);
    stop.wake[0] = stop.wake[1] = -1;
    stop.installed[0] = stop.installed[1] = false;
    stop.requested.store(false);
}

} // namespace host
