// The XModem receiver: blocks from a remote sender go into a new local
// file, which is kept only when the whole file came.
#include "serial/private/xmodem_engine.hpp"

#include "host/clock.hpp"

namespace serial {

namespace {

enum ControlArgument { control_start, control_nak, control_ack };

constexpr int byte_timeout_ms = 10000;
constexpr int packet_quiet_ms = 1000;
constexpr int purge_quiet_ms = 1000;
constexpr int block_retries = 10;
// The line time of one byte of 10 bits, in milliseconds times bits per
// second. The first wait for a block is that of its data and three bytes
// more (131 bytes for a 128-byte block, in either check mode).
constexpr long byte_budget = 10000;

ReceiverState& receiver() {
    return xmodem_state().receiver;
}

// 0 file created, 1 try again, 2 abort.
int receive_prompt(int) {
    ReceiverState& r = receiver();
    if (!xmodem_ask_name("\r\n\r\n<< Please Input file name to receive: ", r.name))
        return 2;
    if (dos::dos_exists(r.name)) {
        xmodem_print("\r\n>> File %s Exists.  Try again.\r\n", r.name);
        return 1;
    }
    // Created exclusively: never through a name or a link that appeared
    // after the check.
    r.path = dos::dos_resolve(r.name);
    r.file = dos::dos_open(r.path.c_str(), dos::OpenMode::create_new, dos::Translation::raw);
    if (!r.file.is_open()) {
        xmodem_print("\r\n<< Cannot open %s.  Try again.\r\n", r.name);
        return 1;
    }
    r.file_open = true;
    xmodem_line_for_transfer(&r.saved_line);
    serial_flush();
    return 0;
}

// 0 a byte came, 1 the control byte did not go out, 2 nothing came within
// 10 s, 3 retries exhausted (CAN sent).
int receive_control(int argument) {
    ReceiverState& r = receiver();
    bool& crc = xmodem_state().crc_mode;
    unsigned char control;
    bool gave_up = false;
    if (r.first_block && argument != control_ack) {
        if (argument == control_start) {
            crc = false;
            r.retries = block_retries;
            r.expected_block = 1;
        }
        // Until a sender answers, the request alternates between CRC and
        // checksum mode.
        crc = !crc;
        control = crc ? xmodem_crc_start : xmodem_nak;
    } else if (argument == control_ack) {
        control = xmodem_ack;
        r.retries = block_retries;
    } else if (r.retries == 0) {
        control = xmodem_can;
        r.retries = block_retries;
        gave_up = true;
    } else {
        --r.retries;
        control = xmodem_nak;
    }
    // Emptied before the control byte goes, not after: on a fast line the
    // sender's answer can already be back by the time the write returns.
    serial_flush();
    if (serial_write(&control, 1) != 0)
        return 1;
    if (gave_up)
        return 3;
    unsigned char byte = 0;
    int count = 1;
    if (serial_read_timed(&count, &byte, byte_timeout_ms) != 0)
        return 2;
    r.last_byte = byte;
    if (r.first_block && (byte == xmodem_soh || (byte == xmodem_stx && crc))) {
        xmodem_print("\r\n\n<< Receiving file %s using %s. Press Escape to cancel.\r\n", r.name,
                     crc ? "CRC" : "CheckSum");
        xmodem_print("\r\n<< Awaiting Block #: 0001");
        xmodem_state().count_width = 4;
        r.first_block = false;
    }
    return 0;
}

// 0 SOH, 1 CAN, 2 EOT, 3 anything else, 4 STX (a 1024-byte block, taken
// in CRC mode only).
int classify(int) {
    switch (receiver().last_byte) {
    case xmodem_soh:
        return 0;
    case xmodem_stx:
        return xmodem_state().crc_mode ? 4 : 3;
    case xmodem_can:
        return 1;
    case xmodem_eot:
        return 2;
    default:
        return 3;
    }
}

// Reads what follows an SOH. The waits are upper bounds: the read returns
// as soon as the packet is in. 0 all came, 3 a second's silence inside it.
int read_packet_body(unsigned char* body, int wanted, int data_size) {
    long speed = xmodem_line_speed();
    long budget = (data_size + 3) * byte_budget;
    int got = 0;
    while (got < wanted) {
        int wait_ms = static_cast<int>(budget / speed);
        int count = wanted - got;
        int result = serial_read_timed(&count, body + got, 2 * wait_ms);
        got += count;
        if (result != 0) {
            count = 1;
            if (serial_read_timed(&count, body + got, packet_quiet_ms) != 0)
                return 3;
            ++got;
        }
        budget = (wanted - got) * byte_budget;
    }
    return 0;
}

// The argument is the block's data size. 0 accepted (written, or a repeat
// not written), 1 bad header or out of sequence, 2 check mismatch, 3
// time-out, 4 the block could not be written.
int receive_block(int data_size) {
    ReceiverState& r = receiver();
    bool crc = xmodem_state().crc_mode;
    xmodem_show_count(static_cast<long long>(r.expected_block));
    int body_size = xmodem_body_size(crc) - xmodem_data_size + data_size;
    if (read_packet_body(r.body, body_size, data_size) != 0)
        return 3;
    switch (
        xmodem_judge_packet(r.body, crc, static_cast<std::uint8_t>(r.expected_block), data_size)) {
    case packet_repeat:
        return 0;
    case packet_bad_header:
        return 1;
    case packet_bad_check:
        return 2;
    default:
        break;
    }
    if (r.file.write(reinterpret_cast<const char*>(r.body + 2),
                     static_cast<std::size_t>(data_size)) != 0)
        return 4;
    ++r.expected_block;
    return 0;
}

// Drops what is left of a garbled packet, then asks again.
int purge(int size) {
    ReceiverState& r = receiver();
    host::sleep_ms(static_cast<int>(size * 10L * 1000 / xmodem_line_speed() + 500));
    int count = size;
    if (serial_read_timed(&count, r.scratch, purge_quiet_ms) == 0) {
        // A line that never falls quiet gives way to a key, so that Esc
        // still ends the transfer.
        do {
            count = 1;
        } while (!xmodem_caller().key_waiting() &&
                 serial_read_timed(&count, r.scratch, purge_quiet_ms) == 0);
    }
    return receive_control(control_nak);
}

// Returns 3, which no row reads.
int receive_end(int message) {
    ReceiverState& r = receiver();
    xmodem_print("\a");
    if (r.file_open) {
        bool closed = r.file.close() == 0;
        r.file_open = false;
        if (message == message_success && !closed)
            message = message_write_problem;
        if (message == message_success) {
            serial_write(&xmodem_ack, 1); // answers the sender's EOT
        } else {
            dos::dos_remove(r.path.c_str());
            xmodem_send_cancel();
        }
        xmodem_line_restore(r.saved_line);
    }
    xmodem_print("\a\r\n<< *** Ending Transfer.  %s.\r\n\a", transfer_message_text(message));
    r.first_block = true;
    *xmodem_caller().dialer_mode = DialerMode::command_menu;
    return 3;
}

constexpr TransferRow receiver_rows[] = {
    {0, 0, "fname O.K", receive_control, control_start, 1},
    {0, 1, "fname bad", receive_prompt, 0, 0},
    {0, 2, "user abort", receive_end, message_terminated, transfer_end},
    {1, 0, "got one", classify, 0, 2},
    {1, 1, "comm error", receive_end, message_comm_problem, transfer_end},
    {1, 2, "timeout", receive_control, control_nak, 1},
    {1, 3, "no retries", receive_end, message_retries, transfer_end},
    {2, 0, "got SOH", receive_block, xmodem_data_size, 3},
    {2, 1, "got CAN", receive_end, message_cancelled, transfer_end},
    {2, 2, "got EOT", receive_end, message_success, transfer_end},
    {2, 3, "got junk!", purge, xmodem_data_size, 1},
    {2, 4, "got STX", receive_block, xmodem_1k_data_size, 3},
    {3, 0, "pkt OK", receive_control, control_ack, 1},
    {3, 1, "bad hdr", purge, xmodem_data_size, 1},
    {3, 2, "bad CRC", receive_control, control_nak, 1},
    {3, 3, "timeout", receive_control, control_nak, 1},
    {3, 4, "bad disk?", receive_end, message_write_problem, transfer_end},
};

constexpr TransferTable receiver_table{receiver_rows,
                                       sizeof receiver_rows / sizeof receiver_rows[0]};

} // namespace

int xmodem_receive(const XmodemCaller& caller) {
    const TransferSetup setup{"\r\n\r\n<< Press Escape To Cancel Receive File.",
                              "\r\n<< (May take a few seconds)",
                              receive_prompt,
                              &receiver_table,
                              DialerMode::xmodem_receive,
                              receive_end};
    return run_transfer(caller, setup);
}

} // namespace serial
