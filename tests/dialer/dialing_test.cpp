/*
 * Drives the dialer from its menus with scripted keys and compares the exact bytes the modem
 * receives, the screen and the saved configuration. Most tests go through program_entry by way of
 * the fixture's run, so options, menus, dialing and exit are exercised together. Keys have to be
 * queued before the run starts, since the program reads them without returning to the test. A
 * script that ends in the exit gives exit_ok and the final reset, while one that runs out leaves
 * the screen as it stood at that key wait.
 */
#include "dialer_fixture.hpp"

using host::keys::ch;
using host::keys::Enter;
using host::keys::Esc;
using host::keys::F1;

namespace {

// One call to place: the options set the numbers, the keys choose one and answer the question if
// it comes up, and dialed is the whole command with its closing carriage return.
struct DialCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<host::Key> keys; // after the command menu's "d"
    std::string dialed;          // what follows the dial menu's reset; "" for nothing
};

} // namespace

// Every run: the reset at start, the dial menu's reset, the dial string, the
// reset at exit.
TEST_F(Dialer, DialsByTheLongDistanceRules) {
    // The local area code is 714 unless -L changes it. A number in another area gets "1-" or the
    // access number in front, and the charge number behind. A 714 number brings up the question,
    // and both answers drop the first four characters: "714-555-0190" becomes "555-0190", and
    // "7145550190" without dashes becomes "550190". No then adds "1-" to what is left.
    const DialCase cases[] = {
        {"long distance", {"-B805-555-0133"}, {Enter}, "ATDT1-805-555-0133\r"},
        {"toll free ignores access and charge",
         {"-B800-555-0174", "-A9,", "-C*12345"},
         {Enter},
         "ATDT1-800-555-0174\r"},
        {"charge number behind long distance",
         {"-H805-555-0133", "-A10333", "-C*12345"},
         {ch('h')},
         "ATDT10333805-555-0133*12345\r"},
        {"local area, answered Yes", {"-H714-555-0190"}, {ch('h'), ch('y')}, "ATDT555-0190\r"},
        {"local area, answered No", {"-H714-555-0190"}, {ch('h'), ch('n')}, "ATDT1-555-0190\r"},
        {"local area, Esc cancels", {"-H714-555-0190"}, {ch('h'), Esc}, ""},
        {"local area, help then Yes",
         {"-H714-555-0190"},
         {ch('h'), F1, ch(' '), Enter},
         "ATDT555-0190\r"},
        {"local area, no charge number after the area code is gone",
         {"-X714-555-0190", "-C*999"},
         {ch('o'), ch('n')},
         "ATDT1-555-0190\r"},
        {"ten digits lose four", {"-B7145550190"}, {Enter, ch('y')}, "ATDT550190\r"},
        {"eight characters are dialed as they are",
         {"-B555-0190", "-C*999"},
         {Enter},
         "ATDT555-0190\r"},
        {"empty number", {}, {Enter}, "ATDT\r"},
        {"two-character area code matches nothing",
         {"-L80", "-B805-555-0133"},
         {Enter},
         "ATDT1-805-555-0133\r"},
        {"empty area code matches nothing",
         {"-L", "-B714-555-0190"},
         {Enter},
         "ATDT1-714-555-0190\r"},
        {"own dial command", {"-OATDP", "-B555-0190"}, {Enter}, "ATDP555-0190\r"},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.name);
        serial::serial_reset();
        host::headless_start();
        host::headless_push(ch('d'));
        for (host::Key key : c.keys)
            host::headless_push(key);
        // One Esc after the case's own keys is enough to reach the exit, whether the number was
        // dialed or the question was cancelled.
        host::headless_push(Esc);
        std::vector<std::string> options = c.options;
        options.push_back("-Z+++ATZ");
        ASSERT_EQ(run(options), dialer::exit_ok);
        // The second reset belongs to the dial menu and not to the call, so it arrives even when
        // the question is cancelled and nothing is dialed.
        EXPECT_EQ(modem.receive(), "+++ATZ\r+++ATZ\r" + c.dialed + "+++ATZ\r");
        // Leftover keys would mean that the program left earlier than the case intended.
        EXPECT_EQ(host::headless_pending(), 0);
        ::unlink("NORVDIAL.CFG"); // each case starts from the built-in settings
    }
}

TEST_F(Dialer, DialingShowsTheDialStringInTheModemWindow) {
    host::headless_push({ch('d'), Enter});
    run_until_keys_run_out({"-B805-555-0133"});
    EXPECT_TRUE(screen_shows("Dialing...ATDT1-805-555-0133", 1, 11));
}

// Auto answer goes on into the terminal; F10 comes back from it.
TEST_F(Dialer, HangUpAndAutoAnswerSendTheirCommands) {
    host::headless_push({ch('h'), ch('a'), host::keys::F10, Esc});
    // Hanging up has no command of its own: it sends the reset command. That is why the -Z text
    // arrives three times, at the start, for the hang-up and at exit.
    ASSERT_EQ(run({"-Z+++ATH0", "-WATS0=2"}), dialer::exit_ok);
    EXPECT_EQ(modem.receive(), "+++ATH0\r+++ATH0\rATS0=2\r+++ATH0\r");
}

TEST_F(Dialer, HangUpAndAutoAnswerReportInTheModemWindow) {
    host::headless_push({ch('h'), ch('a'), host::keys::F10});
    run_until_keys_run_out({});
    EXPECT_TRUE(screen_shows(" Reset Modem Issued", 1, 11));
    EXPECT_TRUE(screen_shows(" Disconnecting Modem From Phone", 1, 11));
    EXPECT_TRUE(screen_shows(" In auto answer mode (waiting for call)", 1, 11));
}

TEST_F(Dialer, EditedValuesAreUsedAndKept) {
    // Edit the other number (item 5, reached with the bar), then dial it.
    host::headless_push({ch('d'), host::keys::Up, Enter});
    // The text typed takes the place of the value in the field, Enter accepts it, and the dial
    // menu is then still open for the "o" that dials it.
    host::headless_type("805-555-0111");
    host::headless_push({Enter, ch('o'), Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_EQ(modem.receive(), "+++ATZ\r+++ATZ\rATDT1-805-555-0111\r+++ATZ\r");
    // The line ends on both sides make the match a whole line of the file and not part of a longer
    // value.
    EXPECT_NE(file("NORVDIAL.CFG").find("\r\n805-555-0111\r\n"), std::string::npos);
}

TEST_F(Dialer, EscInAnEditKeepsTheValue) {
    host::headless_push({ch('d'), ch('l')});
    host::headless_type("99");
    // The three Escs leave the edit, the dial menu and the program, in that order.
    host::headless_push({Esc, Esc, Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_STREQ(dialer::settings().local_area_code, "714");
}

TEST_F(Dialer, AnEditShowsItsModeOnTheStatusLine) {
    host::headless_push({ch('d'), ch('l')});
    // The keys run out inside the open field, so the status line is read while the edit is still
    // waiting.
    run_until_keys_run_out({});
    EXPECT_EQ(host::headless_text(24, 64, 77), "Overwrite Mode");
    EXPECT_EQ(host::headless_attr(24, 64), static_cast<unsigned>(dialer::reverse_color()));
}

TEST_F(Dialer, DialMenuListsTheValues) {
    host::headless_push(ch('d'));
    run_until_keys_run_out({"-B800-555-0174", "-H805-555-0133", "-A1-", "-L805"});
    // The edge is spelled out, but it follows the usual centring: 14 characters give (80 - 14) / 2
    // - 1 = 32 as the column of the blank before the title.
    EXPECT_EQ(screen_row(13), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                              "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD "
                              "Dial Functions "
                              "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                              "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(screen_row(14, 1, 78), " Local Long Distance Area Code   :  805");
    EXPECT_EQ(screen_row(17, 1, 78), " Enter Business Phone Number     :  800-555-0174");
    EXPECT_EQ(screen_row(18, 1, 78), " Enter Home Phone Number         :  805-555-0133");
    EXPECT_EQ(screen_row(20, 1, 78), " Business Phone Number (Dial)");
    EXPECT_EQ(host::headless_attr(20, 1), static_cast<unsigned>(dialer::reverse_color()))
        << "the bar starts on the business number";
    EXPECT_EQ(screen_row(24), std::string(25, ' ') + "Dial the business phone number");
}

TEST_F(Dialer, LocalCallQuestionIsCentredOnItsItems) {
    host::headless_push({ch('d'), Enter});
    run_until_keys_run_out({"-B714-555-0190"});
    // The box is 15 columns wide inside, from the 13 of the framed title and one line character on
    // each side. "Yes" leaves 12 blanks, six on each side; "No" leaves 13, and the odd one goes to
    // the right.
    EXPECT_EQ(host::headless_text(17, 34, 50), "\xBA      Yes      \xBA");
    EXPECT_EQ(host::headless_text(18, 34, 50), "\xBA      No       \xBA");
    EXPECT_EQ(host::headless_text(16, 34, 50), "\xC9\xCD Local Call? \xCD\xBB");
}

TEST_F(Dialer, BlankCommandItemsDoNothing) {
    host::headless_push({host::keys::End, host::keys::Up, Enter, host::keys::Up, Enter, Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    // These are the resets of start and exit, so neither Enter on a blank item sent anything to
    // the modem.
    EXPECT_EQ(modem.receive(), "+++ATZ\r+++ATZ\r");
}

TEST_F(Dialer, ExitItemLeavesLikeEsc) {
    host::headless_push(ch('e'));
    ASSERT_EQ(run({}), dialer::exit_ok);
    // Nothing is sent beyond what an exit by Esc sends, and the configuration is written here too.
    EXPECT_EQ(modem.receive(), "+++ATZ\r+++ATZ\r");
    EXPECT_TRUE(exists("NORVDIAL.CFG"));
}
