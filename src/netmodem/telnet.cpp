// The modem's telnet connections through libtelnet.
#include "netmodem/private/telnet.hpp"

#include "netmodem/private/trace.hpp"

#include <libtelnet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace netmodem {

namespace {

// What we do ourselves (us) and let the far side do (him); libtelnet
// refuses every option not listed.
const telnet_telopt_t telnet_options[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},   {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};

void to_port_data(TelnetLink& link, const unsigned char* data, std::size_t size) {
    if (size == 0)
        return;
    if (link.binary_in) {
        link.to_port->append(data, size);
        link.cr_in = data[size - 1] == '\r';
        return;
    }
    // Without binary, a CR the far side means alone comes as CR NUL: the
    // NUL is dropped, the runs between such NULs go in whole.
    std::size_t from = 0;
    if (link.cr_in && data[0] == 0)
        from = 1;
    for (std::size_t i = from; i < size; ++i) {
        if (data[i] != '\r' || i + 1 >= size || data[i + 1] != 0)
            continue;
        link.to_port->append(data + from, i + 1 - from);
        from = i + 2;
        ++i;
    }
    if (from < size)
        link.to_port->append(data + from, size - from);
    link.cr_in = data[size - 1] == '\r';
}

// Only plain data reaching the end of what libtelnet is being given leaves
// it between commands. An undone IAC IAC comes from a byte of libtelnet's
// own, outside what it was given (std::greater_equal orders any pointers).
bool reaches_fed_end(const TelnetLink& link, const telnet_event_t& event) {
    if (event.type != TELNET_EV_DATA)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(event.data.buffer);
    return std::greater_equal<const unsigned char*>()(data, link.fed_begin) &&
           data + event.data.size == link.fed_end;
}

const char* negotiation_word(unsigned char command) {
    switch (command) {
    case TELNET_WILL:
        return "WILL";
    case TELNET_WONT:
        return "WONT";
    case TELNET_DO:
        return "DO";
    default:
        return "DONT";
    }
}

// Negotiations both ways: the far side's as libtelnet reports them, ours as
// the three bytes libtelnet sends for each.
void trace_negotiation(TelnetLink& link, const telnet_event_t& event) {
    if (!link.trace || !trace_on(*link.trace))
        return;
    if (event.type == TELNET_EV_SEND) {
        const auto* b = reinterpret_cast<const unsigned char*>(event.data.buffer);
        if (event.data.size == 3 && b[0] == TELNET_IAC && b[1] >= TELNET_WILL &&
            b[1] <= TELNET_DONT)
            trace_line(*link.trace, "telnet: we say %s %s", negotiation_word(b[1]),
                       trace_telnet_option(b[2]).c_str());
        return;
    }
    unsigned char command = event.type == TELNET_EV_WILL   ? TELNET_WILL
                            : event.type == TELNET_EV_WONT ? TELNET_WONT
                            : event.type == TELNET_EV_DO   ? TELNET_DO
                                                           : TELNET_DONT;
    trace_line(*link.trace, "telnet: far side says %s %s", negotiation_word(command),
               trace_telnet_option(event.neg.telopt).c_str());
}

// Whether the far side's question may still be answered this call.
bool may_answer(TelnetLink& link) {
    if (link.terminal_answers >= terminal_answers_most)
        return false;
    ++link.terminal_answers;
    return true;
}

// Our window size, as the far side's NAWS wants it: width and height, two
// bytes each (libtelnet doubles a 255 among them).
void send_window_size(TelnetLink& link) {
    if (!link.window_size_on || link.terminal.cols <= 0 || link.terminal.rows <= 0)
        return;
    int cols = std::min(link.terminal.cols, 0xFFFF), rows = std::min(link.terminal.rows, 0xFFFF);
    const char size[4] = {static_cast<char>(cols >> 8), static_cast<char>(cols & 0xFF),
                          static_cast<char>(rows >> 8), static_cast<char>(rows & 0xFF)};
    telnet_subnegotiation(link.telnet.get(), TELNET_TELOPT_NAWS, size, sizeof size);
    if (link.trace)
        trace_line(*link.trace, "telnet: we tell window size %dx%d", cols, rows);
}

// The far side asks for the terminal type (again, while it cycles through
// the list a client may have): always the one name.
void send_terminal_type(TelnetLink& link) {
    std::string type = link.terminal.type.empty() ? "unknown" : link.terminal.type;
    type.resize(std::min(type.size(), terminal_name_most));
    telnet_ttype_is(link.telnet.get(), type.c_str());
    if (link.trace)
        trace_line(*link.trace, "telnet: we tell terminal type %s", type.c_str());
}

void on_event(telnet_t*, telnet_event_t* event, void* user) {
    TelnetLink& link = *static_cast<TelnetLink*>(user);
    // Once the protocol has failed, libtelnet may still go on with the
    // rest of what it was given (inflating it, say): none of it is taken.
    if (link.failed)
        return;
    if (link.fed_end)
        link.between_commands = reaches_fed_end(link, *event);
    switch (event->type) {
    case TELNET_EV_DATA:
        to_port_data(link, reinterpret_cast<const unsigned char*>(event->data.buffer),
                     event->data.size);
        break;
    case TELNET_EV_SEND:
        link.to_net->append(event->data.buffer, event->data.size);
        trace_negotiation(link, *event);
        break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
        trace_negotiation(link, *event);
        if (event->neg.telopt == TELNET_TELOPT_BINARY)
            link.binary_in = event->type == TELNET_EV_WILL;
        break;
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
        trace_negotiation(link, *event);
        if (event->neg.telopt == TELNET_TELOPT_BINARY)
            link.binary_out = event->type == TELNET_EV_DO;
        if (event->neg.telopt == TELNET_TELOPT_NAWS) {
            link.window_size_on = event->type == TELNET_EV_DO;
            if (link.window_size_on && may_answer(link))
                send_window_size(link);
        }
        break;
    case TELNET_EV_TTYPE:
        if (event->ttype.cmd == TELNET_TTYPE_SEND && may_answer(link))
            send_terminal_type(link);
        break;
    case TELNET_EV_ERROR:
        if (link.trace)
            trace_line(*link.trace, "telnet: protocol error: %s", event->error.msg);
        link.failed = true;
        break;
    case TELNET_EV_COMPRESS:
        // libtelnet starts inflating on a far side's compression start even
        // though we refused the option; such a far side is not followed.
        if (event->compress.state) {
            if (link.trace)
                trace_line(*link.trace, "telnet: the far side starts compression unasked");
            link.failed = true;
        }
        break;
    default:
        // Warnings, commands and sub-negotiations of options we refused:
        // nothing to do.
        break;
    }
}

} // namespace

void TelnetFree::operator()(telnet_t* telnet) const {
    telnet_free(telnet);
}

int telnet_link_start(TelnetLink& link, ByteQueue& to_port, ByteQueue& to_net, ModemTrace* trace) {
    link = TelnetLink{};
    link.to_port = &to_port;
    link.to_net = &to_net;
    link.trace = trace;
    link.telnet.reset(telnet_init(telnet_options, on_event, 0, &link));
    if (!link.telnet)
        return -1;
    telnet_negotiate(link.telnet.get(), TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(link.telnet.get(), TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(link.telnet.get(), TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(link.telnet.get(), TELNET_DO, TELNET_TELOPT_SGA);
    return 0;
}

void telnet_link_stop(TelnetLink& link) {
    link.telnet.reset();
}

void telnet_link_receive(TelnetLink& link, const unsigned char* data, std::size_t size) {
    if (!link.telnet || link.failed || size == 0)
        return;
    // A flood of data holds no IAC: it goes to the computer as it came,
    // and libtelnet sees only the stretch from the first command on.
    std::size_t plain = 0;
    if (link.between_commands) {
        const void* iac = std::memchr(data, TELNET_IAC, size);
        plain =
            iac ? static_cast<std::size_t>(static_cast<const unsigned char*>(iac) - data) : size;
        to_port_data(link, data, plain);
    }
    if (plain == size)
        return;
    link.fed_begin = data + plain;
    link.fed_end = data + size;
    link.between_commands = false; // until libtelnet's data reaches the end
    telnet_recv(link.telnet.get(), reinterpret_cast<const char*>(data + plain), size - plain);
    link.fed_begin = link.fed_end = nullptr;
}

void telnet_link_send(TelnetLink& link, const unsigned char* data, std::size_t size) {
    if (!link.telnet || link.failed)
        return;
    if (link.binary_out) {
        telnet_send(link.telnet.get(), reinterpret_cast<const char*>(data), size);
        return;
    }
    // Without binary a lone CR goes out as CR NUL.
    std::size_t from = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != '\r' || (i + 1 < size && data[i + 1] == '\n'))
            continue;
        static const char cr_nul[] = {'\r', 0};
        telnet_send(link.telnet.get(), reinterpret_cast<const char*>(data + from), i - from);
        telnet_send(link.telnet.get(), cr_nul, 2);
        from = i + 1;
    }
    telnet_send(link.telnet.get(), reinterpret_cast<const char*>(data + from), size - from);
}

void telnet_link_describe(TelnetLink& link, const port::TerminalDescription& terminal) {
    bool resized = terminal.cols != link.terminal.cols || terminal.rows != link.terminal.rows;
    link.terminal = terminal;
    if (link.telnet && !link.failed && resized)
        send_window_size(link);
}

void telnet_link_break(TelnetLink& link) {
    if (link.telnet && !link.failed)
        telnet_iac(link.telnet.get(), TELNET_BREAK);
}

} // namespace netmodem
