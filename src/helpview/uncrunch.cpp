// Crunched members: the width byte 12, then LZW codes of 9 to 12 bits packed
// eight to a group of width bytes, least significant bit first, over the
// run-length stage. Code 256 clears the table.
#include "helpview/private/unpack_state.hpp"

#include <memory>
#include <new>

namespace helpview {

namespace {

constexpr int max_width = 12;
constexpr int table_size = 1 << max_width; // 4096
constexpr int clear_code = 256;
constexpr int first_free = 257;

// A code c from 257 up stands for the string of code prefix[c] followed by the byte suffix[c], so
// a string is read from its last byte back and stack turns it round.
struct LzwState {
    std::uint16_t prefix[table_size];
    unsigned char suffix[table_size];
    unsigned char stack[table_size];
    int width;
    int maxcode;
    int free_code;
    bool clear_flag;
    unsigned char group[max_width + 2]; // two spare bytes for reading across
    int bit_offset;
    int bit_count;
};

// The largest code of the width, 511 for 9 bits. At 12 bits the limit is 4096, which free_code
// reaches but never passes, so the width stays at 12.
void start_width(LzwState& s, int width) {
    s.width = width;
    s.maxcode = width == max_width ? table_size : (1 << width) - 1;
}

// Next code, or -1 at the end of the data.
int read_code(Unpacker& u, LzwState& s) {
    // A change of width or a clear drops the rest of the group: when free_code gets to 512, past
    // 511, the next 10 bytes are read for 10-bit codes.
    if (s.clear_flag || s.bit_offset >= s.bit_count || s.free_code > s.maxcode) {
        if (s.free_code > s.maxcode)
            start_width(s, s.width + 1);
        if (s.clear_flag) {
            start_width(s, 9);
            s.clear_flag = false;
        }
        int n = 0;
        while (n < s.width) {
            int c = u.read_packed_byte();
            if (c < 0)
                break;
            s.group[n++] = static_cast<unsigned char>(c);
        }
        if (n == 0)
            return -1;
        for (int i = n; i < max_width + 2; ++i)
            s.group[i] = 0;
        s.bit_offset = 0;
        // A whole code can start at offsets below bit_count. A full 9-bit group gives 72 - 8 = 64,
        // so codes start at 0, 9 and on to 63; a last group of 2 bytes gives 8, which is one code.
        s.bit_count = n * 8 - (s.width - 1);
        if (s.bit_count <= 0)
            return -1;
    }
    int byte = s.bit_offset >> 3;
    unsigned window = s.group[byte] | s.group[byte + 1] << 8 | s.group[byte + 2] << 16;
    int code = static_cast<int>((window >> (s.bit_offset & 7)) & ((1u << s.width) - 1));
    s.bit_offset += s.width;
    return code;
}

} // namespace

UnpackStatus uncrunch(Unpacker& u, int* width_found) {
    int width = u.read_packed_byte();
    if (width != max_width) {
        *width_found = width;
        return UnpackStatus::bad_crunch_width;
    }
    std::unique_ptr<LzwState> state(new (std::nothrow) LzwState);
    if (!state)
        return UnpackStatus::out_of_memory;
    LzwState& s = *state;
    start_width(s, 9);
    s.clear_flag = false;
    s.bit_offset = s.bit_count = 0;
    for (int b = 0; b < 256; ++b) {
        s.prefix[b] = 0;
        s.suffix[b] = static_cast<unsigned char>(b);
    }
    s.free_code = first_free;

    int old = read_code(u, s);
    if (old < 0)
        return UnpackStatus::ok;
    if (old >= 256)
        return UnpackStatus::damaged;
    int finchar = old;
    u.expand_runs(static_cast<unsigned char>(finchar));

    int code;
    while ((code = read_code(u, s)) >= 0 && !u.stopped()) {
        if (code == clear_code) {
            for (int b = 0; b < 256; ++b)
                s.prefix[b] = 0;
            // Both fields are set before read_code, which then goes back to 9 bits. The code it
            // returns fills entry 256, which no code can name, so new strings start at 257 again.
            s.clear_flag = true;
            s.free_code = clear_code;
            code = read_code(u, s);
            if (code < 0)
                break;
            // The first code after a clear is a single byte.
            if (code >= 256)
                return UnpackStatus::damaged;
        }
        int incode = code;
        int depth = 0;
        // A code may name the entry about to be made but nothing beyond it, and not even that once
        // the table is full.
        if (code > s.free_code || (code == s.free_code && s.free_code >= table_size))
            return UnpackStatus::damaged;
        // For "aaa" sent as 97, 257: old is 97, the stack takes one "a", code 97 gives another,
        // and "aa" comes out.
        if (code == s.free_code) {
            // The string being defined: the previous one and its first byte.
            s.stack[depth++] = static_cast<unsigned char>(finchar);
            code = old;
        }
        while (code >= 256) {
            // Keeps one place for the string's first byte, pushed after the loop, and ends a chain
            // that never comes down to a byte.
            if (depth >= table_size - 1)
                return UnpackStatus::damaged;
            s.stack[depth++] = s.suffix[code];
            code = s.prefix[code];
        }
        finchar = s.suffix[code];
        s.stack[depth++] = static_cast<unsigned char>(finchar);
        while (depth > 0)
            u.expand_runs(s.stack[--depth]);
        if (s.free_code < table_size) {
            s.prefix[s.free_code] = static_cast<std::uint16_t>(old);
            s.suffix[s.free_code] = static_cast<unsigned char>(finchar);
            ++s.free_code;
        }
        // The code as it was read, since code itself has been followed down to a single byte.
        old = incode;
    }
    return UnpackStatus::ok;
}

} // namespace helpview
