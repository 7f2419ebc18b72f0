#include "dialer/dialer_state.hpp"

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
}

void copy_setting(char* setting, int capacity, const char* value) {
    std::snprintf(setting, static_cast<std::size_t>(capacity) + 1, "%s", value);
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
    screen::Profile p;
    p.status_row = 24;
    p.status_col = 64;
    p.status_reverse = true;
    p.centered_popup_title = true;
    p.chart_top = 2;
    p.chart_bottom = 11;
    p.chart_first_row = 3;
    p.chart_upper_digits = true;
    p.chart_title = "Colors";
    p.colors = [] {
        const ColorSet& c = settings().colors;
        return screen::Colors{c.normal, c.reverse, c.intense};
    };
    return p;
}

} // namespace dialer
