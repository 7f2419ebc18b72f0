/*
 * Holds one shared console state: the current window, its cursor, its attribute and an optional
 * tap. Formatted output is expanded by text_print and passed to text_write, which hands it to the
 * tap or runs the teletype within the window and takes the new cursor position back. Rectangles
 * off the screen and cursor positions outside the window are ignored silently, leaving the earlier
 * state in force. The cell copies go straight to video memory and touch neither window nor cursor.
 */
#include "dialer/windowed_console.hpp"

#include "host/console.hpp"
#include "host/video_memory.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace dialer {

namespace {

constexpr int start_attribute = 0x07;

struct Console {
    TextState state{
        0, 0, host::screen_rows - 1, host::screen_cols - 1, start_attribute, start_attribute, 1, 1};
    const TextTap* tap = nullptr;
};
Console console;

int width() {
    return console.state.right - console.state.left + 1;
}
int height() {
    return console.state.bottom - console.state.top + 1;
}

// Both origins count from 1 in the window and 0 on the screen: with left 2, column 1 lands on
// screen column 2.
void place_hardware_cursor() {
    host::bios_set_cursor(console.state.top + console.state.row - 1,
                          console.state.left + console.state.col - 1);
}

bool valid_rectangle(int top, int left, int bottom, int right) {
    return top >= 0 && left >= 0 && bottom < host::screen_rows && right < host::screen_cols &&
           top <= bottom && left <= right;
}

} // namespace

void console_reset() {
    // This also drops the tap.
    console = Console{};
    int row = 0, col = 0;
    std::uint16_t shape;
    host::bios_get_cursor(&row, &col, &shape);
    console.state.row = std::clamp(row, 0, host::screen_rows - 1) + 1;
    console.state.col = std::clamp(col, 0, host::screen_cols - 1) + 1;
}

// Moves the cursor home but keeps the attribute and the cells on the screen.
void set_text_window(int top, int left, int bottom, int right) {
    if (!valid_rectangle(top, left, bottom, right))
        return;
    TextState& s = console.state;
    s.top = top;
    s.left = left;
    s.bottom = bottom;
    s.right = right;
    s.col = 1;
    s.row = 1;
    place_hardware_cursor();
}

void clear_text_window() {
    TextState& s = console.state;
    host::bios_scroll_up(0, s.top, s.left, s.bottom, s.right,
                         static_cast<std::uint8_t>(s.attribute));
    s.col = 1;
    s.row = 1;
    place_hardware_cursor();
}

void set_text_tap(const TextTap* tap) {
    // Only the pointer is kept, so the tap must outlive its use here.
    console.tap = tap;
}

void text_write(const char* text) {
    TextState& s = console.state;
    const TextTap* tap = console.tap;
    // All four edges must match; a tapped write leaves this window's cursor where it was.
    if (tap && tap->top == s.top && tap->left == s.left && tap->bottom == s.bottom &&
        tap->right == s.right) {
        tap->write(text);
        return;
    }
    host::Teletype t{s.top,      s.left, s.bottom, s.right, s.top + s.row - 1, s.left + s.col - 1,
                     s.attribute};
    host::teletype_write(t, text);
    s.row = t.row - s.top + 1;
    s.col = t.col - s.left + 1;
    place_hardware_cursor();
}

void text_print(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    // The first formatting uses up args, so a second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The terminator needs a place too: 511 characters fit, 512 go to the heap buffer.
    if (static_cast<std::size_t>(length) < sizeof small) {
        va_end(again);
        text_write(small);
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    text_write(large.data());
}

void text_goto(int col, int row) {
    if (col < 1 || row < 1 || col > width() || row > height())
        return;
    console.state.col = col;
    console.state.row = row;
    place_hardware_cursor();
}

void set_text_attribute(int attribute) {
    console.state.attribute = attribute & 0xFF;
}

TextState get_text_state() {
    return console.state;
}

void restore_text_state(const TextState& saved) {
    // The window comes first because setting it homes the cursor; normal_attribute is not
    // restored.
    set_text_window(saved.top, saved.left, saved.bottom, saved.right);
    set_text_attribute(saved.attribute);
    text_goto(saved.col, saved.row);
}

void copy_cells_out(int top, int left, int bottom, int right, host::Cell* buffer) {
    if (!valid_rectangle(top, left, bottom, right))
        return;
    const host::Cell* cells = host::video().cells;
    // The buffer is packed without gaps: rows 1-11 by columns 2-77 take 11 * 76 = 836 cells.
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            *buffer++ = cells[row * host::screen_cols + col];
}

void copy_cells_in(int top, int left, int bottom, int right, const host::Cell* buffer) {
    if (!valid_rectangle(top, left, bottom, right))
        return;
    host::Cell* cells = host::video().cells;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            cells[row * host::screen_cols + col] = *buffer++;
}

} // namespace dialer
