/*
 * Feeds scripted keys to the one-line field editor on a headless screen and checks the code it
 * returns, the text left in the buffer and the cells it paints. The insert mode is a toolkit
 * setting shared by all edits: it is set before a call, Ins changes it during one, and the next
 * edit starts with what is left. Scripts that end the edit go through a helper that also checks
 * that no key is left over. The others let the keys run out, and the exception leaves the screen
 * as it was in the middle of the edit.
 */
#include "screen_fixture.hpp"

#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace screen_test;
using host::headless_attr;
using host::headless_text;
namespace keys = host::keys;

constexpr int field_row = 8, field_col = 20;

// The key code that ended the edit and the buffer's text at that moment. The text is filled in
// even when the code is that of Esc.
struct Edit {
    int result;
    std::string text;
};

// Runs one whole edit. The script must contain whatever ends it, or the editor throws for want of
// a key.
Edit edit(bool insert, int width, const char* initial, const std::vector<host::Key>& script,
          const char* topic = "topic") {
    screen::toolkit().insert_mode = insert;
    for (host::Key k : script)
        host::headless_push(k);
    // Room for 81 characters and the terminator. The initial text may be longer than the field,
    // but it must fit here because it is copied unchecked.
    char buffer[82] = {};
    std::strcpy(buffer, initial);
    int result = screen::edit_field(field_row, field_col, width, buffer, topic);
    // A leftover key means the edit ended sooner than the script expected, and the key would go to
    // the next edit.
    EXPECT_EQ(host::headless_pending(), 0) << "keys left over";
    return {result, buffer};
}

std::vector<host::Key> repeat(host::Key k, int n) {
    return std::vector<host::Key>(static_cast<std::size_t>(n), k);
}

// Joins scripts, so that a run of repeated keys can be followed by single ones in the tables
// below.
std::vector<host::Key> operator+(std::vector<host::Key> a, const std::vector<host::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LineEditor : public ScreenTest {};

// In overwrite mode a character typed as the very first key replaces the whole text: HELLO and J
// give J. Any other key first, even a Left or Backspace that has no effect, switches this off, so
// Left and then J give JELLO. In insert mode the text shifts right, and what no longer fits the
// field is dropped, so a full HELLO becomes JHELL.
TEST_F(LineEditor, TypingDeletingAndMovingInBothModes) {
    const auto J = keys::ch('J');
    const struct {
        const char* name;
        bool insert;
        // Filling the last cell ends the edit by itself, as does Right from there. In a field of
        // 5, four Rights reach the last cell and the fifth returns 13.
        int width;
        const char* initial;
        std::vector<host::Key> keys;
        // 13 stands both for Enter and for an edit that ended at the last cell; 27 is Esc.
        int result;
        // The cursor may stand beyond the text, and the gap is filled with blanks only when
        // something is typed there. With AB and four Rights, X gives "AB  X". Three Backspaces
        // from the same place move to 3, then to 2, and only the last deletes the B.
        const char* text;
    } cases[] = {
        {"yes/no field, overwrite", false, 1, "N", {keys::ch('Y')}, 13, "Y"},
        {"yes/no field, insert", true, 1, "N", {keys::ch('Y')}, 13, "Y"},
        {"accented letters are typed, not ended on",
         true,
         10,
         "",
         {keys::ch('M'), keys::ch(0x81), keys::ch('l'), keys::ch(0xE1), keys::ch(0xFE),
          keys::Enter},
         13,
         "M\x81l\xE1\xFE"},
        {"overwrite: first key replaces the text", false, 10, "HELLO", {J, keys::Enter}, 13, "J"},
        {"overwrite: later keys replace",
         false,
         10,
         "HELLO",
         {keys::Right, J, keys::Esc},
         27,
         "HJLLO"},
        {"overwrite: grows at the end",
         false,
         10,
         "AB",
         {keys::Right, keys::ch('x'), keys::ch('y'), keys::Enter},
         13,
         "Axy"},
        {"insert into a full field drops the last",
         true,
         5,
         "HELLO",
         {J, keys::Enter},
         13,
         "JHELL"},
        {"insert grows the text", true, 10, "HELLO", {J, keys::Enter}, 13, "JHELLO"},
        {"insert in the middle",
         true,
         10,
         "HELLO",
         {keys::Right, keys::Right, J, keys::Enter},
         13,
         "HEJLLO"},
        {"Left at the first cell stays there",
         false,
         10,
         "HELLO",
         {keys::Left, J, keys::Enter},
         13,
         "JELLO"},
        {"Backspace at the first cell does nothing",
         false,
         10,
         "HELLO",
         {keys::Backspace, J, keys::Enter},
         13,
         "JELLO"},
        {"Backspace at the end", false, 10, "HELLO",
         repeat(keys::Right, 5) + std::vector{keys::Backspace, keys::Enter}, 13, "HELL"},
        {"Backspace in the middle",
         true,
         10,
         "HELLO",
         {keys::Right, keys::Right, keys::Backspace, J, keys::Enter},
         13,
         "HJLLO"},
        {"Del on the last character", false, 10, "HELLO",
         repeat(keys::Right, 4) + std::vector{keys::Del, keys::Enter}, 13, "HELL"},
        {"Del past the end does nothing", false, 10, "HELLO",
         repeat(keys::Right, 7) + std::vector{keys::Del, keys::Enter}, 13, "HELLO"},
        {"Del as first key, then typing overwrites",
         false,
         10,
         "HELLO",
         {keys::Del, J, keys::Enter},
         13,
         "JLLO"},
        {"Right from the last cell ends the edit", false, 5, "HELLO", repeat(keys::Right, 5), 13,
         "HELLO"},
        {"typing into the last cell ends the edit", false, 5, "HELLO",
         repeat(keys::Right, 4) + std::vector{keys::ch('X')}, 13, "HELLX"},
        {"Esc keeps the edits made", true, 10, "HELLO", {J, keys::Esc}, 27, "JHELLO"},
        {"typing beyond the end fills the gap with blanks", false, 10, "AB",
         repeat(keys::Right, 4) + std::vector{keys::ch('X'), keys::Enter}, 13, "AB  X"},
        {"inserting beyond the end fills the gap with blanks", true, 5, "AB",
         repeat(keys::Right, 3) + std::vector{keys::ch('X'), keys::Enter}, 13, "AB X"},
        {"Backspace beyond the end only moves back", false, 10, "AB",
         repeat(keys::Right, 4) + repeat(keys::Backspace, 3) + std::vector{keys::Enter}, 13, "A"},
        {"Del beyond the end does nothing", true, 10, "AB",
         repeat(keys::Right, 4) + std::vector{keys::Del, keys::Enter}, 13, "AB"},
        {"a text longer than the field is cut to it", false, 3, "ABCDEF", {keys::Enter}, 13, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(corner_title_profile());
        Edit e = edit(c.insert, c.width, c.initial, c.keys);
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.text, c.text);
    }
}

// Keys that stand for a character return its code, and the others return a negative number, such
// as -72 for Up. 0xFF must come back as 255, not as -1. Unlike 0x81 or 0xFE, which are typed into
// the field, 127 and 0xFF end the edit.
TEST_F(LineEditor, OtherKeysEndTheEditWithTheirCode) {
    const struct {
        host::Key key;
        int code;
    } cases[] = {{keys::Enter, 13},    {keys::Esc, 27},       {keys::Tab, 9},    {keys::Up, -72},
                 {keys::Down, -80},    {keys::PgUp, -73},     {keys::PgDn, -81}, {keys::Home, -71},
                 {keys::End, -79},     {keys::F2, -60},       {keys::F10, -68},  {keys::ch(3), 3},
                 {keys::ch(127), 127}, {keys::ch(0xFF), 0xFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        start(corner_title_profile());
        // The Right shows that the text stays whole when the edit ends away from the first cell.
        Edit e = edit(false, 10, "HELLO", {keys::Right, c.key});
        EXPECT_EQ(e.result, c.code);
        EXPECT_EQ(e.text, "HELLO");
    }
}

TEST_F(LineEditor, CursorFollowsThePositionAndTheFieldIsPainted) {
    const struct {
        bool insert;
        int width;
        const char* shown;
    } cases[] = {{false, 10, "J         "}, {true, 5, "JHELL"}};
    // The only key is J, so the edit throws while waiting for the second one and the painted field
    // can be examined. In overwrite mode the J replaces HELLO and the other nine cells are painted
    // blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        start(corner_title_profile());
        fill_pattern();
        screen::toolkit().insert_mode = c.insert;
        host::headless_push(keys::ch('J'));
        char buffer[16] = "HELLO";
        EXPECT_THROW(screen::edit_field(field_row, field_col, c.width, buffer, "t"),
                     host::HeadlessKeysExhausted);
        EXPECT_EQ(headless_text(field_row, field_col, field_col + c.width - 1), c.shown);
        for (int col = field_col; col < field_col + c.width; ++col)
            EXPECT_EQ(headless_attr(field_row, col), 0x70u);
        // The cell just after the field must not have been painted.
        EXPECT_NE(headless_attr(field_row, field_col + c.width), 0x70u);
        EXPECT_EQ(cursor_row(), field_row);
        EXPECT_EQ(cursor_col(), field_col + 1);
    }
}

TEST_F(LineEditor, InsSwitchesTheModeTextAndTheModeCarriesOver) {
    screen::toolkit().insert_mode = false;
    host::headless_push(keys::Ins);
    char buffer[16] = "AB";
    EXPECT_THROW(screen::edit_field(field_row, field_col, 10, buffer, "t"),
                 host::HeadlessKeysExhausted);
    // Padded to 14 cells, the width of "Overwrite Mode", so that either text fully covers the
    // other.
    EXPECT_EQ(headless_text(23, 3, 16), " Insert Mode  ");
    EXPECT_TRUE(screen::toolkit().insert_mode);

    // The next field starts in insert mode.
    Edit e = edit(screen::toolkit().insert_mode, 10, "AB",
                  {keys::ch('X'), keys::Ins, keys::ch('Y'), keys::Enter});
    // X is inserted to give XAB, then Ins switches to overwriting and Y replaces the A.
    EXPECT_EQ(e.text, "XYB");
    EXPECT_FALSE(screen::toolkit().insert_mode);
}

// Help does not count as movement: the J lands on the second cell, where Right had left the
// cursor, and does not replace the whole text.
TEST_F(LineEditor, F1ShowsHelpAndKeepsThePosition) {
    Edit e =
        edit(false, 10, "HELLO", {keys::Right, keys::F1, keys::ch('J'), keys::Enter}, "paglen");
    EXPECT_EQ(e.text, "HJLLO");
    EXPECT_EQ(help_topics(), std::vector<std::string>{"paglen"});
}

TEST_F(LineEditor, ModeTextPlaceAndAttributesFollowTheProfile) {
    const struct {
        const char* name;
        screen::Profile profile;
        int row, col;
        // The attributes of the mode text while the edit runs and of the blanks that replace it
        // afterwards. In the second profile the two are the same.
        unsigned shown_attr, erased_attr;
    } cases[] = {
        {"intense on row 23", corner_title_profile(), 23, 3, 0x0F, 0x07},
        {"reverse at (22, 60)", centred_title_profile(), 22, 60, 0x70, 0x70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.profile);
        fill_pattern();
        char buffer[16] = "AB";
        // With no key queued, the edit throws at its first read, leaving the mode text on the
        // screen.
        EXPECT_THROW(screen::edit_field(field_row, field_col, 10, buffer, "t"),
                     host::HeadlessKeysExhausted);
        EXPECT_EQ(headless_text(c.row, c.col, c.col + 13), "Overwrite Mode");
        EXPECT_EQ(headless_attr(c.row, c.col), c.shown_attr);
        EXPECT_EQ(headless_attr(c.row, c.col + 13), c.shown_attr);

        // The second edit gets its Enter and returns normally, and that is when the mode text is
        // erased.
        host::headless_push(keys::Enter);
        EXPECT_EQ(screen::edit_field(field_row, field_col, 10, buffer, "t"), 13);
        EXPECT_EQ(headless_text(c.row, c.col, c.col + 13), std::string(14, ' '));
        EXPECT_EQ(headless_attr(c.row, c.col), c.erased_attr);
        EXPECT_EQ(headless_attr(c.row, c.col + 13), c.erased_attr);
        // The pattern laid down before the edit must survive right after the 14 cells, so the
        // erasing covers the text's width and not the rest of the row.
        EXPECT_NE(headless_text(c.row, c.col + 14, c.col + 14), " "); // no further
    }
}

} // namespace
