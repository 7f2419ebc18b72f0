// Expanding an address line or printer string: field references <n> replaced
// by the fields of the record in hand, caret and backslash escapes turned
// into the bytes they stand for.
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "screen/primitives.hpp"

#include <cstring>

namespace label {

namespace {
// Reads the number of a field reference and skips past its closing '>'.
long field_number(const unsigned char*& s) {
    const char* after = nullptr;
    long value = parse_long(reinterpret_cast<const char*>(s), &after);
    s = reinterpret_cast<const unsigned char*>(after);
    while (*s && *s != '>')
        ++s;
    if (*s == '>')
        ++s;
    return value;
}
} // namespace

int expand_line(char* out, char* source, int limit) {
    screen::trim_right(source);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    int n = 0;
    while (n < limit && *s) {
        unsigned char c = *s;
        if (c == '<') {
            ++s;
            long field = field_number(s);
            if (field >= 1 && field <= field_count())
                for (const char* f = field_text(static_cast<int>(field)); *f && n < limit; ++f)
                    out[n++] = *f;
        } else if (c == '^') {
            if (!s[1])
                break;
            out[n++] = static_cast<char>(s[1] & 0x1F);
            s += 2;
        } else if (c == '\\') {
            if (!s[1])
                break;
            unsigned value = 0;
            if (s[1] >= '0' && s[1] <= '9') {
                for (++s; *s >= '0' && *s <= '9' && value < 256; ++s)
                    value = value * 10 + (*s - '0');
                out[n++] = static_cast<char>(value & 0xFF);
            } else if ((s[1] == 'x' || s[1] == 'X') && screen::hex_digit(s[2]) >= 0) {
                for (s += 2; screen::hex_digit(*s) >= 0 && value < 256; ++s)
                    value = value * 16 + static_cast<unsigned>(screen::hex_digit(*s));
                out[n++] = static_cast<char>(value & 0xFF);
            } else {
                out[n++] = static_cast<char>(s[1]);
                s += 2;
            }
        } else {
            out[n++] = static_cast<char>(c);
            ++s;
        }
    }
    out[n] = '\0';
    return n;
}

} // namespace label
