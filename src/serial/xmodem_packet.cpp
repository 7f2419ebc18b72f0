// The XModem check and packet header, shared by the sender and receiver.
#include "serial/xmodem_packet.hpp"

#include "serial/transfer_crc.hpp"

namespace serial {

// Fills only the field of the chosen mode; the other stays 0.
XmodemCheck xmodem_block_check(const unsigned char* data, bool crc_mode, int data_size) {
    XmodemCheck check;
    if (crc_mode) {
        // The table-driven form gives at once what the two 00h bytes leave
        // in the register.
        check.crc = crc16_update(0, data, static_cast<std::size_t>(data_size));
        return check;
    }
    // The sum wraps modulo 256: bytes 200 and 100 give 44.
    for (int i = 0; i < data_size; ++i)
        check.sum = static_cast<std::uint8_t>(check.sum + data[i]);
    return check;
}

void xmodem_seal_packet(unsigned char* packet, std::uint8_t block_number, bool crc_mode,
                        int data_size) {
    // Sizes other than 1024 are marked SOH.
    packet[0] = data_size == xmodem_1k_data_size ? xmodem_stx : xmodem_soh;
    packet[1] = block_number;
    packet[2] = static_cast<unsigned char>(255 - block_number);
    XmodemCheck check = xmodem_block_check(packet + 3, crc_mode, data_size);
    // The check follows the data directly, so the packet buffer needs data_size + 5 bytes in CRC
    // mode and data_size + 4 with a checksum.
    unsigned char* after_data = packet + 3 + data_size;
    if (crc_mode) {
        after_data[0] = static_cast<unsigned char>(check.crc >> 8);
        after_data[1] = static_cast<unsigned char>(check.crc & 0xFF);
    } else {
        after_data[0] = check.sum;
    }
}

// The header is judged before the data, so a repeated block is reported without its check being
// computed.
int xmodem_judge_packet(const unsigned char* body, bool crc_mode, std::uint8_t expected,
                        int data_size) {
    std::uint8_t block = body[0];
    if (body[1] != static_cast<std::uint8_t>(255 - block))
        return packet_bad_header;
    // The cast makes the block before wrap as the number does: when 0 is expected, 255 is the
    // repeat.
    if (block != expected)
        return block == static_cast<std::uint8_t>(expected - 1) ? packet_repeat : packet_bad_header;
    const unsigned char* data = body + 2;
    const unsigned char* sent = data + data_size;
    XmodemCheck check = xmodem_block_check(data, crc_mode, data_size);
    // The CRC arrives high byte first: 12h, 34h is compared as 1234h.
    bool matches = crc_mode ? (sent[0] << 8 | sent[1]) == check.crc : sent[0] == check.sum;
    return matches ? packet_new : packet_bad_check;
}

} // namespace serial
