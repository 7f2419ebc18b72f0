#include "label/private/record_text.hpp"

#include "host/cp437.hpp"
#include "screen/primitives.hpp"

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

void trim_text(char32_t* text) {
    std::size_t n = text_length(text);
    while (n > 0 && text[n - 1] <= U' ')
        --n;
    text[n] = U'\0';
}

void put_record_text(int row, int col, int attr, std::u32string_view text, int width) {
    std::size_t n = width < 0 ? text.size() : std::min(text.size(), static_cast<std::size_t>(width));
    std::string shown(n, '?');
    for (std::size_t i = 0; i < n; ++i) {
        int code = host::cp437_from_unicode(text[i]);
        if (code > 0)
            shown[i] = static_cast<char>(code);
    }
    screen::put_text(row, col, attr, shown.c_str());
}

std::u32string widen(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

} // namespace label
