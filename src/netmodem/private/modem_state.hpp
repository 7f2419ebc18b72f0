// One built-in modem: its command state, its call and the thread that
// serves them.
#pragma once

#include "host/unique_fd.hpp"
#include "netmodem/net_modem.hpp"
#include "netmodem/private/commands.hpp"
#include "netmodem/private/network.hpp"
#include "netmodem/private/phonebook.hpp"
#include "netmodem/private/queue.hpp"
#include "netmodem/private/telnet.hpp"
#include "netmodem/private/trace.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace netmodem {

enum class ModemMode {
    command,        // taking AT commands (a call may be held)
    dialing,        // resolving or connecting
    waiting_answer, // ATA with no call yet: waiting S7 seconds for one
    online,         // data passes between the computer and the far side
};

struct NetModem {
    ModemSettings settings;
    ModemTrace trace;
    host::UniqueFd master;  // the pseudo-terminal side the port's computer talks to
    host::UniqueFd control; // read end of the control pipe
    host::UniqueFd control_write;
    host::UniqueFd listener;
    bool listen_telnet = true;
    std::thread thread;

    ModemRegisters registers{};
    CommandCollector collector;
    ModemMode mode = ModemMode::command;
    bool dtr = true;
    bool port_gone = false;
    bool wait_failing = false; // the thread's own wait fails (traced once)
    bool book_problem_told = false;

    // The call: connected (link) or coming in (ringing).
    host::UniqueFd link;
    bool link_telnet = false;
    TelnetLink telnet;
    host::UniqueFd ringing;
    std::int64_t next_ring = 0;

    // Dialing.
    std::shared_ptr<ResolveJob> resolving;
    const struct addrinfo* next_address = nullptr;
    host::UniqueFd connecting;
    bool refused = false;
    DialTarget target;
    std::int64_t give_up_at = 0;

    // The escape sequence: pluses seen and when the line was last quiet.
    int pluses = 0;
    std::int64_t last_byte_at = 0;
    std::int64_t escape_at = 0;

    ByteQueue to_port;
    ByteQueue to_net;
    PhoneBook book;

    // The user's terminal as the port last described it: set by the
    // computer's side under the lock, taken by the thread when told.
    std::mutex terminal_lock;
    port::TerminalDescription described;
};

// What the modem's thread calls (net_modem_calls.cpp). Results go into
// to_port, bytes for the far side into to_net.
void modem_port_bytes(NetModem& m, const unsigned char* data, std::size_t size);
void modem_take_call(NetModem& m);         // a call on the listening socket
void modem_resolved(NetModem& m);          // the resolver signalled its answer
void modem_connected(NetModem& m);         // the connect under way is done
void modem_timers(NetModem& m);            // guard time, rings, time-outs
int modem_next_timeout(const NetModem& m); // real ms to the next, or -1
bool modem_drop_call(NetModem& m);         // true when a call was held
void modem_stop_dialing(NetModem& m);
void modem_end_call(NetModem& m, ModemResult result);

} // namespace netmodem
