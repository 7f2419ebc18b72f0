#include "port/tty_port.hpp"

#include "host/clock.hpp"
#include "host/stop_request.hpp"
#include "host/terminal.hpp"
#include "host/wait.hpp"
#include "port/private/tty_line.hpp"
#include "port/private/uucp_lock.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace port {

namespace {

// The lock file of the open port, for the exit cleanup (which may run in a
// signal handler and so reads only this fixed buffer).
struct LockRegistry {
    char path[256] = {};
    bool cleanup_registered = false;
};
LockRegistry registry;

PortSettings settings_in_use;

void remove_lock_at_exit() {
    uucp_unlock(registry.path);
}

void remember_lock(const char* path) {
    std::snprintf(registry.path, sizeof registry.path, "%s", path);
    if (!registry.cleanup_registered) {
        registry.cleanup_registered = true;
        host::at_every_exit(remove_lock_at_exit);
    }
}

void fail(TtyOpenReport* report, TtyFailure failure, int error) {
    if (!report)
        return;
    report->failure = failure;
    report->error = error;
}

// The process holding a flock on the file behind fd, from /proc/locks.
int flock_holder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    std::FILE* locks = std::fopen("/proc/locks", "r");
    if (!locks)
        return 0;
    int holder = 0;
    char line[256];
    while (!holder && std::fgets(line, sizeof line, locks)) {
        char kind[16], mode[16], access[16];
        int pid;
        unsigned maj, min;
        unsigned long ino;
        if (std::sscanf(line, "%*d: %15s %15s %15s %d %x:%x:%lu", kind, mode, access, &pid, &maj,
                        &min, &ino) == 7 &&
            std::strcmp(kind, "FLOCK") == 0 && maj == major(st.st_dev) && min == minor(st.st_dev) &&
            ino == st.st_ino && pid != ::getpid())
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

std::string group_of(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0)
        return {};
    if (const group* g = ::getgrgid(st.st_gid))
        return g->gr_name;
    return std::to_string(st.st_gid);
}

bool hung_up(short revents) {
    return revents & (POLLHUP | POLLERR | POLLNVAL);
}

// A stop request ends a wait for input like its time-out; writing goes on,
// so that the shutdown's modem reset still leaves.
int wait_for(TtyPort& port, short events, int timeout_ms) {
    if (port.fd < 0 || port.lost)
        return -1;
    pollfd p[2] = {{port.fd, events, 0}, {events == POLLIN ? host::stop_wake_fd() : -1, POLLIN, 0}};
    std::int64_t deadline = timeout_ms < 0 ? 0 : host::monotonic_ms() + timeout_ms;
    for (;;) {
        int left = timeout_ms < 0 ? -1 : static_cast<int>(deadline - host::monotonic_ms());
        if (timeout_ms >= 0 && left < 0)
            left = 0;
        int n = host::poll_showing_frames(p, 2, left);
        if (events == POLLIN && host::stop_requested() && !(n > 0 && p[0].revents))
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            port.lost = true;
            return -1;
        }
        if (n == 0)
            return 0;
        if (p[0].revents & POLLNVAL) {
            port.lost = true;
            return -1;
        }
        // On a hang-up too: the read or write that follows takes what data
        // is left and then finds the port lost.
        return 1;
    }
}

bool lost_error(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE ||
           error == ENOENT;
}

bool is_pseudo_terminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    unsigned m = major(st.st_rdev);
    // Unix 98 masters (128-135) and slaves (136-143), and the old BSD
    // slaves (3).
    return (m >= 128 && m <= 143) || m == 3;
}

// Takes the UUCP lock, opens the device and takes its flock, in that order:
// opening raises DTR, so a port another program uses is never opened. The
// descriptor, or -1 with the reason in report and no lock left behind. On
// success lock_path names our lock file (empty when none is used).
int open_locked(const char* path, int access, char* lock_path, TtyOpenReport* report) {
    if (report) {
        *report = TtyOpenReport{};
        report->path = path;
    }
    struct stat st {};
    if (::stat(path, &st) != 0) {
        fail(report, errno == EACCES ? TtyFailure::permission : TtyFailure::missing, errno);
        if (report && errno == EACCES)
            report->group = group_of(path);
        return -1;
    }
    if (!S_ISCHR(st.st_mode)) {
        fail(report, TtyFailure::not_a_terminal, ENOTTY);
        return -1;
    }
    int holder = 0;
    lock_path[0] = 0;
    UucpLockResult locked = uucp_lock(path, lock_path, sizeof(TtyPort::lock_path), &holder);
    if (locked == UucpLockResult::busy) {
        fail(report, TtyFailure::busy, EBUSY);
        if (report)
            report->busy_pid = holder;
        return -1;
    }
    if (locked == UucpLockResult::not_a_lock) {
        fail(report, TtyFailure::not_a_lock, EBUSY);
        if (report)
            report->lock = uucp_lock_path(path);
        return -1;
    }
    auto drop_lock = [&] {
        uucp_unlock(lock_path);
        lock_path[0] = 0;
    };

    int fd = ::open(path, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        drop_lock();
        switch (error) {
        case EACCES:
        case EPERM:
            fail(report, TtyFailure::permission, error);
            if (report)
                report->group = group_of(path);
            break;
        case EBUSY:
            fail(report, TtyFailure::busy, error);
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            fail(report, TtyFailure::missing, error);
            break;
        default:
            fail(report, TtyFailure::other, error);
            break;
        }
        return -1;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        drop_lock();
        fail(report, TtyFailure::not_a_terminal, ENOTTY);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        int pid = flock_holder(fd);
        ::close(fd);
        drop_lock();
        fail(report, error == EWOULDBLOCK ? TtyFailure::busy : TtyFailure::other, error);
        if (report)
            report->busy_pid = pid;
        return -1;
    }
    return fd;
}

} // namespace

void port_configure(PortSettings settings) {
    settings_in_use = std::move(settings);
}

void port_reset() {
    settings_in_use = PortSettings{};
}

void set_com_path(int port, std::string path) {
    settings_in_use.com_paths[port == 1 ? 0 : 1] = std::move(path);
}

std::string tty_com_path(int port) {
    return settings_in_use.com_paths[port == 1 ? 0 : 1];
}

bool tty_names_net_modem(const char* path) {
    return path && strcasecmp(path, "net") == 0;
}

TtyPort::~TtyPort() {
    tty_close(*this);
}

int tty_open(TtyPort& port, const char* path, TtyOpenReport* report) {
    tty_close(port);
    if (tty_names_net_modem(path)) {
        if (settings_in_use.open_net_modem)
            return settings_in_use.open_net_modem(port, report);
        if (report) {
            *report = TtyOpenReport{};
            report->path = path;
        }
        fail(report, TtyFailure::missing, ENODEV);
        return -1;
    }
    char lock_path[sizeof port.lock_path] = {};
    int fd = open_locked(path, O_RDWR, lock_path, report);
    if (fd < 0)
        return -1;
    ::ioctl(fd, TIOCEXCL); // refused by some drivers; the flock still holds

    port.fd = fd;
    port.lost = false;
    port.is_pty = is_pseudo_terminal(fd);
    port.have_saved = tty_save_settings(fd, &port.saved) == 0;
    std::snprintf(port.lock_path, sizeof port.lock_path, "%s", lock_path);
    if (lock_path[0])
        remember_lock(lock_path);
    // A line that echoes or translates would corrupt every transfer: such a
    // port is not used.
    if (!port.have_saved || tty_make_raw(fd) != 0) {
        int error = errno;
        port.have_saved = false; // nothing was changed
        tty_close(port);
        fail(report, TtyFailure::other, error);
        return -1;
    }
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines); // pseudo-terminals have no modem lines
    // Start clean, like a UART whose registers were read once at open.
    ::tcflush(fd, TCIFLUSH);
    return 0;
}

void tty_adopt(TtyPort& port, int fd, std::unique_ptr<LineDevice> device) {
    tty_close(port);
    port.fd = fd;
    port.lost = false;
    port.is_pty = true; // keeps the data format it is given, like any pty
    port.device = std::move(device);
}

void tty_close(TtyPort& port) {
    if (port.fd >= 0) {
        if (!port.lost) {
            // Only what a stuck line could not send is thrown away: it would
            // hold close() up for half a minute. Flushing a line that has
            // drained would also drop what a pseudo-terminal's peer has not
            // read yet.
            if (!tty_drain(port, 2000))
                ::tcflush(port.fd, TCOFLUSH);
            if (port.have_saved)
                tty_restore_settings(port.fd, port.saved);
        }
        port.device.reset(); // hangs the built-in modem up
        ::ioctl(port.fd, TIOCNXCL);
        ::close(port.fd); // also releases the flock
        port.fd = -1;
    }
    if (port.lock_path[0]) {
        uucp_unlock(port.lock_path);
        if (std::strcmp(registry.path, port.lock_path) == 0)
            registry.path[0] = 0;
        port.lock_path[0] = 0;
    }
    port.lost = false;
    port.is_pty = false;
    port.have_saved = false;
}

int tty_peek_line(const char* path, TtyLine* line) {
    char lock_path[sizeof(TtyPort::lock_path)] = {};
    int fd = open_locked(path, O_RDONLY, lock_path, nullptr);
    if (fd < 0)
        return -1;
    int result = tty_get_line(fd, line);
    ::close(fd);
    uucp_unlock(lock_path);
    return result;
}

long tty_read(TtyPort& port, unsigned char* buffer, std::size_t size) {
    if (port.fd < 0 || port.lost)
        return -1;
    if (size == 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(port.fd, buffer, size);
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // 0 from a non-blocking tty in raw mode with VMIN 0 means nothing is
        // waiting; a hang-up shows in poll.
        if (n == 0) {
            pollfd p{port.fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && hung_up(p.revents)) {
                port.lost = true;
                return -1;
            }
            return 0;
        }
        if (lost_error(errno)) {
            port.lost = true;
            return -1;
        }
        return 0;
    }
}

long tty_write(TtyPort& port, const unsigned char* data, std::size_t size) {
    if (port.fd < 0 || port.lost)
        return -1;
    for (;;) {
        ssize_t n = ::write(port.fd, data, size);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        port.lost = true;
        return -1;
    }
}

int tty_wait_readable(TtyPort& port, int timeout_ms) {
    return wait_for(port, POLLIN, timeout_ms);
}

int tty_wait_writable(TtyPort& port, int timeout_ms) {
    return wait_for(port, POLLOUT, timeout_ms);
}

void tty_discard_input(TtyPort& port) {
    if (port.fd >= 0 && !port.lost)
        ::tcflush(port.fd, TCIFLUSH);
}

bool tty_drain(TtyPort& port, int timeout_ms) {
    if (port.fd < 0 || port.lost)
        return true;
    std::int64_t deadline = host::monotonic_ms() + timeout_ms;
    for (;;) {
        int queued = 0;
        // A device that cannot tell how much it holds is taken as drained.
        if (::ioctl(port.fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        if (host::monotonic_ms() >= deadline)
            return false;
        host::sleep_ms(10);
    }
}

void tty_set_break(TtyPort& port, bool on) {
    if (port.device)
        port.device->set_break(on);
    else if (port.fd >= 0 && !port.lost)
        ::ioctl(port.fd, on ? TIOCSBRK : TIOCCBRK); // pseudo-terminals refuse it
}

void tty_describe_terminal(TtyPort& port, const TerminalDescription& terminal) {
    if (port.device)
        port.device->describe_terminal(terminal);
}

int tty_set_dtr(TtyPort& port, bool on) {
    if (port.fd < 0 || port.lost)
        return -1;
    if (port.device) {
        port.device->set_dtr(on);
        return 0;
    }
    int lines = TIOCM_DTR;
    if (::ioctl(port.fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0)
        return 0;
    return port.is_pty ? 0 : -1; // a pseudo-terminal has no DTR to change
}

std::string tty_failure_text(const TtyOpenReport& report) {
    std::string text = report.path + ": ";
    switch (report.failure) {
    case TtyFailure::none:
        return text + "available";
    case TtyFailure::missing:
        return text + "no such device";
    case TtyFailure::busy:
        if (report.busy_pid > 0)
            return text + "in use by process " + std::to_string(report.busy_pid);
        return text + "in use by another program";
    case TtyFailure::permission:
        if (!report.group.empty())
            return text + "permission denied (the group " + report.group + " grants access)";
        return text + "permission denied";
    case TtyFailure::not_a_terminal:
        return text + "not a serial port";
    case TtyFailure::not_a_lock:
        return text + "in use by something that is not a lock (" + report.lock + ")";
    case TtyFailure::other:
        break;
    }
    return text + std::strerror(report.error);
}

} // namespace port
