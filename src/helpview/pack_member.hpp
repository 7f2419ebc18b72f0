// Packing members for a help library (the helplib tool): the run-length,
// squeeze and crunch encoders that the reader's decoders undo, and the
// choice of the smallest.
#pragma once

#include "helpview/byte_stream.hpp"
#include "helpview/member_header.hpp"

#include <string>

namespace helpview {

enum class PackChoice { best, store, pack, squeeze, crunch };

struct PackedMember {
    int method;       // method byte
    std::string data; // the stored bytes
};

// Runs of three or more equal bytes as byte, 90h, count; 90h as 90h 0.
std::string encode_runs(const std::string& input);
// Huffman coding of already run-length coded bytes, tree first.
std::string squeeze_encode(const std::string& runs);
// LZW of already run-length coded bytes, the width byte 12 first.
std::string crunch_encode(const std::string& runs);

PackedMember pack_member(const std::string& input, PackChoice choice);

// XORs the stored bytes with the key, repeated, as the reader undoes it.
void apply_key(std::string& data, const char* key);

// One member: marker, method, header (27 or 87 bytes), stored data.
bool write_member(ByteSink& out, const MemberHeader& header, const PackedMember& member,
                  bool extended);
// The end of the library: marker and method 0.
bool write_library_end(ByteSink& out);

} // namespace helpview
