// The dialer's text windows over video memory: a rectangle that confines
// writes, clears and cursor moves, printf-style output with "\n", "\r",
// "\b" and "\a", wrap and scroll, and copying screen rectangles out and in.
#pragma once

#include "host/video_memory.hpp"

namespace dialer {

// A window's rectangle (screen rows and columns from 0), its attributes and
// the cursor within it (column and row from 1).
struct TextState {
    int top, left, bottom, right;
    int attribute;
    int normal_attribute; // the attribute found on the screen at start
    int col, row;
};

// Back to program start: the whole screen, attribute 07h, the cursor where
// the hardware cursor stands.
void console_reset();

void set_text_window(int top, int left, int bottom, int right);
void clear_text_window();
void text_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as it is, no formatting.
void text_write(const char* text);
void text_goto(int col, int row);
void set_text_attribute(int attribute);
TextState get_text_state();
// Makes a state from get_text_state current again: its window, attribute
// and cursor.
void restore_text_state(const TextState& saved);

// Text written while the window is the tap's rectangle goes to the tap
// instead of the screen: the terminal's emulator takes the dialer's own
// messages (hang-up, transfers) into the far end's screen it shows there.
// nullptr ends it.
struct TextTap {
    int top, left, bottom, right;
    void (*write)(const char* text);
};
void set_text_tap(const TextTap* tap);

// Cells (character and attribute) of a screen rectangle, row by row, into a
// buffer of (bottom - top + 1) * (right - left + 1) cells, or back.
void copy_cells_out(int top, int left, int bottom, int right, host::Cell* buffer);
void copy_cells_in(int top, int left, int bottom, int right, const host::Cell* buffer);

} // namespace dialer
