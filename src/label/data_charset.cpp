// Decoding a record's bytes into Unicode: UTF-8, Windows-1252 and code page
// 437 by table, any other set through iconv.
#include "label/data_charset.hpp"

#include "host/cp437.hpp"
#include "host/utf8.hpp"

#include <strings.h>

#include <cerrno>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace label {

namespace {
constexpr char32_t replacement = 0xFFFD;

// Windows-1252 80h-9Fh; the five codes it leaves unused have no character.
constexpr char32_t windows_1252_80[32] = {
    0x20AC,      replacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,      0x2021,
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, replacement, 0x017D, replacement,
    replacement, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022, 0x2013,      0x2014,
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, replacement, 0x017E, 0x0178,
};

// Widens the run of ASCII bytes at b[i] into out[n], sixteen at a time
// while sixteen are plain; stops at the first byte of 80h or above, or when
// size or capacity is reached.
void widen_ascii(const unsigned char* b, std::size_t size, std::size_t& i, char32_t* out, int& n,
                 int capacity) {
    // Locals, which the stores into out cannot touch.
    std::size_t at = i;
    std::size_t count = static_cast<std::size_t>(n);
    const std::size_t room = static_cast<std::size_t>(capacity);
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    while (at + 16 <= size && count + 16 <= room) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        __m128i low = _mm_unpacklo_epi8(bytes, zero);
        __m128i high = _mm_unpackhi_epi8(bytes, zero);
        auto* to = reinterpret_cast<__m128i*>(out + count);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
        at += 16;
        count += 16;
    }
#endif
    while (at < size && count < room && b[at] < 0x80)
        out[count++] = b[at++];
    i = at;
    n = static_cast<int>(count);
}

// Well-formed UTF-8; a broken sequence gives U+FFFD and its next byte is
// taken afresh.
int decode_utf8(const unsigned char* b, std::size_t size, char32_t* out, int capacity) {
    host::Utf8Decoder decoder;
    char32_t decoded[2];
    int n = 0;
    for (std::size_t i = 0; i < size && n < capacity;) {
        // A run of ASCII between whole characters needs no decoder.
        if (decoder.pending == 0 && b[i] < 0x80) {
            widen_ascii(b, size, i, out, n, capacity);
            continue;
        }
        for (int k = 0, got = host::utf8_decode_unicode(decoder, b[i], decoded); k < got; ++k)
            if (n < capacity)
                out[n++] = decoded[k];
        ++i;
    }
    if (n < capacity && host::utf8_finish_unicode(decoder, decoded) == 1)
        out[n++] = decoded[0];
    return n;
}

// Through iconv into UTF-32 in the machine's order; a byte it cannot take
// gives U+FFFD and is passed over.
int decode_named(void* cd, const unsigned char* bytes, std::size_t size, char32_t* out,
                 int capacity) {
    iconv_t converter = static_cast<iconv_t>(cd);
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    std::size_t in_left = size;
    int n = 0;
    while (in_left > 0 && n < capacity) {
        char* to = reinterpret_cast<char*>(out + n);
        std::size_t out_left = static_cast<std::size_t>(capacity - n) * sizeof(char32_t);
        std::size_t result = ::iconv(converter, &in, &in_left, &to, &out_left);
        n = static_cast<int>(reinterpret_cast<char32_t*>(to) - out);
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            break;
        // EILSEQ, or EINVAL for a character cut short at the end.
        if (n < capacity)
            out[n++] = replacement;
        ++in;
        --in_left;
    }
    return n;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* utf32 = "UTF-32LE";
#else
constexpr const char* utf32 = "UTF-32BE";
#endif
} // namespace

bool names_utf8(const char* name) {
    return ::strcasecmp(name, "UTF-8") == 0 || ::strcasecmp(name, "UTF8") == 0;
}

void IconvClose::operator()(void* cd) const {
    ::iconv_close(static_cast<iconv_t>(cd));
}

IconvHandle open_named_charset(const char* name) {
    iconv_t cd = ::iconv_open(utf32, name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    IconvHandle handle(cd);
    // The bytes that shape a record must be the characters they are in ASCII.
    static const char ascii[] = "\n\r\", azAZ09";
    constexpr int length = sizeof ascii - 1;
    char32_t decoded[length + 1];
    if (decode_named(cd, reinterpret_cast<const unsigned char*>(ascii), length, decoded,
                     length + 1) != length)
        return nullptr;
    for (int i = 0; i < length; ++i)
        if (decoded[i] != static_cast<unsigned char>(ascii[i]))
            return nullptr;
    return handle;
}

int decode_text(DataCharset charset, void* named, const unsigned char* bytes, std::size_t size,
                char32_t* out, int capacity) {
    switch (charset) {
    case DataCharset::utf8:
        return decode_utf8(bytes, size, out, capacity);
    case DataCharset::named:
        return decode_named(named, bytes, size, out, capacity);
    case DataCharset::windows_1252:
    case DataCharset::cp437:
        break;
    }
    int n = 0;
    for (std::size_t i = 0; i < size && n < capacity; ++i) {
        widen_ascii(bytes, size, i, out, n, capacity);
        if (i == size || n == capacity)
            break;
        unsigned char b = bytes[i];
        if (charset == DataCharset::cp437)
            out[n++] = host::cp437_glyph[b];
        else
            out[n++] = b < 0xA0 ? windows_1252_80[b - 0x80] : b;
    }
    return n;
}

} // namespace label
