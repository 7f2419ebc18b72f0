/*
 * Keeps the display kind and colour pairs in one state, which the toolkit reads and updates
 * through two callbacks.
 */
#include "label/display.hpp"

namespace label {

namespace {

Display state;

// Looked up afresh each call; the built-in pairs give 17h, 4Fh, 1Fh for colour.
screen::Colors current_colors() {
    int k = color_column(state.display_kind);
    return {state.colors.normal[k], state.colors.reverse[k], state.colors.intense[k]};
}

void display_detected(bool monochrome) {
    state.display_kind = monochrome ? DisplayKind::monochrome : DisplayKind::colour;
}

} // namespace

Display& display() {
    return state;
}

screen::Profile toolkit_profile() {
    // The toolkit's default places are this program's.
    screen::Profile p;
    p.colors = current_colors;
    p.display_detected = display_detected;
    return p;
}

void reset_display() {
    screen::reset_toolkit(toolkit_profile());
    // Assigned after the toolkit's reset, so the kind ends monochrome regardless.
    state = Display{DisplayKind::monochrome, ColorSet{{0x07, 0x17}, {0x70, 0x4F}, {0x0F, 0x1F}}};
}

} // namespace label
