// The CRC-16 of ARC archives: reflected, polynomial A001h, starting at 0,
// no final inversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace helpview {

// Entry i is the CRC of the single byte i: eight shifts, with A001h xored in each time a 1 falls
// out.
constexpr std::array<std::uint16_t, 256> make_crc16_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

inline constexpr std::array<std::uint16_t, 256> crc16_table = make_crc16_table();
static_assert(crc16_table[1] == 0xC0C1);

// The low byte of crc xor byte picks the entry, and the high byte moves down. Starting at 0, byte
// 1 gives C0C1h.
inline std::uint16_t crc16_update(std::uint16_t crc, unsigned char byte) {
    return static_cast<std::uint16_t>((crc >> 8) ^ crc16_table[(crc ^ byte) & 0xFF]);
}

std::uint16_t crc16(const unsigned char* data, std::size_t size, std::uint16_t crc = 0);

} // namespace helpview
