// Text from outside written as the characters it holds, one a cell, cut at
// its width and its row's end, the grid never shifted.
#include "screen_fixture.hpp"

#include "screen/primitives.hpp"
#include "screen/unicode_text.hpp"

#include <string>

namespace {

using namespace screen_test;

class UnicodeText : public ScreenTest {};

// The characters of a row's cells as they are.
std::u32string row_glyphs(int row, int first, int last) {
    std::u32string glyphs;
    // The last column counts too: 76 to 79 gives four characters.
    for (int col = first; col <= last; ++col)
        glyphs += host::headless_glyph(row, col);
    return glyphs;
}

TEST_F(UnicodeText, WritesEachCharacterInOneCellCutAtItsWidthAndTheRowsEnd) {
    // The check below indexes cells by offset up to written, so each row must hold as many
    // characters in cells as it expects to be written. The width counts characters, not bytes:
    // width 2 takes the first four bytes of the Polish word.
    const struct {
        const char* name;
        std::string utf8;
        int col, width;
        std::u32string cells; // from col on
        int written;
    } cases[] = {
        {"letters code page 437 lacks", "\xC5\x81ukasz \xC5\xBC\xC3\xB3\xC5\x82w", 10, 20,
         U"\u0141ukasz \u017C\u00F3\u0142w", 11},
        {"cut at the width in characters", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", 10, 2,
         U"\u017B\u00F3", 2},
        {"cut at the row's end", "abcdef", 77, 20, U"abc", 3},
        {"combining marks take no cell", "Jose\xCC\x81 M", 0, 20, U"Jose M", 6},
        {"the byte-order mark takes no cell", "\xEF\xBB\xBFName", 0, 20, U"Name", 4},
        {"controls show as their code page 437 pictures", "a\tb\x7F", 0, 20, U"a\u25CBb\u2302", 4},
        {"wide characters keep one cell each", "\xE4\xB8\xAD\xE6\x96\x87!", 0, 20, U"\u4E2D\u6587!",
         3},
        {"a broken sequence is one replacement", "a\xC5z", 0, 20, U"a\uFFFDz", 3},
        {"a sequence cut off at the end", "ab\xE2\x82", 0, 20, U"ab\uFFFD", 3},
        {"no width writes nothing", "abc", 0, 0, U"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_pattern();
        // Taken after the pattern is drawn, so a stray write anywhere on the screen shows as a
        // difference from it.
        auto before = snapshot();
        EXPECT_EQ(screen::put_utf8(7, c.col, 0x1E, c.utf8, c.width), c.written);
        auto after = snapshot();
        for (int i = 0; i < host::screen_cells; ++i) {
            // Distance from the text's first cell, counted through the whole grid. Text starting
            // at column 77 owns offsets 0 to 2, columns 77 to 79; offset 3 is already the first
            // cell of row 8 and must be unchanged.
            int offset = i - (7 * host::screen_cols + c.col);
            if (offset >= 0 && offset < c.written)
                EXPECT_EQ(after[i], (host::Cell{c.cells[offset], 0x1E})) << "cell " << i;
            else
                EXPECT_EQ(after[i], before[i]) << "cell " << i << " is not the text's";
        }
    }
}

TEST_F(UnicodeText, WritesUnicodeAsGivenNothingOffTheScreenAndLeavesTheCursor) {
    screen::set_cursor(3, 3);
    // Width 10 would allow all five characters, but only four columns remain from 76, so the
    // exclamation mark is dropped and 4 returned.
    EXPECT_EQ(screen::put_unicode(24, 76, 0x07, U"\u0141\u00F3d\u017A!", 10), 4);
    EXPECT_EQ(row_glyphs(24, 76, 79), U"\u0141\u00F3d\u017A");
    // The literal is split before the d, which would otherwise be read as another hex digit of the
    // escape.
    EXPECT_EQ(host::headless_utf8(24, 76, 79), std::string("\xC5\x81\xC3\xB3") + "d\xC5\xBA");
    for (int col : {-1, 80})
        EXPECT_EQ(screen::put_unicode(5, col, 0x07, U"x", 5), 0);
    EXPECT_EQ(screen::put_utf8(25, 0, 0x07, "x", 5), 0);
    EXPECT_EQ(host::video().cursor_row, 3);
    EXPECT_EQ(host::video().cursor_col, 3);
}

} // namespace
