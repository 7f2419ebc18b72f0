// What the YModem and XModem-1K transfers share: blocks of 128 or 1024
// bytes (SOH or STX), numbered, checked by CRC-16 or a checksum, each
// answered by ACK or NAK.
#pragma once

#include "serial/private/batch_session.hpp"
#include "serial/xmodem_packet.hpp"

#include <cstdint>

namespace serial {

inline constexpr unsigned char cpm_eof = 0x1A; // fills a file's last block
inline constexpr int block_byte_timeout_ms = 1000;

// The block that follows its SOH or STX: body holds the number, its
// complement, the data and the check. An xmodem_judge_packet verdict, or -1
// when the block did not all come.
int read_block_body(unsigned char* body, int data_size, bool crc, std::uint8_t expected);
// The data size an SOH or STX stands for, 0 for other bytes.
int block_data_size(unsigned char first);
// Drops what is left of a garbled block: reads until the line is quiet.
void drain_line();

// Sends a block of data (at most data_size bytes, the rest filled) and
// waits for its answer: 0 ACK, 1 NAK or another byte or none in time, 2
// CAN, -1 the line is lost.
int send_block(const unsigned char* data, int size, int data_size, std::uint8_t number, bool crc,
               unsigned char fill);

} // namespace serial
