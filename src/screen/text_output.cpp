// Strings written straight into video memory, trimming, hexadecimal digits
// and decimal numbers.
#include "screen/primitives.hpp"

#include "host/video_memory.hpp"
#include "screen/private/cells.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace screen {

namespace {
// put_spaced doubles each character, so 40 of them fill at most 80 cells.
constexpr int spaced_capacity = 40;
constexpr int line_capacity = host::screen_cols;
} // namespace

// Writing starts at the clamped position and runs on into the rows below, but stops at the last
// cell of the screen.
void put_text(int row, int col, int attr, const char* text) {
    row = std::clamp(row, 0, host::screen_rows - 1);
    col = std::clamp(col, 0, host::screen_cols - 1);
    int start = row * host::screen_cols + col;
    int room = host::screen_cells - start;
    // The length search is bounded by the cells left, so a longer text is cut there. A null text
    // writes nothing but still sets the cursor.
    int n = text ? static_cast<int>(strnlen(text, static_cast<std::size_t>(room))) : 0;
    host::Cell* cells = host::video().cells + start;
    for (int i = 0; i < n; ++i)
        cells[i] =
            host::cp437_cell(static_cast<unsigned char>(text[i]), static_cast<std::uint8_t>(attr));
    // The column is not wrapped: a text that crossed its row's end leaves
    // the cursor beyond column 79, as the original did.
    set_cursor(row + n / host::screen_cols, col + n % host::screen_cols);
}

void put_spaced(int row, int left, int right, int attr, const char* text) {
    int len = text ? static_cast<int>(strnlen(text, spaced_capacity)) : 0;
    // The spaced text is 2 * len cells wide, so half its width is len. With left 10, right 50 and
    // 5 characters it starts at 30 - 5 = 25. A long text starts at left and may pass right.
    int start = std::max((left + right) / 2 - len, left);
    char spaced[2 * spaced_capacity + 1];
    for (int i = 0; i < len; ++i) {
        spaced[2 * i] = text[i];
        spaced[2 * i + 1] = ' ';
    }
    spaced[2 * len] = '\0';
    put_text(row, start, attr, spaced);
}

void put_number(int row, int col, int attr, int value) {
    // The value is cut to 16 signed bits first, so 65535 prints as -1. The longest result, -32768,
    // needs seven bytes with its terminator.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    put_text(row, col, attr, digits);
}

void put_centered_line(int row, const char* text, int attr) {
    if (!text || !*text || row < 0 || row >= host::screen_rows)
        return;
    int len = static_cast<int>(strnlen(text, line_capacity));
    // An odd blank goes to the right: 5 characters in 80 columns leave 37 before and 38 after.
    int pad = len < line_capacity ? (line_capacity - len) / 2 : 0;
    for (int col = 0; col < host::screen_cols; ++col) {
        bool in_text = col >= pad && col < pad + len;
        cells::store(row, col, in_text ? static_cast<unsigned char>(text[col - pad]) : ' ', attr);
    }
}

int hex_digit(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int decimal_value(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic lets long input wrap without undefined behaviour. Only the low 16 bits
    // count at the end, so "65535" gives -1.
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// The scan starts on the terminator itself, which also covers an empty string. The result is the
// length before trimming: "AB" with two trailing blanks gives 4.
int trim_right(char* text) {
    int len = static_cast<int>(std::strlen(text));
    // Codes 128-255 are letters and signs of code page 437, kept like text.
    for (int i = len; i >= 0 && static_cast<unsigned char>(text[i]) <= ' '; --i)
        text[i] = '\0';
    return len;
}

} // namespace screen
