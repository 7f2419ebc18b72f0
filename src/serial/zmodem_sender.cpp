// The ZModem sender: the files of a batch stream out in subpackets of up to
// 8 KB; the receiver's ZRPOS sends the sender back to where its data went
// wrong, or on from where a kept partial ends.
#include "serial/private/batch_file_info.hpp"
#include "serial/private/batch_senders.hpp"
#include "serial/private/send_queue.hpp"
#include "serial/private/zmodem_session.hpp"

#include <unistd.h>

#include <algorithm>

namespace serial {

namespace {

// Sends a queue of files as a state machine driven by sender_rows: wake the receiver, offer a
// file, stream its subpackets, have the end confirmed, then offer the next, until the queue is
// empty and ZFIN closes the batch. The shared position says where send_data reads next; each
// subpacket moves it on, and reposition sets it when the receiver asks or an acknowledgement fails
// to come. While data streams, answers are only glanced at between subpackets; the sender stops to
// wait when the window is full or the file has ended.
constexpr int smallest_subpacket = 1024;
// Subpackets sent without a reposition before the size doubles: from 1024 it takes three runs of
// 64, so 192 subpackets, to be back at 8192.
constexpr int clean_run_to_grow = 64;
constexpr unsigned char zcbin = 1; // ZFILE conversion: binary, as it is
constexpr int fin_tries = 3;

// Outlives a batch: zmodem_send_files resets what must start afresh, send_start fills in the
// receiver's abilities, and reposition sets the position and the counters before a file's first
// subpacket.
struct ZmodemSender {
    SendQueue queue;
    long long position = 0;
    bool frame_open = false;
    bool full_duplex = true;
    long long receiver_buffer = 0; // 0: the receiver takes a whole stream
    // Bytes sent since the last ZACK or reposition. send_data holds it against receiver_buffer,
    // and await_ack steps back by it.
    long long since_ack = 0;
    int subpacket = zmodem_max_subpacket;
    int clean_run = 0;
    bool announced = false;
    unsigned char buffer[zmodem_max_subpacket];
};
ZmodemSender sender;

const ZHeader& header() {
    return zmodem_link().reader.header;
}
bool header_is(unsigned char type) {
    return header().type == type;
}

// The file goes on from where the receiver wants it.
void reposition(std::uint32_t position) {
    // Held to the file's size, so a position beyond the end gives an empty last subpacket.
    sender.position = std::min<long long>(position, sender.queue.file.size);
    // Data from a new position needs a new ZDATA header to name it, so the open frame is given up.
    sender.frame_open = false;
    sender.since_ack = 0;
    // Halved each time, 8192 to 4096 to 2048 to 1024, so that on a noisy line each further error
    // spoils less data.
    sender.subpacket = std::max(smallest_subpacket, sender.subpacket / 2);
    sender.clean_run = 0;
    batch_file_moved(sender.position);
}

enum { start_ready, start_again, start_cancelled, start_no_retries, start_lost };

// Wakes the far end's receiver ("rz" for a shell that starts it) and awaits
// what it can take.
int send_start(int) {
    BatchSession& s = batch_session();
    if (++s.retries > batch_retry_limit)
        return start_no_retries;
    // Sent once per batch; later tries repeat only the ZRQINIT.
    if (!sender.announced) {
        sender.announced = true;
        batch_send("rz\r", 3);
    }
    if (zmodem_send_hex(zheader_at(zrqinit, 0)) != 0)
        return start_lost;
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            if (header_is(zrinit)) {
                unsigned char flags = zheader_zf0(header());
                ZmodemLink& link = zmodem_link();
                link.crc32 = (flags & canfc32) != 0;
                link.escape_controls = (flags & escctl) != 0;
                sender.full_duplex = (flags & canfdx) != 0;
                // The first two header bytes hold the buffer size, low byte first: 0x00 and 0x40
                // give 16384.
                sender.receiver_buffer = header().bytes[0] | header().bytes[1] << 8;
                s.retries = 0;
                return start_ready;
            }
            if (header_is(zchallenge)) {
                // The challenge is answered with its own four bytes, only the type changed. The
                // wait then goes on for the ZRINIT without using up a try.
                ZHeader answer = header();
                answer.type = zack;
                zmodem_send_hex(answer);
                continue;
            }
            return start_again;
        case ZWait::data:
        case ZWait::bad:
            continue;
        case ZWait::timeout:
            return start_again;
        case ZWait::cancelled:
            return start_cancelled;
        case ZWait::lost:
            return start_lost;
        }
    }
}

// The CRC-32 of the file's first length bytes, for a receiver that asks.
std::uint32_t file_crc(long long length) {
    std::uint32_t crc = crc32_start;
    for (long long at = 0; at < length;) {
        ssize_t n = ::pread(
            sender.queue.file.fd, sender.buffer,
            static_cast<std::size_t>(std::min<long long>(length - at, sizeof sender.buffer)), at);
        if (n <= 0)
            break;
        crc = crc32_update(crc, sender.buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return ~crc;
}

enum {
    offer_accepted,
    offer_none,
    offer_skipped,
    offer_again,
    offer_cancelled,
    offer_no_retries,
    offer_lost
};

// Offers the next file (or again the one not yet answered) and awaits the
// position the receiver wants it from.
int offer_file(int) {
    BatchSession& s = batch_session();
    // A file still open here is one whose offer had no usable answer: it is offered again, and its
    // tries go on counting.
    if (!sender.queue.file_open) {
        if (!send_queue_open_next(sender.queue))
            return offer_none;
        s.retries = 0;
        batch_file_start(sender.queue.file.name, sender.queue.file.size, 0, true);
    }
    if (++s.retries > batch_retry_limit)
        return offer_no_retries;
    std::string info =
        file_info_for(sender.queue.file.name, sender.queue.file.size, sender.queue.file.mtime,
                      sender.queue.file.mode, send_queue_files_left(sender.queue),
                      send_queue_bytes_left(sender.queue));
    if (zmodem_send_with_data(zheader_flags(zfile, zcbin),
                              reinterpret_cast<const unsigned char*>(info.data()), info.size(),
                              zcrcw) != 0)
        return offer_lost;
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            if (header_is(zrpos)) {
                s.retries = 0;
                reposition(zheader_position(header()));
                // reposition has just halved the size as it does after an error, but a ZRPOS here
                // is the normal answer to an offer, so the file starts at full size.
                sender.subpacket = zmodem_max_subpacket;
                // Started a second time because the starting point is only now known; it is above
                // 0 when the receiver resumes a partial.
                batch_file_start(sender.queue.file.name, sender.queue.file.size, sender.position,
                                 true);
                return offer_accepted;
            }
            if (header_is(zskip)) {
                send_queue_close(sender.queue, "skipped by the far end", false);
                return offer_skipped;
            }
            if (header_is(zcrc)) {
                zmodem_send_hex(zheader_at(zcrc, file_crc(zheader_position(header()))));
                // The receiver has only asked a question and still owes its ZRPOS or ZSKIP, so the
                // offer is not repeated.
                continue;
            }
            if (header_is(zabort) || header_is(zferr))
                return offer_cancelled;
            return offer_again;
        case ZWait::data:
        case ZWait::bad:
            continue;
        case ZWait::timeout:
            return offer_again;
        case ZWait::cancelled:
            return offer_cancelled;
        case ZWait::lost:
            return offer_lost;
        }
    }
}

enum {
    data_sent,
    data_at_eof,
    data_repositioned,
    data_cancelled,
    data_not_read,
    data_lost,
    data_await_ack,
    data_skipped
};

// What the receiver said while the data streamed: -1 nothing that changes
// the course, else the outcome to return.
int check_back_channel() {
    // Takes in what has come without waiting, and the wait of 0 works through just that. A header
    // only partly received stays in the reader until the next look.
    while (batch_fill(0) > 0) {
        switch (zmodem_wait(0)) {
        case ZWait::header:
            if (header_is(zrpos)) {
                reposition(zheader_position(header()));
                return data_repositioned;
            }
            if (header_is(zskip)) {
                send_queue_close(sender.queue, "skipped by the far end", false);
                return data_skipped;
            }
            if (header_is(zabort) || header_is(zferr))
                return data_cancelled;
            continue;
        case ZWait::cancelled:
            return data_cancelled;
        case ZWait::lost:
            return data_lost;
        default:
            continue;
        }
    }
    // A negative batch_fill ends the loop as well, so a cancel by the user is picked up from the
    // session's flag.
    return batch_session().user_cancelled ? data_cancelled : -1;
}

// One subpacket of the file, in a frame opened by a ZDATA header.
int send_data(int) {
    // Looked at before each subpacket, so a ZRPOS takes effect before more data goes out from the
    // old position.
    int heard = check_back_channel();
    if (heard >= 0)
        return heard;
    if (!sender.frame_open) {
        if (zmodem_send_binary(zheader_at(zdata, static_cast<std::uint32_t>(sender.position))) != 0)
            return data_lost;
        sender.frame_open = true;
    }
    ssize_t n = ::pread(sender.queue.file.fd, sender.buffer,
                        static_cast<std::size_t>(sender.subpacket), sender.position);
    // A file cut short since it was opened holds less than was offered.
    if (n < 0 || (n == 0 && sender.position < sender.queue.file.size))
        return data_not_read;
    // Also true when nothing was read at the file's end, as with an empty file: an empty subpacket
    // with ZCRCE then closes the frame.
    bool last = sender.position + n >= sender.queue.file.size;
    // With a receiver buffer of 16384 and subpackets of 8192, the first goes out with ZCRCG, and
    // the second, which brings the sum to 16384, with ZCRCW. A receiver without full duplex gets
    // ZCRCW on every subpacket but the file's last.
    bool window_full = !sender.full_duplex || (sender.receiver_buffer > 0 &&
                                               sender.since_ack + n >= sender.receiver_buffer);
    unsigned char frame_end = last ? zcrce : window_full ? zcrcw : zcrcg;
    if (zmodem_send_with_data_only(sender.buffer, static_cast<std::size_t>(n), frame_end) != 0)
        return data_lost;
    sender.position += n;
    sender.since_ack += n;
    if (++sender.clean_run >= clean_run_to_grow && sender.subpacket < zmodem_max_subpacket) {
        sender.subpacket *= 2;
        sender.clean_run = 0;
    }
    batch_file_moved(sender.position);
    if (last) {
        sender.frame_open = false;
        return data_at_eof;
    }
    if (frame_end == zcrcw) {
        // ZCRCW ends the frame, so the data after the ZACK needs a ZDATA header of its own.
        sender.frame_open = false;
        return data_await_ack;
    }
    return data_sent;
}

enum { ack_go_on, ack_cancelled, ack_lost, ack_no_retries };

// After a ZCRCW: the receiver's ZACK (or ZRPOS) lets the data go on.
int await_ack(int) {
    BatchSession& s = batch_session();
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            if (header_is(zack)) {
                sender.since_ack = 0;
                s.retries = 0;
                return ack_go_on;
            }
            // The new position replaces the acknowledgement; reposition clears since_ack, so the
            // window starts empty.
            if (header_is(zrpos)) {
                reposition(zheader_position(header()));
                return ack_go_on;
            }
            continue;
        case ZWait::data:
        case ZWait::bad:
            continue;
        case ZWait::timeout:
            // Only timeouts count as tries here; other headers and stray data just lead to another
            // wait.
            if (++s.retries > batch_retry_limit)
                return ack_no_retries;
            // What was not acknowledged is sent again: at position 40960 with 16384 bytes
            // outstanding, the data goes on from 24576, in a new frame and with smaller
            // subpackets.
            reposition(static_cast<std::uint32_t>(sender.position - sender.since_ack));
            return ack_go_on;
        case ZWait::cancelled:
            return ack_cancelled;
        case ZWait::lost:
            return ack_lost;
        }
    }
}

enum {
    eof_done,
    eof_repositioned,
    eof_again,
    eof_cancelled,
    eof_lost,
    eof_no_retries,
    eof_skipped
};

// The file's end: the receiver's ZRINIT says it has it all.
int send_eof(int) {
    BatchSession& s = batch_session();
    if (++s.retries > batch_retry_limit)
        return eof_no_retries;
    // The header carries the file's size, which the receiver can hold against its own position; if
    // it has less, it can answer with a ZRPOS and the data goes on from there.
    if (zmodem_send_binary(zheader_at(zeof, static_cast<std::uint32_t>(sender.queue.file.size))) !=
        0)
        return eof_lost;
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            // The same ZRINIT invites the next file, so the table goes straight to offer_file and
            // not back to send_start.
            if (header_is(zrinit)) {
                s.retries = 0;
                send_queue_close(sender.queue, "sent", true);
                return eof_done;
            }
            if (header_is(zrpos)) {
                reposition(zheader_position(header()));
                return eof_repositioned;
            }
            if (header_is(zskip)) {
                send_queue_close(sender.queue, "skipped by the far end", false);
                return eof_skipped;
            }
            continue;
        case ZWait::data:
        case ZWait::bad:
            continue;
        case ZWait::timeout:
            return eof_again;
        case ZWait::cancelled:
            return eof_cancelled;
        case ZWait::lost:
            return eof_lost;
        }
    }
}

int sender_end(int message) {
    send_queue_close(sender.queue, "broken off", false);
    return batch_close(message, '>');
}

// The batch is over: ZFIN both ways, then "OO".
int send_fin(int) {
    // A timeout or any event other than a ZFIN, a cancel or a lost line leads to another ZFIN, up
    // to fin_tries in all. The batch closes as complete even without an answer, since the queue
    // has no file left to offer.
    for (int i = 0; i < fin_tries; ++i) {
        if (zmodem_send_hex(zheader_at(zfin, 0)) != 0)
            break;
        ZWait got = zmodem_wait(batch_timeout_ms / 2);
        if (got == ZWait::header && header_is(zfin)) {
            batch_send("OO", 2);
            break;
        }
        if (got == ZWait::cancelled || got == ZWait::lost)
            break;
    }
    return sender_end(batch_complete);
}

// Outcome values repeat from one enum to the next, so a row is told apart by state and outcome
// together. All ways back to send_data lead to state 3, and they need no separate step for a new
// ZDATA header because send_data opens a frame whenever frame_open is false.
constexpr TransferRow sender_rows[] = {
    {0, 0, "start", send_start, 0, 1},
    {1, start_ready, "receiver ready", offer_file, 0, 2},
    {1, start_again, "no receiver yet", send_start, 0, 1},
    {1, start_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {1, start_no_retries, "no retries", sender_end, batch_no_answer, transfer_end},
    {1, start_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {2, offer_accepted, "file wanted", send_data, 0, 3},
    {2, offer_none, "all sent", send_fin, 0, transfer_end},
    {2, offer_skipped, "file skipped", offer_file, 0, 2},
    {2, offer_again, "no answer yet", offer_file, 0, 2},
    {2, offer_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {2, offer_no_retries, "no retries", sender_end, batch_retries, transfer_end},
    {2, offer_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {3, data_sent, "more data", send_data, 0, 3},
    {3, data_at_eof, "file end", send_eof, 0, 4},
    {3, data_repositioned, "ZRPOS", send_data, 0, 3},
    {3, data_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {3, data_not_read, "bad disk?", sender_end, batch_read_problem, transfer_end},
    {3, data_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {3, data_await_ack, "window full", await_ack, 0, 5},
    {3, data_skipped, "file skipped", offer_file, 0, 2},
    {4, eof_done, "file done", offer_file, 0, 2},
    {4, eof_repositioned, "ZRPOS", send_data, 0, 3},
    {4, eof_again, "no answer yet", send_eof, 0, 4},
    {4, eof_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {4, eof_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {4, eof_no_retries, "no retries", sender_end, batch_retries, transfer_end},
    {4, eof_skipped, "file skipped", offer_file, 0, 2},
    {5, ack_go_on, "go on", send_data, 0, 3},
    {5, ack_cancelled, "cancelled", sender_end, batch_cancelled, transfer_end},
    {5, ack_lost, "line lost", sender_end, batch_comm_problem, transfer_end},
    {5, ack_no_retries, "no retries", sender_end, batch_retries, transfer_end},
};

constexpr TransferTable sender_table{sender_rows, sizeof sender_rows / sizeof sender_rows[0]};

} // namespace

int zmodem_send_files(const TransferCaller& caller, const std::vector<std::string>& paths) {
    zmodem_link_reset();
    send_queue_start(sender.queue, paths);
    sender.frame_open = false;
    sender.announced = false;
    // Set here because reposition only ever shrinks the size, and a batch before this one may have
    // left it small.
    sender.subpacket = zmodem_max_subpacket;
    caller.print("\r\n\r\n>> ZModem send.  Press Escape to cancel.\r\n");
    run_batch(caller, DialerMode::batch_send, sender_table, sender_end, false);
    return 0;
}

} // namespace serial
