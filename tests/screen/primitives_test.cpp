/*
 * Checks the low-level screen routines by calling them and reading cells, attributes and the
 * cursor back from the simulated video memory. Tests that look for stray writes lay down a
 * pattern, take a snapshot and compare after the call. The cursor is checked beside the cells
 * because some routines move it and others must leave it alone. The trimming and number-reading
 * tests touch no screen and so use no fixture.
 */
#include "screen_fixture.hpp"

#include "host/private/backend_state.hpp"
#include "screen/primitives.hpp"

#include <cstring>
#include <string>

namespace {

using namespace screen_test;
using host::headless_attr;
using host::headless_char;
using host::headless_text;

class Primitives : public ScreenTest {};

// One put_text call and its outcome. In the cases below the cursor ends at first_row + written /
// 80 and first_col + written % 80: 100 characters from (3, 0) end at (4, 20), while 8 from (5, 75)
// end at column 83 of the same row.
struct PutTextCase {
    const char* name;
    int row, col;
    std::string text;
    int first_row, first_col; // where writing starts after clamping
    // Fewer than the text length when the screen ends first: "ABC" at the last cell writes one.
    int written;
    int cursor_row, cursor_col;
};

TEST_F(Primitives, PutTextClampsRunsOnAndStopsAtTheLastCell) {
    const PutTextCase cases[] = {
        {"last cell", 24, 79, "ABC", 24, 79, 1, 24, 80},
        {"clamped from above-right", -3, 100, "XY", 0, 79, 2, 0, 81},
        {"empty text", 30, -5, "", 24, 0, 0, 24, 0},
        {"runs on into the next row", 3, 0, std::string(100, 'Q'), 3, 0, 100, 4, 20},
        {"crosses a row end", 5, 75, "ABCDEFGH", 5, 75, 8, 5, 83},
    };
    for (const PutTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        fill_pattern();
        auto before = snapshot();
        screen::put_text(c.row, c.col, 0x4E, c.text.c_str());
        // Row and column become one index, so (24, 79) is 1999. The loop covers the whole screen
        // to catch writes outside the run as well.
        int start = c.first_row * 80 + c.first_col;
        for (int i = 0; i < 2000; ++i) {
            host::Cell cell = host::video().cells[i];
            if (i >= start && i < start + c.written)
                EXPECT_EQ(cell, host::cp437_cell(c.text[i - start], 0x4E)) << "cell " << i;
            else
                EXPECT_EQ(cell, before[i]) << "cell " << i;
        }
        EXPECT_EQ(cursor_row(), c.cursor_row);
        EXPECT_EQ(cursor_col(), c.cursor_col);
    }
}

// Each character takes two cells, so 22 of them need 44 and start at 39 - 22 = 17. The last blank
// belongs to the text: column 60 has the new attribute and 61 the old one.
TEST_F(Primitives, PutSpacedCentresTheSpacedTextButNotLeftOfTheLeftColumn) {
    screen::put_spaced(2, 0, 79, 0x0F, "Label Printing Program");
    EXPECT_EQ(headless_text(2, 17, 60), "L a b e l   P r i n t i n g   P r o g r a m ");
    EXPECT_EQ(headless_attr(2, 60), 0x0Fu);
    EXPECT_EQ(headless_attr(2, 61), 0x07u);
    EXPECT_EQ(headless_char(2, 16), ' ');

    screen::put_spaced(4, 10, 20, 0x0F, "ABCDEFGH"); // centre 15 - 8 lies left of 10
    EXPECT_EQ(headless_text(4, 10, 25), "A B C D E F G H ");
}

// Values wrap into the signed 16-bit range, so 40000 shows as 40000 - 65536 = -25536.
TEST_F(Primitives, PutNumberWritesSixteenBitSignedDecimal) {
    const struct {
        int value;
        const char* shown;
    } cases[] = {{0, "0"}, {-123, "-123"}, {32767, "32767"}, {65535, "-1"}, {40000, "-25536"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A blank screen for each case keeps digits of a longer number from standing behind a
        // shorter one, where the extra cell read below would find them.
        host::headless_start();
        screen::put_number(7, 10, 0x70, c.value);
        int len = static_cast<int>(std::strlen(c.shown));
        EXPECT_EQ(headless_text(7, 10, 10 + len), std::string(c.shown) + " ");
        EXPECT_EQ(cursor_col(), 10 + len);
    }
}

// Three characters leave 77 blanks, 38 before and 39 after; a text of 80 leaves none.
TEST_F(Primitives, PutCenteredLineFillsTheWholeRowAndKeepsTheCursor) {
    screen::set_cursor(3, 3);
    screen::put_centered_line(10, "ABC", 0x4F);
    EXPECT_EQ(headless_text(10), std::string(38, ' ') + "ABC" + std::string(39, ' '));
    for (int col = 0; col < 80; ++col)
        EXPECT_EQ(headless_attr(10, col), 0x4Fu);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 3);

    std::string full(80, 'Z');
    screen::put_centered_line(11, full.c_str(), 0x4F);
    EXPECT_EQ(headless_text(11), full);
}

// Empty text, a null pointer and row 25, the first below the screen, must all leave the cells
// alone.
TEST_F(Primitives, PutCenteredLineOfNothingLeavesTheRow) {
    fill_pattern();
    auto before = snapshot();
    screen::put_centered_line(10, "", 0x4F);
    screen::put_centered_line(10, nullptr, 0x4F);
    screen::put_centered_line(25, "off the screen", 0x4F);
    EXPECT_EQ(snapshot(), before);
}

// The result is the length before trimming, so "AB  \t" gives 5 although two characters remain.
// Bytes from 0x80 up are negative where char is signed, and a plain comparison with the blank
// would cut them off like control codes.
TEST(TrimRight, CutsTrailingBlanksAndControlCodesAndKeepsAccentedLetters) {
    const struct {
        const char* text;
        const char* trimmed;
        int result;
    } cases[] = {
        {"AB  \t", "AB", 5},
        {"Jos\x82", "Jos\x82", 4},
        {"   ", "", 3},
        {"A B", "A B", 3},
        {"", "", 0},
        {"x\x7f", "x\x7f", 2},
        {"1\xff \r\n", "1\xff", 5},
        {" lead", " lead", 5},
        {"Zo\x89 \x01", "Zo\x89", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Trimming shortens the text in place, so it needs a writable copy and not the literal.
        char buffer[16];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(screen::trim_right(buffer), c.result);
        EXPECT_STREQ(buffer, c.trimmed);
    }
}

// Only the low 16 bits count: 65586 - 65536 = 50, and -65535 becomes 1. Blanks and tabs before the
// number are skipped but a newline is not, and a sign must stand directly before its digit.
TEST(DecimalValue, ReadsASignedSixteenBitNumberAfterBlanks) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"60", 60},
        {"  \t-12x", -12},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"65586", 50},
        {"-65535", 1},
        {"\n5", 0},
        {"12 34", 12},
        {"1000000000000000000000000000007", 7}, // wraps, never saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(screen::decimal_value(c.text), c.value) << c.text;
}

TEST_F(Primitives, ClearScreenBlanksEveryCellAndKeepsTheCursor) {
    fill_pattern();
    screen::set_cursor(12, 40);
    screen::clear_screen(0x1F);
    // ASSERT_EQ stops at the first wrong cell, where EXPECT_EQ could report 2000 of them.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(host::video().cells[i], host::cp437_cell(' ', 0x1F)) << "cell " << i;
    EXPECT_EQ(cursor_row(), 12);
    EXPECT_EQ(cursor_col(), 40);
}

// Four cells from column 78 fill 78 and 79 and run on into columns 0 and 1 of the next row.
TEST_F(Primitives, PutCharAttrWritesARunFromTheCursorWithoutMovingIt) {
    screen::set_cursor(5, 78);
    screen::put_char_attr('#', 0x4E, 4);
    EXPECT_EQ(headless_text(5, 77, 79), " ##");
    EXPECT_EQ(headless_text(6, 0, 2), "## ");
    EXPECT_EQ(headless_attr(6, 1), 0x4Eu);
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_col(), 78);
}

// A positive count scrolls up, a negative one down, and 0 blanks the window. The rows 0 1 2 3 4
// become 1 2 3 4 and a blank after one line up, then two blanks and 1 2 3 after two down; freed
// rows take the given attribute.
TEST_F(Primitives, ScrollWindowUpDownAndBlank) {
    for (int row = 0; row < 5; ++row)
        screen::put_text(row, 0, 0x07, std::string(1, static_cast<char>('0' + row)).c_str());
    screen::scroll_window(0, 0, 4, 0, 0x70, 1);
    EXPECT_EQ(headless_text(0, 0, 0) + headless_text(3, 0, 0) + headless_text(4, 0, 0), "14 ");
    EXPECT_EQ(headless_attr(4, 0), 0x70u);
    screen::scroll_window(0, 0, 4, 0, 0x17, -2);
    EXPECT_EQ(headless_text(0, 0, 0) + headless_text(1, 0, 0) + headless_text(2, 0, 0), "  1");
    EXPECT_EQ(headless_attr(0, 0), 0x17u);
    screen::scroll_window(0, 0, 4, 0, 0x20, 0);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(host::video().cells[row * 80], host::cp437_cell(' ', 0x20));
    EXPECT_EQ(headless_char(0, 1), ' ');
}

// The start line is in the high byte and the end line in the low one. Hiding adds 0x2000 and keeps
// both, so cursor_on can bring the same shape back.
TEST_F(Primitives, CursorOffAndOnGiveBackTheShape) {
    screen::set_cursor_shape(6, 7);
    EXPECT_EQ(screen::get_cursor_shape(), 0x0607u);
    screen::cursor_off();
    EXPECT_EQ(screen::get_cursor_shape(), 0x2607u);
    screen::cursor_on();
    EXPECT_EQ(screen::get_cursor_shape(), 0x0607u);
}

TEST_F(Primitives, SaveAndRestoreScreenCopyAllCellsAndLeaveTheCursor) {
    fill_pattern();
    auto before = snapshot();
    host::Cell saved[screen::saved_screen_cells];
    screen::save_screen(saved);
    // The cursor moves between saving and restoring, so a restore that also put back an old
    // position would show.
    screen::set_cursor(9, 9);
    screen::clear_screen(0x07);
    screen::restore_screen(saved);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(cursor_row(), 9);
    EXPECT_EQ(cursor_col(), 9);
}

// Keys without a character come back as their negated scan code, so F1 is -59 and cannot be
// mistaken for character 59. Codes above 0x7F must stay positive for the same reason.
TEST_F(Primitives, ReadKeyGivesCharactersAndNegatedScanCodes) {
    const struct {
        host::Key key;
        int code;
    } cases[] = {{host::keys::ch('a'), 'a'}, {host::keys::Enter, 13}, {host::keys::Esc, 27},
                 {host::keys::Backspace, 8}, {host::keys::ch(3), 3},  {host::keys::F1, -59},
                 {host::keys::F10, -68},     {host::keys::Del, -83},  {host::keys::ch(0xE9), 0xE9}};
    for (const auto& c : cases)
        host::headless_push(c.key);
    for (const auto& c : cases)
        EXPECT_EQ(screen::read_key(), c.code);
}

// Only the corner profile has a display_detected hook. Without it kind keeps the 0 set by start(),
// yet the segment still follows the display.
TEST_F(Primitives, DetectDisplayTellsTheProgramWhereItAsks) {
    const struct {
        bool asks;
        bool colours;
        std::uint16_t segment;
        int kind;
    } cases[] = {{true, true, 0xB800, 1},
                 {true, false, 0xB000, 0},
                 {false, true, 0xB800, 0},
                 {false, false, 0xB000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "asks " << c.asks << " colours " << c.colours);
        start(c.asks ? corner_title_profile() : centred_title_profile());
        host::backend_state().colours = c.colours;
        screen::detect_display();
        EXPECT_EQ(screen::toolkit().video_segment, c.segment);
        EXPECT_EQ(test_colors().kind, c.kind);
    }
    // The backend state outlives this test, so the false left by the last case is undone here.
    host::backend_state().colours = true;
}

// F1 calls the help hook and the wait goes on, so two presses record two topics. The prompt has 27
// characters with its last blank, from column 10 to 36, which leaves the cursor at 37.
TEST_F(Primitives, WaitForEnterShowsHelpOnF1AndEndsOnAnyOtherKey) {
    host::headless_push({host::keys::F1, host::keys::F1, host::keys::Esc, host::keys::ch('x')});
    screen::wait_for_enter(20, 10);
    EXPECT_EQ(headless_text(20, 10, 36), "Press Enter To Continue... ");
    EXPECT_EQ(headless_attr(20, 10), static_cast<unsigned>(screen::intense_attr()));
    EXPECT_EQ(help_topics(), (std::vector<std::string>{"wait", "wait"}));
    EXPECT_EQ(cursor_row(), 20);
    EXPECT_EQ(cursor_col(), 37);
    EXPECT_EQ(host::headless_pending(), 1); // Esc ended it; x is still unread
}

} // namespace
