#include "host/console.hpp"
#include "host/headless.hpp"
#include "host/keyboard.hpp"
#include "host/video_memory.hpp"

#include <gtest/gtest.h>

namespace {

class VideoMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { host::headless_start(); }
    static void fill_rows() {
        for (int row = 0; row < host::screen_rows; ++row)
            for (int col = 0; col < host::screen_cols; ++col)
                host::video().cells[row * 80 + col] = host::cp437_cell('A' + row, 0x07);
    }
};

TEST_F(VideoMemoryTest, ScrollsAWindowUpAndDown) {
    fill_rows();
    host::bios_scroll_up(1, 2, 10, 4, 20, 0x1F);
    EXPECT_EQ(host::headless_char(2, 10), 'D');
    EXPECT_EQ(host::headless_char(3, 20), 'E');
    EXPECT_EQ(host::headless_char(4, 15), ' ');
    EXPECT_EQ(host::headless_attr(4, 15), 0x1Fu);
    EXPECT_EQ(host::headless_char(2, 9), 'C'); // outside the window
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
    int row, col;
    host::bios_get_cursor(&row, &col, nullptr);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 78);
}

TEST_F(VideoMemoryTest, TeletypeWrapsAndScrollsTheWholeScreen) {
    fill_rows();
    host::bios_set_cursor(24, 78);
    host::console_write("12\r\nok\b!");
    EXPECT_EQ(host::headless_text(22, 78, 79), "12");
    EXPECT_EQ(host::headless_text(24, 0, 2), "o! ");
    EXPECT_EQ(host::headless_char(0, 0), 'C'); // two lines scrolled away
}

TEST_F(VideoMemoryTest, WaitingForAKeyTheScriptLacksFailsInsteadOfHanging) {
    host::headless_push(host::keys::F1);
    EXPECT_EQ(host::bios_read_key(), host::keys::F1);
    EXPECT_THROW(host::bios_read_key(), host::HeadlessKeysExhausted);
}

} // namespace
