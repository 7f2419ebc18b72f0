// A fresh headless screen and toolkit for each test, with a help hook that
// records the topics asked for.
#pragma once

#include "host/headless.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"
#include "support/cell_print.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace screen_test {

inline std::vector<std::string>& help_topics() {
    static std::vector<std::string> topics;
    return topics;
}

inline void record_help(const char* topic) {
    help_topics().push_back(topic);
}

// Fills the screen with a pattern so that stray writes and restores show;
// it holds letters code page 437 lacks, which every save must keep.
inline void fill_pattern() {
    static constexpr std::u32string_view letters = U"abcdefghijklmnopqrstuvwxyz\u0141\u017C\u20AC";
    for (int i = 0; i < host::screen_cells; ++i)
        host::video().cells[i] =
            host::Cell{letters[i % letters.size()], static_cast<std::uint8_t>(0x01 + i % 7)};
}

inline std::vector<host::Cell> snapshot() {
    return {host::video().cells, host::video().cells + host::screen_cells};
}

inline int cursor_row() {
    return host::video().cursor_row;
}
inline int cursor_col() {
    return host::video().cursor_col;
}

// The colours the test profiles hand the toolkit: a monochrome and a colour
// column; the first profile picks the column detect_display found.
struct TestColors {
    screen::Colors column[2];
    int kind;
};
inline TestColors& test_colors() {
    static TestColors colors;
    return colors;
}

// The default places (mode text on row 23, titles from the third cell of the
// frame, the chart on rows 11-20), colours by display kind.
inline screen::Profile corner_title_profile() {
    screen::Profile p;
    p.colors = [] { return test_colors().column[test_colors().kind]; };
    p.display_detected = [](bool monochrome) { test_colors().kind = monochrome ? 0 : 1; };
    return p;
}

// Every place moved: the mode text in reverse at (22, 60), titles
// centred, the chart titled on rows 1-10 with upper-case digits; one set of
// colours.
inline screen::Profile centred_title_profile() {
    screen::Profile p;
    p.status_row = 22;
    p.status_col = 60;
    p.status_reverse = true;
    p.centered_popup_title = true;
    p.chart_top = 1;
    p.chart_bottom = 10;
    p.chart_first_row = 2;
    p.chart_upper_digits = true;
    p.chart_title = "Chart";
    p.colors = [] { return test_colors().column[0]; };
    return p;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { start(corner_title_profile()); }

    void start(const screen::Profile& profile) {
        host::headless_start();
        test_colors() = TestColors{{{0x07, 0x70, 0x0F}, {0x17, 0x4F, 0x1F}}, 0};
        screen::reset_toolkit(profile);
        screen::toolkit().show_help = record_help;
        help_topics().clear();
    }
};

} // namespace screen_test
