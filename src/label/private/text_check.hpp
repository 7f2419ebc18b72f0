// Judging the data's character set in the same pass that counts its
// records, 64 bytes at a time: UTF-8 checked with one bit per byte (every
// byte after a lead byte must be a continuation byte and no other byte may
// be one, the bytes no form may hold refused, the narrower ranges after E0h,
// EDh, F0h and F4h kept), and, once the text is not UTF-8, its upper bytes
// counted for telling Windows-1252 from code page 437. Chunks of plain ASCII
// cost nothing here.
#pragma once

#include "label/data_charset.hpp"
#include "label/private/chunk_bytes.hpp"

namespace label {

// The rare parts, out of line: the narrowed ranges, and the letters counted.
std::uint64_t narrow_range_errors(TextCheck& t, const unsigned char* chunk);
void count_letters(TextCheck& t, const unsigned char* chunk, std::uint64_t high);

// One chunk of 64 bytes, high holding a bit for each byte of 80h and above;
// Chunks as for classify_chunk.
template <typename Chunks>
inline void check_text_chunk(TextCheck& t, const unsigned char* chunk, std::uint64_t high) {
    if ((high | t.needed) == 0)
        return;
    t.high_bytes = t.high_bytes || high != 0;
    if (!t.valid) {
        count_letters(t, chunk, high);
        return;
    }
    const std::uint64_t from_c0 = Chunks::at_least(chunk, 0xC0);
    const std::uint64_t from_e0 = from_c0 ? Chunks::at_least(chunk, 0xE0) : 0;
    const std::uint64_t from_f0 = from_e0 ? Chunks::at_least(chunk, 0xF0) : 0;
    const std::uint64_t continuations = high & ~from_c0;
    const std::uint64_t needed = (from_c0 << 1) | (from_e0 << 2) | (from_f0 << 3) | t.needed;
    std::uint64_t errors = needed ^ continuations;
    if (from_c0) {
        // C0h and C1h only start overlong forms; F5h and above start nothing.
        errors |= from_c0 & ~Chunks::at_least(chunk, 0xC2);
        errors |= from_f0 ? Chunks::at_least(chunk, 0xF5) : 0;
    }
    if (from_e0 || t.narrowed)
        errors |= narrow_range_errors(t, chunk);
    t.valid = errors == 0;
    t.needed = (from_c0 >> 63) | (from_e0 >> 62) | (from_f0 >> 61);
    if (t.valid)
        return;
    // From here on only the letters are counted.
    t.needed = 0;
    t.narrowed = 0;
    count_letters(t, chunk, high);
}

} // namespace label
