/*
 * Holds the single DialerState that the dialer's screens share, and the helpers that change its
 * settings. Callers reach it through dialer_state() or settings(), so a change made by one screen
 * is seen by the next. Text goes in through copy_setting, which keeps it within its capacity.
 */
#include "dialer/dialer_state.hpp"

#include "dialer/private/ansi_terminal.hpp"

#include "dialer/dialer.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"

#include <cstdio>

namespace dialer {

namespace {
DialerState state;
}

DialerState& dialer_state() {
    return state;
}

void reset_dialer() {
    state = DialerState{};
    // The ANSI terminal's state lies outside DialerState, so the assignment above does not reach
    // it.
    ansi_reset();
}

// capacity leaves out the terminator, so setting needs capacity + 1 bytes. The two texts must not
// overlap.
void copy_setting(char* setting, int capacity, const char* value) {
    std::snprintf(setting, static_cast<std::size_t>(capacity) + 1, "%s", value);
}

void edit_setting(int row, int col, int width, char* setting, const char* help_topic) {
    char work[text_capacity + 1];
    // work holds text_capacity characters, so a wider field would overrun it.
    if (width > text_capacity)
        width = text_capacity;
    copy_setting(work, width, setting);
    if (screen::edit_field(row, col, width, work, help_topic) != screen::key::esc)
        copy_setting(setting, width, work);
}

int normal_color() {
    return settings().colors.normal;
}
int reverse_color() {
    return settings().colors.reverse;
}
int intense_color() {
    return settings().colors.intense;
}

void set_colors(int normal, int reverse, int intense) {
    ColorSet& c = settings().colors;
    c.normal = static_cast<std::int16_t>(normal);
    c.reverse = static_cast<std::int16_t>(reverse);
    c.intense = static_cast<std::int16_t>(intense);
}

screen::Profile toolkit_profile() {
    return screen::Profile{.status_row = 24,
                           .status_col = 64,
                           .status_reverse = true,
                           .centered_popup_title = true,
                           .chart_top = 2,
                           .chart_bottom = 11,
                           .chart_first_row = 3,
                           .chart_upper_digits = true,
                           .chart_title = "Colors",
                           .colors = [] {
                               // Read when the lambda is called, so colours set after the profile
                               // was built still take effect.
                               const ColorSet& c = settings().colors;
                               return screen::Colors{c.normal, c.reverse, c.intense};
                           }};
}

} // namespace dialer
