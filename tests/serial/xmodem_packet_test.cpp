// The packet format and its check.
#include "serial/xmodem_packet.hpp"
#include "serial/transfer_crc.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace serial;

// Checks the block checks against independent calculations, then the sealing and judging of whole
// packets. The first test takes the known CRC of "123456789", then pads the digits with zeros to a
// block and compares with a bitwise CRC; the zeros change the CRC but not the sum, which is 0x1DD
// cut to 0xDD. The second seals one buffer again for each case, spoils a byte if asked and
// compares the verdict.
TEST(XmodemPacket, ChecksAreCrc16XmodemAndAByteSum) {
    EXPECT_EQ(crc16_update(0, reinterpret_cast<const unsigned char*>("123456789"), 9), 0x31C3);

    unsigned char data[128] = {};
    std::memcpy(data, "123456789", 9);
    // The CRC-16/XMODEM of those 128 bytes, as the usual table-driven code
    // gives it.
    std::uint16_t crc = 0;
    for (unsigned char byte : data) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    EXPECT_EQ(xmodem_block_check(data, true).crc, crc);
    EXPECT_EQ(xmodem_block_check(data, false).sum,
              (0x31 + 0x32 + 0x33 + 0x34 + 0x35 + 0x36 + 0x37 + 0x38 + 0x39) & 0xFF);
}

TEST(XmodemPacket, TheReceiverJudgesHeaderSequenceAndCheck) {
    unsigned char packet[133] = {};
    for (int i = 0; i < 128; ++i)
        packet[3 + i] = static_cast<unsigned char>(i * 7);
    struct Case {
        const char* name;
        bool crc;
        std::uint8_t block, expected;
        // 0 can mean no damage because the judge is never given byte 0, the SOH.
        int spoil; // offset of a byte flipped after sealing, or 0
        int verdict;
    };
    const Case cases[] = {
        {"expected block, CRC", true, 5, 5, 0, packet_new},
        {"expected block, checksum", false, 5, 5, 0, packet_new},
        {"block 0 follows 255", true, 0, 0, 0, packet_new},
        {"the block before again", true, 4, 5, 0, packet_repeat},
        {"255 again when 0 is due", true, 255, 0, 0, packet_repeat},
        {"a block from further back", true, 3, 5, 0, packet_bad_header},
        {"a block ahead", true, 6, 5, 0, packet_bad_header},
        {"wrong complement", true, 5, 5, 2, packet_bad_header},
        {"data spoilt, CRC", true, 5, 5, 60, packet_bad_check},
        {"CRC low byte spoilt", true, 5, 5, 132, packet_bad_check},
        {"data spoilt, checksum", false, 5, 5, 60, packet_bad_check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xmodem_seal_packet(packet, c.block, c.crc);
        EXPECT_EQ(packet[0], xmodem_soh);
        // The two bytes are complements: block 5 goes with 250.
        EXPECT_EQ(packet[1] + packet[2], 255);
        if (c.spoil)
            packet[c.spoil] ^= 0x40;
        // The judge starts at the block number, one byte past the SOH.
        EXPECT_EQ(xmodem_judge_packet(packet + 1, c.crc, c.expected), c.verdict);
        // The same flip undoes the damage. Sealing does not rewrite the data, so a spoilt byte 60
        // would otherwise stay for later cases.
        if (c.spoil)
            packet[c.spoil] ^= 0x40;
    }
}
