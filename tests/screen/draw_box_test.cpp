/*
 * Draws boxes on a headless screen and reads the cells back to pin down frames, fill, dividers and
 * titles. The corners are given as top row, left column, bottom row and right column, all
 * inclusive, so (2, 10, 5, 14) covers four rows of five cells.
 */
#include "screen_fixture.hpp"

#include "screen/primitives.hpp"

#include <string>

namespace {

using namespace screen_test;
using host::headless_attr;
using host::headless_char;
using host::headless_text;

class DrawBox : public ScreenTest {};

TEST_F(DrawBox, FramesInBothStylesLeaveTheInsideAloneWithoutFill) {
    const struct {
        int style;
        std::string top, middle, bottom;
    } cases[] = {
        {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3", "\xC0\xC4\xC4\xC4\xD9"},
        {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA", "\xC8\xCD\xCD\xCD\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        start(corner_title_profile());
        fill_pattern();
        // Taken after the pattern is laid down and before the box is drawn, so any write to the
        // inside shows up as a difference.
        std::string inside = headless_text(3, 11, 13);
        screen::draw_box(2, 10, 5, 14, 0x1E, c.style, 0, nullptr);
        EXPECT_EQ(headless_text(2, 10, 14), c.top);
        EXPECT_EQ(headless_text(5, 10, 14), c.bottom);
        for (int row = 3; row <= 4; ++row) {
            EXPECT_EQ(headless_text(row, 10, 10), c.middle);
            EXPECT_EQ(headless_text(row, 14, 14), c.middle);
            EXPECT_EQ(headless_attr(row, 14), 0x1Eu);
        }
        EXPECT_EQ(headless_text(3, 11, 13), inside);
        EXPECT_EQ(headless_attr(2, 12), 0x1Eu);
    }
}

TEST_F(DrawBox, FillCharacterPaintsTheInside) {
    screen::draw_box(2, 10, 5, 14, 0x1E, 1, '.', nullptr);
    EXPECT_EQ(headless_text(3, 10, 14), "\xB3...\xB3");
    EXPECT_EQ(headless_text(4, 10, 14), "\xB3...\xB3");
    EXPECT_EQ(headless_attr(4, 12), 0x1Eu);
}

// Style 0 still paints the border cells, as blanks in the new attribute; the X and its 0x07 inside
// survive because the fill is 0.
TEST_F(DrawBox, StyleZeroTurnsAFrameIntoBlanks) {
    screen::draw_box(2, 10, 5, 14, 0x0F, 2, 0, nullptr);
    screen::put_text(3, 12, 0x07, "X");
    screen::draw_box(2, 10, 5, 14, 0x70, 0, 0, nullptr);
    EXPECT_EQ(headless_text(2, 10, 14), "     ");
    EXPECT_EQ(headless_text(3, 10, 14), "  X  ");
    EXPECT_EQ(headless_text(5, 10, 14), "     ");
    EXPECT_EQ(headless_attr(5, 10), 0x70u);
    EXPECT_EQ(headless_attr(3, 12), 0x07u);
}

// When top and bottom are the same row, the ends become tees that join a surrounding frame; a box
// one column wide does the same vertically. The extra cells read beside each divider must stay
// blank.
TEST_F(DrawBox, OneRowAndOneColumnBoxesAreDividers) {
    screen::draw_box(4, 0, 4, 5, 0x0F, 1, 0, nullptr);
    EXPECT_EQ(headless_text(4, 0, 6), "\xC3\xC4\xC4\xC4\xC4\xB4 ");
    screen::draw_box(6, 0, 6, 5, 0x0F, 2, 0, nullptr);
    EXPECT_EQ(headless_text(6, 0, 6), "\xCC\xCD\xCD\xCD\xCD\xB9 ");

    screen::draw_box(10, 20, 13, 20, 0x0F, 1, 0, nullptr);
    EXPECT_EQ(headless_text(10, 19, 21), " \xC2 ");
    EXPECT_EQ(headless_text(11, 19, 21), " \xB3 ");
    EXPECT_EQ(headless_text(12, 19, 21), " \xB3 ");
    EXPECT_EQ(headless_text(13, 19, 21), " \xC1 ");
}

TEST_F(DrawBox, TitleIsCentredOnAbsoluteColumnsWithABlankEachSide) {
    screen::draw_box(2, 7, 11, 72, 0x0F, 1, 0, "Colors");
    // The letters take columns 36 to 41, with a blank at 35 and 42 cutting the frame line on both
    // sides.
    EXPECT_EQ(headless_text(2, 34, 43), "\xC4 Colors \xC4");
    EXPECT_EQ(headless_attr(2, 36), 0x0Fu);

    // A title wider than the box starts no further left than column 1.
    screen::draw_box(15, 0, 17, 3, 0x0F, 1, 0, "WIDE");
    // The box ends at column 3, but the title runs on to its closing blank at column 6. Only the
    // left corner at column 0 is kept.
    EXPECT_EQ(headless_text(15, 0, 6), "\xDA WIDE ");
}

} // namespace
