// The XModem check and packet header, shared by the sender and receiver.
#include "serial/xmodem_packet.hpp"

namespace serial {

void xmodem_check_update(XmodemCheck& check, unsigned char byte, bool crc_mode) {
    if (!crc_mode) {
        check.sum = static_cast<std::uint8_t>(check.sum + byte);
        return;
    }
    for (int bit = 7; bit >= 0; --bit) {
        bool top = (check.crc & 0x8000) != 0;
        check.crc = static_cast<std::uint16_t>(check.crc << 1 | ((byte >> bit) & 1));
        if (top)
            check.crc ^= 0x1021;
    }
}

XmodemCheck xmodem_block_check(const unsigned char* data, bool crc_mode, int data_size) {
    XmodemCheck check;
    for (int i = 0; i < data_size; ++i)
        xmodem_check_update(check, data[i], crc_mode);
    xmodem_check_update(check, 0, crc_mode);
    xmodem_check_update(check, 0, crc_mode);
    return check;
}

void xmodem_seal_packet(unsigned char* packet, std::uint8_t block_number, bool crc_mode,
                        int data_size) {
    packet[0] = data_size == xmodem_1k_data_size ? xmodem_stx : xmodem_soh;
    packet[1] = block_number;
    packet[2] = static_cast<unsigned char>(255 - block_number);
    XmodemCheck check = xmodem_block_check(packet + 3, crc_mode, data_size);
    unsigned char* after_data = packet + 3 + data_size;
    if (crc_mode) {
        after_data[0] = static_cast<unsigned char>(check.crc >> 8);
        after_data[1] = static_cast<unsigned char>(check.crc & 0xFF);
    } else {
        after_data[0] = check.sum;
    }
}

int xmodem_judge_packet(const unsigned char* body, bool crc_mode, std::uint8_t expected,
                        int data_size) {
    std::uint8_t block = body[0];
    if (body[1] != static_cast<std::uint8_t>(255 - block))
        return packet_bad_header;
    if (block != expected)
        return block == static_cast<std::uint8_t>(expected - 1) ? packet_repeat : packet_bad_header;
    const unsigned char* data = body + 2;
    const unsigned char* sent = data + data_size;
    XmodemCheck check = xmodem_block_check(data, crc_mode, data_size);
    bool matches = crc_mode ? (sent[0] << 8 | sent[1]) == check.crc : sent[0] == check.sum;
    return matches ? packet_new : packet_bad_check;
}

} // namespace serial
