// The viewer's text writer: wrapping at the end of a row, line feeds, and
// scrolling rows 0-23 when the text runs off the bottom.
#include "helpview/viewer_state.hpp"
#include "host/headless.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

namespace {

// Writes text through the viewer into a screen held in memory, then reads back characters,
// attributes and cursor. SetUp starts that screen before it resets the toolkit and the viewer, and
// sets the attribute last so that the resets cannot undo it. Rows and columns count from 0, on a
// screen of 25 by 80.
struct TextWriter : ::testing::Test {
    void SetUp() override {
        host::headless_start();
        screen::reset_toolkit(screen::Profile{});
        helpview::reset_viewer();
        helpview::viewer().viewer_attribute = 0x1E;
    }
    static std::pair<int, int> cursor() {
        return {helpview::get_cursor_row(), helpview::get_cursor_column()};
    }
};

TEST_F(TextWriter, WritesInTheViewerAttributeAndLeavesTheCursorAfter) {
    helpview::help_write_at(5, 10, "Help");
    EXPECT_EQ(host::headless_text(5, 10, 13), "Help");
    EXPECT_EQ(host::headless_attr(5, 10), 0x1Eu);
    EXPECT_EQ(cursor(), std::make_pair(5, 14));
}

TEST_F(TextWriter, LineFeedGoesOnAtColumnZeroOfTheNextRow) {
    helpview::help_write_at(2, 30, "ab\ncd");
    // The two cells after ab stay blank, and cd starts at column 0, not below column 30 where the
    // text began.
    EXPECT_EQ(host::headless_text(2, 30, 33), "ab  ");
    EXPECT_EQ(host::headless_text(3, 0, 1), "cd");
    EXPECT_EQ(cursor(), std::make_pair(3, 2));
}

TEST_F(TextWriter, LastColumnMovesTheCursorToTheNextRow) {
    // Column 79 is the last, so the cursor wraps at once instead of waiting for another character.
    helpview::help_write_at(7, 79, "x");
    EXPECT_EQ(host::headless_char(7, 79), static_cast<unsigned>('x'));
    EXPECT_EQ(cursor(), std::make_pair(8, 0));
}

TEST_F(TextWriter, BottomRowOverflowScrollsTheRowsAboveIt) {
    helpview::help_write_at(0, 0, "top");
    helpview::help_write_at(23, 0, "row23");
    // Five digits fill columns 75 to 79 of row 24. The next one has no row to go to, so rows 0 to
    // 23 scroll up and 56789 lands on the freed row 23, leaving the cursor at column 5.
    helpview::help_write_at(24, 75, "0123456789");
    EXPECT_EQ(host::headless_text(24, 75, 79), "01234") << "row 24 does not move";
    EXPECT_EQ(host::headless_text(23, 0, 4), "56789");
    EXPECT_EQ(host::headless_text(22, 0, 4), "row23") << "rows 0-23 moved up one line";
    EXPECT_EQ(host::headless_text(0, 0, 2), "   ");
    EXPECT_EQ(host::headless_attr(23, 10), 0x1Eu) << "the new line is blank in the attribute";
    EXPECT_EQ(cursor(), std::make_pair(23, 5));
}

} // namespace
