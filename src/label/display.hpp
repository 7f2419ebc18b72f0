// The display kind, the colour pairs it chooses between, and the toolkit
// profile of the label program.
#pragma once

#include "screen/toolkit_state.hpp"

#include <cstdint>

namespace label {

// normal, reverse, intense; each a pair indexed by display_kind.
struct ColorSet {
    std::int16_t normal[2];
    std::int16_t reverse[2];
    std::int16_t intense[2];
};

struct Display {
    int display_kind; // 0 monochrome column, 1 colour column
    ColorSet colors;
};

Display& display();

// The label program's toolkit: the mode text on row 23, titles from the third
// cell of a menu's frame, the chart on rows 11-20 with lower-case digits, the
// colours of the current display kind, which detect_display sets.
screen::Profile toolkit_profile();
// Back to program start: the toolkit with this profile, display kind 0, the
// built-in colour pairs.
void reset_display();

} // namespace label
