/*
 * Drives the dialer's window console on a headless screen and reads back cells, attributes and the
 * hardware cursor. A test sets a window and an attribute, prints, then compares the screen and
 * get_text_state() with what is expected. Two ways of counting meet here: windows and the host
 * calls count screen rows and columns from 0, while text_goto and the cursor state count from 1
 * inside the window.
 */
#include "dialer/windowed_console.hpp"
#include "host/headless.hpp"
#include "host/video_memory.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace dialer;

namespace {

class WindowedConsole : public ::testing::Test {
  protected:
    // Runs before each test, so a window or attribute set by one test does not carry into the
    // next.
    void SetUp() override {
        host::headless_start();
        console_reset();
    }
    std::string row_text(int row, int first, int last) {
        return host::headless_text(row, first, last);
    }
};

} // namespace

TEST_F(WindowedConsole, WritesAtTheCursorInTheCurrentAttribute) {
    set_text_window(2, 10, 5, 19);
    set_text_attribute(0x1E);
    text_print("%s=%d", "n", 42);
    EXPECT_EQ(row_text(2, 10, 14), "n=42 ");
    EXPECT_EQ(host::headless_attr(2, 10), 0x1Eu);
    TextState s = get_text_state();
    EXPECT_EQ(s.col, 5);
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.normal_attribute, 0x07);
    int row, col;
    std::uint16_t shape;
    // Window column 5 is screen column 10 + 5 - 1 = 14.
    host::bios_get_cursor(&row, &col, &shape);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 14) << "the hardware cursor follows the window's cursor";
}

TEST_F(WindowedConsole, LineControlsMoveTheCursor) {
    set_text_window(0, 0, 4, 9);
    text_print("abc\ndef");
    EXPECT_EQ(row_text(0, 0, 9), "abc       ");
    EXPECT_EQ(row_text(1, 0, 9), "   def    ") << "LF keeps the column";
    // CR returns to column 1 and X goes there; the first BS steps back onto X, the second stays,
    // and Y replaces X.
    text_print("\rX\b\bY");
    EXPECT_EQ(row_text(1, 0, 3), "Y  d") << "CR to the first column, BS not past it";
    text_print("\a");
    EXPECT_EQ(get_text_state().col, 2) << "the bell writes nothing";
}

TEST_F(WindowedConsole, ControlCharactersOtherThanLineControlsAreGlyphs) {
    set_text_window(0, 0, 0, 9);
    text_print("\t\v\f\x01");
    EXPECT_EQ(host::headless_char(0, 0), 9u);
    EXPECT_EQ(host::headless_char(0, 1), 11u);
    EXPECT_EQ(host::headless_char(0, 2), 12u);
    EXPECT_EQ(host::headless_char(0, 3), 1u);
}

TEST_F(WindowedConsole, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
    // Fills the screen row just below the window, so that a scroll reaching too far would show.
    for (int col = 0; col < 80; ++col)
        host::video().cells[3 * 80 + col] = host::cp437_cell('#', 0x07);
    set_text_window(0, 0, 2, 4);
    set_text_attribute(0x70);
    text_print("12345");
    EXPECT_EQ(get_text_state().row, 2) << "a character in the last column moves the cursor on";
    EXPECT_EQ(get_text_state().col, 1);
    text_print("abcde");
    text_print("ABCDE");
    // The last cell was written: the window scrolled up at once.
    EXPECT_EQ(row_text(0, 0, 4), "abcde");
    EXPECT_EQ(row_text(1, 0, 4), "ABCDE");
    EXPECT_EQ(row_text(2, 0, 4), "     ");
    EXPECT_EQ(host::headless_attr(2, 0), 0x70u) << "the new row is blank in the current attribute";
    EXPECT_EQ(get_text_state().row, 3);
    EXPECT_EQ(row_text(0, 5, 7), "   ");
    EXPECT_EQ(row_text(3, 0, 4), "#####") << "nothing outside the window moves";
}

TEST_F(WindowedConsole, OneRowWindowBlanksOnLineFeed) {
    set_text_window(24, 0, 24, 79);
    text_print("old status");
    set_text_attribute(0x78);
    text_print("\r\n new");
    EXPECT_EQ(row_text(24, 0, 4), " new ");
    // Column 70 lies beyond the new text, so its attribute comes from blanking the row.
    EXPECT_EQ(host::headless_attr(24, 70), 0x78u);
}

TEST_F(WindowedConsole, ClearAndGotoStayInsideTheWindow) {
    set_text_window(5, 5, 6, 8);
    set_text_attribute(0x4F);
    clear_text_window();
    EXPECT_EQ(host::headless_attr(5, 5), 0x4Fu);
    EXPECT_EQ(host::headless_attr(6, 8), 0x4Fu);
    EXPECT_EQ(host::headless_attr(4, 5), 0x07u);
    EXPECT_EQ(host::headless_attr(5, 9), 0x07u);
    // The column comes first: column 3, row 2 of a window starting at 5, 5 is screen row 6, column
    // 7.
    text_goto(3, 2);
    text_print("z");
    EXPECT_EQ(host::headless_char(6, 7), unsigned('z'));
    text_goto(9, 9); // outside: ignored
    EXPECT_EQ(get_text_state().col, 4);
    EXPECT_EQ(get_text_state().row, 2);
}

TEST_F(WindowedConsole, CopiesCellsOutAndBackInScreenCoordinates) {
    set_text_window(0, 0, 24, 79);
    text_goto(11, 4);
    text_print("HELLO");
    // Rows 3 to 4 by columns 10 to 14, both ends included, make ten cells.
    host::Cell saved[2 * 5];
    set_text_window(20, 20, 22, 22); // the current window does not matter
    copy_cells_out(3, 10, 4, 14, saved);
    EXPECT_EQ(saved[0].ch, U'H');
    // The full-screen window must be back before clearing, or HELLO would survive and the copy
    // back would prove nothing.
    set_text_window(0, 0, 24, 79);
    clear_text_window();
    copy_cells_in(3, 10, 4, 14, saved);
    EXPECT_EQ(row_text(3, 10, 14), "HELLO");
    EXPECT_EQ(row_text(4, 10, 14), "     ");
}
