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

// Where the text's rows that remain in the rectangle begin: the byte that
// makes the scroll after which every row left was written by what
// follows. With the rectangle blanked and the cursor put where it stood
// before that byte, writing from there gives the same cells as writing
// the whole text. The text itself when it scrolls less than the height, or
// when scrolled-in rows take their attribute from the screen.
const unsigned char* visible_part(Teletype& t, const unsigned char* text) {
    constexpr int most_rows = screen_rows;
    int height = t.bottom - t.top + 1;
    if (t.attribute < 0 || height > most_rows)
        return text;
    struct Scroll {
        const unsigned char* at;
        int col;
    } last[most_rows];
    long scrolls = 0;
    int row = t.row, col = t.col;
    for (const unsigned char* p = text; *p; ++p) {
        int col_before = col;
        bool new_row = false;
        switch (*p) {
        case '\r':
            col = t.left;
            break;
        case '\n':
            new_row = true;
            break;
        case '\b':
            if (col > t.left)
                --col;
            break;
        case '\a':
            break;
        default:
            if (++col > t.right) {
                col = t.left;
                new_row = true;
            }
        }
        if (!new_row)
            continue;
        if (row < t.bottom) {
            ++row;
            continue;
        }
        last[scrolls % height] = {p, col_before};
        ++scrolls;
    }
    if (scrolls < height)
        return text;
    const Scroll& first_kept = last[scrolls % height]; // scroll number scrolls - height + 1
    bios_scroll_up(0, t.top, t.left, t.bottom, t.right, static_cast<std::uint8_t>(t.attribute));
    t.row = t.bottom;
    t.col = first_kept.col;
    return first_kept.at;
}

} // namespace

void teletype_write(Teletype& t, const char* text) {
    const unsigned char* from = visible_part(t, reinterpret_cast<const unsigned char*>(text));
    for (const unsigned char* p = from; *p; ++p)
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
