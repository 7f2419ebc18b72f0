// The built-in modem's calls: carrying out command lines, dialing,
// ringing and answering, the escape to command state and the timers. The
// timers run on the host's clock, which tests of long timings speed up
// before the port opens (the modem's thread only reads it).
#include "netmodem/net_modem.hpp"

#include "host/clock.hpp"
#include "netmodem/private/modem_state.hpp"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace netmodem {

namespace {

constexpr int ring_interval_ms = 2000;
constexpr int rings_before_refusal = 10;

void put(NetModem& m, const char* text, std::size_t size) {
    m.to_port.append(text, size);
}

void say(NetModem& m, ModemResult result) {
    char text[32];
    std::size_t n = format_result(m.registers, result, text, sizeof text);
    put(m, text, n);
    if (n > 0)
        trace_line(m.trace, "result: %s", trace_answer(text, n).c_str());
}

// Lines of information (S-register values, identification), one per "\n".
void say_info(NetModem& m, const char* info) {
    char line[sizeof CommandOutcome::info];
    while (*info) {
        const char* end = std::strchr(info, '\n');
        std::size_t length = end ? static_cast<std::size_t>(end - info) : std::strlen(info);
        std::memcpy(line, info, length);
        line[length] = 0;
        char text[sizeof line + 8];
        put(m, text, format_info(m.registers, line, text, sizeof text));
        info += length + (end ? 1 : 0);
    }
}

void say_note(NetModem& m, const std::string& note) {
    std::string text = "\r\n" + note + "\r\n";
    put(m, text.data(), text.size());
    trace_line(m.trace, "note: %s", note.c_str());
}

void go_online(NetModem& m) {
    m.mode = ModemMode::online;
    m.pluses = 0;
    m.escape_at = 0;
    m.last_byte_at = host::monotonic_ms();
    say(m, ModemResult::connect);
}

void start_call(NetModem& m, int fd, bool telnet) {
    m.link.reset(fd);
    m.link_telnet = telnet;
    trace_line(m.trace, "call up, %s", telnet ? "telnet" : "raw");
    if (telnet && telnet_link_start(m.telnet, m.to_port, m.to_net, &m.trace) != 0) {
        trace_line(m.trace, "telnet: cannot start");
        modem_end_call(m, ModemResult::no_carrier);
        return;
    }
    if (telnet) {
        std::lock_guard<std::mutex> hold(m.terminal_lock);
        telnet_link_describe(m.telnet, m.described);
    }
    go_online(m);
}

void answer(NetModem& m) {
    trace_line(m.trace, "answered");
    m.registers.s[1] = 0;
    start_call(m, m.ringing.release(), m.listen_telnet);
}

void ring(NetModem& m) {
    if (m.registers.s[1] < 255)
        ++m.registers.s[1];
    trace_line(m.trace, "ring %d", m.registers.s[1]);
    say(m, ModemResult::ring);
    std::uint8_t answer_after = m.registers.s[0];
    if (answer_after > 0 && m.registers.s[1] >= answer_after) {
        answer(m);
        return;
    }
    if (answer_after == 0 && m.registers.s[1] >= rings_before_refusal) {
        trace_line(m.trace, "call refused after %d rings", rings_before_refusal);
        m.ringing.reset();
        m.registers.s[1] = 0;
        return;
    }
    m.next_ring = host::monotonic_ms() + ring_interval_ms;
}

// Tries the next address of the name dialed; the result when none is left.
void connect_next(NetModem& m) {
    while (m.next_address) {
        const addrinfo* address = m.next_address;
        m.next_address = address->ai_next;
        std::string where = trace_address(address->ai_addr);
        int fd = connect_start(*address);
        if (fd >= 0) {
            trace_line(m.trace, "connecting to %s", where.c_str());
            m.connecting.reset(fd);
            return;
        }
        trace_line(m.trace, "cannot connect to %s: %s", where.c_str(), std::strerror(errno));
        if (errno == ECONNREFUSED)
            m.refused = true;
    }
    modem_end_call(m, m.refused ? ModemResult::busy : ModemResult::no_carrier);
}

void dial(NetModem& m, const char* dial_string) {
    // Going off hook to dial ends a call that is ringing.
    m.ringing.reset();
    m.registers.s[1] = 0;
    DialTarget target;
    if (!dial_names_host(dial_string, target)) {
        read_phonebook(m.settings.phonebook_path.c_str(), m.book);
        const PhoneBookEntry* entry = phonebook_lookup(m.book, dial_string);
        if (!entry) {
            trace_line(m.trace, "dial %s: not in the phone book %s", dial_string,
                       m.settings.phonebook_path.c_str());
            std::string problem = phonebook_problem(m.settings.phonebook_path.c_str(), m.book);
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
    trace_line(m.trace, "dial %s: %s port %d, %s", dial_string, target.host, target.port,
               target.raw ? "raw" : "telnet");
    m.resolving = resolve_start(target.host, target.port);
    if (!m.resolving) {
        trace_line(m.trace, "cannot start resolving %s", target.host);
        say(m, ModemResult::no_carrier);
        return;
    }
    m.mode = ModemMode::dialing;
    m.give_up_at = host::monotonic_ms() + answer_wait_ms(m.registers);
}

void run_line(NetModem& m, const char* line) {
    trace_line(m.trace, "command: AT%s", line);
    CommandOutcome out = run_command_line(m.registers, line);
    say_info(m, out.info);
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
            m.mode = ModemMode::waiting_answer;
            m.give_up_at = host::monotonic_ms() + answer_wait_ms(m.registers);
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
        if (modem_drop_call(m))
            trace_line(m.trace, "hang-up by command");
        break;
    case ModemAction::none:
        break;
    }
    say(m, out.result);
}

// Online: data for the far side, watching for the escape sequence.
void online_bytes(NetModem& m, const unsigned char* data, std::size_t size) {
    std::int64_t now = host::monotonic_ms();
    int guard = guard_time_ms(m.registers);
    std::uint8_t escape = m.registers.s[2];
    for (std::size_t i = 0; i < size; ++i) {
        bool quiet_before = now - m.last_byte_at >= guard;
        if (escape <= 127 && data[i] == escape && m.pluses < 3 &&
            (m.pluses == 0 ? quiet_before : !quiet_before)) {
            if (++m.pluses == 3)
                m.escape_at = now + guard;
        } else {
            m.pluses = 0;
            m.escape_at = 0;
        }
        m.last_byte_at = now;
    }
    if (m.link_telnet)
        telnet_link_send(m.telnet, data, size);
    else
        m.to_net.append(data, size);
}

void command_bytes(NetModem& m, const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (m.mode == ModemMode::online) {
            online_bytes(m, data + i, size - i); // after ATO the rest is data
            return;
        }
        if (m.mode != ModemMode::command) {
            // Dialing or waiting for a call: any character gives up.
            modem_end_call(m, ModemResult::no_carrier);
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

} // namespace

void modem_stop_dialing(NetModem& m) {
    m.resolving.reset();
    m.next_address = nullptr;
    m.connecting.reset();
}

// Ends the call held, if any; true when there was one.
bool modem_drop_call(NetModem& m) {
    bool had = m.link.fd >= 0;
    telnet_link_stop(m.telnet);
    m.link.reset();
    m.to_net.clear();
    m.pluses = 0;
    m.escape_at = 0;
    return had;
}

void modem_end_call(NetModem& m, ModemResult result) {
    if (m.link.fd >= 0 || m.mode != ModemMode::command)
        trace_line(m.trace, "%s", m.link.fd >= 0 ? "hang-up" : "dialing given up");
    modem_drop_call(m);
    modem_stop_dialing(m);
    m.mode = ModemMode::command;
    say(m, result);
}

void modem_take_call(NetModem& m) {
    sockaddr_storage caller{};
    socklen_t length = sizeof caller;
    int fd = ::accept4(m.listener.fd, reinterpret_cast<sockaddr*>(&caller), &length,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    std::string from = trace_address(reinterpret_cast<const sockaddr*>(&caller));
    bool idle = m.dtr && m.link.fd < 0 && m.ringing.fd < 0 &&
                (m.mode == ModemMode::command || m.mode == ModemMode::waiting_answer);
    if (!idle) {
        trace_line(m.trace, "call from %s refused: the line is busy", from.c_str());
        ::close(fd); // the line is busy
        return;
    }
    trace_line(m.trace, "call from %s", from.c_str());
    m.ringing.reset(fd);
    if (m.mode == ModemMode::waiting_answer) {
        m.mode = ModemMode::command;
        answer(m);
        return;
    }
    ring(m);
}

void modem_resolved(NetModem& m) {
    std::shared_ptr<ResolveJob> job = m.resolving;
    if (!resolve_answered(*job))
        return;
    if (job->error != 0 || !job->addresses) {
        trace_line(m.trace, "cannot resolve %s: %s", job->host.c_str(), ::gai_strerror(job->error));
        modem_end_call(m, ModemResult::no_carrier);
        return;
    }
    m.next_address = job->addresses;
    connect_next(m);
}

void modem_connected(NetModem& m) {
    int error = connect_result(m.connecting.fd);
    if (error == 0) {
        trace_line(m.trace, "connected");
        int fd = m.connecting.release();
        bool telnet = !m.target.raw;
        modem_stop_dialing(m);
        start_call(m, fd, telnet);
        return;
    }
    m.connecting.reset();
    trace_line(m.trace, "connect failed: %s", std::strerror(error));
    if (error == ECONNREFUSED)
        m.refused = true;
    connect_next(m);
}

void modem_timers(NetModem& m) {
    std::int64_t now = host::monotonic_ms();
    if (m.escape_at && now >= m.escape_at && m.mode == ModemMode::online) {
        m.escape_at = 0;
        m.pluses = 0;
        m.mode = ModemMode::command;
        trace_line(m.trace, "escape to command state");
        say(m, ModemResult::ok);
    }
    if (m.mode == ModemMode::dialing && now >= m.give_up_at) {
        trace_line(m.trace, "no answer within %d seconds", m.registers.s[7]);
        modem_end_call(m, ModemResult::no_answer);
    }
    if (m.mode == ModemMode::waiting_answer && now >= m.give_up_at)
        modem_end_call(m, ModemResult::no_carrier); // no caller came
    if (m.ringing.fd >= 0 && now >= m.next_ring)
        ring(m);
}

// Real milliseconds until the next timer, or -1 for none.
int modem_next_timeout(const NetModem& m) {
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
    std::int64_t left = next - host::monotonic_ms();
    if (left <= 0)
        return 0;
    return host::real_wait_ms(static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)));
}

void modem_port_bytes(NetModem& m, const unsigned char* data, std::size_t size) {
    if (m.mode == ModemMode::online)
        online_bytes(m, data, size);
    else
        command_bytes(m, data, size);
}

} // namespace netmodem
