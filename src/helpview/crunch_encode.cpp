// LZW coding for crunched members: 9 to 12-bit codes, eight to a group of
// width bytes, the width growing at a group boundary; when the table is full
// and the packing gets worse, a clear code starts a fresh table.
#include "helpview/pack_member.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace helpview {

namespace {

constexpr int max_width = 12;
constexpr int table_size = 1 << max_width;
constexpr int clear_code = 256;
constexpr int first_free = 257;
constexpr std::uint64_t check_gap = 10000;
constexpr int hash_size = 1 << 13;

struct CodeWriter {
    std::string& out;
    int width = 9;
    int maxcode = 511;
    int offset = 0; // bits in the group
    unsigned char group[max_width + 2] = {};

    explicit CodeWriter(std::string& out) : out(out) {}

    void write_group(int bytes) {
        out.append(reinterpret_cast<const char*>(group), bytes);
        for (auto& b : group)
            b = 0;
        offset = 0;
    }

    // free_code: the next code the table will define, as it stands before
    // this code's string joins the table.
    void put(int code, int free_code, bool clearing) {
        int byte = offset >> 3;
        std::uint32_t v = static_cast<std::uint32_t>(code) << (offset & 7);
        group[byte] |= static_cast<unsigned char>(v);
        group[byte + 1] |= static_cast<unsigned char>(v >> 8);
        group[byte + 2] |= static_cast<unsigned char>(v >> 16);
        offset += width;
        if (offset == width * 8)
            write_group(width);
        if (free_code > maxcode || clearing) {
            if (offset > 0)
                write_group(width);
            width = clearing ? 9 : width + 1;
            maxcode = width == max_width ? table_size : (1 << width) - 1;
        }
    }

    void finish() {
        if (offset > 0)
            write_group((offset + 7) / 8);
    }
};

struct StringTable {
    std::vector<std::int32_t> key = std::vector<std::int32_t>(hash_size, -1);
    std::vector<std::uint16_t> code = std::vector<std::uint16_t>(hash_size, 0);

    static int slot(std::int32_t k) {
        return static_cast<int>((k * 2654435761u) >> 19) & (hash_size - 1);
    }

    // The code of prefix + c, or -1; *where is the slot to fill.
    int find(int prefix, int c, int* where) const {
        std::int32_t k = prefix << 8 | c;
        int s = slot(k);
        while (key[s] != -1) {
            if (key[s] == k) {
                *where = s;
                return code[s];
            }
            s = (s + 1) & (hash_size - 1);
        }
        *where = s;
        return -1;
    }
    void add(int where, int prefix, int c, int new_code) {
        key[where] = prefix << 8 | c;
        code[where] = static_cast<std::uint16_t>(new_code);
    }
    void clear() { std::fill(key.begin(), key.end(), -1); }
};

} // namespace

std::string crunch_encode(const std::string& runs) {
    std::string out;
    out += static_cast<char>(max_width);
    if (runs.empty())
        return out;
    CodeWriter writer(out);
    StringTable table;
    int free_code = first_free;
    std::uint64_t in_count = 1;
    std::uint64_t checkpoint = check_gap;
    std::uint64_t ratio = 0;
    int ent = static_cast<unsigned char>(runs[0]);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        int c = static_cast<unsigned char>(runs[i]);
        ++in_count;
        int where;
        int found = table.find(ent, c, &where);
        if (found >= 0) {
            ent = found;
            continue;
        }
        writer.put(ent, free_code, false);
        if (free_code < table_size) {
            table.add(where, ent, c, free_code);
            ++free_code;
        } else if (in_count >= checkpoint) {
            checkpoint = in_count + check_gap;
            std::uint64_t now = (in_count << 8) / (out.size() + 1);
            if (now > ratio) {
                ratio = now;
            } else {
                ratio = 0;
                table.clear();
                free_code = first_free;
                writer.put(clear_code, free_code, true);
            }
        }
        ent = c;
    }
    writer.put(ent, free_code, false);
    writer.finish();
    return out;
}

} // namespace helpview
