/*
 * Converts between MemberHeader and its 27 bytes on disk: the name in bytes 0 to 12, then packed
 * size at 13, date at 17, time at 19, CRC at 21 and unpacked length at 23. Numbers go byte by
 * byte, low byte first, so neither alignment nor the machine's byte order matters.
 */
#include "helpview/member_header.hpp"

#include <cstring>

namespace helpview {

namespace {

std::uint32_t get32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t get16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace

void decode_member_header(const unsigned char* bytes, MemberHeader* header) {
    std::size_t n = 0;
    // Stops after 12 characters, which leaves room for the NUL.
    while (n < member_name_field - 1 && bytes[n] != 0) {
        header->name[n] = static_cast<char>(bytes[n]);
        ++n;
    }
    header->name[n] = '\0';
    header->packed_size = get32(bytes + 13);
    header->date = get16(bytes + 17);
    header->time = get16(bytes + 19);
    header->crc = get16(bytes + 21);
    header->unpacked_length = get32(bytes + 23);
}

void encode_member_header(const MemberHeader& header, bool extended, unsigned char* bytes) {
    // Clearing first supplies the name's padding and NUL, and bytes 27 to 86 of an extended
    // header.
    std::memset(bytes, 0, extended ? extended_header_size : standard_header_size);
    std::size_t n = ::strnlen(header.name, member_name_field - 1);
    std::memcpy(bytes, header.name, n);
    put32(bytes + 13, header.packed_size);
    put16(bytes + 17, header.date);
    put16(bytes + 19, header.time);
    put16(bytes + 21, header.crc);
    put32(bytes + 23, header.unpacked_length);
}

} // namespace helpview
