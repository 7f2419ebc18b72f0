// DOS teletype output while a program's screen is up: text written at the
// cursor in video memory, CR, LF, BS and BEL obeyed, scrolled at the bottom.
// Never written to the process's stdout.
#pragma once

namespace host {

// A teletype over a rectangle of the screen, in screen coordinates: CR goes
// to the first column, LF down a row, BS one column left (not past the
// first), BEL is ignored; any other byte is written as its glyph, and after
// the last column the cursor goes on at the start of the next row. Below the
// last row the rectangle scrolls up one row and the cursor stays on it.
struct Teletype {
    int top, left, bottom, right;
    int row, col; // the cursor, inside the rectangle
    // The attribute of the glyphs written and the rows scrolled in; -1: a
    // glyph keeps the attribute of its cell and a new row takes the one under
    // the cursor, as the BIOS teletype does.
    int attribute;
};

// Writes the text through the teletype; its cursor follows. The hardware
// cursor is the caller's to place. A text that scrolls the rectangle over
// more than its height (a flood) writes only the rows that stay: the same
// cells in the end, without moving all the others through it.
void teletype_write(Teletype& t, const char* text);

// The whole screen as the BIOS teletype, from the hardware cursor, which
// follows.
void console_write_char(char c);
void console_write(const char* text);

} // namespace host
