// What the XModem sender and receiver share: the transfer-table engine, the
// ending messages, the module state and the line setting for a transfer.
#pragma once

#include "dos/dos_file.hpp"
#include "serial/private/transfer_table.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "serial/xmodem_packet.hpp"

#include <cstdint>
#include <string>

namespace serial {

// One transfer from its first lines to its end: the two lines, the prompt
// (whose outcome starts the table), then the table from state 0 while
// *dialer_mode is mode. Between actions a waiting key is read: Esc runs
// end_action with "Terminated by user", other keys are dropped.
struct TransferSetup {
    const char* cancel_line;
    const char* wait_line;
    TransferAction prompt;
    const TransferTable* table;
    DialerMode mode;
    TransferAction end_action;
};
int run_transfer(const XmodemCaller& caller, const TransferSetup& setup);

// The arguments of the end actions.
enum TransferMessage : int {
    message_terminated,
    message_cancelled,
    message_no_start,
    message_read_problem,
    message_success,
    message_retries,
    message_comm_problem,
    message_write_problem,
};
const char* transfer_message_text(int message);

struct SenderState {
    dos::DosFile file;
    bool file_open = false;
    char name[xmodem_name_capacity + 1] = {};
    unsigned char awaited = xmodem_crc_start;
    int switch_counter = 2; // kept from one transfer to the next
    int start_retries = 10;
    int block_retries = 5;
    std::uint8_t block_number = 1;
    long long shown_count = 1;
    LineSetting saved_line{0, 0};
    unsigned char packet[xmodem_packet_size_crc] = {};
};

struct ReceiverState {
    dos::DosFile file;
    bool file_open = false;
    char name[xmodem_name_capacity + 1] = {};
    std::string path; // where the file was created, for deleting a partial one
    bool first_block = true;
    int retries = 10;
    unsigned long long expected_block = 1; // compared modulo 256
    unsigned char last_byte = 0;
    LineSetting saved_line{0, 0};
    // Block number, complement, up to 1024 data bytes and the CRC.
    unsigned char body[xmodem_1k_data_size + 4] = {};
    unsigned char scratch[xmodem_packet_size_sum] = {};
};

struct XmodemState {
    bool crc_mode = true; // the sender's choice is the receiver's start too
    SenderState sender;
    ReceiverState receiver;
    const XmodemCaller* caller = nullptr;
    int count_width = 4; // characters of the block count shown last
};

XmodemState& xmodem_state();
inline const XmodemCaller& xmodem_caller() {
    return *xmodem_state().caller;
}
// printf into the caller's current window.
void xmodem_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the block count over the one shown last, at least four wide; a
// count past 9999 is backed over whole, so it stays in its place.
void xmodem_show_count(long long count);
// Reads a file name of at most 24 characters into name; false for an empty
// name or Esc.
bool xmodem_ask_name(const char* prompt, char* name);

// Tells the peer the transfer is over: two CANs, since a single one is taken
// for line noise by many peers.
void xmodem_send_cancel();

// Keeps the line setting in *saved and switches the line to 8 data bits, no
// parity; and back, once what was sent has left the line.
void xmodem_line_for_transfer(LineSetting* saved);
void xmodem_line_restore(const LineSetting& saved);
// The current speed for the waits that depend on it (1200 when unknown).
long xmodem_line_speed();

} // namespace serial
