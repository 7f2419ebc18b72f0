// The page form of the setup menu as a user meets it: each value typed or
// chosen lands in the page of the mode in use, and what the page cannot
// take is said on row 12 with the old value kept.
#include "peltar_run.hpp"

#include "label/settings.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using host::keys::ch;
using peltar_test::row_text;
using peltar_test::run;
namespace keys = host::keys;

// Each byte becomes one key, a carriage return included, so typed("4\r6\r") answers two questions
// in a row.
std::vector<host::Key> typed(const std::string& text) {
    std::vector<host::Key> out;
    for (char c : text)
        out.push_back(ch(c));
    return out;
}

// Into the page form from the main menu, then the keys.
void push_in_page_form(const std::vector<host::Key>& keys) {
    // S opens the setup menu from the main menu and O its page form. The keys only wait in the
    // queue until run() starts the program, so the headless host has to be started before this
    // call, not after it.
    host::headless_push({ch('S'), ch('O')});
    for (host::Key key : keys)
        host::headless_push(key);
}

// The standard library has no + for vectors. The left operand is taken by value, so the caller's
// list stays as it was while the copy grows and is returned.
std::vector<host::Key> operator+(std::vector<host::Key> a, const std::vector<host::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A font typed over the old one (Del clears the field).
std::vector<host::Key> font(const std::string& name) {
    // F picks the font item. Twenty Dels are enough because the name in the field at the start,
    // DejaVu Sans Mono, has 16 characters; a longer default name would need more, or its tail
    // would stay behind the typed one.
    return std::vector<host::Key>{ch('F')} + std::vector<host::Key>(20, keys::Del) + typed(name) +
           std::vector<host::Key>{keys::Enter};
}

// The scratch directory is a member, so it is the current directory before SetUp runs and is
// removed only after the test body. SetUp starts the headless host for a test's first run; a test
// with several runs must start it again itself.
class PageForm : public ::testing::Test {
  protected:
    peltar_test::ScratchDir scratch;
    void SetUp() override { host::headless_start(); }
};

TEST_F(PageForm, ValuesLandInTheModesPageAndNonsenseIsSaidAndRefused) {
    using label::Orientation;
    using label::Paper;
    // A row holds the whole page expected, not just the item changed, so a key that reaches the
    // wrong item shows up too. The values go by position: pitch, line spacing, paper, orientation,
    // custom width, custom height, font. A refused value is expected to leave the page of a fresh
    // start, 10 and 6 on upright letter paper in label mode.
    const struct {
        const char* what;
        const char* mode;
        std::vector<host::Key> keys;
        label::PageSettings page; // of the mode, afterwards
        // With nullptr row 12 is not looked at; it does not assert that the row is blank.
        const char* message;      // on row 12, or nullptr
    } cases[] = {
        {"a pitch",
         "L",
         typed("C15") + std::vector{keys::Enter},
         {15, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
        {"a pitch with a comma",
         "L",
         typed("C16,67") + std::vector{keys::Enter},
         {16.67, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
        {"a pitch of 1000",
         "L",
         typed("C1000") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "Characters Per Inch Must Be From 1 To 100"},
        {"a pitch of 0",
         "L",
         typed("C0") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "Characters Per Inch Must Be From 1 To 100"},
        {"line spacing",
         "E",
         typed("L8") + std::vector{keys::Enter},
         {10, 8, Paper::envelope_10, Orientation::landscape, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
        {"negative line spacing",
         "L",
         typed("L-6") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "Lines Per Inch Must Be From 1 To 100"},
        {"an envelope from the list",
         "E",
         {ch('P'), keys::Down, keys::Enter},
         {10, 6, Paper::envelope_dl, Orientation::landscape, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
        {"a custom size, asked at once",
         "L",
         std::vector{ch('P'), keys::End, keys::Enter} + typed("4\r6\r"),
         {10, 6, Paper::custom, Orientation::portrait, 4, 6, "DejaVu Sans Mono"},
         nullptr},
        {"a paper of 0 inches",
         "L",
         typed("W0") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "The Paper Width Must Be From 1 To 100 Inches"},
        {"a negative paper",
         "L",
         typed("W-4") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "The Paper Width Must Be From 1 To 100 Inches"},
        {"an absurd paper",
         "L",
         typed("H5000") + std::vector{keys::Enter},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "The Paper Height Must Be From 1 To 100 Inches"},
        {"the orientation",
         "L",
         {ch('O')},
         {10, 6, Paper::letter, Orientation::landscape, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
        {"a font with its style",
         "L",
         font("DejaVu Sans Mono:bold"),
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono:bold"},
         nullptr},
        {"a font nobody has",
         "L",
         font("Nowhere Mono"),
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "There Is No Font Named Nowhere Mono"},
        {"a proportional font",
         "L",
         font("DejaVu Serif"),
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         "The Font DejaVu Serif Has No Fixed-Pitch Face"},
        {"Esc",
         "L",
         typed("C12") + std::vector{keys::Esc},
         {10, 6, Paper::letter, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"},
         nullptr},
    };
    for (const auto& c : cases) {
        host::headless_start();
        push_in_page_form(c.keys);
        // -1 means the keys ran out while the program still waited for one, which is how a script
        // that stays in the form ends. A 0 or 1 here would mean that the program had ended by
        // itself.
        EXPECT_EQ(run({c.mode}), -1) << c.what;
        // The settings outlive the run and are read after it. The table counts on each run
        // beginning from the defaults: the first case leaves a pitch of 15, yet the third expects
        // 10.
        const label::Settings& s = label::settings();
        // Only the capital letters of the table are told apart here; a lower-case "l" would be
        // checked against the envelope page.
        bool labels = c.mode[0] == 'L';
        const label::PageSettings& page = labels ? s.label_page : s.envelope_page;
        // The comparison is exact, so the typed "16,67" must give the very same double as the
        // literal 16.67.
        EXPECT_EQ(page.cpi, c.page.cpi) << c.what;
        EXPECT_EQ(page.lpi, c.page.lpi) << c.what;
        EXPECT_EQ(page.paper, c.page.paper) << c.what;
        EXPECT_EQ(page.orientation, c.page.orientation) << c.what;
        EXPECT_EQ(page.custom_width, c.page.custom_width) << c.what;
        EXPECT_EQ(page.custom_height, c.page.custom_height) << c.what;
        // The font is a C string; EXPECT_EQ would compare addresses instead of letters.
        EXPECT_STREQ(page.font, c.page.font) << c.what;
        const label::PageSettings& other = labels ? s.envelope_page : s.label_page;
        // Both modes start at a pitch of 10, so "C15" typed in label mode must leave the envelope
        // page at 10. Of the other page only the pitch is checked.
        EXPECT_EQ(other.cpi, 10) << c.what << ": the other mode's page is its own";
        if (c.message) {
            // Both columns are inclusive and the text starts at column 2, so the last one is 2 +
            // length - 1. The 36 characters of the line spacing message fill columns 2 to 37.
            EXPECT_EQ(row_text(12, 2, 1 + static_cast<int>(std::strlen(c.message))), c.message)
                << c.what;
        }
    }
}

// What the form shows: each value in its item, the mode's page in the title.
TEST_F(PageForm, ShowsTheModesPageUnderNow) {
    // No keys beyond the two that open the form, so it shows the envelope defaults untouched.
    push_in_page_form({});
    EXPECT_EQ(run({"E"}), -1);
    EXPECT_EQ(peltar_test::find_on_row(9, "Page Of Envelopes: Pitch And Paper"), 32);
    // Each string is as wide as columns 31 to 76, 46 characters. The trailing blanks count: they
    // show that nothing else is left to the right of a value.
    const char* rows[] = {" Characters Per Inch      10                  ",
                          " Lines Per Inch           6                   ",
                          " Paper Size               #10 Envelope        ",
                          " Orientation              Landscape           ",
                          " Width Of Custom Paper    8.5 in              ",
                          " Height Of Custom Paper   11 in               ",
                          " Font For PDF Pages       DejaVu Sans Mono    "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(row_text(11 + i, 31, 76), rows[i]);
}

} // namespace
