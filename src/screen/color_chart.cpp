// The chart of the 128 attributes and the two-digit colour editor.
#include "screen/color_chart.hpp"

#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstdio>
#include <cstring>

namespace screen {

namespace {
// Shows every attribute number from 0 to 127 in its own colours, and lets the user type a
// replacement for one colour value. The chart takes its place and digit case from the toolkit
// profile, while the editor stays at fixed coordinates. The editor formats the value into a small
// buffer, lets edit_field change it in place and parses the result, which the caller must store.
constexpr int chart_entries = 128, entries_per_row = 16, entry_width = 4;
constexpr int color_row = 11, color_col = 8;

// Up to two hexadecimal digits after leading blanks; -1 when there is none.
int read_hex_byte(const char* text) {
    while (*text == ' ')
        ++text;
    int value = -1;
    // The terminating zero is no digit, so a short text ends the loop. "1f" gives 1, then 1 * 16 +
    // 15 = 31; "7" gives 7.
    for (int i = 0; i < 2 && hex_digit(text[i]) >= 0; ++i)
        value = (value < 0 ? 0 : value * 16) + hex_digit(text[i]);
    return value;
}
} // namespace

void show_color_chart() {
    const Profile& p = toolkit().profile;
    draw_box(p.chart_top, p.chart_left, p.chart_bottom, p.chart_right, intense_attr(), 1, 0,
             p.chart_title);
    const char* format = p.chart_upper_digits ? " %2X " : " %2x ";
    for (int a = 0; a < chart_entries; ++a) {
        char entry[entry_width + 1];
        std::snprintf(entry, sizeof entry, format, a);
        // Attribute 31 lands in row 31 / 16 = 1, at 1 + 4 * 15 = 61 columns right of chart_left.
        put_text(p.chart_first_row + a / entries_per_row,
                 p.chart_left + 1 + entry_width * (a % entries_per_row), a, entry);
    }
}

int edit_color(int current, const char* label, const char* suffix, const char* help_topic) {
    label = label ? label : "";
    suffix = suffix ? suffix : "";
    char digits[3];
    // The mask keeps the text to two characters, which with the terminator fill the buffer; 7
    // becomes " 7", hence the blank skipping in read_hex_byte.
    std::snprintf(digits, sizeof digits, "%2x", current & 0xFF);
    int label_len = static_cast<int>(std::strlen(label));
    put_text(color_row, color_col, intense_attr(), label);
    put_text(color_row, color_col + label_len, intense_attr(), suffix);
    int field_col = color_col + label_len + static_cast<int>(std::strlen(suffix));
    // Esc alone drops the edit; every other ending key goes on to the parse.
    if (edit_field(color_row, field_col, 2, digits, help_topic) == key::esc)
        return current;
    int value = read_hex_byte(digits);
    return value < 0 ? current : value;
}

} // namespace screen
