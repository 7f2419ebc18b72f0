// The terminal on the headless screen over a real serial line: what arrives
// is shown as 7-bit text, typed keys go out at once, the panel keys work,
// and the full-screen view comes and goes.
#include "terminal_fixture.hpp"

#include "screen/unicode_text.hpp"

using host::keys::ch;
using host::keys::Enter;
using host::keys::F10;
using host::keys::F2;
using host::keys::F5;
using terminal_test::pass;

namespace {

// A panel row of the command window: column 2 and column 37.
std::string panel_row(const std::string& left, const std::string& right = "") {
    std::string row = " " + left;
    if (!right.empty()) {
        row.resize(36, ' ');
        row += right;
    }
    return row;
}

// count lines of "\r\nline N", N counting from first.
std::string numbered_lines(int first, int count) {
    std::string lines;
    for (int n = first; n < first + count; ++n)
        lines += "\r\nline " + std::to_string(n);
    return lines;
}

} // namespace

TEST_F(Terminal, PanelListsTheKeysAndTheModemWindowIsCurrent) {
    dialer::show_terminal_keys();
    EXPECT_NE(screen_row(13).find("\xCD Terminal Mode Commands \xCD"), std::string::npos);
    EXPECT_EQ(screen_row(15, 1, 78), panel_row("F1  Help", "F2  Full Screen Toggle On/Off"));
    EXPECT_EQ(screen_row(16, 1, 78), panel_row("F3  Xmodem Send", "F4  Xmodem Receive"));
    EXPECT_EQ(screen_row(17, 1, 78),
              panel_row("F5  Echo Toggle On/Off", "F6  Modem Capture Toggle On/Off"));
    EXPECT_EQ(screen_row(18, 1, 78), panel_row("F7  Dial A Number With Modem",
                                               "F8  Hang-up (Disconnect Modem From Phone)"));
    EXPECT_EQ(screen_row(19, 1, 78),
              panel_row("F9  Auto Answer (Wait For Call)", "F10 Return To Command Mode"));
    EXPECT_EQ(screen_row(20, 1, 78),
              panel_row("Shift-F3 Send Files (Z/YModem)", "Shift-F4 YModem Receive"));
    EXPECT_EQ(screen_row(21, 1, 78),
              panel_row("CTRL-BREAK  Send Break Signal", "ZModem Auto-Receive On"));
    EXPECT_EQ(host::headless_text(24, 60, 77), "Terminal (F2 Zoom)");
    EXPECT_EQ(dialer::dialer_state().current_window, dialer::DialerWindow::modem);

    dialer::settings().zmodem_autostart = 0;
    dialer::show_terminal_keys();
    EXPECT_EQ(screen_row(21, 1, 78),
              panel_row("CTRL-BREAK  Send Break Signal", "ZModem Auto-Receive Off"));
}

TEST_F(Terminal, ShowsWhatArrivesAsSevenBitTextAndDropsOtherControlCodes) {
    // 0xC1 is A with bit 7 set; BEL, ESC and DEL are dropped.
    modem_sends("Hello \xC1\x07\x1b\x7f!\r\nnext\tline\b\bX");
    run_terminal({});
    EXPECT_EQ(modem_row(1), "Hello A!");
    EXPECT_EQ(modem_row(2), "next\tliXe");
    EXPECT_EQ(screen_row(13).find("\xCD Command \xCD") != std::string::npos, true)
        << "the lower box is titled Command again";
}

TEST_F(Terminal, TypedKeysAreSentAtOnceAndEchoedAsSet) {
    struct Case {
        const char* name;
        bool echo_off;
        std::string shown_row1, shown_row2; // modem window rows 1 and 2
    };
    const Case cases[] = {
        {"echo on: Enter shows CR and LF", false, "hi", ""},
        {"echo off: nothing shown", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialer::settings().echo_on = 1;
        dialer::use_modem_window();
        dialer::clear_text_window();
        std::vector<host::Key> keys;
        if (c.echo_off)
            keys.push_back(F5);
        for (host::Key k : {ch('h'), ch('i'), Enter, ch('!')})
            keys.push_back(k);
        run_terminal(keys);
        EXPECT_EQ(modem.receive(4), "hi\r!") << "only CR goes out for Enter";
        EXPECT_EQ(modem_row(1), c.echo_off ? "" : "hi");
        EXPECT_EQ(modem_row(2), c.echo_off ? "" : "!");
        EXPECT_EQ(screen_row(24).find("Echo") != std::string::npos, !c.echo_off) << screen_row(24);
    }
}

TEST_F(Terminal, FullScreenViewKeepsTheLastLinesAndTheCursorRow) {
    // Text that leaves the cursor on the modem window's last row; F2, and
    // the rest arrives in the full-screen view.
    modem_sends("\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\ntop");
    host::headless_push(F2, [this] { modem_sends(numbered_lines(11, 20)); });
    run_terminal({pass, F2});

    EXPECT_EQ(dialer::get_text_state().top, 14) << "the command window is current again";
    // The view wrote from column 0, which the modem window does not carry
    // back: each line lost its first two characters.
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(modem_row(row), "ne " + std::to_string(19 + row)) << "row " << row;
    EXPECT_EQ(dialer::dialer_state().saved_window[0].row, 11) << "cursor on the last row";
    EXPECT_EQ(dialer::dialer_state().saved_window[0].col, 6);
    EXPECT_NE(screen_row(0).find("\xCD Modem \xCD"), std::string::npos);
    EXPECT_EQ(host::headless_char(5, 0), 0xBAu) << "the frame is back";
}

TEST_F(Terminal, F10WhileZoomedGivesBackTheNormalLayout) {
    modem_sends("before");
    // Characters code page 437 lacks, in the frame and in the window's text.
    screen::put_unicode(0, 60, 0x1F, U"\u0141\u20AC", 2);
    screen::put_unicode(11, 2, 0x1E, U"\u017C\u00F3\u0142w", 4);
    std::string top_before = host::headless_utf8(0), bottom_before = screen_row(12);
    run_terminal({F2, pass});
    EXPECT_EQ(host::headless_utf8(0), top_before);
    EXPECT_EQ(screen_row(12), bottom_before);
    EXPECT_EQ(modem_row(1), "before");
    EXPECT_EQ(host::headless_utf8(11, 2, 5), "\xC5\xBC\xC3\xB3\xC5\x82w");
    EXPECT_NE(screen_row(13).find("\xCD Command \xCD"), std::string::npos);
}

TEST_F(Terminal, ZoomOffWithTheCursorPastTheModemWindowKeepsItOnItsRow) {
    // F2, a line of 78 characters of the full-screen view, F2 again, and
    // then "y".
    modem_sends("\r\nfirst");
    host::headless_push(F2, [this] { modem_sends("\r\n" + std::string(78, 'x')); });
    host::headless_push(F2, [this] { modem_sends("y"); });
    run_terminal({pass});

    // The cursor stayed at the end of that line, in the window's last column.
    EXPECT_EQ(modem_row(1), "");
    EXPECT_EQ(modem_row(2), "first");
    EXPECT_EQ(modem_row(3), std::string(75, 'x') + "y");
}

TEST_F(Terminal, F7WhileZoomedDialsFromTheNormalLayout) {
    // F2, more text, F7; the 20 lines arrive while the dial menu is open.
    modem_sends("\r\nearlier");
    host::headless_push(F2, [this] { modem_sends("\r\nearlier"); });
    host::headless_push(host::keys::F7, [this] { modem_sends(numbered_lines(101, 20)); });
    run_terminal({host::keys::Esc, pass});

    // The lines went to the modem window whole, and nothing of the panel or
    // the dial menu's box was carried into it.
    for (int row = 1; row <= 11; ++row)
        EXPECT_EQ(modem_row(row), "line " + std::to_string(109 + row)) << "row " << row;
    EXPECT_NE(screen_row(0).find("\xCD Modem \xCD"), std::string::npos);
}

TEST_F(Terminal, BreakKeysShowTheirMessageAndTheTerminalGoesOn) {
    // Shift-F1 (F12 too) arrives as the Ctrl-Break key word 0.
    run_terminal({host::keys::ShiftF1, host::Key{0}, ch('z')});
    int messages = 0;
    for (int row = 1; row <= 11; ++row)
        messages += modem_row(row) == " *** Sending Break ***";
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(modem.receive(1), "z");
}

TEST_F(Terminal, KeysDuringAFloodAreTakenBetweenReads) {
    modem_sends(std::string(1000, 'x'));
    run_terminal({ch('a'), ch('b')});
    EXPECT_EQ(modem.receive(2), "ab");
}

TEST_F(Terminal, LostLineEndsTheTerminalWithoutSpinning) {
    modem.kill_socat();
    double cpu_before = testing_pty::own_cpu_seconds();
    dialer::dialer_state().dialer_mode = serial::DialerMode::terminal;
    // No F10: the terminal comes back by itself.
    EXPECT_EQ(dialer::terminal_mode(), 0);
    EXPECT_EQ(dialer::dialer_state().dialer_mode, serial::DialerMode::command_menu);
    EXPECT_LT(testing_pty::own_cpu_seconds() - cpu_before, 1.0);
    EXPECT_TRUE(screen_shows("ERROR: COM1 Not Available", 1, 11));
}

TEST_F(Terminal, StopRequestEndsTheTerminal) {
    // SIGTERM or SIGHUP: the line's waits return at once from then on, so
    // the terminal must leave instead of going round.
    host::request_stop();
    double cpu_before = testing_pty::own_cpu_seconds();
    dialer::dialer_state().dialer_mode = serial::DialerMode::terminal;
    EXPECT_EQ(dialer::terminal_mode(), 0);
    EXPECT_EQ(dialer::dialer_state().dialer_mode, serial::DialerMode::command_menu);
    EXPECT_LT(testing_pty::own_cpu_seconds() - cpu_before, 1.0);
}

TEST_F(Terminal, AutoAnswerFromTheCommandMenuGoesOnIntoTheTerminal) {
    serial::serial_reset();
    host::headless_push({ch('a'), ch('x'), F10, host::keys::Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_EQ(modem.receive(), "+++ATZ\rATS0=1\rx+++ATZ\r");
}

TEST_F(Terminal, ModemAnswerToADialFromTheCommandMenuIsShownInTheTerminal) {
    dialer::copy_setting(dialer::settings().business_phone, dialer::text_capacity, "555-0190");
    host::headless_push(Enter);
    dialer::dial_menu();
    std::string seen;
    ASSERT_TRUE(modem.receive_until("ATDT555-0190\r", &seen));
    modem_sends("\r\nCONNECT 2400\r\n");
    run_terminal({});
    EXPECT_TRUE(screen_shows("CONNECT 2400", 1, 11));
}

// A ZModem sender's start ("**" ZDLE "B00") begins a receive by itself: the
// text before it is shown, the receiver answers with ZRINIT, and Esc ends it
// with the cancel sequence. With auto-start off the start is only text.
TEST_F(Terminal, ZmodemSendersStartBeginsAReceiveUnlessTurnedOff) {
    const std::string start = "**\x18"
                              "B00000000000000\r\x8a\x11";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        dialer::settings().zmodem_autostart = on;
        dialer::use_modem_window();
        dialer::clear_text_window();
        modem_sends("rz\r" + start);
        run_terminal({host::keys::Esc});
        std::string sent = modem.receive(1 << 16, 300);
        EXPECT_EQ(sent.find("**\x18"
                            "B01") != std::string::npos,
                  on)
            << "ZRINIT";
        EXPECT_EQ(sent.find("\x18\x18\x18\x18\x18\x18\x18\x18") != std::string::npos, on);
        // Off, the CR after "rz" brings the start over it.
        EXPECT_EQ(modem_row(1), on ? "rz" : "**B00000000000000");
        EXPECT_EQ(modem_text().find("<< *** Ending Transfer.  Terminated by user.") !=
                      std::string::npos,
                  on);
    }
}
