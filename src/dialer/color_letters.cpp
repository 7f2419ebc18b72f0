// Colours given as letters (B G R W, + for bright or blink), as the dialer's
// command line passes them.
#include "dialer/dialer_state.hpp"

#include <cctype>

namespace dialer {

namespace {
int letter_bits(int c) {
    switch (c) {
    case 'B':
        return 1;
    case 'G':
        return 2;
    case 'R':
        return 4;
    case 'W':
        return 7;
    case '+':
        return 8;
    default:
        return 0;
    }
}
} // namespace

void parse_color_letters(const char* text) {
    // Normal foreground, normal background, reverse foreground, reverse
    // background.
    int values[4] = {0, 0, 0, 0};
    int current = 0;
    for (const char* p = text ? text : ""; *p && current < 4; ++p) {
        int c = std::toupper(static_cast<unsigned char>(*p));
        if (c == ',' || c == '/')
            ++current;
        else
            values[current] |= letter_bits(c);
    }
    int normal = (values[1] & 0x0F) << 4 | (values[0] & 0x0F);
    int reverse = (values[3] & 0x0F) << 4 | (values[2] & 0x0F);
    set_colors(normal, reverse, normal | 0x08);
}

} // namespace dialer
