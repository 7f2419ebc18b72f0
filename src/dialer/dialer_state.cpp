#include "dialer/dialer_state.hpp"

#include "screen/toolkit_state.hpp"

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
    return screen::toolkit().colors.normal[0];
}
int reverse_color() {
    return screen::toolkit().colors.reverse[0];
}
int intense_color() {
    return screen::toolkit().colors.intense[0];
}

void set_colors(int normal, int reverse, int intense) {
    screen::ColorSet& c = screen::toolkit().colors;
    c.normal[0] = static_cast<std::int16_t>(normal);
    c.reverse[0] = static_cast<std::int16_t>(reverse);
    c.intense[0] = static_cast<std::int16_t>(intense);
}

} // namespace dialer
