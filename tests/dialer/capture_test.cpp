// Capture: the file as the terminal writes it, byte for byte, between its
// Begin and End lines; names that cannot be had; a disk that fills; the
// printer through a private CUPS server.
#include "support/cups_server.hpp"
#include "terminal_fixture.hpp"

#include <sys/resource.h>

#include <csignal>
#include <cstring>

using host::keys::ch;
using host::keys::Enter;
using host::keys::Esc;
using host::keys::F10;
using host::keys::F6;
using terminal_test::pass;
using terminal_test::without_stamps;

// The high bit is dropped, so 0xC1 is stored as A (0x41). The bytes 0x07, 0x1B and 0x7F leave
// nothing, while tab and backspace are written as they came: the file records a backspace and does
// not take back the letter before it.
TEST_F(Terminal, CaptureHoldsWhatIsShownWithLineFeedsAsCrLf) {
    start_capture();
    // A received CR LF is stored as CR CR LF; typed Enter with echo on too.
    modem_sends("Hello \xC1\x07\x1b\x7f!\r\nnext\tline\b\bX\r\n");
    run_terminal({ch('o'), ch('k'), Enter});
    EXPECT_EQ(without_stamps(file("DIARY.LOG")),
              "\r\nBegin: <stamp>\r\nHello A!\r\r\nnext\tline\b\bX\r\r\nok\r\r\n");
    EXPECT_NE(screen_row(24).find("DIARY.LOG"), std::string::npos) << "named on the status line";
}

TEST_F(Terminal, CaptureOfEveryByteValueKeepsOnlyWhatIsShown) {
    start_capture();
    std::string all, kept;
    // Bytes 128 to 255 fold onto 0 to 127, so the kept text comes twice. One round is 95 printable
    // characters and the six controls 8 to 13, with LF stored as two bytes: 102 bytes, or 204 for
    // both rounds.
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
        char c = static_cast<char>(b & 0x7F);
        if ((c >= 0x20 && c <= 0x7E) || (c >= 8 && c <= 13))
            kept += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    modem_sends(all);
    run_terminal({pass, pass});
    EXPECT_EQ(without_stamps(file("DIARY.LOG")), "\r\nBegin: <stamp>\r\n" + kept);
}

TEST_F(Terminal, CaptureTwiceAppendsBeginAndEndLinesToTheDiary) {
    write_file("DIARY.LOG", "older entries\r\n");
    // Typed letters get into the capture by being shown, so a and b need echo on to appear in the
    // file.
    dialer::settings().echo_on = 1;
    // F6 a second time offers the last name.
    run_terminal({F6, Enter, ch('a'), F6, F6, Enter, ch('b'), F6});
    EXPECT_EQ(without_stamps(file("DIARY.LOG")), "older entries\r\n"
                                                 "\r\nBegin: <stamp>\r\na\r\n  End: <stamp>\r\n"
                                                 "\r\nBegin: <stamp>\r\nb\r\n  End: <stamp>\r\n");
    EXPECT_EQ(dialer::dialer_state().capture_open, 0);
    EXPECT_EQ(dialer::dialer_state().capture_on, 0);
}

// Left on, the capture goes on at the next terminal and is closed at the
// end of the program without an End line.
TEST_F(Terminal, CaptureLeftOnGoesOnAndIsClosedAtExitWithoutEndLine) {
    serial::serial_reset();
    // The first t opens the terminal, F6 asks for the name, and F10 goes back to the menu with the
    // capture still on. The second t returns to it, so x and y stand together after a single Begin
    // line. Esc then ends the program.
    host::headless_push({ch('t'), F6});
    host::headless_type("SESSION.LOG");
    host::headless_push({Enter, ch('x'), F10, ch('t'), ch('y'), F10, Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_EQ(without_stamps(file("SESSION.LOG")), "\r\nBegin: <stamp>\r\nxy");
}

TEST_F(Terminal, CaptureNamesThatCannotBeHadChangeNothing) {
    ASSERT_EQ(::mkdir((work + "/FOLDER").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<host::Key> keys;
        int result;
        const char* shown; // in the modem window, or nullptr
    };
    // DIARY.LOG, the name offered, has nine characters, so nine Dels empty the field before Enter.
    std::vector<host::Key> erase(9, host::keys::Del);
    erase.push_back(Enter);
    // Result 2 means that no name was given, and nothing is said; result 1 means that a name was
    // given but could not be used, and the reason is shown.
    const Case cases[] = {
        {"Esc", {ch('X'), Esc}, 2, nullptr},
        {"empty name", erase, 2, nullptr},
        {"missing folder", {}, 1, "Cannot Open Capture File NOWHERE\\X.LOG"},
        {"a folder", {}, 1, "Cannot Open Capture File FOLDER"},
        {"longer than 24", {}, 1, "Capture File Name Too Long: ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"a full disk", {}, 1, "Capture Write Failed"},
    };
    // Runs parallel to cases by index, so a new case needs an entry in both. A nullptr leaves the
    // input to the case's own keys. The long name has 25 letters, one over the limit. /dev/full
    // can be opened but refuses each write, so that failure comes after the open has succeeded.
    const char* typed[] = {
        nullptr, nullptr, "NOWHERE\\X.LOG", "FOLDER", "ABCDEFGHIJKLMNOPQRSTUVWXY", "/dev/full"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        dialer::use_modem_window();
        // Clearing keeps a message of the case before from passing for this one's.
        dialer::clear_text_window();
        // The command window is made current so that the check below can tell whether
        // toggle_capture() goes back to it after writing its message in the modem window.
        dialer::use_command_window();
        if (typed[i])
            host::headless_type(typed[i]);
        for (host::Key k : c.keys)
            host::headless_push(k);
        if (typed[i])
            host::headless_push(Enter);
        EXPECT_EQ(dialer::toggle_capture(), c.result);
        EXPECT_EQ(dialer::dialer_state().capture_open, 0);
        EXPECT_EQ(dialer::dialer_state().current_window, dialer::DialerWindow::command)
            << "the window is kept";
        if (c.shown) {
            EXPECT_TRUE(screen_shows(c.shown, 1, 11)) << c.shown;
        }
    }
    // A name stays stored even when writing to it failed.
    EXPECT_STREQ(dialer::settings().capture_name, "/dev/full");
    EXPECT_FALSE(exists("ABCDEFGHIJKLMNOPQRSTUVWX")) << "a long name is never cut";
    EXPECT_FALSE(exists("ABCDEFGHIJKLMNOPQRSTUVWXY"));
}

TEST_F(Terminal, DiskFillingDuringCaptureClosesItAndSaysSo) {
    start_capture();
    // The Begin line is already on disk while the capture is open, so its size is the base for the
    // limit set below.
    std::string begin = file("DIARY.LOG");
    // The file may grow by ten more bytes: then the disk is full.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowering just the soft limit leaves the hard one alone, so the old value can be set again
    // without privileges.
    small.rlim_cur = begin.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    modem_sends("0123456789 and more that does not fit\r\n");
    run_terminal({ch('q')});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    // The part that still fitted is kept: ten bytes go in and the write fails at the eleventh.
    EXPECT_EQ(file("DIARY.LOG"), begin + "0123456789");
    EXPECT_EQ(dialer::dialer_state().capture_open, 0);
    EXPECT_EQ(dialer::dialer_state().capture_on, 0);
    EXPECT_TRUE(screen_shows("*** Capture Write Failed, DIARY.LOG Closed ***", 1, 11));
    EXPECT_NE(screen_row(24).find("Capture Write Failed"), std::string::npos) << screen_row(24);
    EXPECT_EQ(modem.receive(1), "q") << "the terminal goes on";
}

// The printer is a raw queue of a private CUPS server, the default one.
class PrinterCapture : public Terminal {
  protected:
    void SetUp() override {
        Terminal::SetUp();
        std::string why;
        cups = test_cups::PrivateCups::start(&why);
        // A skip in SetUp() keeps the test body from running, so the bodies can count on a server
        // with its queue in place.
        if (!cups)
            GTEST_SKIP() << "no private CUPS server: " << why;
        ASSERT_TRUE(cups->add_raw_queue("DIARY", catcher.port(), true));
    }
    // Declared before cups so that it is destroyed after it: the queue's port stays open until the
    // server is gone.
    test_cups::PrintCatcher catcher;
    std::unique_ptr<test_cups::PrivateCups> cups;
};

TEST_F(PrinterCapture, IsOneJobSentWhenClosed) {
    start_capture("PRN");
    modem_sends("to the printer\r\n");
    // F6 closes the capture, which sends the job. The End line starts with a CR LF of its own, so
    // text that already ended its line is followed by an empty one.
    run_terminal({F6});
    EXPECT_EQ(without_stamps(catcher.wait_for_job(20000)),
              "\r\nBegin: <stamp>\r\nto the printer\r\r\n\r\n  End: <stamp>\r\n");
}

TEST(Timestamp, IsMonthDayYearAndTheTimeOfDay) {
    char stamp[dialer::timestamp_size];
    dialer::format_timestamp(stamp);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%m/%d/%Y  %H:", &local);
    // Only the date and the hour, the first 15 characters, are held against the clock, since the
    // minute or second may change between the two readings. The pattern below checks the form of
    // the whole stamp.
    EXPECT_EQ(std::string(stamp).substr(0, std::strlen(expected)), expected);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d/\d\d/\d{4}  \d\d:\d\d:\d\d)"))) << stamp;
}

TEST_F(PrinterCapture, LeftOpenIsSentWhenTheProgramEnds) {
    serial::serial_reset();
    host::headless_push({ch('t'), F6});
    host::headless_type("PRN");
    // No second F6 here: leaving the program has to send the job, and as with a file there is no
    // End line.
    host::headless_push({Enter, ch('x'), F10, Esc});
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_EQ(without_stamps(catcher.wait_for_job(20000)), "\r\nBegin: <stamp>\r\nx");
}
