// The telnet side of a connection: 8-bit clean (binary both ways and
// suppress-go-ahead asked for, echo left to the far side), the terminal's
// type and window size told when the far side asks, everything else
// refused; 0xFF doubled on the way out and undone on the way in. The
// protocol and option negotiation are libtelnet's.
#pragma once

#include "netmodem/private/queue.hpp"
#include "port/line_device.hpp"

#include <cstddef>
#include <memory>

struct telnet_t;

namespace netmodem {

struct TelnetFree {
    void operator()(telnet_t* telnet) const;
};

// One connection's protocol state. libtelnet calls back with the link's
// address, so a link that has started stays where it is.
struct ModemTrace;

struct TelnetLink {
    std::unique_ptr<telnet_t, TelnetFree> telnet;
    ModemTrace* trace = nullptr;        // where negotiation is traced, if anywhere
    ByteQueue* to_port = nullptr;       // data for the computer
    ByteQueue* to_net = nullptr;        // bytes for the far side
    bool binary_out = false;            // the far side agreed to our binary
    bool binary_in = false;             // the far side sends binary
    bool cr_in = false;                 // the last byte in was a CR (NVT CR NUL)
    bool failed = false;                // the protocol state cannot go on
    port::TerminalDescription terminal; // what the far side is told
    bool window_size_on = false;        // the far side asked for our window size
    int terminal_answers = 0;           // answers given to its questions about it
    // libtelnet is between commands, so bytes up to the next IAC are plain
    // data and need not pass through it.
    bool between_commands = true;
    // What libtelnet is being given, while it is.
    const unsigned char* fed_begin = nullptr;
    const unsigned char* fed_end = nullptr;
};

// Starts the protocol and sends our offers. 0, or -1 when libtelnet cannot.
int telnet_link_start(TelnetLink& link, ByteQueue& to_port, ByteQueue& to_net,
                      ModemTrace* trace = nullptr);
void telnet_link_stop(TelnetLink& link);
// The far side's questions about the terminal (its type, its window size)
// are answered this many times a call at most, so that their answers, of
// at most terminal_answer_bytes in all, cannot be made to flood the queue.
inline constexpr int terminal_answers_most = 16;
inline constexpr std::size_t terminal_name_most = 40; // the longest a type is told
inline constexpr std::size_t terminal_answer_bytes =
    terminal_answers_most * (6 + terminal_name_most + 15);

// Bytes from the far side: data into to_port, replies into to_net. Each
// grows by at most 2 * size + 3 bytes (the 3 for a command begun in an
// earlier read); the replies besides by the terminal's answers.
void telnet_link_receive(TelnetLink& link, const unsigned char* data, std::size_t size);
// Data from the computer for the far side, into to_net: at most 2 * size
// bytes.
void telnet_link_send(TelnetLink& link, const unsigned char* data, std::size_t size);
// The telnet BREAK command.
void telnet_link_break(TelnetLink& link);
// The user's terminal: its type for the far side's next question, its size
// sent at once when the far side follows it.
void telnet_link_describe(TelnetLink& link, const port::TerminalDescription& terminal);

} // namespace netmodem
