/*
 * Keeps one process-wide state, built on first use and overwritten in place by reset_toolkit, so
 * references from toolkit() stay valid. The attribute getters ask the profile's colour function at
 * each call and keep the low byte of its answer.
 */
#include "screen/toolkit_state.hpp"

namespace screen {

namespace {

constexpr Colors built_in_colors{0x07, 0x70, 0x0F};

ToolkitState fresh_state(const Profile& profile) {
    ToolkitState state{};
    state.video_segment = 0;
    state.insert_mode = false;
    state.show_help = nullptr;
    state.profile = profile;
    return state;
}

Colors current_colors() {
    const Profile& p = toolkit().profile;
    return p.colors ? p.colors() : built_in_colors;
}

} // namespace

ToolkitState& toolkit() {
    static ToolkitState state = fresh_state(Profile{});
    return state;
}

void reset_toolkit(const Profile& profile) {
    toolkit() = fresh_state(profile);
}

int normal_attr() {
    return current_colors().normal & 0xFF;
}

int reverse_attr() {
    return current_colors().reverse & 0xFF;
}

int intense_attr() {
    return current_colors().intense & 0xFF;
}

// A null topic reaches the hook as an empty string.
void show_help(const char* topic) {
    if (toolkit().show_help)
        toolkit().show_help(topic ? topic : "");
}

} // namespace screen
