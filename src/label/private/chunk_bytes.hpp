// Bytes of merge data looked at 64 at a time, one bit per byte (bit i for
// byte i of the chunk): which equal a value, which are at least one. Plain
// for any machine (SSE2 on x86-64), and with AVX2 where the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace label {

// Both structs turn 64 bytes into a 64-bit mask through the same three static calls, equal_to,
// at_least and high, so code that takes the struct as a template parameter works with either. They
// keep no state and read the full 64 bytes at chunk, so a shorter tail has to be padded by the
// caller; no alignment is needed. Avx2Chunks may run only after have_avx2() has returned true,
// while PlainChunks needs no check. count_bits then gives the number of matches in a mask.
inline constexpr std::size_t chunk_size = 64;

struct PlainChunks {
#if defined(__x86_64__)
    // compare leaves the top bit of each byte set for a match; four 16-byte steps fill bits 0-15,
    // 16-31, 32-47 and 48-63.
    template <typename Compare> static std::uint64_t bits(const unsigned char* chunk, Compare compare) {
        std::uint64_t out = 0;
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * k));
            out |= static_cast<std::uint64_t>(
                       static_cast<std::uint16_t>(_mm_movemask_epi8(compare(v))))
                   << (16 * k);
        }
        return out;
    }
    static std::uint64_t equal_to(const unsigned char* chunk, unsigned char value) {
        const __m128i c = _mm_set1_epi8(static_cast<char>(value));
        return bits(chunk, [c](__m128i v) { return _mm_cmpeq_epi8(v, c); });
    }
    static std::uint64_t at_least(const unsigned char* chunk, unsigned char value) {
        const __m128i c = _mm_set1_epi8(static_cast<char>(value));
        // SSE2 compares bytes only as signed, so the unsigned maximum is used: it equals v just
        // where v >= value. With value 20h, 90h stays 90h and matches, 0Ah becomes 20h and does
        // not.
        return bits(chunk, [c](__m128i v) { return _mm_cmpeq_epi8(_mm_max_epu8(v, c), v); });
    }
    // Bytes of 80h and above.
    static std::uint64_t high(const unsigned char* chunk) {
        // The movemask takes each byte's top bit, which is already the answer, so no compare is
        // needed.
        return bits(chunk, [](__m128i v) { return v; });
    }
#else
    template <typename Test> static std::uint64_t bits(const unsigned char* chunk, Test test) {
        std::uint64_t out = 0;
        // The shifted one must be 64 bits wide, as i runs to 63.
        for (std::size_t i = 0; i < chunk_size; ++i)
            out |= test(chunk[i]) ? std::uint64_t{1} << i : 0;
        return out;
    }
    static std::uint64_t equal_to(const unsigned char* chunk, unsigned char value) {
        return bits(chunk, [value](unsigned char b) { return b == value; });
    }
    static std::uint64_t at_least(const unsigned char* chunk, unsigned char value) {
        return bits(chunk, [value](unsigned char b) { return b >= value; });
    }
    static std::uint64_t high(const unsigned char* chunk) { return at_least(chunk, 0x80); }
#endif
};

#if defined(__x86_64__)
struct Avx2Chunks {
    __attribute__((target("avx2"))) static std::uint64_t mask(__m256i low, __m256i high) {
        // movemask returns a signed int: without the step through 32 bits unsigned, a match in
        // byte 31 would be sign-extended over the upper half.
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high)))
                   << 32;
    }
    __attribute__((target("avx2"))) static std::uint64_t equal_to(const unsigned char* chunk,
                                                                  unsigned char value) {
        const __m256i c = _mm256_set1_epi8(static_cast<char>(value));
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
        return mask(_mm256_cmpeq_epi8(v0, c), _mm256_cmpeq_epi8(v1, c));
    }
    __attribute__((target("avx2"))) static std::uint64_t at_least(const unsigned char* chunk,
                                                                  unsigned char value) {
        const __m256i c = _mm256_set1_epi8(static_cast<char>(value));
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
        return mask(_mm256_cmpeq_epi8(_mm256_max_epu8(v0, c), v0),
                    _mm256_cmpeq_epi8(_mm256_max_epu8(v1, c), v1));
    }
    __attribute__((target("avx2"))) static std::uint64_t high(const unsigned char* chunk) {
        return mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32)));
    }
};

// The processor is asked once, at the first call, and the answer kept.
inline bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// The set bits of a mask (without a call into the compiler's library on a
// machine that may lack the instruction).
inline int count_bits(std::uint64_t x) {
    // Sums in pairs, then fours, then bytes: FFh becomes AAh, 44h, 08h.
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    // The multiplication adds all eight byte counts into the top byte; their sum is at most 64, so
    // it cannot overflow.
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

} // namespace label
