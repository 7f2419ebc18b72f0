// Unpacking one member of a help library: stored (2), packed (3, runs with
// the marker 90h), squeezed (4, Huffman over the runs) and crunched (8, LZW
// of 9 to 12 bits over the runs), checked against the member's CRC-16.
#pragma once

#include "helpview/byte_stream.hpp"
#include "helpview/member_header.hpp"

#include <cstdint>

namespace helpview {

enum class UnpackStatus {
    ok,
    refused,          // a method this reader does not unpack
    crc_error,        // unpacked, but the CRC differs
    damaged,          // impossible coded data (bad tree, bad codes), or data
                      // that decodes past the member's declared length
    write_failed,     // the sink refused the output
    out_of_memory,    // no room for the work tables
    tree_too_large,   // a squeeze tree of more than 256 nodes
    bad_crunch_width, // a crunched member not coded with 12-bit codes
};

struct UnpackResult {
    UnpackStatus status;
    int detail;           // bad_crunch_width: the width byte found (-1 none)
    std::uint16_t crc;    // CRC-16 of what was unpacked
    std::uint64_t length; // bytes unpacked
};

// Reads the member's packed_size stored bytes from the library (XORed with
// key when it is not empty, the key starting afresh) and writes the unpacked
// data to out. Whatever the outcome, the library is left after the member's
// data.
UnpackResult unpack_member(ByteReader& library, ByteSink& out, const MemberHeader& header,
                           int method, const char* key);

} // namespace helpview
