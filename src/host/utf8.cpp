/*
 * Checks, decodes and encodes UTF-8. The checker and the decoder share start_sequence, which turns
 * a lead byte into a count of continuation bytes and a range for the first of them; that range
 * alone keeps out overlong forms, surrogates and values too large. Both keep their place in a
 * caller's struct, so a character may be split between calls, and the end of the text has to be
 * handled by utf8_check_passed or utf8_finish_unicode.
 */
#include "host/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace host {

namespace {
constexpr char32_t replacement = 0xFFFD;

// What a lead byte starts: how many continuation bytes follow and the range
// the first of them must lie in. False for a byte that cannot start one.
bool start_sequence(unsigned char byte, int& pending, unsigned char& low, unsigned char& high,
                    char32_t& code) {
    low = 0x80;
    high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        pending = 1;
        code = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        pending = 2;
        code = byte & 0x0F;
        if (byte == 0xE0)
            low = 0xA0; // no overlong forms
        else if (byte == 0xED)
            high = 0x9F; // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        pending = 3;
        code = byte & 0x07;
        if (byte == 0xF0)
            low = 0x90;
        else if (byte == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        // Continuation bytes 80 to BF, C0 and C1 (which could only start overlong forms) and F5
        // upwards.
        return false;
    }
    return true;
}

// Reads eight bytes, which the caller must have; memcpy allows any alignment.
bool all_ascii(const unsigned char* data) {
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}
} // namespace

void utf8_check(Utf8Check& check, const unsigned char* data, std::size_t size) {
    char32_t ignored;
    for (std::size_t i = 0; i < size && check.valid;) {
        if (check.pending == 0) {
            // The eight-byte step is taken only between characters; inside one, each byte must be
            // tested against its range.
            while (i + 8 <= size && all_ascii(data + i))
                i += 8;
            if (i == size)
                break;
            unsigned char byte = data[i++];
            if (byte < 0x80)
                continue;
            check.high_bytes = true;
            // Once false, valid stays false and ends this loop and later calls at once.
            check.valid = start_sequence(byte, check.pending, check.low, check.high, ignored);
            continue;
        }
        unsigned char byte = data[i++];
        check.valid = byte >= check.low && byte <= check.high;
        // The narrower range holds for the first continuation byte only.
        check.low = 0x80;
        check.high = 0xBF;
        --check.pending;
    }
}

// To be asked after the last block: a pending count then means a cut-off character. Plain ASCII
// gives false as well.
bool utf8_check_passed(const Utf8Check& check) {
    return check.valid && check.pending == 0 && check.high_bytes;
}

int utf8_decode_unicode(Utf8Decoder& d, unsigned char byte, char32_t out[2]) {
    int n = 0;
    if (d.pending > 0) {
        if (byte >= d.low && byte <= d.high) {
            // Each byte adds six bits: E2 82 AC goes 2, then 82h, then 20ACh, the euro sign.
            d.code = d.code << 6 | (byte & 0x3F);
            d.low = 0x80;
            d.high = 0xBF;
            if (--d.pending > 0)
                return 0;
            out[0] = d.code;
            return 1;
        }
        // This is how two characters come from one byte: E2 followed by 'A' gives U+FFFD and 'A'.
        out[n++] = replacement; // the sequence is broken; the byte starts afresh
        d.pending = 0;
    }
    if (byte < 0x80) {
        out[n++] = byte;
    } else if (!start_sequence(byte, d.pending, d.low, d.high, d.code)) {
        d.pending = 0;
        out[n++] = replacement;
    }
    return n;
}

int utf8_finish_unicode(Utf8Decoder& d, char32_t out[1]) {
    if (d.pending == 0)
        return 0;
    d.pending = 0;
    out[0] = replacement;
    return 1;
}

int utf8_encode(char32_t c, char out[4]) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacement;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top bits give 3, the low six 29h.
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

void utf8_append(std::string& text, char32_t c) {
    char bytes[4];
    text.append(bytes, static_cast<std::size_t>(utf8_encode(c, bytes)));
}

} // namespace host
