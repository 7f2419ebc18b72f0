/*
 * Keeps the PC text screen as an array of cells with a cursor, and offers the BIOS video calls
 * that change it. Nothing here draws: the presenter reads the cells through video() and compares
 * them with what it last showed. Cursor changes raise cursor_serial, by which the presenter
 * notices them. All calls work on one static VideoMemory, without a lock.
 */
#include "host/video_memory.hpp"

#include "host/private/backend_state.hpp"

#include <algorithm>
#include <iterator>

namespace host {

namespace {
VideoMemory the_video;

// Clamps the caller's own copies of the edges, so a bottom of 99 becomes 24. False is left for
// edges that are the wrong way round.
bool window_valid(int& top, int& left, int& bottom, int& right) {
    top = std::clamp(top, 0, screen_rows - 1);
    bottom = std::clamp(bottom, 0, screen_rows - 1);
    left = std::clamp(left, 0, screen_cols - 1);
    right = std::clamp(right, 0, screen_cols - 1);
    return top <= bottom && left <= right;
}

void blank_row(int row, int left, int right, std::uint8_t attr) {
    Cell* cells = the_video.cells + row * screen_cols;
    // The right column belongs to the window, hence the + 1.
    std::fill(cells + left, cells + right + 1, Cell{U' ', attr});
}

void copy_row(int to, int from, int left, int right) {
    Cell* cells = the_video.cells;
    std::copy(cells + from * screen_cols + left, cells + from * screen_cols + right + 1,
              cells + to * screen_cols + left);
}
} // namespace

VideoMemory& video() {
    return the_video;
}

void reset_video() {
    std::fill(std::begin(the_video.cells), std::end(the_video.cells), Cell{U' ', 0x07});
    the_video.cursor_row = 0;
    the_video.cursor_col = 0;
    // The shape a colour adapter shows after mode set: lines 6-7.
    the_video.cursor_start = 6;
    the_video.cursor_end = 7;
    ++the_video.cursor_serial;
}

void bios_set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    the_video.cursor_start = start;
    the_video.cursor_end = end;
    ++the_video.cursor_serial;
}

void bios_set_cursor(int row, int col) {
    // DH and DL are bytes: the BIOS keeps whatever it is given, and the
    // presenter shows the cursor only where it lies on the screen.
    the_video.cursor_row = row & 0xFF;
    // A column of -1 becomes 255, which is off the screen, so the cursor is not shown and reads
    // and writes at it do nothing to the cells.
    the_video.cursor_col = col & 0xFF;
    ++the_video.cursor_serial;
}

void bios_get_cursor(int* row, int* col, std::uint16_t* shape) {
    if (row)
        *row = the_video.cursor_row;
    if (col)
        *col = the_video.cursor_col;
    if (shape)
        *shape = static_cast<std::uint16_t>(the_video.cursor_start << 8 | the_video.cursor_end);
}

void bios_scroll_up(int lines, int top, int left, int bottom, int right, std::uint8_t attr) {
    if (!window_valid(top, left, bottom, right))
        return;
    int height = bottom - top + 1;
    // Zero, as in the BIOS call, or a count of the whole window or more blanks the window: the
    // copy loop then has no rows to move.
    if (lines <= 0 || lines >= height)
        lines = height;
    // Goes downwards so that each row is read before it is overwritten. Scrolling rows 0 to 24 by
    // 1 copies 1 to 24 onto 0 to 23 and blanks 24.
    for (int row = top; row + lines <= bottom; ++row)
        copy_row(row, row + lines, left, right);
    for (int row = bottom - lines + 1; row <= bottom; ++row)
        blank_row(row, left, right, attr);
}

void bios_scroll_down(int lines, int top, int left, int bottom, int right, std::uint8_t attr) {
    if (!window_valid(top, left, bottom, right))
        return;
    int height = bottom - top + 1;
    if (lines <= 0 || lines >= height)
        lines = height;
    // Goes upwards for the same reason: the rows move down, so the lowest must be copied first.
    for (int row = bottom; row - lines >= top; --row)
        copy_row(row, row - lines, left, right);
    for (int row = top; row < top + lines; ++row)
        blank_row(row, left, right, attr);
}

std::uint8_t bios_read_attr() {
    int row = the_video.cursor_row, col = the_video.cursor_col;
    if (row >= screen_rows || col >= screen_cols)
        return 0x07;
    return the_video.cells[row * screen_cols + col].attr;
}

// Writes from the cursor without moving it, running on into the next rows.
void bios_write_char_attr(std::uint8_t ch, std::uint8_t attr, int count) {
    int row = the_video.cursor_row, col = the_video.cursor_col;
    if (row >= screen_rows || col >= screen_cols || count <= 0)
        return;
    int start = row * screen_cols + col;
    // Cuts the run at the end of the screen: at row 24, column 78, start is 1998, so a count of 5
    // writes 2 cells.
    int n = std::min(count, screen_cells - start);
    std::fill(the_video.cells + start, the_video.cells + start + n, cp437_cell(ch, attr));
}

std::uint16_t bios_equipment_word() {
    // Bits 4-5: 2 = 80x25 colour, 3 = 80x25 monochrome.
    std::uint16_t word = 0x0001; // diskette drive present
    // The word comes to 0021h with colours and 0031h without.
    word |= terminal_has_colours() ? 0x0020 : 0x0030;
    return word;
}

} // namespace host
