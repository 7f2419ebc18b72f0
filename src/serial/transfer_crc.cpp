/*
 * Computes both checks a byte at a time from 256-entry tables built at compile time. The register
 * goes in and comes back, so data may be checked in pieces by passing each result to the next
 * call. Start values and the final complement are left to the caller.
 */
#include "serial/transfer_crc.hpp"

#include <array>

namespace serial {

namespace {

constexpr std::array<std::uint16_t, 256> crc16_table = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Bits leave at the top here, so the index starts in the high byte: entry 1 is 1021h.
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}();

constexpr std::array<std::uint32_t, 256> crc32_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Reflected, bits leave at the bottom: entry 128 is EDB88320h.
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}();

} // namespace

std::uint16_t crc16_update(std::uint16_t crc, const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t>(crc << 8 ^ crc16_table[(crc >> 8 ^ bytes[i]) & 0xFF]);
    return crc;
}

std::uint32_t crc32_update(std::uint32_t crc, const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        crc = crc >> 8 ^ crc32_table[(crc ^ bytes[i]) & 0xFF];
    return crc;
}

} // namespace serial
