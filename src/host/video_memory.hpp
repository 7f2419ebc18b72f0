// Text video memory of the PC: 2000 cells (a character and its attribute),
// the hardware cursor and its shape, and the BIOS video services that act on
// it. Everything drawn by either program lands here; the terminal presenter
// only reads it.
#pragma once

#include "host/cp437.hpp"

#include <cstdint>

namespace host {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int screen_cells = screen_rows * screen_cols;

// Bit 5 of the start scan line hides the cursor, as on the 6845.
inline constexpr std::uint8_t cursor_hidden_bit = 0x20;

// One cell: a Unicode character and a PC attribute byte. The DOS-era code
// writes code page 437 codes, stored as the characters they stand for
// (cp437_cell); text from outside (data records, the serial line) is stored
// as itself, through screen/unicode_text.hpp. A character the terminal
// cannot show in one column is shown as U+FFFD, so the grid never shifts.
struct Cell {
    char32_t ch;
    std::uint8_t attr;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The cell a code page 437 code shows as: 01h is the smiling face, C9h the
// double frame's corner.
inline Cell cp437_cell(std::uint8_t code, std::uint8_t attr) {
    return Cell{cp437_glyph[code], attr};
}

struct VideoMemory {
    Cell cells[screen_cells];
    int cursor_row;
    int cursor_col;
    std::uint8_t cursor_start;
    std::uint8_t cursor_end;
    // Bumped whenever the cursor or shape moves; cells are diffed instead.
    std::uint32_t cursor_serial;
};

VideoMemory& video();

// Blank screen in 07h, cursor home, the terminal's own cursor shape.
void reset_video();

// BIOS interrupt 10h, page 0.
void bios_set_cursor_shape(std::uint8_t start, std::uint8_t end); // 01h
void bios_set_cursor(int row, int col);                           // 02h
// 03h: row and column of the cursor, shape as start * 256 + end.
void bios_get_cursor(int* row, int* col, std::uint16_t* shape);
// 06h (up) and 07h (down); a line count of 0 blanks the window.
void bios_scroll_up(int lines, int top, int left, int bottom, int right, std::uint8_t attr);
void bios_scroll_down(int lines, int top, int left, int bottom, int right, std::uint8_t attr);
std::uint8_t bios_read_attr(); // 08h
// 09h: count copies of a code page 437 character from the cursor on.
void bios_write_char_attr(std::uint8_t ch, std::uint8_t attr, int count);

// BIOS interrupt 11h. Bits 4-5 are 3 (80x25 monochrome) when the terminal
// has no colours, 2 (80x25 colour) otherwise.
std::uint16_t bios_equipment_word();

} // namespace host
