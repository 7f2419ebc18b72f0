// The session of a batch transfer: line, received bytes, progress, ending.
#include "serial/private/batch_session.hpp"

#include "host/clock.hpp"
#include "serial/private/transfer_line.hpp"
#include "serial/zmodem_frame.hpp"

#include <glob.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace serial {

namespace {

BatchSession session;

constexpr const char* message_texts[] = {
    "Transfer complete",         "Terminated by user",
    "Cancel Received",           "No answer from the far end",
    "Retries exhausted",         "Problem writing disk file",
    "Problem reading disk file", "Problem Reading/Writing to comm port",
};

constexpr int report_interval_ms = 250;
// How long a wait for data goes at most before it looks at the caller's
// keys, for callers whose keys the driver's wait does not see.
constexpr int key_look_ms = 100;
constexpr int quiet_ms = 500;
constexpr int drain_limit_ms = 5000;

// What the far end still sends after a transfer broke off (the rest of a
// stream, its own cancel) is dropped until the line falls quiet, so that it
// does not pour into the terminal as text.
void drain_until_quiet() {
    std::int64_t give_up = host::monotonic_ms() + drain_limit_ms;
    session.in_pos = session.in_len = 0;
    unsigned char scratch[4096];
    while (host::monotonic_ms() < give_up &&
           serial_read_some(scratch, sizeof scratch, quiet_ms) > 0) {
    }
}

} // namespace

const char* batch_message_text(int message) {
    constexpr int count = sizeof message_texts / sizeof message_texts[0];
    return message >= 0 && message < count ? message_texts[message] : "";
}

BatchSession& batch_session() {
    return session;
}

void batch_reset() {
    session.caller = nullptr;
    session.mode = DialerMode::command_menu;
    session.line_switched = false;
    session.in_pos = session.in_len = 0;
    session.retries = 0;
    session.files_ok = session.files_failed = 0;
    session.user_cancelled = false;
}

void run_batch(const TransferCaller& caller, DialerMode mode, const TransferTable& table,
               TransferAction end_action, bool receiving) {
    batch_reset();
    session.caller = &caller;
    session.mode = mode;
    transfer_line_begin(caller.port, &session.saved_line);
    session.line_switched = true;
    // What came before a receive belongs to no frame of it; a sender that
    // is ready says so again. A receiver's request that already waits is
    // what a sender starts with.
    if (receiving)
        batch_discard_input();
    // Once a wait has taken Esc, the engine reads no more keys: the end
    // action runs next, and keys typed after Esc are the terminal's.
    TransferCaller engine_caller = caller;
    engine_caller.key_waiting = [] {
        return session.user_cancelled ? 0 : session.caller->key_waiting();
    };
    run_transfer_table(engine_caller,
                       TableRun{&table, 0, mode, end_action, batch_terminated, batch_comm_problem});
    session.caller = nullptr;
}

void batch_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    transfer_vprint(*session.caller, format, args);
    va_end(args);
}

int batch_close(int message, char direction) {
    if (session.user_cancelled)
        message = batch_terminated;
    if (message != batch_complete && message != batch_cancelled)
        batch_send(zmodem_cancel_sequence, sizeof zmodem_cancel_sequence);
    if (message != batch_complete)
        drain_until_quiet();
    if (session.line_switched) {
        transfer_line_end(session.caller->port, session.saved_line);
        session.line_switched = false;
    }
    batch_print("\a\r\n%c%c *** Ending Transfer.  %s.\r\n", direction, direction,
                batch_message_text(message));
    *session.caller->dialer_mode = DialerMode::command_menu;
    return 3;
}

int batch_fill(int timeout_ms) {
    if (session.in_pos < session.in_len)
        return static_cast<int>(session.in_len - session.in_pos);
    session.in_pos = session.in_len = 0;
    std::int64_t deadline = host::monotonic_ms() + timeout_ms;
    for (;;) {
        int got = serial_read_some(session.in, batch_input_size, 0);
        if (got != 0) {
            if (got > 0)
                session.in_len = static_cast<std::size_t>(got);
            return got;
        }
        // Waiting, the keys stay live: Esc ends the transfer at once.
        if (session.caller->key_waiting()) {
            if ((session.caller->read_key() & 0xFF) == 27) {
                session.user_cancelled = true;
                return -2;
            }
            continue;
        }
        int left = static_cast<int>(deadline - host::monotonic_ms());
        if (left <= 0)
            return 0;
        serial_wait_key_or_data(left < key_look_ms ? left : key_look_ms);
    }
}

int batch_get_byte(unsigned char* byte, int timeout_ms) {
    int waiting = batch_fill(timeout_ms);
    if (waiting <= 0)
        return waiting < 0 ? -1 : 1;
    *byte = session.in[session.in_pos++];
    return 0;
}

int batch_get_bytes(unsigned char* bytes, int size, int timeout_ms) {
    int got = 0;
    while (got < size) {
        int waiting = batch_fill(timeout_ms);
        if (waiting <= 0)
            return waiting < 0 ? -1 : 1;
        int run = std::min(waiting, size - got);
        std::memcpy(bytes + got, session.in + session.in_pos, static_cast<std::size_t>(run));
        session.in_pos += static_cast<std::size_t>(run);
        got += run;
    }
    return 0;
}

void batch_discard_input() {
    session.in_pos = session.in_len = 0;
    serial_flush();
}

int batch_send(const void* bytes, std::size_t size) {
    return serial_write(bytes, static_cast<int>(size)) == 0 ? 0 : -1;
}

void batch_file_start(const std::string& name, long long size, long long position, bool sending) {
    session.shown_name = name;
    session.progress = TransferProgress{};
    session.progress.name = session.shown_name.c_str();
    session.progress.size = size;
    session.progress.position = position;
    session.progress.start_position = position;
    session.progress.sending = sending;
    session.started_ms = host::monotonic_ms();
    session.reported_ms = session.started_ms;
    if (session.caller->progress)
        session.caller->progress(session.progress);
}

void batch_file_moved(long long position) {
    session.progress.position = position;
    std::int64_t now = host::monotonic_ms();
    if (now - session.reported_ms < report_interval_ms)
        return;
    session.reported_ms = now;
    session.progress.elapsed_ms = now - session.started_ms;
    if (session.caller->progress)
        session.caller->progress(session.progress);
}

void batch_file_done(const char* result, bool ok) {
    session.progress.elapsed_ms = host::monotonic_ms() - session.started_ms;
    if (ok)
        ++session.files_ok;
    else
        ++session.files_failed;
    if (session.caller->file_done)
        session.caller->file_done(session.progress, result);
}

std::vector<std::string> expand_file_names(const std::string& line) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string::npos)
            end = line.size();
        std::string word = line.substr(start, end - start);
        at = end;
        glob_t found{};
        if (::glob(word.c_str(), GLOB_NOCHECK, nullptr, &found) == 0) {
            for (std::size_t i = 0; i < found.gl_pathc; ++i)
                names.emplace_back(found.gl_pathv[i]);
        } else {
            names.push_back(word);
        }
        ::globfree(&found);
    }
    return names;
}

} // namespace serial
