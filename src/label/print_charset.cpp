#include "label/print_charset.hpp"

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "label/data_charset.hpp"
#include "label/merge_file.hpp"

#include <strings.h>

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <optional>

namespace label {

namespace {

std::optional<PrintCharset> chosen;

} // namespace

void choose_print_charset(const char* name) {
    chosen.reset();
    if (name && names_utf8(name))
        chosen = PrintCharset::utf8;
    else if (name && ::strcasecmp(name, "CP437") == 0)
        chosen = PrintCharset::cp437;
}

PrintCharset print_charset(bool typeset) {
    if (typeset)
        return PrintCharset::utf8;
    if (chosen)
        return *chosen;
    return data_file_utf8() ? PrintCharset::utf8 : PrintCharset::cp437;
}

std::size_t encode_character(PrintCharset charset, char32_t c, char* out) {
    if (charset == PrintCharset::utf8)
        return static_cast<std::size_t>(host::utf8_encode(c, out));
    int code = host::cp437_from_unicode(c);
    out[0] = static_cast<char>(code < 0 ? '?' : code);
    return 1;
}

namespace {
// The rest of a text from its first character above 7Fh; out of line, so
// that the ASCII most lines are goes without its calls' cost.
__attribute__((noinline)) std::size_t encode_from(PrintCharset charset, const char32_t* text,
                                                  std::size_t length, char* out) {
    char* at = out;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c < 0x80) // the same byte in either charset
            *at++ = static_cast<char>(c);
        else
            at += encode_character(charset, c, at);
    }
    return static_cast<std::size_t>(at - out);
}
} // namespace

std::size_t encode_text(PrintCharset charset, const char32_t* text, std::size_t length, char* out) {
    char* at = out;
    std::size_t i = 0;
#if defined(__x86_64__)
    // Sixteen ASCII characters at a time, the same bytes in either charset.
    const __m128i high_bits = _mm_set1_epi32(~0x7F);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16, at += 16) {
        const auto* from = reinterpret_cast<const __m128i*>(text + i);
        __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
        __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
        __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, high_bits), zero)) != 0xFFFF)
            break;
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
    }
    // Then four at a time, as most of a label's line goes.
    for (; i + 4 <= length; i += 4, at += 4) {
        __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, high_bits), zero)) != 0xFFFF)
            break;
        __m128i words = _mm_packs_epi32(four, four);
        int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(at, &bytes, 4);
    }
#endif
    for (; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0x80)
            return static_cast<std::size_t>(at - out) +
                   encode_from(charset, text + i, length - i, at);
        *at++ = static_cast<char>(c); // the same byte in either charset
    }
    return static_cast<std::size_t>(at - out);
}

} // namespace label
