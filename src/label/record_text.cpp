#include "label/private/record_text.hpp"

#include "host/char_width.hpp"
#include "host/cp437.hpp"
#include "screen/unicode_text.hpp"

namespace label {

char32_t line_character(unsigned char b) {
    return b < 0x80 ? b : host::cp437_glyph[b];
}

void line_text(char32_t* out, const char* line, std::size_t capacity) {
    std::size_t n = 0;
    for (; line[n] && n < capacity; ++n)
        out[n] = line_character(static_cast<unsigned char>(line[n]));
    out[n] = U'\0';
}

int put_record_text(int row, int col, int attr, std::u32string_view text, int width) {
    return screen::put_unicode(row, col, attr, text,
                               width < 0 ? static_cast<int>(text.size()) : width);
}

void append_shown(std::u32string& shown, std::u32string_view text) {
    // Nothing below the combining marks (U+0300 on) takes no cell.
    for (char32_t c : text)
        if (c < 0x300 || host::char_width(c) != 0)
            shown += c;
}

void append_decimal(std::u32string& text, long value) {
    char32_t digits[24];
    int n = 0;
    unsigned long rest =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = U'0' + static_cast<char32_t>(rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (value < 0)
        text += U'-';
    while (n > 0)
        text += digits[--n];
}

std::u32string widen(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

} // namespace label
