// The YModem and XModem-1K senders: 1024-byte blocks (128-byte ones for a
// short end, and all through for a receiver that asks for checksums), each
// answered before the next goes. YModem names each file in a block 0 and
// ends the batch with an empty one; XModem-1K sends each file to a receiver
// started for it.
#include "serial/private/batch_file_info.hpp"
#include "serial/private/batch_senders.hpp"
#include "serial/private/block_transfer.hpp"
#include "serial/private/send_queue.hpp"

#include <unistd.h>

#include <cstring>

namespace serial {

namespace {

// Limits how often one file's EOT is sent, apart from the retry count of the session.
constexpr int eot_tries = 10;

// What must outlast one table step, since the actions receive only an int. There is one instance,
// so one batch can run at a time. The block number is a single byte and wraps from 255 to 0.
struct BlockSender {
    bool ymodem = true;
    SendQueue queue;
    bool crc = true;
    std::uint8_t number = 1;
    long long position = 0;
    unsigned char data[xmodem_1k_data_size];
};
BlockSender sender;

// Each group of results starts again at 0, so a value has meaning only together with the state
// whose rows list it.
enum { start_ready, start_again, start_cancelled, start_no_retries, start_lost };

// The receiver's request: "C" for CRC-16, NAK for checksums.
int await_start(int) {
    BatchSession& s = batch_session();
    // A timeout and a stray byte both cost a try, and a valid request clears the count. Esc comes
    // back as start_lost, but batch_close then reports it as terminated by the user.
    if (++s.retries > batch_retry_limit)
        return start_no_retries;
    unsigned char byte = 0;
    int got = batch_get_byte(&byte, batch_timeout_ms);
    if (got != 0)
        return got < 0 ? start_lost : start_again;
    if (byte == xmodem_can)
        return start_cancelled;
    if (byte != xmodem_crc_start && byte != xmodem_nak)
        return start_again;
    // This also sets the largest data block: 1024 bytes with CRC, 128 with checksums. It is
    // decided anew at each request, including the one after block 0.
    sender.crc = byte == xmodem_crc_start;
    s.retries = 0;
    return start_ready;
}

enum { open_data, open_header_sent, open_batch_done, open_refused, open_cancelled, open_lost };

// The next file; for YModem its block 0 (or the empty one that ends the
// batch), answered by the receiver.
int open_file(int) {
    // A file already open means block 0 was refused and is sent again, so the queue and the
    // position stay as they are.
    if (!sender.queue.file_open) {
        if (!send_queue_open_next(sender.queue)) {
            if (!sender.ymodem)
                return open_batch_done;
            // With size 0 nothing is taken from sender.data. The block is 128 zero bytes, and its
            // empty name tells the receiver that no file follows.
            int answer = send_block(sender.data, 0, xmodem_data_size, 0, sender.crc, 0);
            return answer == 0 ? open_batch_done : answer == 2 ? open_cancelled : open_lost;
        }
        sender.position = 0;
        sender.number = 1;
        batch_file_start(sender.queue.file.name, sender.queue.file.size, 0, true);
        if (!sender.ymodem)
            return open_data;
    }
    std::string info = file_info_for(sender.queue.file.name, sender.queue.file.size,
                                     sender.queue.file.mtime, sender.queue.file.mode, 0, 0);
    // A 100-byte header goes in a 128-byte block with 28 zeros, a 200-byte one in a 1024-byte
    // block with 824. Cutting anything longer keeps the fill length in send_block from going
    // negative.
    int size = info.size() <= xmodem_data_size ? xmodem_data_size : xmodem_1k_data_size;
    if (info.size() > static_cast<std::size_t>(size))
        info.resize(static_cast<std::size_t>(size));
    int answer = send_block(reinterpret_cast<const unsigned char*>(info.data()),
                            static_cast<int>(info.size()), size, 0, sender.crc, 0);
    if (answer < 0)
        return open_lost;
    if (answer == 2)
        return open_cancelled;
    // State 2 repeats open_file without passing through await_start, so refusals of one block 0
    // add up until the limit.
    if (answer == 1)
        return ++batch_session().retries > batch_retry_limit ? open_cancelled : open_refused;
    return open_header_sent;
}

enum {
    block_sent,
    block_at_eof,
    block_again,
    block_cancelled,
    block_no_retries,
    block_not_read,
    block_lost
};

int send_next_block(int) {
    BatchSession& s = batch_session();
    int wanted = sender.crc ? xmodem_1k_data_size : xmodem_data_size;
    // Reading at an explicit position makes a repeat simple: the position moves only after an ACK,
    // so a refused block is read again from the same place.
    ssize_t n = ::pread(sender.queue.file.fd, sender.data, static_cast<std::size_t>(wanted),
                        sender.position);
    if (n < 0)
        return block_not_read;
    if (n == 0) // short of the length offered: the file was cut since it was opened
        return sender.position < sender.queue.file.size ? block_not_read : block_at_eof;
    // With CRC, a file of 1100 bytes goes as 1024 bytes and then 76 in a 128-byte block with 52
    // fill bytes. A rest of 500 still takes a 1024-byte block.
    int size = n > xmodem_data_size ? xmodem_1k_data_size : xmodem_data_size;
    int answer =
        send_block(sender.data, static_cast<int>(n), size, sender.number, sender.crc, cpm_eof);
    if (answer < 0)
        return block_lost;
    if (answer == 2)
        return block_cancelled;
    if (answer == 1)
        return ++s.retries > batch_retry_limit ? block_no_retries : block_again;
    // Retries are counted per block, not per file.
    s.retries = 0;
    // Counts the bytes read, not the block size, so the fill never enters the position or the
    // progress.
    sender.position += n;
    ++sender.number;
    batch_file_moved(sender.position);
    return block_sent;
}

enum { eot_more_files, eot_last_file, eot_cancelled, eot_lost };

// EOT until it is ACKed; for YModem, and for more files, the receiver then
// asks again.
int send_eot(int) {
    unsigned char eot = xmodem_eot;
    for (int i = 0; i < eot_tries; ++i) {
        // Clears old answers before each EOT, so that a late ACK for a data block is not taken for
        // this one.
        batch_discard_input();
        if (batch_send(&eot, 1) != 0)
            return eot_lost;
        unsigned char answer = 0;
        int got = batch_get_byte(&answer, batch_timeout_ms);
        if (got < 0)
            return eot_lost;
        if (got == 0 && answer == xmodem_can)
            return eot_cancelled;
        if (got == 0 && answer == xmodem_ack)
            break;
    }
    send_queue_close(sender.queue, "sent", true);
    bool more = send_queue_files_left(sender.queue) > 0;
    // YModem returns to state 1 even with no file left, because open_file must still send the
    // empty block 0.
    return sender.ymodem || more ? eot_more_files : eot_last_file;
}

// Every row that ends the batch comes here, as does the end action given to run_batch.
int sender_end(int message) {
    send_queue_close(sender.queue, "broken off", false);
    return batch_close(message, '>');
}

// Each row holds a state, a result, a label, the action to run, its argument and the next state,
// where that action's result is looked up. A YModem batch of one file passes through states 1, 2,
// 3, 4 (once per block), 5, then 1 and 2 again for the empty block 0. XModem-1K goes from 2
// straight to 4. A new result value needs a row in each state that can receive it.
constexpr TransferRow sender_rows[] = {
    {0, 0, "start", await_start, 0, 1},
    {1, start_ready, "receiver ready", open_file, 0, 2},
    {1, start_again, "no request yet", await_start, 0, 1},
    {1, start_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {1, start_no_retries, "no retries", sender_end, batch_no_answer, transfer_end},
    {1, start_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {2, open_data, "file open", send_next_block, 0, 4},
    {2, open_header_sent, "block 0 taken", await_start, 0, 3},
    {2, open_batch_done, "all sent", sender_end, batch_complete, transfer_end},
    {2, open_refused, "block 0 again", open_file, 0, 2},
    {2, open_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {2, open_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {3, start_ready, "data wanted", send_next_block, 0, 4},
    {3, start_again, "no request yet", await_start, 0, 3},
    {3, start_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {3, start_no_retries, "no retries", sender_end, batch_no_answer, transfer_end},
    {3, start_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {4, block_sent, "block ACKed", send_next_block, 0, 4},
    {4, block_at_eof, "file end", send_eot, 0, 5},
    {4, block_again, "block again", send_next_block, 0, 4},
    {4, block_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {4, block_no_retries, "no retries", sender_end, batch_retries, transfer_end},
    {4, block_not_read, "bad disk?", sender_end, batch_read_problem, transfer_end},
    {4, block_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {5, eot_more_files, "next file", await_start, 0, 1},
    {5, eot_last_file, "all sent", sender_end, batch_complete, transfer_end},
    {5, eot_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {5, eot_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
};

constexpr TransferTable sender_table{sender_rows, sizeof sender_rows / sizeof sender_rows[0]};

} // namespace

// The queue and the protocol must be set before run_batch, which works through the whole table.
// The return value is 0 however the batch ended; batch_close prints the outcome.
int block_send_files(const TransferCaller& caller, bool ymodem,
                     const std::vector<std::string>& paths) {
    send_queue_start(sender.queue, paths);
    sender.ymodem = ymodem;
    caller.print(ymodem ? "\r\n\r\n>> YModem send.  Press Escape to cancel.\r\n"
                        : "\r\n\r\n>> XModem-1K send.  Press Escape to cancel.\r\n");
    run_batch(caller, DialerMode::batch_send, sender_table, sender_end, false);
    return 0;
}

// An overload beside the batch_send that writes raw bytes to the line. Any protocol other than
// ZModem and YModem goes out as XModem-1K.
int batch_send(const TransferCaller& caller, BatchProtocol protocol,
               const std::vector<std::string>& paths) {
    if (protocol == BatchProtocol::zmodem)
        return zmodem_send_files(caller, paths);
    return block_send_files(caller, protocol == BatchProtocol::ymodem, paths);
}

} // namespace serial
