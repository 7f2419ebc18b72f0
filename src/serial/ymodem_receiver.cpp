// The YModem receiver: each file's block 0 names it and gives its length;
// its blocks of 128 or 1024 bytes follow, then EOT; an empty block 0 ends
// the batch. Files go into the download folder, never over another.
#include "serial/private/batch_file_info.hpp"
#include "serial/private/block_transfer.hpp"

#include "serial/download_file.hpp"

namespace serial {

namespace {

// A request and its wait take up to 3 s, and request gives up once 20 are spent, so a silent
// sender is asked for about a minute.
constexpr int request_interval_ms = 3000;
constexpr int request_tries = 20;

// Shared by the row functions, which hand each other only a result code. A block's first byte is
// read apart from the rest, so body starts at the two block number bytes; the data lies at body +
// 2 and two CRC bytes follow it.
struct YmodemReceiver {
    DownloadFile file;
    bool file_open = false;
    // Eight bits wide like the number in the block, so after 255 it goes on at 0.
    std::uint8_t expected = 0;
    int data_size = 0; // of the block whose first byte came
    unsigned char body[xmodem_1k_data_size + 4];
};
YmodemReceiver receiver;

int send_control(unsigned char control) {
    return batch_send(&control, 1);
}

enum { first_block, first_eot, first_again, first_cancelled, first_no_retries, first_lost };

// The first byte of a block: SOH or STX, EOT, CAN; anything else is noise.
int classify_first(unsigned char byte) {
    // Kept for take_header_block and take_block, which read the rest of the block at this size.
    receiver.data_size = block_data_size(byte);
    if (receiver.data_size > 0)
        return first_block;
    if (byte == xmodem_eot)
        return first_eot;
    return byte == xmodem_can ? first_cancelled : first_again;
}

enum RequestArgument { request_block_0, request_data };

// Asks for a file's block 0 (or its data) with "C", every few seconds
// until the sender answers. An EOT answers a request for data only (the
// file is empty).
int request(int argument) {
    BatchSession& s = batch_session();
    // Counted before sending, so the call that goes over the limit sends nothing. A bad block 0
    // leads back here without a reset and draws on the same tries as silence does.
    if (++s.retries > request_tries)
        return first_no_retries;
    if (send_control(xmodem_crc_start) != 0)
        return first_lost;
    unsigned char byte = 0;
    int got = batch_get_byte(&byte, request_interval_ms);
    if (got != 0)
        return got < 0 ? first_lost : first_again;
    int kind = classify_first(byte);
    // State 1 of the table has no row for first_eot: with no file open there is nothing to finish,
    // so an EOT there, such as a repeat of the last file's, only leads to another "C".
    return kind == first_eot && argument == request_block_0 ? first_again : kind;
}

enum { header_file, header_batch_end, header_bad, header_not_created };

// Block 0: the file's name and length, or an empty name for the batch's end.
int take_header_block(int) {
    int verdict = read_block_body(receiver.body, receiver.data_size, true, 0);
    // No NAK is sent for a bad block 0: header_bad leads back to request, whose "C" asks for it
    // again.
    if (verdict != packet_new) {
        drain_line();
        return header_bad;
    }
    OfferedFile offered;
    if (!parse_file_info(receiver.body + 2, static_cast<std::size_t>(receiver.data_size), &offered))
        return header_bad;
    if (offered.name.empty()) {
        send_control(xmodem_ack);
        return header_batch_end;
    }
    std::string error;
    if (download_open(receiver.file, batch_session().caller->download_folder, offered.name,
                      offered.size, offered.mtime, false, &error) != 0) {
        batch_print("\r\n<< %s", error.c_str());
        return header_not_created;
    }
    receiver.file_open = true;
    receiver.expected = 1;
    batch_session().retries = 0;
    batch_file_start(receiver.file.safe_name, offered.size, 0, false);
    send_control(xmodem_ack);
    return header_file;
}

// The next block's first byte, after an ACK or a NAK.
int await_block(int) {
    unsigned char byte = 0;
    int got = batch_get_byte(&byte, batch_timeout_ms);
    if (got < 0)
        return first_lost;
    // A noise byte gives first_again, and state 3 calls this again for the next byte with neither
    // a NAK nor a retry counted.
    if (got == 0)
        return classify_first(byte);
    if (++batch_session().retries > batch_retry_limit)
        return first_no_retries;
    return send_control(xmodem_nak) == 0 ? first_again : first_lost;
}

enum { block_taken, block_refused, block_not_written, block_no_retries };

int take_block(int) {
    int verdict = read_block_body(receiver.body, receiver.data_size, true, receiver.expected);
    BatchSession& s = batch_session();
    // A repeat comes when the sender missed the ACK: it is acknowledged again but not written, or
    // the file would hold the block twice.
    if (verdict == packet_new || verdict == packet_repeat) {
        if (verdict == packet_new) {
            // What lies past the file's length is the last block's fill.
            long long room = receiver.file.size >= 0 ? receiver.file.size - receiver.file.position
                                                     : receiver.data_size;
            // With size 1500 and position 1024, room is 476, so 476 bytes of a 1024-byte block are
            // kept. At or past the end nothing is kept; a negative size means the length is
            // unknown, and the whole block is.
            long long keep = room < receiver.data_size ? (room > 0 ? room : 0) : receiver.data_size;
            if (!download_write(receiver.file, receiver.body + 2, static_cast<std::size_t>(keep)))
                return block_not_written;
            ++receiver.expected;
            batch_file_moved(receiver.file.position);
        }
        s.retries = 0;
        send_control(xmodem_ack);
        return block_taken;
    }
    if (verdict == packet_bad_header)
        drain_line();
    if (++s.retries > batch_retry_limit)
        return block_no_retries;
    // Old input goes before the NAK is sent, so that the answer to the NAK is not thrown away with
    // it.
    batch_discard_input();
    send_control(xmodem_nak);
    return block_refused;
}

enum { eot_saved, eot_not_saved };

// EOT: the file is whole.
int take_eot(int) {
    send_control(xmodem_ack);
    // Cleared before the save, whose failure leads to receive_end: with the flag still set, that
    // would also abandon a file already given to download_finish.
    receiver.file_open = false;
    std::string error;
    if (download_finish(receiver.file, &error) != 0) {
        batch_print("\r\n<< %s", error.c_str());
        batch_file_done("not saved", false);
        return eot_not_saved;
    }
    std::string result = "received";
    if (receiver.file.final_name != receiver.file.safe_name)
        result += " as " + receiver.file.final_name;
    batch_file_done(result.c_str(), true);
    batch_session().retries = 0;
    return eot_saved;
}

int receive_end(int message) {
    if (receiver.file_open) {
        receiver.file_open = false;
        download_abandon(receiver.file);
        batch_file_done("broken off", false);
    }
    return batch_close(message, '<');
}

// A row holds a state, a result, a label, the function to run with its argument, and the state in
// which that function's result is looked up. A file goes through 1, 2, 6, 4, then 3 and 4 in turn,
// 5, and back to 1. State 6 is apart from 3 because silence before the first data block is
// answered with "C", not NAK.
constexpr TransferRow receiver_rows[] = {
    {0, 0, "start", request, request_block_0, 1},
    {1, first_block, "got block 0", take_header_block, 0, 2},
    {1, first_again, "no sender yet", request, request_block_0, 1},
    {1, first_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {1, first_no_retries, "no retries", receive_end, batch_no_answer, transfer_end},
    {1, first_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {2, header_file, "file open", request, request_data, 6},
    {2, header_batch_end, "batch end", receive_end, batch_complete, transfer_end},
    {2, header_bad, "bad block 0", request, request_block_0, 1},
    {2, header_not_created, "bad disk?", receive_end, batch_write_problem, transfer_end},
    {3, first_block, "got block", take_block, 0, 4},
    {3, first_eot, "got EOT", take_eot, 0, 5},
    {3, first_again, "no block yet", await_block, 0, 3},
    {3, first_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {3, first_no_retries, "no retries", receive_end, batch_retries, transfer_end},
    {3, first_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {4, block_taken, "block OK", await_block, 0, 3},
    {4, block_refused, "bad block", await_block, 0, 3},
    {4, block_not_written, "bad disk?", receive_end, batch_write_problem, transfer_end},
    {4, block_no_retries, "no retries", receive_end, batch_retries, transfer_end},
    {5, eot_saved, "file saved", request, request_block_0, 1},
    {5, eot_not_saved, "not saved", receive_end, batch_write_problem, transfer_end},
    {6, first_block, "got block 1", take_block, 0, 4},
    {6, first_eot, "empty file", take_eot, 0, 5},
    {6, first_again, "no data yet", request, request_data, 6},
    {6, first_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {6, first_no_retries, "no retries", receive_end, batch_retries, transfer_end},
    {6, first_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
};

constexpr TransferTable receiver_table{receiver_rows,
                                       sizeof receiver_rows / sizeof receiver_rows[0]};

} // namespace

int ymodem_receive(const TransferCaller& caller) {
    // The receiver outlives the call, so a flag left set by an earlier batch would make
    // receive_end abandon a file that is not this batch's.
    receiver.file_open = false;
    caller.print("\r\n\r\n<< YModem receive.  Press Escape to cancel.\r\n");
    run_batch(caller, DialerMode::ymodem_receive, receiver_table, receive_end, true);
    return 0;
}

} // namespace serial
