/*
 * Checks what the dialer draws and how it reads keys, by comparing the characters and attributes
 * of the headless screen with expected rows. The first test runs the whole program up to a key
 * wait that nothing answers; the others call the drawing, window and keyboard functions directly,
 * on the state the fixture's SetUp has reset. Box edges are written as single bytes of the PC
 * character set, such as \xCD for a double line.
 */
#include "dialer_fixture.hpp"

#include "host/video_memory.hpp"

#include <cstring>

using host::keys::ch;

namespace {

// Builds an 80-column box edge with the title, a blank on each side of it, set in the middle. For
// "Command", 7 characters, s is (80 - 7) / 2 - 1 = 35, so the framed title fills columns 35 to 43.
std::string frame_row(char left, const char* title, char right) {
    std::string row(80, '\xCD');
    row[0] = left;
    row[79] = right;
    std::string framed = std::string(" ") + title + " ";
    int s = (80 - static_cast<int>(std::strlen(title))) / 2 - 1;
    row.replace(static_cast<std::size_t>(s), framed.size(), framed);
    return row;
}

} // namespace

TEST_F(Dialer, ScreenShowsBothBoxesTheBannerAndTheCommandMenu) {
    // With no keys scripted the first key wait throws. The start screen is left standing, and the
    // modem has received the reset sent at the start but not the one sent at exit.
    run_until_keys_run_out({});
    EXPECT_EQ(host::headless_text(0), frame_row('\xC9', "Modem", '\xBB'));
    EXPECT_EQ(host::headless_text(12), std::string("\xC8") + std::string(78, '\xCD') + "\xBC");
    EXPECT_EQ(host::headless_text(13), frame_row('\xC9', "Command", '\xBB'));
    EXPECT_EQ(host::headless_text(13, 35, 43), " Command ");
    EXPECT_EQ(screen_row(2), "\xBA NORVDIAL 1.22 05/12/90" + std::string(55, ' ') + "\xBA");
    EXPECT_EQ(screen_row(5, 0, 20), "\xBA Reset Modem Issued");
    EXPECT_EQ(screen_row(14, 1, 78), " F1 For Help");
    EXPECT_EQ(screen_row(15, 1, 78), " Dial Phone Using Modem");
    EXPECT_EQ(host::headless_attr(15, 1), 0x78u) << "the bar starts on the dial item";
    EXPECT_EQ(screen_row(22, 1, 78), " Esc - Hang Up Modem & Exit Program");
    EXPECT_EQ(screen_row(24),
              std::string(16, ' ') + "Allows dialing of the phone using modem commands");
    EXPECT_EQ(host::headless_attr(0, 0), 0x0Fu);
    EXPECT_EQ(modem.receive(), "+++ATZ\r");
}

TEST_F(Dialer, StatusLineShowsPortSpeedFormatEchoAndTitle) {
    dialer::settings().port = 2; // COM2 does not exist: the speed set for it shows
    serial::serial_set_line(2, serial::LineSetting{1200, serial::format_even_7});
    dialer::settings().format_choice = 2;
    dialer::settings().echo_on = 0;
    dialer::show_status("Dial");
    // The title ends at column 77: the left part takes 30 columns and 44 blanks follow, which puts
    // "Dial" at 74. "Terminal", four characters longer, starts at 70.
    EXPECT_EQ(host::headless_text(24),
              " COM2:1200,Even,7,1           " + std::string(44, ' ') + "Dial  ");
    EXPECT_EQ(host::headless_attr(24, 0), static_cast<unsigned>(dialer::reverse_color()));

    dialer::settings().echo_on = 1;
    dialer::dialer_state().capture_open = 1;
    dialer::show_status("Terminal");
    EXPECT_EQ(host::headless_text(24, 0, 35), " COM2:1200,Even,7,1  Echo  DIARY.LOG");
    EXPECT_EQ(host::headless_text(24, 70, 77), "Terminal");
}

TEST_F(Dialer, WindowsKeepTheirCursorsWhenSwitched) {
    dialer::draw_dialer_screen();
    dialer::set_text_window(14, 1, 22, 78);
    // The command window's state is stored by hand before the modem window becomes current,
    // because the first switch takes the command window from saved_window[1].
    dialer::dialer_state().saved_window[1] = dialer::get_text_state();
    dialer::set_text_window(1, 2, 11, 77);
    dialer::dialer_state().current_window = dialer::DialerWindow::modem;
    dialer::text_print("modem line\r\nsecond");
    dialer::use_command_window();
    dialer::text_print("command");
    dialer::use_modem_window();
    dialer::text_print("+");
    dialer::use_command_window();
    dialer::text_print("!");
    EXPECT_EQ(host::headless_text(2, 2, 8), "second+");
    EXPECT_EQ(host::headless_text(14, 1, 8), "command!");
}

TEST_F(Dialer, KeyboardServiceGivesBiosKeyWordsWithShiftF1AndF12AsCtrlBreak) {
    host::headless_push({host::keys::F3, host::keys::ShiftF1, host::keys::F12, ch('a')});
    EXPECT_EQ(dialer::keyboard_service(1), 1);
    EXPECT_EQ(dialer::keyboard_service(1), 1) << "service 1 leaves the key queued";
    // A key word has the scan code in the high byte and the character in the low byte, which is 0
    // for a function key; F3's scan code is 0x3D.
    EXPECT_EQ(dialer::keyboard_service(0), 0x3D00);
    EXPECT_EQ(dialer::keyboard_service(0), 0) << "Ctrl-Break's key word";
    EXPECT_EQ(dialer::keyboard_service(0), 0) << "F12 stands for Ctrl-Break too";
    EXPECT_EQ(dialer::wait_key(), 'a');
    EXPECT_EQ(dialer::keyboard_service(1), 0);
}
