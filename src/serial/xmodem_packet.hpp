// The XModem packet: SOH, block number, its complement, 128 data bytes and
// an 8-bit checksum or a CRC-16/XMODEM (high byte first) of the data.
#pragma once

#include <cstdint>

namespace serial {

inline constexpr unsigned char xmodem_soh = 0x01;
inline constexpr unsigned char xmodem_stx = 0x02; // start of a 1024-byte block
inline constexpr unsigned char xmodem_eot = 0x04;
inline constexpr unsigned char xmodem_ack = 0x06;
inline constexpr unsigned char xmodem_nak = 0x15;
inline constexpr unsigned char xmodem_can = 0x18;
inline constexpr unsigned char xmodem_crc_start = 'C'; // a receiver's request for CRC mode

inline constexpr int xmodem_data_size = 128;
inline constexpr int xmodem_1k_data_size = 1024;
// A whole packet, and what follows its SOH, in CRC and checksum mode.
inline constexpr int xmodem_packet_size_crc = 133;
inline constexpr int xmodem_packet_size_sum = 132;
inline int xmodem_packet_size(bool crc_mode) {
    return crc_mode ? xmodem_packet_size_crc : xmodem_packet_size_sum;
}
inline int xmodem_body_size(bool crc_mode) {
    return xmodem_packet_size(crc_mode) - 1;
}

// The check of one block: its CRC-16 and its sum.
struct XmodemCheck {
    std::uint16_t crc = 0;
    std::uint8_t sum = 0;
};

// The check of a block's data bytes: in CRC mode its CRC-16/XMODEM
// (transfer_crc.hpp), else the 8-bit sum.
XmodemCheck xmodem_block_check(const unsigned char* data, bool crc_mode,
                               int data_size = xmodem_data_size);

// Fills in the packet's header and check around its data field (from byte
// 3, already in place): SOH for 128 data bytes, STX for 1024.
void xmodem_seal_packet(unsigned char* packet, std::uint8_t block_number, bool crc_mode,
                        int data_size = xmodem_data_size);

// What the receiver makes of the bytes that followed an SOH.
enum XmodemVerdict : int {
    packet_new = 0,        // the expected block, its check right: write it
    packet_bad_header = 1, // wrong complement, or neither this block nor the last
    packet_bad_check = 2,  // the expected block, its check wrong
    packet_repeat = 3,     // the block before again (its ACK was lost): ACK, write nothing
};
// body holds the block number, complement, data_size data bytes and the
// check (xmodem_body_size(crc_mode) bytes for a 128-byte block). expected is
// the block number wanted next, modulo 256.
int xmodem_judge_packet(const unsigned char* body, bool crc_mode, std::uint8_t expected,
                        int data_size = xmodem_data_size);

} // namespace serial
