// The rarer parts of judging the data's character set: the narrowed ranges
// of UTF-8 after E0h, EDh, F0h and F4h, the letters counted once the text is
// not UTF-8, and the judgement at the end.
#include "label/private/text_check.hpp"

namespace label {

namespace {
// Whether an upper byte reads as a letter: in Windows-1252 (the letters of
// C0h-FFh but the signs for times and divided by, and its few letters among
// 80h-9Fh), and in code page 437 (its accented letters 80h-A5h, the signs
// for cent, pound, yen and peseta left out).
constexpr bool windows_1252_letter(unsigned b) {
    return (b >= 0xC0 && b != 0xD7 && b != 0xF7) || b == 0x83 || b == 0x8A || b == 0x8C ||
           b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F;
}
constexpr bool cp437_letter(unsigned b) {
    return b >= 0x80 && b <= 0xA5 && (b < 0x9B || b > 0x9E);
}

} // namespace

void count_letters(TextCheck& t, const unsigned char* chunk, std::uint64_t high) {
    for (; high != 0; high &= high - 1) {
        unsigned b = chunk[__builtin_ctzll(high)];
        t.windows_1252_letters += windows_1252_letter(b);
        t.cp437_letters += cp437_letter(b);
    }
}

// The narrowed ranges: after E0h at least A0h (no overlong forms), after EDh
// below A0h (no surrogates), after F0h at least 90h, after F4h below 90h
// (nothing above U+10FFFF).
std::uint64_t narrow_range_errors(TextCheck& t, const unsigned char* chunk) {
    const unsigned char leads[4] = {0xE0, 0xED, 0xF0, 0xF4};
    std::uint64_t after[4];
    unsigned narrowed = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint64_t at = PlainChunks::equal_to(chunk, leads[i]);
        after[i] = (at << 1) | ((t.narrowed >> i) & 1);
        narrowed |= static_cast<unsigned>(at >> 63) << i;
    }
    t.narrowed = narrowed;
    if ((after[0] | after[1] | after[2] | after[3]) == 0)
        return 0;
    std::uint64_t from_a0 = PlainChunks::at_least(chunk, 0xA0);
    std::uint64_t from_90 = PlainChunks::at_least(chunk, 0x90);
    return (after[0] & ~from_a0) | (after[1] & from_a0) | (after[2] & ~from_90) |
           (after[3] & from_90);
}

DataCharset judge_charset(const TextCheck& t) {
    if (t.valid && t.needed == 0 && t.high_bytes)
        return DataCharset::utf8;
    return t.windows_1252_letters > t.cp437_letters ? DataCharset::windows_1252
                                                    : DataCharset::cp437;
}

} // namespace label
