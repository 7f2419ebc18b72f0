// Direct stores into text video memory, one cell at a time, for the
// toolkit's own drawing code.
#pragma once

#include "host/video_memory.hpp"

namespace screen::cells {

inline bool on_screen(int row, int col) {
    return row >= 0 && row < host::screen_rows && col >= 0 && col < host::screen_cols;
}

inline host::Cell& at(int row, int col) {
    return host::video().cells[row * host::screen_cols + col];
}

// One cell of a code page 437 character; positions off the screen are
// ignored.
inline void store(int row, int col, unsigned char ch, int attr) {
    if (on_screen(row, col))
        at(row, col) = host::cp437_cell(ch, static_cast<std::uint8_t>(attr));
}

} // namespace screen::cells
