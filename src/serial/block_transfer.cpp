/*
 * Handles single blocks for the XModem family: sealing and sending one and waiting for its answer,
 * or reading the rest of one whose first byte the caller has taken. block_data_size turns that
 * first byte into the length read_block_body needs, with 0 for a byte that starts no block.
 */
#include "serial/private/block_transfer.hpp"

#include <cstring>

namespace serial {

namespace {

constexpr int max_noise = 1024; // bytes before an answer, taken as no answer

} // namespace

int read_block_body(unsigned char* body, int data_size, bool crc, std::uint8_t expected) {
    // Two bytes of block number precede the data; a checksum adds one byte after it, a CRC two.
    int body_size = data_size + (crc ? 4 : 3);
    if (batch_get_bytes(body, body_size, block_byte_timeout_ms) != 0)
        return -1;
    return xmodem_judge_packet(body, crc, expected, data_size);
}

int block_data_size(unsigned char first) {
    if (first == xmodem_soh)
        return xmodem_data_size;
    return first == xmodem_stx ? xmodem_1k_data_size : 0;
}

void drain_line() {
    unsigned char byte;
    while (batch_get_byte(&byte, block_byte_timeout_ms) == 0) {
        if (batch_session().caller->key_waiting())
            break; // Esc still ends a line that never falls quiet
    }
}

// Gives 0 for an ACK, 1 when the block should go again, 2 for a cancel and -1 for a lost line or
// Esc. The size must not exceed data_size.
int send_block(const unsigned char* data, int size, int data_size, std::uint8_t number, bool crc,
               unsigned char fill) {
    unsigned char packet[xmodem_1k_data_size + 5];
    std::memcpy(packet + 3, data, static_cast<std::size_t>(size));
    std::memset(packet + 3 + size, fill, static_cast<std::size_t>(data_size - size));
    xmodem_seal_packet(packet, number, crc, data_size);
    batch_discard_input();
    if (batch_send(packet, static_cast<std::size_t>(data_size + (crc ? 5 : 4))) != 0)
        return -1;
    unsigned char answer = 0;
    for (int noise = 0; noise < max_noise; ++noise) {
        int got = batch_get_byte(&answer, batch_timeout_ms);
        if (got != 0)
            return got < 0 ? -1 : 1;
        if (answer == xmodem_ack)
            return 0;
        if (answer == xmodem_can)
            return 2;
        if (answer == xmodem_nak || answer == xmodem_crc_start)
            return 1;
        // Anything else is noise before the answer.
    }
    return 1;
}

} // namespace serial
