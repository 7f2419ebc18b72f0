// Small helpers for the help library tests: unpacking bytes in memory and
// building library images by hand.
#pragma once

#include "helpview/arc_crc.hpp"
#include "helpview/member_header.hpp"
#include "helpview/pack_member.hpp"
#include "helpview/unpack.hpp"

#include <cstring>
#include <string>

namespace helpview_test {

using namespace helpview;

struct Unpacked {
    UnpackStatus status;
    std::string data;
    int detail;
    std::size_t left_unread; // stored bytes after the member still to read
};

inline MemberHeader header_for(const std::string& name, const std::string& plain,
                               std::size_t packed_size) {
    MemberHeader h{};
    name.copy(h.name, member_name_field - 1);
    h.packed_size = static_cast<std::uint32_t>(packed_size);
    h.crc = crc16(reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
    h.unpacked_length = static_cast<std::uint32_t>(plain.size());
    return h;
}

// Unpacks stored bytes (followed by trailer, which must stay unread) as a
// member whose CRC is that of expected.
inline Unpacked unpack_bytes(int method, const std::string& stored, const std::string& expected,
                             const char* key = "", const std::string& trailer = "") {
    std::string image = stored + trailer;
    MemorySource source(image.data(), image.size());
    ByteReader reader(source);
    MemorySink sink;
    sink.limit = 1 << 26;
    MemberHeader h = header_for("T", expected, stored.size());
    UnpackResult r = unpack_member(reader, sink, h, method, key);
    std::size_t left = 0;
    while (reader.get() >= 0)
        ++left;
    return {r.status, sink.bytes, r.detail, left};
}

inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Codes packed the way crunched members pack them: groups of width bytes,
// eight codes to a group, least significant bit first. A new width or a
// clear starts a new group.
struct CodeGroups {
    std::string out = std::string(1, '\x0C');
    int width = 9;
    int offset = 0;
    unsigned char group[14] = {};

    void flush(int size) {
        out.append(reinterpret_cast<const char*>(group), size);
        std::memset(group, 0, sizeof group);
        offset = 0;
    }
    CodeGroups& code(int c) {
        unsigned v = static_cast<unsigned>(c) << (offset & 7);
        group[offset / 8] |= v & 0xFF;
        group[offset / 8 + 1] |= (v >> 8) & 0xFF;
        group[offset / 8 + 2] |= (v >> 16) & 0xFF;
        offset += width;
        if (offset == width * 8)
            flush(width);
        return *this;
    }
    CodeGroups& clear() {
        code(256);
        if (offset > 0)
            flush(width);
        width = 9;
        return *this;
    }
    std::string done() {
        if (offset > 0)
            flush((offset + 7) / 8);
        return out;
    }
};

} // namespace helpview_test
