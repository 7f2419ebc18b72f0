// What the display buffer draws on: the user's terminal (ncurses_display.cpp).
// The headless screen of the tests has none: video memory is its picture.
#pragma once

#include "host/video_memory.hpp"

namespace host {

struct DisplayAdapter {
    virtual ~DisplayAdapter() = default;
    // True when the terminal shows at least 80x25 cells.
    virtual bool fits() = 0;
    // Covers the terminal with the notice asking for a larger window.
    virtual void show_too_small() = 0;
    // The terminal's picture is lost (resize, notice): the next frame repaints
    // every cell.
    virtual void forget_picture() = 0;
    // Draws the cell in its one column, whatever its character.
    virtual void put_cell(int row, int col, Cell cell) = 0;
    virtual void show_cursor(bool visible) = 0;
    virtual void move_cursor(int row, int col) = 0;
    // Sends what was drawn since the last update.
    virtual void update() = 0;
    // Rings the terminal's bell.
    virtual void beep() = 0;
};

} // namespace host
