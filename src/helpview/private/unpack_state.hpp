// The state of one member being unpacked: the stored bytes still to read,
// the key, the CRC, the run-length stage, the declared length and the
// output buffer.
#pragma once

#include "helpview/arc_crc.hpp"
#include "helpview/byte_stream.hpp"
#include "helpview/unpack.hpp"

#include <cstddef>
#include <cstdint>

namespace helpview {

inline constexpr unsigned char run_marker = 0x90;

// Where the run-length stage is: passing bytes on, or just past a run
// marker, whose next byte is the run's count.
enum class RunState { literal, after_marker };

struct Unpacker {
    ByteReader* library;
    std::uint32_t remaining;
    const unsigned char* key; // nullptr for none
    std::size_t key_length;
    std::size_t key_pos;
    std::uint16_t crc;
    RunState run_state;
    unsigned char last_byte;
    ByteSink* out;
    bool write_failed;
    // The member's declared length; data decoding past it is damaged.
    std::uint64_t limit;
    bool overran;
    std::uint64_t length;
    std::size_t out_fill;
    unsigned char out_buffer[8192];

    // Next stored byte, or -1 once packed_size bytes have been read.
    int read_packed_byte() {
        if (remaining == 0)
            return -1;
        --remaining;
        int c = library->get();
        if (c < 0) {
            remaining = 0;
            return -1;
        }
        if (key != nullptr) {
            c ^= key[key_pos];
            if (++key_pos == key_length)
                key_pos = 0;
        }
        return c;
    }

    // True once decoding must end: the output refused, or the member decoded
    // past its declared length (a few stored bytes can claim gigabytes).
    bool stopped() const { return write_failed || overran; }

    void put_byte(unsigned char c) {
        if (length + out_fill >= limit) {
            overran = true;
            return;
        }
        crc = crc16_update(crc, c);
        out_buffer[out_fill++] = c;
        if (out_fill == sizeof out_buffer)
            flush();
    }

    void put_run(unsigned char c, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            put_byte(c);
    }

    // The run-length stage: 90h n repeats the last byte to n copies in all,
    // 90h 0 is a literal 90h.
    void expand_runs(unsigned char c) {
        if (run_state == RunState::literal) {
            if (c == run_marker) {
                run_state = RunState::after_marker;
                return;
            }
            last_byte = c;
            put_byte(c);
            return;
        }
        if (c == 0)
            put_byte(run_marker);
        else
            put_run(last_byte, c - 1u);
        run_state = RunState::literal;
    }

    void flush() {
        if (out_fill > 0 && !write_failed && !out->write(out_buffer, out_fill))
            write_failed = true;
        length += out_fill;
        out_fill = 0;
    }
};

UnpackStatus unsqueeze(Unpacker& u);
UnpackStatus uncrunch(Unpacker& u, int* width_found);

} // namespace helpview
