#include "host/console.hpp"

#include "host/video_memory.hpp"

#include <algorithm>
#include <cstring>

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

constexpr char controls[] = "\r\n\b\a";

bool is_control(unsigned char c) {
    return c == '\r' || c == '\n' || c == '\b' || c == '\a';
}

// A control byte at the cursor.
void write_control(Teletype& t, unsigned char c) {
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
    default:
        break; // BEL: the terminal's bell is not ours to ring
    }
}

// Where the text's rows that remain in the rectangle begin: the byte that
// makes the scroll after which every row left was written by what
// follows. With the rectangle blanked and the cursor a row above it, in
// the column where it stood before that byte, writing from there gives the
// same cells as writing the whole text, and scrolls nothing. The text
// itself when it scrolls less than the height, or when scrolled-in rows
// take their attribute from the screen. Runs of glyphs are counted, not
// walked.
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
    // The byte at starts a new row, the cursor having stood at col_before.
    auto new_row = [&](const unsigned char* at, int col_before) {
        if (row < t.bottom) {
            ++row;
            return;
        }
        last[scrolls % height] = {at, col_before};
        ++scrolls;
    };
    for (const unsigned char* p = text; *p;) {
        if (is_control(*p)) {
            switch (*p) {
            case '\r':
                col = t.left;
                break;
            case '\n':
                new_row(p, col);
                break;
            case '\b':
                if (col > t.left)
                    --col;
                break;
            }
            ++p;
            continue;
        }
        const unsigned char* end =
            p + std::strcspn(reinterpret_cast<const char*>(p), controls);
        // The glyph written in the last column wraps.
        for (long glyphs = end - p; glyphs > 0;) {
            long room = t.right - col + 1;
            if (glyphs < room) {
                col += static_cast<int>(glyphs);
                break;
            }
            new_row(p + room - 1, t.right);
            p += room;
            glyphs -= room;
            col = t.left;
        }
        p = end;
    }
    if (scrolls < height)
        return text;
    const Scroll& first_kept = last[scrolls % height]; // scroll number scrolls - height + 1
    bios_scroll_up(0, t.top, t.left, t.bottom, t.right, static_cast<std::uint8_t>(t.attribute));
    t.row = t.top - 1;
    t.col = first_kept.col;
    return first_kept.at;
}

} // namespace

void teletype_write(Teletype& t, const char* text) {
    const unsigned char* p = visible_part(t, reinterpret_cast<const unsigned char*>(text));
    while (*p) {
        if (is_control(*p)) {
            write_control(t, *p++);
            continue;
        }
        // Glyphs as far as the row's end or the next control; after the
        // last column the cursor goes on at the start of the next row. A
        // cursor row above the rectangle (where the visible part of a
        // flood begins) writes no glyphs until line feeds bring it down.
        const unsigned char* end = p;
        for (long room = t.right - t.col + 1; end - p < room && *end && !is_control(*end);)
            ++end;
        if (t.row >= t.top) {
            Cell* cell = &cell_at(t.row, t.col);
            for (const unsigned char* glyph = p; glyph < end; ++glyph, ++cell) {
                int attr = t.attribute >= 0 ? t.attribute : cell->attr;
                *cell = cp437_cell(*glyph, static_cast<std::uint8_t>(attr));
            }
        }
        t.col += static_cast<int>(end - p);
        p = end;
        if (t.col > t.right) {
            t.col = t.left;
            line_feed(t);
        }
    }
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
