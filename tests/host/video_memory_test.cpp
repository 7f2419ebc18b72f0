/*
 * Runs the emulated text screen on the headless host: the tests change its cells through
 * BIOS-style scrolling and writing or through the teletype, then read characters, attributes and
 * the cursor back. The fixture starts the headless host before each test, and fill_rows gives a
 * known picture in which every row is recognizable. Scripted keys stand in for a keyboard. The
 * last test plays the same text twice, whole and byte by byte, and compares every cell of the
 * screen.
 */
#include "host/console.hpp"
#include "host/headless.hpp"
#include "host/keyboard.hpp"
#include "host/video_memory.hpp"

#include <gtest/gtest.h>

namespace {

class VideoMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { host::headless_start(); }
    // Row 0 is filled with 'A', row 1 with 'B' and so on, so a character read back tells which row
    // it was scrolled from.
    static void fill_rows() {
        for (int row = 0; row < host::screen_rows; ++row)
            for (int col = 0; col < host::screen_cols; ++col)
                host::video().cells[row * 80 + col] = host::cp437_cell('A' + row, 0x07);
    }
};

TEST_F(VideoMemoryTest, ScrollsAWindowUpAndDown) {
    fill_rows();
    // The arguments are lines, top, left, bottom, right and attribute. Rows 2 to 4 hold C, D, E;
    // one line up leaves D, E and a blank row in 0x1F.
    host::bios_scroll_up(1, 2, 10, 4, 20, 0x1F);
    EXPECT_EQ(host::headless_char(2, 10), 'D');
    EXPECT_EQ(host::headless_char(3, 20), 'E');
    EXPECT_EQ(host::headless_char(4, 15), ' ');
    EXPECT_EQ(host::headless_attr(4, 15), 0x1Fu);
    EXPECT_EQ(host::headless_char(2, 9), 'C'); // outside the window
    // Two lines down in the same window moves the D from row 2 to row 4 and blanks rows 2 and 3 in
    // 0x70.
    host::bios_scroll_down(2, 2, 10, 4, 20, 0x70);
    EXPECT_EQ(host::headless_char(4, 10), 'D');
    EXPECT_EQ(host::headless_attr(3, 10), 0x70u);
    host::bios_scroll_up(0, 0, 0, 24, 79, 0x17); // 0 lines blanks the window
    EXPECT_EQ(host::headless_text(12), std::string(80, ' '));
}

TEST_F(VideoMemoryTest, WritesCharacterRunsFromTheCursorToTheEndOfTheScreenAtMost) {
    host::bios_set_cursor(24, 78);
    host::bios_write_char_attr('x', 0x4F, 10);
    EXPECT_EQ(host::headless_text(24, 78, 79), "xx");
    EXPECT_EQ(host::headless_attr(24, 79), 0x4Fu);
    // The run must leave the cursor where it started, unlike teletype output, which advances it.
    int row, col;
    host::bios_get_cursor(&row, &col, nullptr);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 78);
}

TEST_F(VideoMemoryTest, TeletypeWrapsAndScrollsTheWholeScreen) {
    fill_rows();
    host::bios_set_cursor(24, 78);
    // The 2 lands in column 79 and wraps, scrolling once; the line feed scrolls again, which
    // brings "12" from row 24 to row 22. The backspace only steps back, so the ! overwrites the k.
    host::console_write("12\r\nok\b!");
    EXPECT_EQ(host::headless_text(22, 78, 79), "12");
    EXPECT_EQ(host::headless_text(24, 0, 2), "o! ");
    EXPECT_EQ(host::headless_char(0, 0), 'C'); // two lines scrolled away
}

TEST_F(VideoMemoryTest, WaitingForAKeyTheScriptLacksFailsInsteadOfHanging) {
    // Tests of the editors rely on this exception to stop in the middle of an edit and look at the
    // screen.
    host::headless_push(host::keys::F1);
    EXPECT_EQ(host::bios_read_key(), host::keys::F1);
    EXPECT_THROW(host::bios_read_key(), host::HeadlessKeysExhausted);
}

} // namespace

// A flood written through the teletype at once leaves the same cells and
// cursor as the same text written a byte at a time, which scrolls through
// every row of it.
TEST_F(VideoMemoryTest, TeletypeFloodLeavesWhatByteByByteWritingLeaves) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"lines",
         [] {
             std::string t;
             for (int i = 0; i < 40; ++i)
                 t += "line " + std::to_string(i) + "\r\n";
             return t + "last";
         }()},
        {"wrapping lines without line ends", std::string(76 * 30 + 5, 'w')},
        {"lines as wide as the rectangle, each wrapping before its line end",
         [] {
             std::string t;
             for (int i = 0; i < 30; ++i)
                 t += std::string(76, static_cast<char>('a' + i % 26)) + "\r\n";
             return t;
         }()},
        {"glyphs of control codes and high bytes among the text",
         [] {
             std::string t;
             for (int i = 0; i < 40; ++i)
                 t += "tab\there\x1b[0m\x01\xC9\xCD\xBB " + std::string(i % 90, '-') + "\n\r";
             return t;
         }()},
        {"exactly the height", "\n\n\n\n\n\n\n\n\n\n\nx"},
        {"one less than the height", "\n\n\n\n\n\n\n\n\n\nx"},
        {"carriage returns, backspaces and a bell",
         [] {
             std::string t;
             for (int i = 0; i < 30; ++i)
                 t += "abc\bd\ref\a" + std::string(i % 80, '.') + "\n";
             return t + "\b\b\bz";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::Cell whole[host::screen_cells], bytes[host::screen_cells];
        int whole_row = 0, whole_col = 0;
        // The whole text goes first, because the second pass is compared with the cursor saved
        // from it.
        for (bool at_once : {true, false}) {
            fill_rows();
            // The rectangle covers rows 1 to 11 and columns 2 to 77, which is 11 rows of 76
            // columns, with the cursor starting inside it at row 9, column 40. The case texts are
            // sized by these numbers.
            host::Teletype t{1, 2, 11, 77, 9, 40, 0x1E};
            if (at_once) {
                host::teletype_write(t, c.text.c_str());
            } else {
                for (char ch : c.text) {
                    // Each byte needs its own terminated string. No case text may contain a zero
                    // byte, since it would end the write at once early.
                    const char one[2] = {ch, '\0'};
                    host::teletype_write(t, one);
                }
            }
            std::copy(host::video().cells, host::video().cells + host::screen_cells,
                      at_once ? whole : bytes);
            if (at_once) {
                whole_row = t.row;
                whole_col = t.col;
            } else {
                EXPECT_EQ(t.row, whole_row);
                EXPECT_EQ(t.col, whole_col);
            }
        }
        EXPECT_TRUE(std::equal(whole, whole + host::screen_cells, bytes));
    }
}
