// A fresh headless screen and toolkit for each test, with a help hook that
// records the topics asked for.
#pragma once

#include "host/headless.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen_test {

inline std::vector<std::string>& help_topics() {
    static std::vector<std::string> topics;
    return topics;
}

inline void record_help(const char* topic) {
    help_topics().push_back(topic);
}

// Fills the screen with a pattern so that stray writes and restores show.
inline void fill_pattern() {
    for (int i = 0; i < host::screen_cells; ++i)
        host::video().cells[i] = host::make_cell(static_cast<std::uint8_t>('a' + i % 26),
                                                 static_cast<std::uint8_t>(0x01 + i % 7));
}

inline std::vector<std::uint16_t> snapshot() {
    return {host::video().cells, host::video().cells + host::screen_cells};
}

inline int cursor_row() {
    return host::video().cursor_row;
}
inline int cursor_col() {
    return host::video().cursor_col;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { start(screen::peltar_profile()); }

    void start(const screen::Profile& profile) {
        host::headless_start();
        screen::reset_toolkit(profile);
        screen::toolkit().show_help = record_help;
        help_topics().clear();
    }
};

} // namespace screen_test
