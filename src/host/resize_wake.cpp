/*
 * Wraps the SIGWINCH handler found at install and passes each resize on to pollers through a pipe.
 * Install, handler, drain and remove share one static state. Its pipe ends are -1 while no pipe is
 * open.
 */
#include "host/private/resize_wake.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host {

namespace {

struct ResizeWake {
    int pipe[2] = {-1, -1};
    bool installed = false;
    struct sigaction former {};
};
ResizeWake wake;

void on_resize(int sig) {
    // The interrupted code may still have to read its errno, which write can change.
    int saved_errno = errno;
    // curses notes the resize first, so a read after the byte sees it.
    if (wake.former.sa_handler != SIG_DFL && wake.former.sa_handler != SIG_IGN &&
        !(wake.former.sa_flags & SA_SIGINFO))
        wake.former.sa_handler(sig);
    char byte = 1;
    ssize_t ignored = ::write(wake.pipe[1], &byte, 1); // full: already awake
    (void)ignored;
    errno = saved_errno;
}

} // namespace

void resize_wake_install() {
    // Non-blocking, so a full pipe cannot stall the handler and the drain loop ends once the pipe
    // is empty.
    if (wake.installed || ::pipe2(wake.pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the poll it interrupts returns
    wake.installed = ::sigaction(SIGWINCH, &action, &wake.former) == 0;
    if (!wake.installed)
        resize_wake_remove();
}

void resize_wake_remove() {
    // The former handler returns before the pipe closes, so on_resize cannot write to a closed or
    // reused descriptor.
    if (wake.installed)
        ::sigaction(SIGWINCH, &wake.former, nullptr);
    wake.installed = false;
    for (int& fd : wake.pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int resize_wake_fd() {
    return wake.pipe[0];
}

void resize_wake_drain() {
    if (wake.pipe[0] < 0)
        return;
    char bytes[64];
    while (::read(wake.pipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace host
