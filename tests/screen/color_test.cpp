/*
 * Draws the colour chart and runs the two-digit colour prompt on a headless screen, then reads
 * characters and attributes back cell by cell. Keys are queued before the call that consumes them.
 * A call that wants a key when none is left throws HeadlessKeysExhausted, which lets a test look
 * at the screen as it stands in the middle of an edit.
 */
#include "screen_fixture.hpp"

#include "screen/color_chart.hpp"
#include "screen/primitives.hpp"

#include <string>
#include <vector>

namespace {

using namespace screen_test;
using host::headless_attr;
using host::headless_char;
using host::headless_text;
namespace keys = host::keys;

class ColorChart : public ScreenTest {};

TEST_F(ColorChart, EntriesAreDrawnInTheirOwnAttributeInEachProgramsPlace) {
    const struct {
        const char* name;
        screen::Profile profile;
        // The row of the upper frame line and the row of the first entries just below it.
        int top, first_row;
        const char *entry_4f, *entry_0a;
        std::string top_middle; // columns 34-43 of the top frame row
    } cases[] = {
        {"corner title", corner_title_profile(), 11, 12, " 4f ", "  a ", std::string(10, '\xC4')},
        {"centred title", centred_title_profile(), 1, 2, " 4F ", "  A ", "\xC4\xC4 Chart \xC4"},
    };
    // The high digit of an attribute picks the row and the low digit the column, four cells per
    // entry from column 8. So 4F stands on the fifth row at 8 + 15 * 4 = 68, and 0A on the first
    // row at 8 + 10 * 4 = 48.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.profile);
        screen::show_color_chart();
        EXPECT_EQ(headless_text(c.first_row + 4, 68, 71), c.entry_4f);
        for (int col = 68; col <= 71; ++col)
            EXPECT_EQ(headless_attr(c.first_row + 4, col), 0x4Fu);
        EXPECT_EQ(headless_text(c.first_row, 48, 51), c.entry_0a);
        EXPECT_EQ(headless_text(c.first_row, 8, 11), "  0 ");
        EXPECT_EQ(headless_attr(c.first_row, 8), 0x00u);
        EXPECT_EQ(headless_text(c.first_row + 7, 68, 71),
                  c.profile.chart_upper_digits ? " 7F " : " 7f ");
        EXPECT_EQ(headless_attr(c.first_row + 7, 71), 0x7Fu);
        EXPECT_EQ(headless_char(c.top, 7), 0xDAu);
        // Eight rows of entries lie between the frame lines, which puts the lower one nine rows
        // below the upper.
        EXPECT_EQ(headless_char(c.top + 9, 72), 0xD9u);
        EXPECT_EQ(headless_char(c.first_row, 7), 0xB3u);
        EXPECT_EQ(headless_char(c.first_row, 72), 0xB3u);
        EXPECT_EQ(headless_attr(c.top, 7), 0x0Fu);
        EXPECT_EQ(headless_text(c.top, 34, 43), c.top_middle);
    }
}

TEST_F(ColorChart, FrameTakesTheIntenseColourTheProgramGivesNow) {
    // The frame is 0x0F in the test above; changing the colours just before the call must be
    // enough to change it.
    test_colors().kind = 1;
    screen::show_color_chart();
    EXPECT_EQ(headless_attr(11, 7), 0x1Fu);
}

class EditColor : public ScreenTest {};

// The second digit ends the edit without Enter, in either mode. A single digit becomes the low
// one, so '7' and Enter give 0x07, and '9' followed by 'g' gives 0x09. Esc, or text that does not
// start with a digit, returns the value passed in.
TEST_F(EditColor, TwoHexDigitsOrTheOldValue) {
    const struct {
        const char* name;
        bool insert;
        int current;
        std::vector<host::Key> keys;
        int result;
    } cases[] = {
        {"two digits end the edit, overwrite", false, 0x1F, {keys::ch('4'), keys::ch('e')}, 0x4E},
        {"two digits end the edit, insert", true, 0x1F, {keys::ch('4'), keys::ch('e')}, 0x4E},
        {"upper-case digits", false, 0x1F, {keys::ch('A'), keys::ch('B')}, 0xAB},
        {"one digit and Enter", false, 0x1F, {keys::ch('7'), keys::Enter}, 0x07},
        {"Enter keeps a single-digit value", false, 0x0F, {keys::Enter}, 0x0F},
        {"another ending key still takes the digits",
         false,
         0x1F,
         {keys::ch('3'), keys::Tab},
         0x03},
        {"Esc after digits keeps the old value", false, 0x1F, {keys::ch('4'), keys::Esc}, 0x1F},
        {"no hexadecimal digit keeps the old value",
         false,
         0x1F,
         {keys::ch('z'), keys::ch('z')},
         0x1F},
        {"reading stops at a non-digit", false, 0x1F, {keys::ch('9'), keys::ch('g')}, 0x09},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(corner_title_profile());
        screen::toolkit().insert_mode = c.insert;
        for (host::Key k : c.keys)
            host::headless_push(k);
        EXPECT_EQ(screen::edit_color(c.current, "Normal ", "Color ", "color"), c.result);
        // The edit must end on exactly the last scripted key: ending early leaves keys here, and
        // ending late throws for lack of one.
        EXPECT_EQ(host::headless_pending(), 0);
    }
}

TEST_F(EditColor, PromptAndDigitsStandOnRowEleven) {
    const struct {
        int current;
        const char* digits;
    } cases[] = {{0x1F, "1f"}, {0x0F, " f"}, {0x4E, "4e"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        start(corner_title_profile());
        // No key is queued, so the edit throws at its first read, with prompt and digits already
        // painted.
        EXPECT_THROW(screen::edit_color(c.current, "Reverse ", "B/W ", "color"),
                     host::HeadlessKeysExhausted);
        // The two prompt parts take 8 + 4 = 12 cells from column 8, which puts the digits at
        // columns 20 and 21. A value below 0x10 shows a blank in place of its high digit.
        EXPECT_EQ(headless_text(11, 8, 21), "Reverse B/W " + std::string(c.digits));
        EXPECT_EQ(headless_attr(11, 8), 0x0Fu);
        EXPECT_EQ(headless_attr(11, 19), 0x0Fu);
        EXPECT_EQ(headless_attr(11, 20), 0x70u);
        EXPECT_EQ(headless_attr(11, 22), 0x07u);
        EXPECT_EQ(cursor_col(), 20);
    }
}

TEST_F(EditColor, F1AsksForTheColourTopic) {
    // F1 does not end the edit, so Esc is needed to finish it.
    host::headless_push({keys::F1, keys::Esc});
    EXPECT_EQ(screen::edit_color(0x17, "Normal ", "Color ", "color"), 0x17);
    EXPECT_EQ(help_topics(), std::vector<std::string>{"color"});
}

} // namespace
