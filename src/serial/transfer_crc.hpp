// The checks of the batch transfers: CRC-16/XMODEM (polynomial 1021h, as the
// XModem blocks and the ZModem headers use it) and the CRC-32 of ZModem (the
// common reflected CRC-32, polynomial EDB88320h), both by table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace serial {

// The register after the bytes, from crc (0 for a fresh check).
std::uint16_t crc16_update(std::uint16_t crc, const unsigned char* bytes, std::size_t count);
inline std::uint16_t crc16_update(std::uint16_t crc, unsigned char byte) {
    return crc16_update(crc, &byte, 1);
}

// The running register (start at crc32_start); the check sent is its
// complement, least significant byte first. Over the data and its check the
// register ends at crc32_residue.
inline constexpr std::uint32_t crc32_start = 0xFFFFFFFFu;
inline constexpr std::uint32_t crc32_residue = 0xDEBB20E3u;
std::uint32_t crc32_update(std::uint32_t crc, const unsigned char* bytes, std::size_t count);
inline std::uint32_t crc32_update(std::uint32_t crc, unsigned char byte) {
    return crc32_update(crc, &byte, 1);
}

} // namespace serial
