/*
 * Checks the help window: its frame, the text for each topic, the notice for topics without text,
 * and that closing it restores the screen and text state. show_help draws and then waits for a
 * key, so with an empty key queue it throws HeadlessKeysExhausted and leaves the help on the
 * screen to be read. The tests that call it directly rely on this, except the one that scripts a
 * key to close it. The last tests reach help through the menus and fields, to see which topic each
 * place asks for.
 */
#include "dialer_fixture.hpp"

#include "host/video_memory.hpp"
#include "screen/line_editor.hpp"
#include "screen/unicode_text.hpp"
#include "support/cell_print.hpp"

#include <cstring>

using host::keys::ch;

namespace {

// The help window's rows (1-22), columns 2-77, cut at their last non-blank.
std::vector<std::string> help_rows() {
    std::vector<std::string> rows;
    for (int row = 1; row <= 22; ++row) {
        std::string text = host::headless_text(row, 2, 77);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
        // an empty string. Entry n of the result is screen row n + 1.
        rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
}

} // namespace

TEST_F(Dialer, HelpShowsTheTopicInItsBox) {
    EXPECT_THROW(dialer::show_help("localask"), host::HeadlessKeysExhausted);
    EXPECT_EQ(host::headless_text(0, 0, 1), "\xC9\xCD");
    EXPECT_EQ(host::headless_text(0, 36, 41), " Help ");
    EXPECT_EQ(host::headless_text(23, 28, 51), " Press Esc To Exit Help ");
    EXPECT_EQ(host::headless_attr(23, 30), static_cast<unsigned>(dialer::intense_color()));
    std::vector<std::string> rows = help_rows();
    // The topic's text starts on the window's second row, which leaves this one blank.
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "If the local area code matches the dialed area code, and it is");
    EXPECT_EQ(rows[2], "not a local number (i.e., same area code but far away), then a");
    EXPECT_EQ(rows[3], "long distance prefix (e.g., 1-) is sometimes needed.");
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[5], "If you need the long distance access, answer <No> for NOT a");
    EXPECT_EQ(rows[8], "If the number is within your local dialing area, answer <Yes>.");
}

TEST_F(Dialer, EveryTopicWithATextStartsAsWritten) {
    struct Case {
        const char* topic;
        int row;
        const char* text;
    };
    // Texts that end below the window's last row have scrolled up.
    const Case cases[] = {
        {"main", 2, "Highlight the line and press Enter or press the highlighted letter to"},
        {"main", 19, "Exit:                   Return to Vantor Query or DOS."},
        {"dial", 1, "Highlight the item and press Enter to change the information."},
        {"terminal", 0, "F1:  Pressed for this help."},
        {"config", 0, "Modem Port:            Press Enter to switch between COM1 & COM2."},
        {"config", 11, "Dial Command:          ATDT is the command for Hayes compatibles."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // The call before ended in an exception with its help still displayed, so the screen is
        // started afresh for each topic.
        host::headless_start();
        EXPECT_THROW(dialer::show_help(c.topic), host::HeadlessKeysExhausted);
        EXPECT_EQ(help_rows()[static_cast<std::size_t>(c.row)], c.text);
    }
}

TEST_F(Dialer, FullWidthHelpLineWrapsAndLeavesAnEmptyRow) {
    EXPECT_THROW(dialer::show_help("terminal"), host::HeadlessKeysExhausted);
    std::vector<std::string> rows = help_rows();
    // The line is looked up by its text and not by a row number, because this long topic scrolls
    // the window.
    auto f7 =
        std::find(rows.begin(), rows.end(),
                  "F7:  Lets you dial a number while in Terminal Mode.  Other Number is useful.");
    ASSERT_NE(f7, rows.end());
    // The window is 76 columns wide, 2 to 77, so the line's last character already moves the
    // cursor to the next row. The line end that follows moves it down once more, which leaves one
    // row empty.
    EXPECT_EQ(*(f7 + 1), "") << "the 76-character line wrapped, then \\n\\r";
    EXPECT_EQ(*(f7 + 2),
              "F8:  Hang-up the modem and break the connection with the remote computer.");
}

TEST_F(Dialer, TopicsWithoutTextGetTheNotice) {
    // Topic names have to match in full and in case: "Main" and "dia" do not find "main" and
    // "dial".
    for (const char* topic : {"Main", "dia", "localac", ""}) {
        SCOPED_TRACE(topic);
        host::headless_start();
        EXPECT_THROW(dialer::show_help(topic), host::HeadlessKeysExhausted);
        std::vector<std::string> rows = help_rows();
        EXPECT_EQ(rows[0], "");
        EXPECT_EQ(rows[1], "");
        // For the empty topic the notice ends in a blank, which help_rows cuts off.
        EXPECT_EQ(rows[2], *topic ? std::string("No Help For ") + topic : "No Help For");
    }
}

TEST_F(Dialer, HelpGivesTheScreenBackAsItWas) {
    dialer::draw_dialer_screen();
    dialer::show_status("Dial");
    dialer::set_text_window(14, 1, 22, 78);
    // An attribute and a cursor position unlike those at the start make it visible if help failed
    // to restore them. text_goto takes the column first, so this is column 5 of row 3.
    dialer::set_text_attribute(0x1E);
    dialer::text_goto(5, 3);
    screen::put_unicode(3, 2, 0x1E, U"\u0141\u00F3d\u017A \u20AC", 20); // text received as Unicode
    // All 2000 cells, 80 columns by 25 rows, are copied before help opens, and the comparison
    // after it covers the whole screen and not just the window.
    std::vector<host::Cell> before(host::video().cells, host::video().cells + 2000);
    dialer::TextState state_before = dialer::get_text_state();

    host::headless_push(host::keys::F10); // any key, a function key too
    dialer::show_help("main");
    EXPECT_EQ(host::headless_pending(), 0) << "the key is consumed";
    EXPECT_EQ(std::vector<host::Cell>(host::video().cells, host::video().cells + 2000), before);
    dialer::TextState after = dialer::get_text_state();
    EXPECT_EQ(after.top, state_before.top);
    EXPECT_EQ(after.left, state_before.left);
    EXPECT_EQ(after.col, 5);
    EXPECT_EQ(after.row, 3);
    EXPECT_EQ(after.attribute, 0x1E);
}

TEST_F(Dialer, StatusLineStaysVisibleUnderHelp) {
    dialer::show_status("Dial");
    std::string status = host::headless_text(24);
    EXPECT_THROW(dialer::show_help("dial"), host::HeadlessKeysExhausted);
    // The help box ends on row 23, so the status line on row 24 is still there while help is open.
    EXPECT_EQ(host::headless_text(24), status);
}

TEST_F(Dialer, HelpFromMenusAndFields) {
    // F1 in the command menu, the help item, F1 in the dial menu, F1 in the
    // area code field: each help screen is closed with a key.
    host::headless_push({host::keys::F1, ch(' '), ch('f'), ch(' '), ch('d'), host::keys::F1,
                         ch(' '), ch('l'), host::keys::F1});
    run_until_keys_run_out({});
    std::vector<std::string> rows = help_rows();
    // The keys run out in the last help screen. The notice naming the area code field shows that
    // each blank before it closed one help screen and was not taken by a menu.
    EXPECT_EQ(rows[2], "No Help For localac");
}

TEST_F(Dialer, EachDialMenuFieldAsksForItsOwnTopic) {
    struct Case {
        std::vector<host::Key> reach; // from the dial menu into the field
        const char* topic;
    };
    // The business and home numbers have dial items as well as edit items. The bar starts on the
    // business dial item, so one Up reaches the field for the other number and two reach the home
    // number.
    const Case cases[] = {
        {{ch('l')}, "localac"},
        {{ch('a')}, "access"},
        {{ch('c')}, "billnum"},
        {{ch('e')}, "busphone"},
        {{host::keys::Up, host::keys::Up, host::keys::Enter}, "homphone"},
        {{host::keys::Up, host::keys::Enter}, "lstphone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // The run before stopped in the middle of a field, so serial state, screen and key queue
        // are set up again before the next one.
        serial::serial_reset();
        host::headless_start();
        host::headless_push(ch('d'));
        for (host::Key key : c.reach)
            host::headless_push(key);
        host::headless_push(host::keys::F1);
        run_until_keys_run_out({});
        // These topics have no text, so the notice repeats the name the field asked for, which
        // lets the test see it.
        EXPECT_EQ(help_rows()[2], std::string("No Help For ") + c.topic);
    }
}
