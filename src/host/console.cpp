#include "host/console.hpp"

#include "host/video_memory.hpp"

namespace host {

namespace {
void line_feed(VideoMemory& v) {
    if (v.cursor_row < screen_rows - 1) {
        ++v.cursor_row;
        return;
    }
    // Teletype scrolls the whole screen; the new line takes the attribute
    // of the cell under the cursor.
    bios_scroll_up(1, 0, 0, screen_rows - 1, screen_cols - 1, bios_read_attr());
}
} // namespace

void console_write_char(char c) {
    VideoMemory& v = video();
    if (v.cursor_row >= screen_rows)
        v.cursor_row = screen_rows - 1;
    if (v.cursor_col >= screen_cols)
        v.cursor_col = screen_cols - 1;
    switch (c) {
    case '\r':
        v.cursor_col = 0;
        break;
    case '\n':
        line_feed(v);
        break;
    case '\b':
        if (v.cursor_col > 0)
            --v.cursor_col;
        break;
    case '\a':
        break;
    default: {
        std::uint16_t& cell = v.cells[v.cursor_row * screen_cols + v.cursor_col];
        cell = make_cell(static_cast<std::uint8_t>(c), cell_attr(cell));
        if (++v.cursor_col == screen_cols) {
            v.cursor_col = 0;
            line_feed(v);
        }
    }
    }
    ++v.cursor_serial;
}

void console_write(const char* text) {
    while (*text)
        console_write_char(*text++);
}

} // namespace host
