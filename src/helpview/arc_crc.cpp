/*
 * Folds a buffer into a running CRC, so data may arrive in pieces.
 */
#include "helpview/arc_crc.hpp"

namespace helpview {

std::uint16_t crc16(const unsigned char* data, std::size_t size, std::uint16_t crc) {
    for (std::size_t i = 0; i < size; ++i)
        crc = crc16_update(crc, data[i]);
    return crc;
}

} // namespace helpview
