// One member of a help library (an ARC archive): the marker, the method byte
// and the header that come before the member's stored data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace helpview {

inline constexpr int member_marker = 0x1A;
inline constexpr std::size_t standard_header_size = 27;
inline constexpr std::size_t extended_header_size = 87;
inline constexpr std::size_t member_name_field = 13;

// Method bytes.
inline constexpr int method_end = 0;
inline constexpr int method_stored = 2;
inline constexpr int method_packed = 3;
inline constexpr int method_squeezed = 4;
inline constexpr int method_crunched = 8;
inline constexpr int method_highest = 8;

struct MemberHeader {
    char name[member_name_field]; // up to 12 characters, always NUL-terminated
    std::uint32_t packed_size;
    std::uint16_t date;
    std::uint16_t time;
    std::uint16_t crc;
    std::uint32_t unpacked_length;
};

// Fills the header from its on-disk form (at least standard_header_size
// bytes); the name is cut at its NUL or at 12 characters.
void decode_member_header(const unsigned char* bytes, MemberHeader* header);
// The on-disk form: standard_header_size bytes, or extended_header_size with
// the extra bytes zero.
void encode_member_header(const MemberHeader& header, bool extended, unsigned char* bytes);

} // namespace helpview
