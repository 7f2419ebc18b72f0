// The XModem sender: a file asked for by name goes out block by block,
// in the check mode the receiver asks for at the start.
#include "serial/private/xmodem_engine.hpp"

#include "host/clock.hpp"

#include <cstring>

namespace serial {

namespace {

enum StartArgument { await_crc, await_nak, await_after_unexpected, await_again };
enum BuildArgument { build_first, build_next };
enum SendArgument { send_new, send_retry, send_retry_after_nak, send_retry_after_timeout };

constexpr int byte_timeout_ms = 10000;
constexpr int start_retries = 10; // after the first attempt
constexpr int block_tries = 5;
constexpr int eot_tries = 10;
// Many receivers empty their line just after they answer; on a fast line
// what follows their answer at once is lost with it. The first block, every
// block sent again and the EOT have nothing to read or build before they go,
// so they wait this long first.
constexpr int settle_ms = 5;

SenderState& sender() {
    return xmodem_state().sender;
}

// 0 the expected byte came, 1 another byte, 2 none within 10 s, 3 CAN.
int wait_byte(unsigned char expected) {
    unsigned char byte = 0;
    int count = 1;
    if (serial_read_timed(&count, &byte, byte_timeout_ms) != 0)
        return 2;
    if (byte == expected)
        return 0;
    return byte == xmodem_can ? 3 : 1;
}

void set_awaited(unsigned char awaited) {
    SenderState& s = sender();
    if (s.awaited != awaited)
        s.switch_counter = 2;
    s.awaited = awaited;
}

// 0 file open, 1 try again, 2 abort.
int send_prompt(int) {
    SenderState& s = sender();
    if (!xmodem_ask_name("\r\n\r\n>> Please Input file name to transmit: ", s.name))
        return 2;
    s.file = dos::dos_open(s.name, dos::OpenMode::read, dos::Translation::raw);
    if (!s.file.is_open()) {
        xmodem_print("\r\n>> Cannot open %s.  Try again.\r\n", s.name);
        return 1;
    }
    s.file_open = true;
    long long length = s.file.size();
    if (length < 0)
        length = 0;
    long long blocks = length / xmodem_data_size + (length % xmodem_data_size != 0 ? 1 : 0);
    long long tenths = (length + 50) / 100;
    xmodem_print("\r\n>> File %s: %lld.%lldK - %lld blocks", s.name, tenths / 10, tenths % 10,
                 blocks);
    unsigned speed = current_line().speed;
    long long half_speed = speed / 2;
    long long seconds = half_speed != 0 ? length * 10 / half_speed : 0;
    xmodem_print("\n\r>> Estimate Transmit Time %lld minutes %lld seconds at %u bps.\n\r",
                 seconds / 60, seconds % 60, speed);
    xmodem_line_for_transfer(&s.saved_line);
    serial_flush();
    s.start_retries = start_retries;
    return 0;
}

// 0 in sync, 1 unexpected byte, 2 time-out, 3 CAN, 4 retries exhausted.
int await_start(int argument) {
    SenderState& s = sender();
    if (argument == await_crc) {
        set_awaited(xmodem_crc_start);
    } else if (argument == await_nak) {
        set_awaited(xmodem_nak);
    } else if (argument == await_again) {
        // A time-out keeps what is awaited: a receiver that asks less often
        // than every 10 s would otherwise never be answered once the
        // sender has switched to NAK.
    } else if (--s.switch_counter == 0) {
        set_awaited(s.awaited == xmodem_crc_start ? xmodem_nak : xmodem_crc_start);
        s.switch_counter = 2;
    }
    bool crc = s.awaited == xmodem_crc_start;
    xmodem_print("\r>> Awaiting %s...", crc ? "CRC" : "NAK");
    int got = wait_byte(s.awaited);
    if (got == 0) {
        xmodem_state().crc_mode = crc;
        return 0;
    }
    if (s.start_retries == 0) {
        s.start_retries = start_retries;
        return 4;
    }
    --s.start_retries;
    return got;
}

// 0 packet ready, 1 read error, 2 end of file.
int build_block(int argument) {
    SenderState& s = sender();
    bool crc = xmodem_state().crc_mode;
    unsigned char* data = s.packet + 3;
    int got = 0;
    while (got < xmodem_data_size) {
        int byte = s.file.get();
        if (byte < 0)
            break;
        data[got++] = static_cast<unsigned char>(byte);
    }
    if (s.file.read_error())
        return 1;
    if (got == 0)
        return 2;
    std::memset(data + got, 0, static_cast<std::size_t>(xmodem_data_size - got));
    if (argument == build_first) {
        xmodem_print("\r\n>> Sending file %s using %s. Press Escape to cancel.", s.name,
                     crc ? "CRC" : "CheckSum");
        s.block_number = 1;
        s.shown_count = 1;
        xmodem_print("\r\n>> Sending Block #: 0000");
        xmodem_state().count_width = 4;
    } else {
        ++s.block_number;
    }
    xmodem_seal_packet(s.packet, s.block_number, crc);
    return 0;
}

// 0 sent, 1 write failed, 2 retries exhausted.
int send_block(int argument) {
    SenderState& s = sender();
    if (argument != send_new || s.shown_count == 1)
        host::sleep_ms(settle_ms);
    if (argument == send_new) {
        s.block_retries = block_tries;
        xmodem_show_count(s.shown_count);
        ++s.shown_count;
    } else {
        --s.block_retries;
        xmodem_print(" - Retry\r\n");
    }
    if (s.block_retries == 0) {
        s.block_retries = block_tries;
        return 2;
    }
    // Emptied before the packet goes, not after: on a fast line the ACK
    // can already be back by the time the write returns.
    serial_flush();
    if (serial_write(s.packet, xmodem_packet_size(xmodem_state().crc_mode)) != 0)
        return 1;
    return 0;
}

int ack_wait(int) {
    return wait_byte(xmodem_ack);
}

// Returns 3, which no row reads.
int send_end(int message) {
    SenderState& s = sender();
    xmodem_print("\a");
    if (s.file_open) {
        if (message == message_success) {
            host::sleep_ms(settle_ms);
            for (int i = 0; i < eot_tries; ++i) {
                serial_flush();
                if (serial_write(&xmodem_eot, 1) == 0 && wait_byte(xmodem_ack) == 0)
                    break;
            }
        } else {
            xmodem_send_cancel();
        }
        s.file.close();
        s.file_open = false;
        xmodem_line_restore(s.saved_line);
    }
    xmodem_print("\a\r\n>> *** Ending Transfer.  %s.\r\n\a", transfer_message_text(message));
    *xmodem_caller().dialer_mode = DialerMode::command_menu;
    return 3;
}

constexpr TransferRow sender_rows[] = {
    {0, 0, "fname O.K", await_start, await_crc, 1},
    {0, 1, "fname bad", send_prompt, 0, 0},
    {0, 2, "user abort", send_end, message_terminated, transfer_end},
    {1, 0, "in sync", build_block, build_first, 2},
    {1, 1, "unexpected", await_start, await_after_unexpected, 1},
    {1, 2, "timeout", await_start, await_again, 1},
    {1, 3, "cancelled", send_end, message_cancelled, transfer_end},
    {1, 4, "no retries", send_end, message_no_start, transfer_end},
    {2, 0, "pkt ready", send_block, send_new, 3},
    {2, 1, "bad disk?", send_end, message_read_problem, transfer_end},
    {2, 2, "done!", send_end, message_success, transfer_end},
    {3, 0, "sent O.K.", ack_wait, 0, 4},
    {3, 1, "comm error", send_block, send_retry, 3},
    {3, 2, "no retries", send_end, message_retries, transfer_end},
    {4, 0, "ack rcvd.", build_block, build_next, 2},
    {4, 1, "not ack", send_block, send_retry_after_nak, 3},
    {4, 2, "timeout", send_block, send_retry_after_timeout, 3},
    {4, 3, "cancelled", send_end, message_cancelled, transfer_end},
};

constexpr TransferTable sender_table{sender_rows, sizeof sender_rows / sizeof sender_rows[0]};

} // namespace

int xmodem_send(const XmodemCaller& caller) {
    const TransferSetup setup{"\r\n\r\n>> Press Escape To Cancel Send File.",
                              "\r\n>> (May take a few seconds)",
                              send_prompt,
                              &sender_table,
                              DialerMode::xmodem_send,
                              send_end};
    return run_transfer(caller, setup);
}

} // namespace serial
