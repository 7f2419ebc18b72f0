// The ZModem receiver: files a sender offers go into the download folder;
// a broken file's partial is kept, and resumed when it is offered again.
#include "serial/private/batch_file_info.hpp"
#include "serial/private/zmodem_session.hpp"

#include "serial/download_file.hpp"

namespace serial {

namespace {

// Receives a batch as a state machine: the actions return outcomes, many after waiting on the far
// end, and receiver_rows picks the next action from them. The usual round is ZRINIT, the offer,
// ZRPOS, subpackets until a frame ends, then ZEOF and ZRINIT again for the next file. The open
// file's position ties the steps together: ZRPOS and ZACK report it, and a ZDATA or ZEOF has to
// match it, so lost data leads back to send_pos. Retries are counted in the batch session and
// cleared on progress.
struct ZmodemReceiver {
    DownloadFile file;
    bool file_open = false;
    bool resumed = false;
};
ZmodemReceiver receiver;

// Together 0x23. Without escctl, this end does not ask for every control character to be escaped.
constexpr unsigned char receiver_flags = canfdx | canovio | canfc32;
constexpr int finish_wait_ms = 1000;

ZmodemReader& reader() {
    return zmodem_link().reader;
}
// A reference into the reader, so it shows whichever header came last; take what is needed from it
// before waiting again.
const ZHeader& header() {
    return zmodem_link().reader.header;
}
bool header_is(unsigned char type) {
    return header().type == type;
}
// Compared in 32 bits because a header carries no more: a file position of 4294967396 matches a
// header that says 100.
bool header_at_file_position(unsigned char type) {
    return header_is(type) &&
           zheader_position(header()) == static_cast<std::uint32_t>(receiver.file.position);
}
// Call it while the data's own header is still the current one, as that header's encoding selects
// CRC-32 or CRC-16, and before the next wait, or the reader would still be hunting for a header
// when the subpacket comes.
void expect_data() {
    zmodem_expect_data(reader(), header().encoding == zbin32);
}
int send_position_header(unsigned char type) {
    return zmodem_send_hex(zheader_at(type, static_cast<std::uint32_t>(receiver.file.position)));
}

// A ZSINIT: the sender's wish for escaped controls, and its attention
// string, which is not needed here.
void take_sender_init() {
    bool wants_escapes = (zheader_zf0(header()) & escctl) != 0;
    expect_data();
    if (zmodem_wait(batch_timeout_ms) == ZWait::data) {
        // Applied only when the subpacket arrived intact; otherwise no ZACK goes out and the
        // setting stays as it was.
        zmodem_link().escape_controls = wants_escapes;
        zmodem_send_hex(zheader_at(zack, 0));
    }
}

// Outcomes of send_init.
enum { init_got_file, init_got_fin, init_again, init_cancelled, init_no_retries, init_lost };

// Tells the sender what this end takes and awaits its offer.
int send_init(int) {
    BatchSession& s = batch_session();
    // Counts the ZRINITs sent in a row without a file being opened. take_file clears the count
    // only once the file is open, so a bad offer uses up a try as well.
    if (++s.retries > batch_retry_limit)
        return init_no_retries;
    if (zmodem_send_hex(zheader_flags(zrinit, receiver_flags)) != 0)
        return init_lost;
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            if (header_is(zfile)) {
                // The offer's details follow the header as a subpacket, so the reader is switched
                // over here, ready for take_file's wait.
                expect_data();
                return init_got_file;
            }
            if (header_is(zsinit)) {
                take_sender_init();
                continue;
            }
            if (header_is(zfin))
                return init_got_fin;
            if (header_is(zabort) || header_is(zferr))
                return init_cancelled;
            return init_again;
        case ZWait::data:
            continue;
        case ZWait::bad:
        case ZWait::timeout:
            return init_again;
        case ZWait::cancelled:
            return init_cancelled;
        case ZWait::lost:
            return init_lost;
        }
    }
}

enum { offer_open, offer_bad, offer_not_created, offer_cancelled, offer_lost };

// The offer's subpacket: the file is opened (or its partial resumed).
int take_file(int) {
    switch (zmodem_wait(batch_timeout_ms)) {
    case ZWait::data:
        break;
    case ZWait::cancelled:
        return offer_cancelled;
    case ZWait::lost:
        return offer_lost;
    // A timeout or a damaged subpacket: the table goes back to send_init, whose new ZRINIT invites
    // the sender to repeat the offer.
    default:
        return offer_bad;
    }
    OfferedFile offered;
    if (!parse_file_info(reader().data, static_cast<std::size_t>(reader().size), &offered))
        return offer_bad;
    std::string error;
    if (download_open(receiver.file, batch_session().caller->download_folder, offered.name,
                      offered.size, offered.mtime, true, &error) != 0) {
        batch_print("\r\n<< %s", error.c_str());
        return offer_not_created;
    }
    receiver.file_open = true;
    // A position above 0 straight after opening means a partial was picked up. With 5000 bytes
    // kept, send_pos asks for the data from 5000, and saved_result words its message to suit.
    receiver.resumed = receiver.file.position > 0;
    batch_session().retries = 0;
    batch_file_start(receiver.file.safe_name, offered.size, receiver.file.position, false);
    return offer_open;
}

// The numbers only have to differ within one state of receiver_rows, which names them; 1 and 6 are
// left out and have no row.
enum {
    position_data,
    position_eof = 2,
    position_again,
    position_cancelled,
    position_no_retries,
    position_fin = 7,
    position_lost,
};

// Asks for the data from the file's position on; what the sender still
// sends from before is passed over until its new frame begins.
int send_pos(int) {
    BatchSession& s = batch_session();
    if (++s.retries > batch_retry_limit)
        return position_no_retries;
    if (send_position_header(zrpos) != 0)
        return position_lost;
    for (;;) {
        switch (zmodem_wait(batch_timeout_ms)) {
        case ZWait::header:
            if (header_at_file_position(zdata)) {
                expect_data();
                return position_data;
            }
            if (header_at_file_position(zeof))
                return position_eof;
            // expect_data is not called for such a ZDATA, so its subpackets are not taken for data
            // at the file's position.
            if (header_is(zdata) || header_is(zeof))
                continue; // still the frame that went wrong
            if (header_is(zfin))
                return position_fin;
            return position_again;
        case ZWait::data:
        case ZWait::bad:
            continue;
        case ZWait::timeout:
            return position_again;
        case ZWait::cancelled:
            return position_cancelled;
        case ZWait::lost:
            return position_lost;
        }
    }
}

enum { data_more, data_frame_end, data_bad = 3, data_not_written, data_cancelled, data_lost };

// One subpacket into the file.
int take_data(int) {
    switch (zmodem_wait(batch_timeout_ms)) {
    case ZWait::data:
        break;
    case ZWait::cancelled:
        return data_cancelled;
    case ZWait::lost:
        return data_lost;
    default:
        return data_bad;
    }
    ZmodemReader& r = reader();
    // The write comes before any ZACK, so a failed write is not acknowledged, and the ZACK carries
    // the position as it stands afterwards.
    if (!download_write(receiver.file, r.data, static_cast<std::size_t>(r.size)))
        return data_not_written;
    // Each good subpacket clears the count, so the limit applies to failures in a row and not to
    // the whole file.
    batch_session().retries = 0;
    batch_file_moved(receiver.file.position);
    if (r.frame_end == zcrcq || r.frame_end == zcrcw)
        send_position_header(zack);
    // ZCRCG and ZCRCQ keep the frame open and the next subpacket follows without a header; after
    // ZCRCE and ZCRCW, await_frame looks for one.
    return r.frame_end == zcrcg || r.frame_end == zcrcq ? data_more : data_frame_end;
}

enum { frame_data, frame_eof, frame_lost_sync, frame_cancelled, frame_lost };

// After a frame's end: the next frame, or the file's end.
int await_frame(int) {
    switch (zmodem_wait(batch_timeout_ms)) {
    case ZWait::header:
        if (header_at_file_position(zdata)) {
            expect_data();
            return frame_data;
        }
        // A ZEOF at another position means bytes are missing: if the file stands at 8192 and ZEOF
        // says 10000, send_pos asks again from 8192.
        return header_at_file_position(zeof) ? frame_eof : frame_lost_sync;
    case ZWait::cancelled:
        return frame_cancelled;
    case ZWait::lost:
        return frame_lost;
    default:
        return frame_lost_sync;
    }
}

std::string saved_result() {
    std::string result = "received";
    if (receiver.resumed)
        result = "resumed, received";
    if (receiver.file.final_name != receiver.file.safe_name)
        result += " as " + receiver.file.final_name;
    return result;
}

// The file is whole: it takes its name.
int finish_file(int) {
    // Cleared first, so that the receive_end after a failed save does not abandon the file and
    // report it a second time.
    receiver.file_open = false;
    std::string error;
    if (download_finish(receiver.file, &error) != 0) {
        batch_print("\r\n<< %s", error.c_str());
        batch_file_done("not saved", false);
        return 1;
    }
    batch_file_done(saved_result().c_str(), true);
    batch_session().retries = 0;
    return 0;
}

// A file broken off: its partial is kept for a resume, or removed.
void abandon_file() {
    // end_session calls this and then reaches it again through receive_end; the flag makes the
    // second call do nothing.
    if (!receiver.file_open)
        return;
    receiver.file_open = false;
    download_abandon(receiver.file);
    bool kept = receiver.file.resumable && receiver.file.position > 0;
    batch_file_done(kept ? "broken off, kept to resume" : "broken off", false);
}

int receive_end(int message) {
    abandon_file();
    return batch_close(message, '<');
}

// The sender is done: it is answered in kind, and its "OO" awaited briefly.
int end_session(int) {
    abandon_file();
    zmodem_send_hex(zheader_at(zfin, 0));
    unsigned char byte = 0;
    int o_count = 0;
    // Each byte gets its own wait of finish_wait_ms, and the two Os have to be adjacent: after O,
    // x, O the count is only 1. When no byte comes, the session closes without them.
    while (o_count < 2 && batch_get_byte(&byte, finish_wait_ms) == 0)
        o_count = byte == 'O' ? o_count + 1 : 0;
    return receive_end(batch_complete);
}

// A row reads: state, outcome, label, action, the action's argument, next state. The outcome is
// looked up in the state the action led into: send_init leads to state 1, so its init_ values are
// matched by the rows of state 1. A new outcome needs a row in each state its action leads to.
constexpr TransferRow receiver_rows[] = {
    {0, 0, "start", send_init, 0, 1},
    {1, init_got_file, "got ZFILE", take_file, 0, 2},
    {1, init_got_fin, "got ZFIN", end_session, 0, transfer_end},
    {1, init_again, "no offer yet", send_init, 0, 1},
    {1, init_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {1, init_no_retries, "no retries", receive_end, batch_no_answer, transfer_end},
    {1, init_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {2, offer_open, "file open", send_pos, 0, 3},
    {2, offer_bad, "bad offer", send_init, 0, 1},
    {2, offer_not_created, "bad disk?", receive_end, batch_write_problem, transfer_end},
    {2, offer_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {2, offer_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {3, position_data, "got ZDATA", take_data, 0, 4},
    {3, position_eof, "got ZEOF", finish_file, 0, 6},
    {3, position_again, "no data yet", send_pos, 0, 3},
    {3, position_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {3, position_no_retries, "no retries", receive_end, batch_retries, transfer_end},
    {3, position_fin, "got ZFIN", end_session, 0, transfer_end},
    {3, position_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {4, data_more, "more data", take_data, 0, 4},
    {4, data_frame_end, "frame end", await_frame, 0, 5},
    {4, data_bad, "bad data", send_pos, 0, 3},
    {4, data_not_written, "bad disk?", receive_end, batch_write_problem, transfer_end},
    {4, data_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {4, data_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {5, frame_data, "got ZDATA", take_data, 0, 4},
    {5, frame_eof, "got ZEOF", finish_file, 0, 6},
    {5, frame_lost_sync, "lost sync", send_pos, 0, 3},
    {5, frame_cancelled, "cancelled", receive_end, batch_cancelled, transfer_end},
    {5, frame_lost, "line lost", receive_end, batch_comm_problem, transfer_end},
    {6, 0, "file saved", send_init, 0, 1},
    {6, 1, "not saved", receive_end, batch_write_problem, transfer_end},
};

constexpr TransferTable receiver_table{receiver_rows,
                                       sizeof receiver_rows / sizeof receiver_rows[0]};

} // namespace

int zmodem_receive(const TransferCaller& caller) {
    zmodem_link_reset();
    // receiver outlives a transfer, so the flags are put back here; otherwise abandon_file could
    // act on a file from an earlier batch.
    receiver.file_open = false;
    receiver.resumed = false;
    caller.print("\r\n\r\n<< ZModem receive.  Press Escape to cancel.\r\n");
    run_batch(caller, DialerMode::zmodem_receive, receiver_table, receive_end, true);
    return 0;
}

} // namespace serial
