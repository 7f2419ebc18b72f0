// The built-in modem's thread: the computer's side on a pseudo-terminal,
// the call on a socket, the control pipe for DTR, break and stopping, and
// the modem's timers, all in one poll.
#include "host/net_modem.hpp"

#include "host/clock.hpp"
#include "host/private/net_modem_state.hpp"
#include "host/private/tty_line.hpp"
#include "host/tty_port.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// Shared by every modem in the process and atomic, because the modem threads read it while another
// thread may set it.
std::atomic<int> time_divisor{1};

// In modem milliseconds, like every deadline here. The first ring comes as the call is accepted,
// so the tenth, which turns the caller away, comes 9 * 2000 = 18000 ms later.
constexpr int ring_interval_ms = 2000;
constexpr int rings_before_refusal = 10;
// The most one read takes. Online, the polls ask for twice this room in a queue before reading,
// since telnet sends a data byte 255 as two bytes.
constexpr std::size_t chunk = 16384;

// Control messages from the port operations.
constexpr char control_dtr_off = 'd';
// Each message is a single byte, so several may lie in the pipe and be read together without any
// framing.
constexpr char control_dtr_on = 'D';
constexpr char control_break = 'b';
constexpr char control_stop = 'q';

// The modem's clock: real milliseconds, faster in tests.
std::int64_t now_ms() {
    // With a divisor of 10, a 2000 ms interval passes in 200 real ms. Deadlines are kept on this
    // scale; next_timeout turns them back into real time for poll.
    return monotonic_ms() * time_divisor.load();
}

// Only queues the text; serve writes the queue to the pseudo-terminal at the end of each pass.
void put(NetModem& m, const char* text, std::size_t size) {
    m.to_port.append(text, size);
}

void say(NetModem& m, ModemResult result) {
    char text[32];
    std::size_t n = format_result(m.registers, result, text, sizeof text);
    put(m, text, n);
}

// Lines of information (S-register values, identification), one per "\n".
void say_info(NetModem& m, const char* info) {
    // As large as the whole info field, so any single line of it fits with its closing zero.
    char line[sizeof CommandOutcome::info];
    while (*info) {
        const char* end = std::strchr(info, '\n');
        std::size_t length = end ? static_cast<std::size_t>(end - info) : std::strlen(info);
        std::memcpy(line, info, length);
        line[length] = 0;
        char text[sizeof line + 8];
        put(m, text, format_info(m.registers, line, text, sizeof text));
        // Steps over the newline too, so "A\nB" gives two lines and "A\n" gives one, with no empty
        // line after it.
        info += length + (end ? 1 : 0);
    }
}

void say_note(NetModem& m, const std::string& note) {
    std::string text = "\r\n" + note + "\r\n";
    put(m, text.data(), text.size());
}

// next_address points into the address list of the resolve job, so it has to be cleared whenever
// the job is let go.
void stop_dialing(NetModem& m) {
    m.resolving.reset();
    m.next_address = nullptr;
    m.connecting.reset();
}

// Ends the call held, if any; true when there was one.
bool drop_call(NetModem& m) {
    // Noted before the link is reset. What waits for the far side is thrown away, but to_port is
    // kept: the computer still gets the data that came before the end of the call.
    bool had = m.link.fd >= 0;
    telnet_link_stop(m.telnet);
    m.link.reset();
    m.to_net.clear();
    m.pluses = 0;
    m.escape_at = 0;
    return had;
}

// Serves for a call in progress, for one still being dialed and for a wait for a caller; whichever
// parts are not in use are simply reset again.
void end_call(NetModem& m, ModemResult result) {
    drop_call(m);
    stop_dialing(m);
    m.mode = ModemMode::command;
    say(m, result);
}

// Used for a new call and for the return to a held one. Setting last_byte_at makes the silence
// before the escape sequence count from this moment, not from some byte of an earlier call.
void go_online(NetModem& m) {
    m.mode = ModemMode::online;
    m.pluses = 0;
    m.escape_at = 0;
    m.last_byte_at = now_ms();
    say(m, ModemResult::connect);
}

// Takes over fd. The link is set before telnet starts, so that end_call can undo a failed start in
// the same way as any other call.
void start_call(NetModem& m, int fd, bool telnet) {
    m.link.reset(fd);
    m.link_telnet = telnet;
    if (telnet && !telnet_link_start(m.telnet, m.to_port, m.to_net)) {
        end_call(m, ModemResult::no_carrier);
        return;
    }
    go_online(m);
}

void answer(NetModem& m) {
    // S1 counts the rings of the present call. Releasing the descriptor from ringing below also
    // stops the ring timer, which runs while ringing holds one.
    m.registers.s[1] = 0;
    start_call(m, m.ringing.release(), m.listen_telnet);
}

void ring(NetModem& m) {
    say(m, ModemResult::ring);
    // The count stops at 255 instead of going past what a byte holds.
    if (m.registers.s[1] < 255)
        ++m.registers.s[1];
    // S0 is the ring to answer on, 0 for none. With S0 = 2 the first ring sets S1 to 1 and the
    // next ring time; the second sets it to 2 and answers. With S0 = 0 the caller is turned away
    // at the tenth ring.
    std::uint8_t answer_after = m.registers.s[0];
    if (answer_after > 0 && m.registers.s[1] >= answer_after) {
        answer(m);
        return;
    }
    if (answer_after == 0 && m.registers.s[1] >= rings_before_refusal) {
        m.ringing.reset();
        m.registers.s[1] = 0;
        return;
    }
    m.next_ring = now_ms() + ring_interval_ms;
}

// Tries the next address of the name dialed; the result when none is left.
void connect_next(NetModem& m) {
    while (m.next_address) {
        const addrinfo* address = m.next_address;
        // Moved on before the attempt, so that when this one fails later, connected() can call
        // again and go on with the following address.
        m.next_address = address->ai_next;
        int fd = connect_start(*address);
        if (fd >= 0) {
            // The attempt may still be under way; serve polls the socket until it becomes writable
            // and connected() reads the outcome.
            m.connecting.reset(fd);
            return;
        }
        if (errno == ECONNREFUSED)
            m.refused = true;
    }
    // One refusal among the addresses is enough for BUSY, even if the last one failed for another
    // reason.
    end_call(m, m.refused ? ModemResult::busy : ModemResult::no_carrier);
}

void dial(NetModem& m, const char* dial_string) {
    // Going off hook to dial ends a call that is ringing.
    m.ringing.reset();
    m.registers.s[1] = 0;
    DialTarget target;
    if (!dial_names_host(dial_string, target)) {
        // Read afresh for each name looked up, so a change to the book counts from the next
        // dialing.
        std::string path = phonebook_path();
        read_phonebook(path.c_str(), m.book);
        const PhoneBookEntry* entry = phonebook_lookup(m.book, dial_string);
        if (!entry) {
            std::string problem = phonebook_problem(path.c_str(), m.book);
            // A problem with the book is told once per open modem, not at each failed lookup.
            if (!problem.empty() && !m.book_problem_told) {
                m.book_problem_told = true;
                say_note(m, problem);
            }
            say(m, ModemResult::no_carrier);
            return;
        }
        target = entry->target;
    }
    m.target = target;
    m.refused = false;
    // The name is looked up in the background; serve polls the job's done_fd, so the modem goes on
    // answering the port meanwhile.
    m.resolving = resolve_start(target.host, target.port);
    if (!m.resolving) {
        say(m, ModemResult::no_carrier);
        return;
    }
    m.mode = ModemMode::dialing;
    // One limit for the lookup and all the addresses tried; moving to the next address does not
    // extend it.
    m.give_up_at = now_ms() + answer_wait_ms(m.registers);
}

void run_line(NetModem& m, const char* line) {
    CommandOutcome out = run_command_line(m.registers, line);
    say_info(m, out.info);
    // Taken before the action runs. Dialing and answering are errors while a call is held, and
    // going online needs one.
    bool held = m.link.fd >= 0;
    switch (out.action) {
    case ModemAction::dial:
        if (held)
            out.result = ModemResult::error;
        else
            dial(m, out.dial);
        break;
    case ModemAction::answer:
        if (held) {
            out.result = ModemResult::error;
        } else if (m.ringing.fd >= 0) {
            answer(m);
        } else if (m.listener.fd >= 0) {
            // No call is ringing yet, but one can come: take_call answers the next caller at once,
            // or timers gives up at the limit.
            m.mode = ModemMode::waiting_answer;
            m.give_up_at = now_ms() + answer_wait_ms(m.registers);
        } else {
            out.result = ModemResult::no_carrier;
        }
        break;
    case ModemAction::online:
        if (held)
            go_online(m);
        else
            out.result = ModemResult::no_carrier;
        break;
    case ModemAction::hang_up:
    case ModemAction::reset:
        // The mode is already command here, so only the call itself has to go; the result of the
        // line is said below.
        drop_call(m);
        break;
    case ModemAction::none:
        break;
    }
    say(m, out.result);
}

// Online: data for the far side, watching for the escape sequence.
void online_bytes(NetModem& m, const unsigned char* data, std::size_t size) {
    // One time for the whole block. With a guard of 1000 ms, "+++" read at once after 1500 ms of
    // silence passes: the first byte sees 1500, the other two see 0.
    std::int64_t now = now_ms();
    int guard = guard_time_ms(m.registers);
    std::uint8_t escape = m.registers.s[2];
    for (std::size_t i = 0; i < size; ++i) {
        bool quiet_before = now - m.last_byte_at >= guard;
        // The first escape character needs silence before it, the second and third must follow
        // within the guard time. A fourth, or any other byte, starts the count again. A code above
        // 127 in S2 turns the escape off.
        if (escape <= 127 && data[i] == escape && m.pluses < 3 &&
            (m.pluses == 0 ? quiet_before : !quiet_before)) {
            // The third one only sets a deadline. If nothing else arrives before it, timers enters
            // command state; a further byte clears it.
            if (++m.pluses == 3)
                m.escape_at = now + guard;
        } else {
            m.pluses = 0;
            m.escape_at = 0;
        }
        m.last_byte_at = now;
    }
    // The escape characters go to the far side like all other data; they are not held back while
    // the sequence is being counted.
    if (m.link_telnet)
        telnet_link_send(m.telnet, data, size);
    else
        m.to_net.append(data, size);
}

void command_bytes(NetModem& m, const unsigned char* data, std::size_t size) {
    // Byte by byte, because a command line that ends inside the block can change the mode for the
    // bytes after it.
    for (std::size_t i = 0; i < size; ++i) {
        if (m.mode == ModemMode::online) {
            online_bytes(m, data + i, size - i); // after ATO the rest is data
            return;
        }
        if (m.mode != ModemMode::command) {
            // Dialing or waiting for a call: any character gives up.
            end_call(m, ModemResult::no_carrier);
            // The character that gave up is used up without echo; the rest of the block is taken
            // as command text, since end_call has set command state.
            continue;
        }
        unsigned char c = data[i];
        if (m.registers.echo)
            put(m, reinterpret_cast<const char*>(&c), 1);
        switch (collect_command_byte(m.collector, m.registers, c)) {
        case CollectResult::line:
            run_line(m, m.collector.line);
            break;
        case CollectResult::too_long:
            say(m, ModemResult::error);
            break;
        case CollectResult::more:
            break;
        }
    }
}

void read_port(NetModem& m) {
    unsigned char buffer[chunk];
    std::size_t want = sizeof buffer;
    // Half the room, because telnet may double each byte. When there is no room the bytes stay in
    // the pseudo-terminal, which holds the sender back.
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
        // serve then leaves the port out of its poll; a hung-up descriptor would otherwise wake it
        // again at once, over and over.
        m.port_gone = true; // the port was closed; the stop follows
        return;
    }
    // Checked after the read, so what was sent with DTR off is thrown away and does not turn up as
    // commands later.
    if (!m.dtr)
        return; // a computer that is not ready is not listened to
    if (m.mode == ModemMode::online)
        online_bytes(m, buffer, static_cast<std::size_t>(n));
    else
        command_bytes(m, buffer, static_cast<std::size_t>(n));
}

void write_queue(int fd, ByteQueue& queue, bool socket) {
    while (!queue.empty()) {
        // MSG_NOSIGNAL makes a broken connection an error return; without it, SIGPIPE could end
        // the whole program. A partial write drops just the bytes taken, and the loop tries the
        // rest.
        ssize_t n = socket ? ::send(fd, queue.front(), queue.size(), MSG_NOSIGNAL)
                           : ::write(fd, queue.front(), queue.size());
        if (n > 0) {
            queue.drop(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // full (or broken: the read side finds out)
    }
}

void read_link(NetModem& m) {
    unsigned char buffer[chunk];
    ssize_t n = ::recv(m.link.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero means the far side closed the call. Data read earlier is already in to_port, so the
    // computer gets it before NO CARRIER.
    if (n <= 0) {
        end_call(m, ModemResult::no_carrier);
        return;
    }
    if (m.link_telnet) {
        telnet_link_receive(m.telnet, buffer, static_cast<std::size_t>(n));
        if (m.telnet.failed)
            end_call(m, ModemResult::no_carrier);
    } else {
        m.to_port.append(buffer, static_cast<std::size_t>(n));
    }
}

void take_call(NetModem& m) {
    // Accepted even when the line is busy: a caller left in the queue would keep the listener
    // readable and poll would return without end.
    int fd = ::accept4(m.listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    bool idle = m.dtr && m.link.fd < 0 && m.ringing.fd < 0 &&
                (m.mode == ModemMode::command || m.mode == ModemMode::waiting_answer);
    if (!idle) {
        ::close(fd); // the line is busy
        return;
    }
    m.ringing.reset(fd);
    // The computer has already asked to answer, so the call is taken without a RING.
    if (m.mode == ModemMode::waiting_answer) {
        m.mode = ModemMode::command;
        answer(m);
        return;
    }
    ring(m);
}

void resolved(NetModem& m) {
    // A reference of its own keeps the job alive here while end_call lets go of m.resolving.
    std::shared_ptr<ResolveJob> job = m.resolving;
    if (job->error != 0 || !job->addresses) {
        end_call(m, ModemResult::no_carrier);
        return;
    }
    // m.resolving stays set while addresses are tried, because it owns the list that next_address
    // walks.
    m.next_address = job->addresses;
    connect_next(m);
}

void connected(NetModem& m) {
    int error = connect_result(m.connecting.fd);
    if (error == 0) {
        // Released first: stop_dialing resets connecting and would close the socket of the new
        // call.
        int fd = m.connecting.release();
        bool telnet = !m.target.raw;
        stop_dialing(m);
        start_call(m, fd, telnet);
        return;
    }
    m.connecting.reset();
    if (error == ECONNREFUSED)
        m.refused = true;
    connect_next(m);
}

void control(NetModem& m, bool& stop) {
    char message[16];
    // May bring several messages, handled in the order sent. A stop does not cut the pass short;
    // serve leaves its loop after finishing it.
    ssize_t n = ::read(m.control.fd, message, sizeof message);
    for (ssize_t i = 0; i < n; ++i) {
        switch (message[i]) {
        case control_dtr_off:
            // Acts on the change from on to off alone. It turns away a ringing caller and ends a
            // call, a dialing or a wait; NO CARRIER is said only when one of those three was
            // there.
            if (m.dtr) {
                m.dtr = false;
                m.ringing.reset();
                bool busy = m.link.fd >= 0 || m.mode != ModemMode::command;
                if (busy)
                    end_call(m, ModemResult::no_carrier);
            }
            break;
        case control_dtr_on:
            m.dtr = true;
            break;
        case control_break:
            // A break needs a telnet connection to carry it; on a raw one it is dropped.
            if (m.link.fd >= 0 && m.link_telnet)
                telnet_link_break(m.telnet);
            break;
        case control_stop:
            stop = true;
            break;
        default:
            break;
        }
    }
}

void timers(NetModem& m) {
    std::int64_t now = now_ms();
    // The guard time after the third escape character has passed in silence. The link stays open,
    // so the call can be taken up again from command state.
    if (m.escape_at && now >= m.escape_at && m.mode == ModemMode::online) {
        m.escape_at = 0;
        m.pluses = 0;
        m.mode = ModemMode::command;
        say(m, ModemResult::ok);
    }
    if (m.mode == ModemMode::dialing && now >= m.give_up_at)
        end_call(m, ModemResult::no_answer);
    if (m.mode == ModemMode::waiting_answer && now >= m.give_up_at)
        end_call(m, ModemResult::no_carrier); // no caller came
    if (m.ringing.fd >= 0 && now >= m.next_ring)
        ring(m);
}

// Real milliseconds until the next timer, or -1 for none.
int next_timeout(const NetModem& m) {
    // Zero stands for no timer, which is also how escape_at says that no escape is pending.
    std::int64_t next = 0;
    auto consider = [&](std::int64_t at) {
        if (at && (!next || at < next))
            next = at;
    };
    if (m.mode == ModemMode::online)
        consider(m.escape_at);
    if (m.mode == ModemMode::dialing || m.mode == ModemMode::waiting_answer)
        consider(m.give_up_at);
    if (m.ringing.fd >= 0)
        consider(m.next_ring);
    if (!next)
        return -1;
    std::int64_t left = next - now_ms();
    if (left <= 0)
        return 0;
    int divisor = time_divisor.load();
    // Rounded up: 2005 modem ms at a divisor of 10 give 201 real ms. Rounding down would wake poll
    // just before the deadline and make it spin with a time-out of 0.
    return static_cast<int>((left + divisor - 1) / divisor);
}

void serve(NetModem& m) {
    bool stop = false;
    while (!stop) {
        enum { control_slot, port_slot, link_slot, listen_slot, ring_slot, dial_slot, slots };
        pollfd p[slots] = {};
        // poll skips a descriptor of -1 and reports no events for it, so unused slots can stay in
        // the array.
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
            // Asked for only while something is queued; an idle port is nearly always writable and
            // would wake the loop at once.
            if (!m.to_port.empty())
                events |= POLLOUT;
            p[port_slot] = {m.master.fd, events, 0};
        }
        if (m.link.fd >= 0) {
            // Online, the end of the call is found by reading, after the
            // data before it; in command state it is watched for alone.
            short events = 0;
            // In command state the far side's data is left unread in the socket, so it waits there
            // until the call is online again.
            if (m.mode != ModemMode::online)
                events = POLLRDHUP;
            else if (m.to_port.room() >= 2 * chunk && m.to_net.room() >= 2 * chunk)
                events = POLLIN;
            if (!m.to_net.empty())
                events |= POLLOUT;
            p[link_slot] = {m.link.fd, events, 0};
        }
        if (m.listener.fd >= 0)
            p[listen_slot] = {m.listener.fd, POLLIN, 0};
        if (m.ringing.fd >= 0)
            p[ring_slot] = {m.ringing.fd, POLLRDHUP, 0};
        // The lookup and the connection attempt never need watching together, so they share a
        // slot; an attempt under way comes first.
        if (m.connecting.fd >= 0)
            p[dial_slot] = {m.connecting.fd, POLLOUT, 0};
        else if (m.resolving && !m.next_address)
            p[dial_slot] = {m.resolving->done_fd, POLLIN, 0};

        int n = ::poll(p, slots, next_timeout(m));
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0) {
            if (p[control_slot].revents)
                control(m, stop);
            if (p[port_slot].fd >= 0 && (p[port_slot].revents & POLLOUT))
                write_queue(m.master.fd, m.to_port, false);
            if (p[port_slot].fd >= 0 && (p[port_slot].revents & (POLLIN | POLLHUP | POLLERR)))
                read_port(m);
            // An earlier step of this pass may have ended or replaced the call, so events count
            // only if the slot still names the present link. The ring and dial slots are checked
            // likewise.
            if (p[link_slot].fd >= 0 && p[link_slot].fd == m.link.fd) {
                short r = p[link_slot].revents;
                if (r & POLLOUT)
                    write_queue(m.link.fd, m.to_net, true);
                // Reading comes before the hang-up test: with both reported, the remaining data is
                // taken first and a later read finds the end.
                if ((r & POLLIN) && m.mode == ModemMode::online)
                    read_link(m);
                else if (r & (POLLRDHUP | POLLHUP | POLLERR))
                    end_call(m, ModemResult::no_carrier);
            }
            if (p[ring_slot].fd >= 0 && p[ring_slot].fd == m.ringing.fd &&
                (p[ring_slot].revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                m.ringing.reset(); // the caller gave up
                m.registers.s[1] = 0;
            }
            if (p[dial_slot].fd >= 0 && p[dial_slot].revents) {
                if (m.connecting.fd >= 0 && p[dial_slot].fd == m.connecting.fd)
                    connected(m);
                else if (m.resolving && p[dial_slot].fd == m.resolving->done_fd)
                    resolved(m);
            }
            if (p[listen_slot].fd >= 0 && (p[listen_slot].revents & POLLIN))
                take_call(m);
        }
        // Run after every wait, also one that ended by time-out or by a signal.
        timers(m);
        // Send at once what the steps above queued.
        write_queue(m.master.fd, m.to_port, false);
        if (m.link.fd >= 0)
            write_queue(m.link.fd, m.to_net, true);
    }
    drop_call(m);
    stop_dialing(m);
}

// Called on the port's side. The pipe is the way to the modem's thread, which alone changes the
// call's state while it runs.
void send_control(TtyPort& port, char message) {
    if (!port.modem)
        return;
    for (;;) {
        ssize_t n = ::write(port.modem->control_write.fd, &message, 1);
        if (n >= 0 || errno != EINTR)
            return;
    }
}

void fail_open(TtyOpenReport* report, int error) {
    if (!report)
        return;
    report->failure = TtyFailure::other;
    report->error = error;
}

} // namespace

// Case does not matter, and a null path is not the modem.
bool net_modem_path(const char* path) {
    return path && strcasecmp(path, "net") == 0;
}

int net_modem_open(TtyPort& port, TtyOpenReport* report) {
    if (report) {
        *report = TtyOpenReport{};
        report->path = "net";
    }
    // Owned here until the last step, so each early return frees whatever has been opened so far.
    auto modem = std::make_unique<NetModem>();
    modem_registers_reset(modem->registers);
    // An empty value counts as unset. Without a listener the modem can still dial, but no call can
    // ring.
    if (const char* listen = std::getenv("NORVDIAL_LISTEN"); listen && listen[0]) {
        std::string where;
        modem->listener.reset(listen_start(listen, &where));
        if (modem->listener.fd < 0) {
            if (report)
                report->path = "net (listening on " + (where.empty() ? listen : where) + ")";
            fail_open(report, errno);
            return -1;
        }
    }
    // Non-blocking, because one thread serves the port, the call and the timers and must not get
    // stuck on any of them.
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
    UniqueFd slave{::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
    int pipe_fds[2];
    // Raw mode keeps the terminal layer from echoing or changing bytes; the modem does its own
    // echo.
    if (slave.fd < 0 || tty_make_raw(slave.fd) != 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        fail_open(report, errno);
        return -1;
    }
    modem->control.reset(pipe_fds[0]);
    modem->control_write.reset(pipe_fds[1]);
    NetModem* m = modem.get();
    try {
        // Started last, when all its descriptors are set and nothing after it can fail: destroying
        // a modem whose thread is still joinable would end the program.
        m->thread = std::thread([m] { serve(*m); });
    } catch (...) {
        // std::thread reports failure by an exception, not through errno, so a code is chosen
        // here.
        fail_open(report, EAGAIN);
        return -1;
    }
    port.fd = slave.release();
    port.lost = false;
    port.is_pty = true; // keeps the data format it is given, like any pty
    port.modem = modem.release();
    return 0;
}

void net_modem_close(TtyPort& port) {
    if (!port.modem)
        return;
    // The order matters: the thread uses the modem until it has ended, so it is told to stop and
    // joined before the modem is deleted. port.fd is left as it is.
    send_control(port, control_stop);
    if (port.modem->thread.joinable())
        port.modem->thread.join();
    delete port.modem;
    port.modem = nullptr;
}

int net_modem_set_dtr(TtyPort& port, bool on) {
    // Returns before the modem's thread has acted on it; a hang-up follows when that thread reads
    // the pipe.
    send_control(port, on ? control_dtr_on : control_dtr_off);
    return 0;
}

void net_modem_set_break(TtyPort& port, bool on) {
    // The break is sent as one event when it is switched on; switching it off sends nothing, so
    // its length does not reach the far side.
    if (on)
        send_control(port, control_break);
}

void net_modem_set_time_divisor(int divisor) {
    // Kept at 1 or more: next_timeout divides by it, and a clock multiplied by 0 would stand
    // still.
    time_divisor.store(divisor < 1 ? 1 : divisor);
}

} // namespace host
