// The setup screen over a real serial line: speed and format programmed at
// once, the port switch and its failures, the modem commands and colours,
// and all of it in the configuration file at exit.
#include "dialer_fixture.hpp"
#include "port/tty_port.hpp"

using host::keys::ch;
using host::keys::Enter;
using host::keys::Esc;

namespace {

// The value shown for a setup item (rows 14-22 of the menu), from column 28.
std::string setup_value(int item) {
    // Item 0 is on row 14. Column 28 is where the value begins, after the blank, the label and the
    // ": " that take up columns 1 to 27.
    std::string row = host::headless_text(14 + item, 28, 78);
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

} // namespace

TEST(ParseHex, TakesTheLeadingHexadecimalDigits) {
    struct Case {
        const char* text;
        std::uint16_t value;
    };
    // Reading stops at the first character that is not a hexadecimal digit, and a leading blank
    // counts as one, so " 7" gives 0. Of a longer number the low sixteen bits remain: 12345 gives
    // 0x2345.
    const Case cases[] = {{"1F", 0x1F}, {"0f,70", 0x0F}, {"aB", 0xAB},     {"", 0},
                          {"xyz", 0},   {" 7", 0},       {"12345", 0x2345}};
    for (const Case& c : cases)
        EXPECT_EQ(dialer::parse_hex(c.text), c.value) << c.text;
}

// Opens COM1 and draws the dialer's screen before each test, so that setup_screen can be called
// without the program around it. A test that calls run instead has to release the port first,
// because run opens it itself.
class Setup : public Dialer {
  protected:
    void SetUp() override {
        Dialer::SetUp();
        open_dialer_screen();
    }
    // Runs the setup screen over the keys and Esc.
    int run_setup(const std::vector<host::Key>& keys) {
        for (host::Key key : keys)
            host::headless_push(key);
        // Esc is added here, so callers pass just the keys that come before it. The check for
        // pending keys below then shows that the screen took them all and did not return early.
        host::headless_push(Esc);
        dialer::dialer_state().dialer_mode = serial::DialerMode::setup;
        int result = dialer::setup_screen();
        EXPECT_EQ(host::headless_pending(), 0);
        return result;
    }
    // Sets the line of COM1 directly, and the setup screen steps on from the speed it finds there.
    void set_speed(std::uint32_t speed) {
        serial::serial_set_line(1, serial::LineSetting{speed, serial::format_none_8});
    }
};

TEST_F(Setup, SpeedStepsThroughTheTableOnTheLine) {
    struct Case {
        std::uint32_t from, to;
    };
    // Each press moves to the next higher speed of the table, and the highest, 921600, goes round
    // to 50. The result is read from the port's line, so a step that changed just the display
    // would fail.
    const Case cases[] = {{921600, 50},     {1200, 1800},     {1800, 2000},    {2000, 2400},
                          {3600, 4800},     {7200, 9600},     {9600, 19200},   {19200, 28800},
                          {28800, 38400},   {38400, 57600},   {135, 150},      {57600, 115200},
                          {115200, 230400}, {230400, 460800}, {460800, 921600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        set_speed(c.from);
        EXPECT_EQ(run_setup({ch('s')}), 0);
        EXPECT_EQ(serial::serial_get_line(1).speed, c.to) << "programmed on the port";
    }
}

TEST_F(Setup, MenuShowsTheValuesAndLeavesTheCommandBox) {
    set_speed(2400);
    host::headless_push({ch('s')});
    dialer::dialer_state().dialer_mode = serial::DialerMode::setup;
    EXPECT_THROW(dialer::setup_screen(), host::HeadlessKeysExhausted) << "the menu waits again";
    EXPECT_NE(screen_row(13).find(" Serial Port & Modem Set Up Values "), std::string::npos);
    EXPECT_EQ(screen_row(14, 1, 78), " Modem Port              : COM1");
    // The "s" pressed above has moved 2400 on to 3600, and the menu shows the new speed without
    // being entered again.
    EXPECT_EQ(setup_value(1), "3600");
    EXPECT_EQ(setup_value(2), "(NONE,8,1)");
    EXPECT_EQ(setup_value(3), "+++ATZ");
    EXPECT_EQ(setup_value(6), "07,70,0F");
    EXPECT_EQ(screen_row(21, 1, 78), " Help");
    EXPECT_EQ(screen_row(22, 1, 78), " ESC exits from set up, ENTER changes the highlighted value");

    // The exception left the setup screen half way through, so the port is released and the screen
    // drawn again before the normal way out by Esc is tried.
    serial::serial_reset();
    open_dialer_screen();
    EXPECT_EQ(run_setup({}), 0);
    EXPECT_NE(screen_row(13).find("\xCD Command \xCD"), std::string::npos);
    EXPECT_EQ(dialer::dialer_state().current_window, dialer::DialerWindow::command);
    EXPECT_EQ(dialer::dialer_state().dialer_mode, serial::DialerMode::command_menu);
}

TEST_F(Setup, FormatCyclesThroughOddEvenAndNone) {
    const char* shown[] = {"(ODD,7,1)", "(EVEN,7,1)", "(NONE,8,1)"};
    const std::uint8_t line_control[] = {serial::format_odd_7, serial::format_even_7,
                                         serial::format_none_8};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(shown[i]);
        EXPECT_EQ(run_setup({ch('p')}), 0);
        // The choices are 0 for none, 1 for odd and 2 for even. The setting outlives the
        // serial_reset at the end of each pass, so the passes go 0 to 1, 1 to 2 and 2 back to 0.
        EXPECT_EQ(dialer::settings().format_choice, (i + 1) % 3);
        EXPECT_EQ(serial::current_line().line_control, line_control[i]);
        // Shown from the line at the next entry.
        dialer::dialer_state().dialer_mode = serial::DialerMode::setup;
        // With no key queued the screen stops at its first wait, which leaves the menu displayed
        // for the check.
        EXPECT_THROW(dialer::setup_screen(), host::HeadlessKeysExhausted);
        EXPECT_EQ(setup_value(2), shown[i]);
        serial::serial_reset();
        open_dialer_screen();
    }
}

TEST_F(Setup, ModemCommandsAreEditedAndEscKeepsThem) {
    // The first key typed replaces the text offered.
    std::vector<host::Key> keys = {ch('r')};
    for (char c : std::string("ATZ0"))
        keys.push_back(ch(static_cast<unsigned char>(c)));
    // The dial command gets an "X" that Esc throws away, while the reset and answer commands are
    // accepted with Enter.
    for (host::Key k : {Enter, ch('d'), ch('X'), Esc, ch('a'), ch('A'), ch('T'), ch('A'), Enter})
        keys.push_back(k);
    EXPECT_EQ(run_setup(keys), 0);
    EXPECT_STREQ(dialer::settings().reset_command, "ATZ0");
    EXPECT_STREQ(dialer::settings().dial_command, "ATDT");
    EXPECT_STREQ(dialer::settings().answer_command, "ATA");
}

TEST_F(Setup, ChangesReachTheConfigurationFileAndTheNewResetIsSentAtExit) {
    // SetUp has COM1 open already, and the program is about to open it for itself.
    serial::serial_reset();
    // The first "m" is read by the command menu and opens the setup screen; "r" then edits the
    // reset command there.
    host::headless_push({ch('m'), ch('r')});
    host::headless_type("ATZ0");
    host::headless_push({Enter, ch('s'), ch('p'), ch('c')});
    host::headless_type("1F,70,0F");
    host::headless_push({Enter, Esc, Esc});
    ASSERT_EQ(run({"-S1200"}), dialer::exit_ok);
    // The reset at the start still uses the old command, since the edit comes later in the same
    // run.
    EXPECT_EQ(modem.receive(), "+++ATZ\rATZ0\r");
    std::string config = file("NORVDIAL.CFG");
    // Port 1, the speed one step up from 1200, and format 1 for odd parity take 3, 6 and 3
    // characters with their line ends.
    EXPECT_EQ(config.substr(0, 12), "1\r\n1800\r\n1\r\n") << config;
    // The colours are typed in hexadecimal but written in decimal: 1F is 31, 70 is 112 and 0F is
    // 15.
    EXPECT_NE(config.find("\r\n31\r\n112\r\n15\r\n1\r\nATZ0\r\nATDT\r\nATS0=1\r\n"),
              std::string::npos)
        << config;
}

TEST_F(Setup, ColourTextGivesTheThreeColours) {
    struct Case {
        const char* text;
        int normal, reverse, intense;
    };
    // A colour that is left out is worked out from the normal one: reverse is its exclusive or
    // with 77, so 1F gives 68, and intense is the normal colour with bit 8 set. A colour that is
    // present but unreadable becomes 0 instead, as in "07, 70, 0F", where a blank follows each
    // comma.
    const Case cases[] = {
        {"1F", 0x1F, 0x68, 0x1F},        {"1F,70", 0x1F, 0x70, 0x1F},
        {"07,70,0F", 0x07, 0x70, 0x0F},  {"07, 70, 0F", 0x07, 0x00, 0x00},
        {"no digits", 0x00, 0x77, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<host::Key> keys = {ch('c')};
        for (const char* p = c.text; *p; ++p)
            keys.push_back(ch(static_cast<unsigned char>(*p)));
        keys.push_back(Enter);
        EXPECT_EQ(run_setup(keys), 0);
        EXPECT_EQ(dialer::normal_color(), c.normal);
        EXPECT_EQ(dialer::reverse_color(), c.reverse);
        EXPECT_EQ(dialer::intense_color(), c.intense);
        // The new colour has to reach the current window and also the saved state of the modem
        // window, or text printed there after the next switch would still use the old one.
        EXPECT_EQ(dialer::get_text_state().attribute, c.normal);
        EXPECT_EQ(dialer::dialer_state().saved_window[0].attribute, c.normal);
    }
    // Black on black is still editable back.
    EXPECT_EQ(run_setup({ch('c'), ch('0'), ch('7'), Enter}), 0);
    EXPECT_EQ(dialer::normal_color(), 0x07);
    EXPECT_EQ(dialer::reverse_color(), 0x70);
}

TEST_F(Setup, EscInTheColourEditKeepsTheColoursButRedrawsTheModemBox) {
    dialer::use_modem_window();
    // This text is a marker: its absence afterwards shows that the modem box was drawn again.
    dialer::text_print("modem text");
    dialer::use_command_window();
    EXPECT_EQ(run_setup({ch('c'), ch('1'), Esc}), 0);
    EXPECT_EQ(dialer::normal_color(), 0x07);
    EXPECT_FALSE(screen_shows("modem text", 1, 11));
    EXPECT_NE(screen_row(0).find("\xCD Modem \xCD"), std::string::npos);
}

TEST_F(Setup, MissingSecondPortIsReportedAndTheFirstKept) {
    EXPECT_EQ(run_setup({ch('m')}), 0);
    EXPECT_EQ(dialer::settings().port, 1);
    // The failed switch has to leave COM1 open and in use, not just restore the setting, so a
    // command is sent through it at the end.
    EXPECT_EQ(serial::serial_open_port(), 1);
    EXPECT_TRUE(screen_shows("COM2 Not Available", 1, 11));
    EXPECT_TRUE(screen_shows("no-such-port: no such device", 1, 11));
    dialer::send_command("AT");
    EXPECT_EQ(modem.receive(3), "AT\r") << "COM1 still works";
}

TEST_F(Setup, SwitchedPortTakesOverSpeedAndParity) {
    testing_pty::PtyPeer second;
    ASSERT_TRUE(second.start("setupcom2"));
    port::set_com_path(2, second.port_path.c_str());
    set_speed(9600);
    // Two presses of "p" go from none past odd to even before the switch, so both speed and parity
    // differ from a fresh setup and can be seen to move to COM2.
    EXPECT_EQ(run_setup({ch('p'), ch('p'), ch('m')}), 0);
    EXPECT_EQ(dialer::settings().port, 2);
    EXPECT_EQ(serial::serial_open_port(), 2);
    serial::LineSetting line = serial::current_line();
    EXPECT_EQ(line.speed, 9600);
    EXPECT_EQ(serial::serial_get_line(2).speed, 9600);
    EXPECT_EQ(dialer::settings().format_choice, 2);
    EXPECT_EQ(line.line_control, serial::format_even_7);
    dialer::send_command("AT");
    EXPECT_EQ(second.receive(3), "AT\r");
}

TEST_F(Setup, NeitherPortOpeningEndsTheProgram) {
    modem.kill_socat(); // COM1 goes while the dialer runs; COM2 never was
    // The first "m" opens the setup screen from the command menu and the second switches the port.
    // COM2 fails, going back to COM1 fails as well, and command_menu returns 1 without an Esc.
    host::headless_push({ch('m'), ch('m')});
    EXPECT_EQ(dialer::command_menu(), 1);
    EXPECT_TRUE(screen_shows("COM2 Not Available", 1, 11));
    EXPECT_TRUE(screen_shows("COM1 ALSO Not Available", 1, 11));
    EXPECT_TRUE(screen_shows("Closing COM1.", 1, 11));
    // Leaving by Esc sets the mode back to command_menu; after this failure it stays at setup.
    EXPECT_EQ(dialer::dialer_state().dialer_mode, serial::DialerMode::setup);
    EXPECT_TRUE(dialer::dialer_state().port_failed) << "said again after the screen is gone";
    // Port number 0 means that no port is open.
    EXPECT_EQ(serial::serial_open_port(), 0);
}
