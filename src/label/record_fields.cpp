// Splitting a record of the merge data file into its fields: commas between
// fields, blanks around them dropped, double quotes around a field that
// holds commas or line breaks, and a doubled quote inside them standing for
// one. A line break inside a field is one blank: an address line is one line.
#include "label/private/merge_state.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace label {

namespace {
// A character that the end of a field loses: a blank or a control code.
bool blank_or_control(char32_t c) {
    return c <= U' ' || (c >= 0x80 && c <= 0x9F);
}

// Where the first of the characters a and b, or the NUL that ends the
// text, stands from p on: four at a time (SSE2), eight (AVX2), or one by
// one. The text has room to be read past its NUL.
struct PlainFind {
    static std::size_t stop(const char32_t* text, std::size_t p, char32_t a, char32_t b) {
#if defined(__x86_64__)
        const __m128i va = _mm_set1_epi32(static_cast<int>(a));
        const __m128i vb = _mm_set1_epi32(static_cast<int>(b));
        const __m128i zero = _mm_setzero_si128();
        for (;; p += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
            __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, va), _mm_cmpeq_epi32(v, vb)),
                                       _mm_cmpeq_epi32(v, zero));
            if (int mask = _mm_movemask_epi8(hit))
                return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)) / 4);
        }
#else
        while (text[p] && text[p] != a && text[p] != b)
            ++p;
        return p;
#endif
    }
};

#if defined(__x86_64__)
struct Avx2Find {
    __attribute__((target("avx2"))) static std::size_t stop(const char32_t* text, std::size_t p,
                                                            char32_t a, char32_t b) {
        const __m256i va = _mm256_set1_epi32(static_cast<int>(a));
        const __m256i vb = _mm256_set1_epi32(static_cast<int>(b));
        const __m256i zero = _mm256_setzero_si256();
        for (;; p += 8) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p));
            __m256i hit = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi32(v, va), _mm256_cmpeq_epi32(v, vb)),
                _mm256_cmpeq_epi32(v, zero));
            if (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit)))
                return p + static_cast<std::size_t>(__builtin_ctz(mask) / 4);
        }
    }
};
#endif

// The next comma from p, or the NUL that ends the text.
template <typename Find> std::size_t next_comma(const char32_t* text, std::size_t p) {
    return Find::stop(text, p, U',', U',');
}

// The text of a quoted field from just after its opening quote, copied onto
// itself with each doubled quote made one and each line break a blank;
// returns where the closing quote was (or the end of the text) and leaves
// the end of the field's text in text_end.
template <typename Find>
std::size_t unquote(char32_t* text, std::size_t from, std::size_t& text_end) {
    // Until a doubled quote the text stays where it is.
    std::size_t p = from;
    for (;;) {
        p = Find::stop(text, p, U'"', U'\n');
        if (text[p] == U'\n') {
            text[p++] = U' ';
            continue;
        }
        if (text[p] != U'"' || text[p + 1] != U'"') {
            text_end = p;
            return p;
        }
        break;
    }
    // After one, each character moves back over the quotes made one.
    std::size_t out = p;
    for (char32_t c; (c = text[p]) != U'\0'; ++p) {
        if (c == U'"') {
            if (text[p + 1] != U'"')
                break;
            ++p; // a doubled quote is one
        } else if (c == U'\n') {
            c = U' ';
        }
        text[out++] = c;
    }
    text_end = out;
    return p;
}

template <typename Find>
int split_fields_in(char32_t* text, const char32_t* fields[], int max, int* lengths) {
    // A NUL read from the file ends the record's text.
    std::size_t p = 0;
    int count = 0;
    while (count < max && text[p]) {
        while (text[p] == U' ')
            ++p;
        std::size_t start = p;
        std::size_t text_end;
        std::size_t end;
        if (text[p] == U'"') {
            start = p + 1;
            // What follows the closing quote up to the comma is dropped.
            end = next_comma<Find>(text, unquote<Find>(text, start, text_end));
        } else {
            end = text_end = next_comma<Find>(text, p);
        }
        bool more = text[end] != U'\0';
        while (start < text_end && text[start] == U' ')
            ++start;
        while (text_end > start && blank_or_control(text[text_end - 1]))
            --text_end;
        text[text_end] = U'\0';
        if (lengths)
            lengths[count] = static_cast<int>(text_end - start);
        fields[count++] = text + start;
        if (!more)
            break;
        p = end + 1;
    }
    return count;
}

#if defined(__x86_64__)
// Flattened, so that the AVX2 comparisons are inlined into it.
__attribute__((target("avx2"), flatten)) int split_fields_avx2(char32_t* text,
                                                               const char32_t* fields[], int max,
                                                               int* lengths) {
    return split_fields_in<Avx2Find>(text, fields, max, lengths);
}
#endif
} // namespace

int split_fields(char32_t* text, const char32_t* fields[], int max, int* lengths) {
#if defined(__x86_64__)
    if (have_avx2())
        return split_fields_avx2(text, fields, max, lengths);
#endif
    return split_fields_in<PlainFind>(text, fields, max, lengths);
}

} // namespace label
