// The built-in modem's thread and its port operations: the computer's side
// on a pseudo-terminal, the call on a socket, the control pipe for DTR,
// break and stopping, all in one poll whose time-out is the modem's next
// timer. What the bytes and events mean is net_modem_calls.cpp's.
#include "netmodem/net_modem.hpp"

#include "host/clock.hpp"
#include "netmodem/private/modem_state.hpp"
#include "port/private/tty_line.hpp"
#include "port/tty_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace netmodem {

namespace {

constexpr std::size_t chunk = 65536;

// Control messages from the port operations.
constexpr char control_dtr_off = 'd';
constexpr char control_dtr_on = 'D';
constexpr char control_break = 'b';
constexpr char control_terminal = 't';
constexpr char control_stop = 'q';

void read_port(NetModem& m) {
    unsigned char buffer[chunk];
    std::size_t want = sizeof buffer;
    if (m.mode == ModemMode::online)
        want = std::min(want, m.to_net.room() / 2);
    else
        want = std::min<std::size_t>(want, 256); // echo and results fit
    if (want == 0)
        return;
    ssize_t n = ::read(m.master.fd, buffer, want);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        m.port_gone = true; // the port was closed; the stop follows
        return;
    }
    if (!m.dtr)
        return; // a computer that is not ready is not listened to
    modem_port_bytes(m, buffer, static_cast<std::size_t>(n));
}

// Writes what the descriptor takes; true when it took less than all, that
// is when it is full and only its POLLOUT says when to go on. A pty master
// takes a few kilobytes at a time, so trying again at once after a short
// write only fails.
bool write_queue(int fd, ByteQueue& queue, bool socket) {
    while (!queue.empty()) {
        std::size_t size = queue.size();
        ssize_t n = socket ? ::send(fd, queue.front(), size, MSG_NOSIGNAL)
                           : ::write(fd, queue.front(), size);
        if (n > 0) {
            queue.drop(static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < size)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return true; // full (or broken: the read side finds out)
    }
    return false;
}

void read_link(NetModem& m) {
    unsigned char buffer[chunk];
    ssize_t n = ::recv(m.link.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        if (n == 0)
            trace_line(m.trace, "the far side hung up");
        else
            trace_line(m.trace, "the far side hung up: %s", std::strerror(errno));
        modem_end_call(m, ModemResult::no_carrier);
        return;
    }
    if (m.link_telnet) {
        telnet_link_receive(m.telnet, buffer, static_cast<std::size_t>(n));
        if (m.telnet.failed)
            modem_end_call(m, ModemResult::no_carrier);
    } else {
        m.to_port.append(buffer, static_cast<std::size_t>(n));
    }
}

void control(NetModem& m, bool& stop) {
    char message[16];
    ssize_t n = ::read(m.control.fd, message, sizeof message);
    for (ssize_t i = 0; i < n; ++i) {
        switch (message[i]) {
        case control_dtr_off:
            if (m.dtr) {
                m.dtr = false;
                m.ringing.reset();
                bool busy = m.link.fd >= 0 || m.mode != ModemMode::command;
                trace_line(m.trace, "DTR dropped");
                if (busy)
                    modem_end_call(m, ModemResult::no_carrier);
            }
            break;
        case control_dtr_on:
            m.dtr = true;
            break;
        case control_break:
            if (m.link.fd >= 0 && m.link_telnet)
                telnet_link_break(m.telnet);
            break;
        case control_terminal: {
            port::TerminalDescription terminal;
            {
                std::lock_guard<std::mutex> hold(m.terminal_lock);
                terminal = m.described;
            }
            if (m.link.fd >= 0 && m.link_telnet)
                telnet_link_describe(m.telnet, terminal);
            break;
        }
        case control_stop:
            stop = true;
            break;
        default:
            break;
        }
    }
}

// The modem's wait itself failed: the call cannot be served, so it ends
// with NO CARRIER as a lost line would, and the trace says why. The wait is
// tried again after a pause, never in a spin; the control pipe (which does
// not block) is read meanwhile, so that the modem still stops.
void wait_failed(NetModem& m, int error, bool& stop) {
    if (!m.wait_failing)
        trace_line(m.trace, "the modem's wait failed: %s", std::strerror(error));
    m.wait_failing = true;
    if (m.link.fd >= 0 || m.mode != ModemMode::command)
        modem_end_call(m, ModemResult::no_carrier);
    write_queue(m.master.fd, m.to_port, false);
    timespec pause{0, 100 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    control(m, stop);
}

void serve(NetModem& m) {
    bool stop = false;
    // The pty master took less than it was given: wait for its POLLOUT
    // rather than try again after every step.
    bool port_full = false;
    while (!stop) {
        enum { control_slot, port_slot, link_slot, listen_slot, ring_slot, dial_slot, slots };
        pollfd p[slots] = {};
        for (pollfd& slot : p)
            slot.fd = -1;
        p[control_slot] = {m.control.fd, POLLIN, 0};
        if (!m.port_gone) {
            // Commands are always taken; their echo and results are lost
            // when the computer does not read them, as with a modem
            // without flow control. Online data waits for room.
            short events = 0;
            if (m.mode != ModemMode::online || m.to_net.room() >= 2 * chunk)
                events |= POLLIN;
            if (!m.to_port.empty())
                events |= POLLOUT;
            p[port_slot] = {m.master.fd, events, 0};
        }
        if (m.link.fd >= 0) {
            // Online, the end of the call is found by reading, after the
            // data before it; in command state it is watched for alone.
            short events = 0;
            if (m.mode != ModemMode::online)
                events = POLLRDHUP;
            else if (m.to_port.room() >= 2 * chunk &&
                     m.to_net.room() >= 2 * chunk + 3 + terminal_answer_bytes)
                events = POLLIN;
            if (!m.to_net.empty())
                events |= POLLOUT;
            p[link_slot] = {m.link.fd, events, 0};
        }
        if (m.listener.fd >= 0)
            p[listen_slot] = {m.listener.fd, POLLIN, 0};
        if (m.ringing.fd >= 0)
            p[ring_slot] = {m.ringing.fd, POLLRDHUP, 0};
        if (m.connecting.fd >= 0)
            p[dial_slot] = {m.connecting.fd, POLLOUT, 0};
        else if (m.resolving && !m.next_address)
            p[dial_slot] = {m.resolving->done_fd, POLLIN, 0};

        int n = ::poll(p, slots, modem_next_timeout(m));
        if (n < 0 && errno != EINTR) {
            wait_failed(m, errno, stop);
            continue;
        }
        m.wait_failing = false;
        if (n > 0) {
            if (p[control_slot].revents)
                control(m, stop);
            if (p[port_slot].fd >= 0 && (p[port_slot].revents & POLLOUT))
                port_full = write_queue(m.master.fd, m.to_port, false);
            if (p[port_slot].fd >= 0 && (p[port_slot].revents & (POLLIN | POLLHUP | POLLERR)))
                read_port(m);
            if (p[link_slot].fd >= 0 && p[link_slot].fd == m.link.fd) {
                short r = p[link_slot].revents;
                if (r & POLLOUT)
                    write_queue(m.link.fd, m.to_net, true);
                if ((r & POLLIN) && m.mode == ModemMode::online)
                    read_link(m);
                else if (r & (POLLRDHUP | POLLHUP | POLLERR)) {
                    trace_line(m.trace, "the far side hung up");
                    modem_end_call(m, ModemResult::no_carrier);
                }
            }
            if (p[ring_slot].fd >= 0 && p[ring_slot].fd == m.ringing.fd &&
                (p[ring_slot].revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                m.ringing.reset(); // the caller gave up
                m.registers.s[1] = 0;
            }
            if (p[dial_slot].fd >= 0 && p[dial_slot].revents) {
                if (m.connecting.fd >= 0 && p[dial_slot].fd == m.connecting.fd)
                    modem_connected(m);
                else if (m.resolving && p[dial_slot].fd == m.resolving->done_fd)
                    modem_resolved(m);
            }
            if (p[listen_slot].fd >= 0 && (p[listen_slot].revents & POLLIN))
                modem_take_call(m);
        }
        modem_timers(m);
        // Send at once what the steps above queued.
        if (m.to_port.empty())
            port_full = false;
        else if (!port_full)
            port_full = write_queue(m.master.fd, m.to_port, false);
        if (m.link.fd >= 0)
            write_queue(m.link.fd, m.to_net, true);
    }
    modem_drop_call(m);
    modem_stop_dialing(m);
    trace_line(m.trace, "modem stopped");
}

void send_control(const NetModem& m, char message) {
    for (;;) {
        ssize_t n = ::write(m.control_write.fd, &message, 1);
        if (n >= 0 || errno != EINTR)
            return;
    }
}

void fail_open(port::TtyOpenReport* report, int error) {
    if (!report)
        return;
    report->failure = port::TtyFailure::other;
    report->error = error;
}

// The port's hold on a running modem: DTR and break reach its thread over
// the control pipe, and letting go stops the thread.
struct ModemDevice final : port::LineDevice {
    explicit ModemDevice(std::unique_ptr<NetModem> running) : modem(std::move(running)) {}
    ~ModemDevice() override {
        send_control(*modem, control_stop);
        if (modem->thread.joinable())
            modem->thread.join();
    }
    void set_dtr(bool on) override { send_control(*modem, on ? control_dtr_on : control_dtr_off); }
    void set_break(bool on) override {
        if (on)
            send_control(*modem, control_break);
    }
    void describe_terminal(const port::TerminalDescription& terminal) override {
        {
            std::lock_guard<std::mutex> hold(modem->terminal_lock);
            modem->described = terminal;
        }
        send_control(*modem, control_terminal);
    }

    std::unique_ptr<NetModem> modem;
};

} // namespace

int net_modem_open(port::TtyPort& port, port::TtyOpenReport* report,
                   const ModemSettings& settings) {
    if (report) {
        *report = port::TtyOpenReport{};
        report->path = "net";
    }
    auto modem = std::make_unique<NetModem>();
    modem->settings = settings;
    if (!settings.trace_path.empty() && trace_open(modem->trace, settings.trace_path) != 0) {
        int error = errno;
        if (report)
            report->path = "net: NORVDIAL_TRACE=" + settings.trace_path;
        fail_open(report, error);
        return -1;
    }
    trace_line(modem->trace, "modem started");
    modem_registers_reset(modem->registers);
    if (!settings.listen.empty()) {
        const char* listen = settings.listen.c_str();
        std::string where;
        bool raw = false;
        modem->listener.reset(listen_start(listen, &where, &raw));
        if (modem->listener.fd < 0) {
            int error = errno;
            if (report && where.empty())
                report->path = std::string("net: NORVDIAL_LISTEN=") + listen +
                               " is not [numeric address:]port [raw]";
            else if (report)
                report->path = "net (listening on " + where + ")";
            fail_open(report, error);
            return -1;
        }
        modem->listen_telnet = !raw;
    }
    modem->master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (modem->master.fd < 0 || ::grantpt(modem->master.fd) != 0 ||
        ::unlockpt(modem->master.fd) != 0) {
        fail_open(report, errno);
        return -1;
    }
    char name[128];
    if (::ptsname_r(modem->master.fd, name, sizeof name) != 0) {
        fail_open(report, errno);
        return -1;
    }
    host::UniqueFd slave{::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    int pipe_fds[2];
    if (slave.fd < 0 || port::tty_make_raw(slave.fd) != 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        fail_open(report, errno);
        return -1;
    }
    modem->control.reset(pipe_fds[0]);
    ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    modem->control_write.reset(pipe_fds[1]);
    NetModem* m = modem.get();
    try {
        m->thread = std::thread([m] { serve(*m); });
    } catch (...) {
        fail_open(report, EAGAIN);
        return -1;
    }
    port::tty_adopt(port, slave.release(), std::make_unique<ModemDevice>(std::move(modem)));
    return 0;
}

port::NetModemOpener net_modem_opener(ModemSettings settings) {
    return [settings = std::move(settings)](port::TtyPort& port, port::TtyOpenReport* report) {
        return net_modem_open(port, report, settings);
    };
}

} // namespace netmodem
