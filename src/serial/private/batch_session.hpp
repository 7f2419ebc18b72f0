// What the batch transfers (ZModem, YModem, XModem-1K) share while one
// runs: the caller, the line's setting, the received bytes not yet taken,
// the file on its way and its progress, and the ending messages.
#pragma once

#include "serial/file_transfers.hpp"
#include "serial/private/transfer_table.hpp"
#include "serial/serial_port.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace serial {

// The arguments of the end actions.
enum BatchMessage : int {
    batch_complete,
    batch_terminated,
    batch_cancelled,
    batch_no_answer,
    batch_retries,
    batch_write_problem,
    batch_read_problem,
    batch_comm_problem,
};
const char* batch_message_text(int message);

inline constexpr int batch_input_size = 16384;
inline constexpr int batch_retry_limit = 10;
inline constexpr int batch_timeout_ms = 10000;

struct BatchSession {
    const TransferCaller* caller = nullptr;
    DialerMode mode = DialerMode::command_menu;
    LineSetting saved_line{0, 0};
    bool line_switched = false;
    // Received and not yet taken.
    unsigned char in[batch_input_size];
    std::size_t in_pos = 0;
    std::size_t in_len = 0;
    // The file on its way.
    std::string shown_name;
    TransferProgress progress;
    std::int64_t started_ms = 0;
    std::int64_t reported_ms = 0;
    int retries = 0;
    bool user_cancelled = false; // Esc came while the transfer waited
    int files_ok = 0;
    int files_failed = 0;
};

BatchSession& batch_session();

// Runs the table: the line switched to 8N1 for its length and put back at
// its end; the session's counts start empty, and so does the line's input
// for a receive.
void run_batch(const TransferCaller& caller, DialerMode mode, const TransferTable& table,
               TransferAction end_action, bool receiving);
void batch_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Ends the run: Esc pressed during a wait makes any ending the user's; a
// run broken off on this end tells the far end so (the cancel sequence);
// then the closing line with the message, the line's setting put back, the
// mode set to 0. Returns 3, which no row reads.
int batch_close(int message, char direction);

// Makes sure received bytes wait in the session: the count waiting, 0 when
// none came within the time, -1 when the line is lost, -2 when Esc was
// pressed meanwhile (other keys are dropped).
int batch_fill(int timeout_ms);
// One received byte: 0 got it, 1 none within the time, -1 the line is lost
// or Esc was pressed.
int batch_get_byte(unsigned char* byte, int timeout_ms);
// Reads exactly size bytes, each within the time: 0, 1 or -1 as above.
int batch_get_bytes(unsigned char* bytes, int size, int timeout_ms);
// Drops what was received and not taken, the kernel's too.
void batch_discard_input();
// 0 sent, -1 the line took nothing for a second or was lost.
int batch_send(const void* bytes, std::size_t size);
inline int batch_send(const std::string& bytes) {
    return batch_send(bytes.data(), bytes.size());
}

// The progress of the file on its way, for the caller to show: the start
// of a file, bytes moved (reported a few times a second) and its end.
void batch_file_start(const std::string& name, long long size, long long position, bool sending);
void batch_file_moved(long long position);
void batch_file_done(const char* result, bool ok);

} // namespace serial
