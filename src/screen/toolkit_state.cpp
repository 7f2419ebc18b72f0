#include "screen/toolkit_state.hpp"

namespace screen {

namespace {

ToolkitState fresh_state(const Profile& profile) {
    ToolkitState state{};
    state.video_segment = 0;
    state.display_kind = 0;
    // Monochrome and colour columns; the dialer keeps its triple in column 0,
    // which holds the same 07h / 70h / 0Fh.
    state.colors = ColorSet{{0x07, 0x17}, {0x70, 0x4F}, {0x0F, 0x1F}};
    state.insert_mode = false;
    state.show_help = nullptr;
    state.profile = profile;
    return state;
}

int current_column() {
    return toolkit().display_kind == 1 ? 1 : 0;
}

} // namespace

Profile peltar_profile() {
    return Profile{.program = ProgramProfile::peltar,
                   .status_row = 23,
                   .status_col = 3,
                   .status_reverse = false,
                   .centered_popup_title = false,
                   .chart_top = 11,
                   .chart_left = 7,
                   .chart_bottom = 20,
                   .chart_right = 72,
                   .chart_first_row = 12,
                   .chart_upper_digits = false,
                   .chart_title = nullptr,
                   .uses_display_kind = true};
}

Profile norvdial_profile() {
    return Profile{.program = ProgramProfile::norvdial,
                   .status_row = 24,
                   .status_col = 64,
                   .status_reverse = true,
                   .centered_popup_title = true,
                   .chart_top = 2,
                   .chart_left = 7,
                   .chart_bottom = 11,
                   .chart_right = 72,
                   .chart_first_row = 3,
                   .chart_upper_digits = true,
                   .chart_title = "Colors",
                   .uses_display_kind = false};
}

ToolkitState& toolkit() {
    static ToolkitState state = fresh_state(peltar_profile());
    return state;
}

void reset_toolkit(const Profile& profile) {
    toolkit() = fresh_state(profile);
}

int normal_attr() {
    return toolkit().colors.normal[current_column()] & 0xFF;
}

int reverse_attr() {
    return toolkit().colors.reverse[current_column()] & 0xFF;
}

int intense_attr() {
    return toolkit().colors.intense[current_column()] & 0xFF;
}

void show_help(const char* topic) {
    if (toolkit().show_help)
        toolkit().show_help(topic ? topic : "");
}

} // namespace screen
