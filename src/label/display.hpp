// The display kind, the colour pairs it chooses between, and the toolkit
// profile of the label program.
#pragma once

#include "screen/toolkit_state.hpp"

#include <cstdint>

namespace label {

// Which member of each colour pair the screens use.
enum class DisplayKind { monochrome, colour };
// The pair's index for a display kind, as the options file keeps it too.
inline int color_column(DisplayKind kind) {
    return kind == DisplayKind::colour ? 1 : 0;
}

// normal, reverse, intense; each a pair indexed by the display kind's
// column.
struct ColorSet {
    std::int16_t normal[2];
    std::int16_t reverse[2];
    std::int16_t intense[2];
};

struct Display {
    DisplayKind display_kind;
    ColorSet colors;
};

Display& display();

// The label program's toolkit: the mode text on row 23, titles from the third
// cell of a menu's frame, the chart on rows 11-20 with lower-case digits, the
// colours of the current display kind, which detect_display sets.
screen::Profile toolkit_profile();
// Back to program start: the toolkit with this profile, the monochrome
// display kind, the built-in colour pairs.
void reset_display();

} // namespace label
