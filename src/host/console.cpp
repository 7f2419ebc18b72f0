#include "host/console.hpp"

#include "host/video_memory.hpp"

#include <algorithm>

namespace host {

namespace {

Cell& cell_at(int row, int col) {
    return video().cells[row * screen_cols + col];
}

void line_feed(Teletype& t) {
    if (t.row < t.bottom) {
        ++t.row;
        return;
    }
    int attr = t.attribute >= 0 ? t.attribute : cell_at(t.row, t.col).attr;
    bios_scroll_up(1, t.top, t.left, t.bottom, t.right, static_cast<std::uint8_t>(attr));
}

void write_byte(Teletype& t, unsigned char c) {
    switch (c) {
    case '\r':
        t.col = t.left;
        break;
    case '\n':
        line_feed(t);
        break;
    case '\b':
        if (t.col > t.left)
            --t.col;
        break;
    case '\a':
        break; // the terminal's bell is not ours to ring
    default: {
        Cell& cell = cell_at(t.row, t.col);
        int attr = t.attribute >= 0 ? t.attribute : cell.attr;
        cell = cp437_cell(c, static_cast<std::uint8_t>(attr));
        if (++t.col > t.right) {
            t.col = t.left;
            line_feed(t);
        }
    }
    }
}

} // namespace

void teletype_write(Teletype& t, const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        write_byte(t, *p);
}

void console_write(const char* text) {
    VideoMemory& v = video();
    Teletype t{0,
               0,
               screen_rows - 1,
               screen_cols - 1,
               std::min(v.cursor_row, screen_rows - 1),
               std::min(v.cursor_col, screen_cols - 1),
               -1};
    teletype_write(t, text);
    v.cursor_row = t.row;
    v.cursor_col = t.col;
    ++v.cursor_serial;
}

void console_write_char(char c) {
    const char text[2] = {c, '\0'};
    console_write(text);
}

} // namespace host
