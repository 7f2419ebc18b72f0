// The label program's screens and menus as a user meets them.
#include "peltar_run.hpp"

#include "host/keyboard.hpp"
#include "host/video_memory.hpp"
#include "label/display.hpp"
#include "label/main_screen.hpp"
#include "label/settings.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using host::keys::ch;
using peltar_test::find_on_row;
using peltar_test::row_text;
using peltar_test::run;
namespace keys = host::keys;

// Adds a picture of the screen to the scratch directory and the fresh headless host, for tests
// that compare two runs. remember_screen() has to come before screen_unchanged(), which compares
// whole cells and not just their characters.
class PeltarScreens : public ::testing::Test {
  protected:
    peltar_test::ScratchDir scratch;
    void SetUp() override { host::headless_start(); }
    static host::Cell cells_copy[host::screen_cells];
    static void remember_screen() {
        std::copy(host::video().cells, host::video().cells + host::screen_cells, cells_copy);
    }
    static bool screen_unchanged() {
        return std::equal(cells_copy, cells_copy + host::screen_cells, host::video().cells);
    }
};
// A static array declared in the class still needs this one definition outside it.
host::Cell PeltarScreens::cells_copy[host::screen_cells];

TEST_F(PeltarScreens, NoModeOrAWrongOneAsksForLOrEAndEndsWithStatusOne) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"x"},
          std::vector<std::string>{"Q", "OPTS"}}) {
        host::headless_start();
        // The message waits for Enter. Without this key the run would end with -1, for keys run
        // out, instead of status 1.
        host::headless_push(keys::Enter);
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(row_text(24, 5, 25), "Option must be L or E");
        EXPECT_EQ(host::headless_attr(24, 5), 0x4Fu);
        EXPECT_EQ(row_text(24, 40, 66), "Press Enter To Continue... ");
    }
}

TEST_F(PeltarScreens, TitleScreenIsLaidOutAsTheFrameAndRowsSay) {
    // The mode is known by its first letter in either case: "label" here and "e" in a later test
    // work like "L" and "E".
    EXPECT_EQ(run({"label"}), -1); // waiting in the main menu
    // Codes of code page 437: C9, BB and C8 are corners of the double frame, CC and B9 the joints
    // where a line crosses it at row 2. DA and D9 further down are corners of the single-line
    // boxes.
    EXPECT_EQ(host::headless_char(0, 0), 0xC9u);
    EXPECT_EQ(host::headless_char(0, 79), 0xBBu);
    EXPECT_EQ(host::headless_char(2, 0), 0xCCu);
    EXPECT_EQ(host::headless_char(2, 79), 0xB9u);
    EXPECT_EQ(host::headless_char(22, 0), 0xC8u);
    EXPECT_EQ(host::headless_attr(0, 0), 0x1Fu);
    EXPECT_EQ(row_text(1, 17, 60), "L a b e l   P r i n t i n g   P r o g r a m ");
    EXPECT_EQ(row_text(3, 2, 26), "Printer Destination: LPT1");
    EXPECT_EQ(row_text(4, 2, 51), "Data File Drive:\\Path\\File:  --Manual Entry Mode--");
    EXPECT_EQ(host::headless_char(5, 1), 0xDAu);
    EXPECT_EQ(host::headless_char(11, 39), 0xD9u);
    EXPECT_EQ(host::headless_char(5, 40), 0xDAu);
    EXPECT_EQ(host::headless_char(13, 1), 0xDAu);
    EXPECT_EQ(host::headless_char(21, 78), 0xD9u);
    EXPECT_EQ(row_text(13, 4, 12), "Data File");
    EXPECT_EQ(host::headless_attr(13, 4), 0x17u);
    const std::string version = "Esc=Exit      Version 1.0 - 08/11/89      F1=Help";
    // The text is centred about column 39: its 49 characters start at 39 - 24 = 15, the column
    // whose attribute is checked next.
    EXPECT_EQ(find_on_row(24, version), 39 - static_cast<int>(version.size()) / 2);
    EXPECT_EQ(host::headless_attr(24, 15), 0x1Fu);
}

TEST_F(PeltarScreens, RowTwentyThreeNoticeSurvivesTheEditorsModeText) {
    // The line editor writes and then blanks its mode text at (23, 3) to
    // (23, 16); the notice on that row must stand clear of it, far enough
    // not to read as one line with it.
    label::reset_display();
    // The title screen is drawn here without the program, to get row 23 as it looks before a menu
    // or the line editor writes on it.
    label::reset_settings(label::Mode::label);
    label::draw_title_screen();
    const std::string notice = row_text(23);
    EXPECT_EQ(notice.substr(0, 20), std::string(20, ' '));
    EXPECT_NE(notice, std::string(80, ' '));
    host::headless_start();
    // Esc opens the exit question, n goes back to the menu and Esc asks again. The second question
    // is still open when the keys run out, so the editor's mode text stands on row 23 beside the
    // notice. The main menu's description, which uses the same row, must be gone by then.
    host::headless_push({keys::Esc, ch('n'), keys::Esc});
    EXPECT_EQ(run({"L"}), -1); // at the exit question a second time
    EXPECT_EQ(row_text(23, 3, 16), "Overwrite Mode");
    EXPECT_EQ(row_text(23, 17), notice.substr(17));
}

TEST_F(PeltarScreens, MainMenuShowsItsBarHotLettersAndDescription) {
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(row_text(11, 44, 55), "\xC9\xCDMain Menu\xCD");
    EXPECT_EQ(row_text(13, 45, 60), " Data File Name ");
    // Item 0, " Exit", is on row 12, so item n is on row 12 + n.
    EXPECT_EQ(host::headless_attr(13, 45), 0x4Fu); // the bar starts on item 1
    EXPECT_EQ(host::headless_attr(12, 46), 0x1Fu); // hot E of " Exit"
    EXPECT_EQ(host::headless_attr(12, 47), 0x17u);
    const std::string description = "Enter the name of the word processing file to use";
    // The 49 characters are centred in 80 columns: (80 - 49) / 2 = 15.
    EXPECT_EQ(find_on_row(23, description), (80 - static_cast<int>(description.size())) / 2);
    EXPECT_EQ(host::headless_attr(23, 0), 0x4Fu);
}

TEST_F(PeltarScreens, EnvelopeModeHasItsOwnTitleAndMenu) {
    EXPECT_EQ(run({"e"}), -1);
    EXPECT_NE(find_on_row(1, "E n v e l o p e   P r i n t i n g"), -1);
    EXPECT_EQ(row_text(16, 45, 64), " One Envelope Print ");
    host::headless_start();
    host::headless_push({ch('s')});
    EXPECT_EQ(run({"E"}), -1);
    EXPECT_EQ(row_text(11, 44, 56), "\xC9\xCDSetup Menu\xCD");
    EXPECT_EQ(row_text(15, 45, 66), " 'From' Address Setup ");
}

TEST_F(PeltarScreens, ExitQuestionEndsOnlyOnYes) {
    host::headless_push({keys::Esc, ch('n')});
    EXPECT_EQ(run({"L"}), -1);
    // Back in the main menu after "n", the bar on " Data File Name".
    EXPECT_EQ(host::headless_attr(13, 45), 0x4Fu);
    host::headless_start();
    // The hot letter E leads to the same question as Esc. It shows N as the answer already filled
    // in, and the program waits there.
    host::headless_push({ch('E')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(row_text(12, 20, 47), "Exit - Are You Sure (Y/N)? N");
    host::headless_start();
    // The first Esc asks and the second refuses, which returns to the menu with the bar on item 1.
    // Up moves it to " Exit", Enter asks again, and only y ends the run with status 0.
    host::headless_push({keys::Esc, keys::Esc, keys::Up, keys::Enter, ch('y')});
    EXPECT_EQ(run({"L"}), 0);
    EXPECT_EQ(row_text(12), std::string(80, ' '));
    EXPECT_EQ(host::headless_attr(1, 17), 0x17u); // cleared in the normal attribute
    int row, col;
    host::bios_get_cursor(&row, &col, nullptr);
    EXPECT_EQ(row, 23);
    EXPECT_EQ(col, 0);
}

TEST_F(PeltarScreens, MenusGiveBackExactlyWhatWasUnderThem) {
    // The main menu with its bar on " Setup Menu".
    host::headless_push({keys::Down, keys::Down, keys::Down, keys::Down, keys::Down});
    EXPECT_EQ(run({"L"}), -1);
    remember_screen();
    host::headless_start();
    host::headless_push({ch('s'), keys::Esc});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_TRUE(screen_unchanged());
    // Setup is item 6: the main menu's bar stays on it afterwards.
    EXPECT_EQ(host::headless_attr(18, 45), 0x4Fu);
}

TEST_F(PeltarScreens, LayoutFormShowsTypedValuesUnderNowAndRefusesNegatives) {
    // S opens the setup menu, L its layout form and P the page length item.
    host::headless_push({ch('S'), ch('L'), ch('P'), ch('6'), ch('6'), keys::Enter});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(row_text(11, 41, 74), " Page Length (0=Use FF)       66  ");
    EXPECT_EQ(row_text(10, 41, 74), " Exit To Setup Menu           Now ");
    EXPECT_STREQ(label::settings().labels.paglen, "66");
    host::headless_start();
    // Copies start at 1. A negative number is refused and the 1 stays, 0 is accepted by the form,
    // and Esc drops the 7 that was typed.
    host::headless_push({ch('S'), ch('L'), ch('C'), ch('-'), ch('3'), keys::Enter});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().labels.copies, "1");
    host::headless_start();
    host::headless_push({ch('S'), ch('L'), ch('C'), ch('0'), keys::Enter});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().labels.copies, "0");
    host::headless_start();
    host::headless_push({ch('S'), ch('L'), ch('C'), ch('7'), keys::Esc});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().labels.copies, "1");
}

// No label is printed, and the row says why rather than a count of none.
TEST_F(PeltarScreens, IllegalCopiesStayOnTheMessageRowAfterThePrint) {
    // The output is sent to a file in the scratch directory, so the test needs no printer. After
    // the copies are set to 0 in the layout form, one Esc leaves the form and the next the setup
    // menu, and O in the main menu starts the print.
    host::headless_push({ch('S'), ch('W'), ch('o'), ch('u'), ch('t'), ch('.'), ch('p'), ch('r'),
                         ch('n'), keys::Enter, ch('L'), ch('C'), ch('0'), keys::Enter, keys::Esc,
                         keys::Esc, ch('O')});
    EXPECT_EQ(run({"L"}), -1);
    // The main menu is back over the row's right half.
    EXPECT_EQ(row_text(12, 1, 42),
              std::string(9, ' ') + "Illegal Number Of Copies Set" + std::string(5, ' '));
}

TEST_F(PeltarScreens, PauseTogglesFollowTheirFormsRules) {
    host::headless_push({ch('S'), ch('L'), ch('S')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().labels.pause, "YES");
    // Four columns are read, so the blank after the value is checked as well.
    EXPECT_EQ(row_text(19, 71, 74), "YES ");
    host::headless_start();
    host::headless_push({ch('S'), ch('L'), ch('S'), ch('S')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().labels.pause, "NO");
    host::headless_start();
    // The same letter means different items in the two forms: P is the page length for labels but
    // the pause for envelopes. One press ends at NO here and at YES in the label form, as the two
    // modes start with opposite values.
    host::headless_push({ch('S'), ch('L'), ch('P')});
    EXPECT_EQ(run({"E"}), -1);
    EXPECT_STREQ(label::settings().envelopes.pause, "NO");
}

TEST_F(PeltarScreens, SetUpStringsAreEditedOnTheMessageRow) {
    host::headless_push({ch('S'), ch('L'), ch('I')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(row_text(12, 2, 29), " Initialize Before Printing ");
    EXPECT_EQ(host::headless_attr(12, 2), 0x1Fu);
    host::headless_start();
    // The caret, the bracket and the E are three ordinary keys, and the setting keeps them as
    // three characters; no escape code is put in their place when the string is stored.
    host::headless_push({ch('S'), ch('L'), ch('R'), ch('^'), ch('['), ch('E'), keys::Enter});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().label_postprt, "^[E");
}

TEST_F(PeltarScreens, PrinterDestinationIsUpperCasedAndShownOnRowThree) {
    // The blank typed after the name is dropped: the setting is compared whole and must end at the
    // N.
    host::headless_push({ch('S'), ch('W'), ch('o'), ch('u'), ch('t'), ch('.'), ch('p'), ch('r'),
                         ch('n'), ch(' '), keys::Enter});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_STREQ(label::settings().printer_destination, "OUT.PRN");
    EXPECT_EQ(row_text(3, 2, 30), "Printer Destination: OUT.PRN ");
    EXPECT_EQ(host::headless_attr(3, 2), 0x17u);
}

TEST_F(PeltarScreens, UtilitiesFlipTheDisplayKindAndRedrawInItsColours) {
    host::headless_push({ch('U'), ch('D')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(label::display().display_kind, label::DisplayKind::monochrome);
    EXPECT_EQ(row_text(13, 46, 64), " Display Is Now B/W");
    // Only the background changes against the colour display: 1F and 17 on the blue title screen
    // become 0F and 07 on black.
    EXPECT_EQ(host::headless_attr(0, 0), 0x0Fu);
    EXPECT_EQ(host::headless_attr(3, 2), 0x07u);
}

TEST_F(PeltarScreens, EditedColoursShowAtOnce) {
    // The two keys are the hexadecimal digits of the attribute, background first: 3 and e give
    // 0x3E. No Enter follows, so the second digit alone completes the change.
    host::headless_push({ch('U'), ch('N'), ch('3'), ch('e')});
    EXPECT_EQ(run({"L"}), -1);
    EXPECT_EQ(label::display().colors.normal[1], 0x3E);
    // Both cells belong to the title screen, where they start as 0x17. They turn only if that
    // screen is drawn again while the utilities are still open.
    EXPECT_EQ(host::headless_attr(3, 2), 0x3Eu);
    EXPECT_EQ(host::headless_attr(13, 4), 0x3Eu);
}

} // namespace
