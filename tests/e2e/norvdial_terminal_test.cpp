// norvdial's terminal and setup screen as a user meets them, in tmux, with a
// scripted modem and remote host on the far end of a socat serial line.
#include "scripted_remote.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

// The diary with its time stamps as "<stamp>".
std::string without_stamps(const std::string& text) {
    // The stamps differ from run to run, so whole diaries can be compared only with them masked.
    // The pattern wants two spaces between date and time; a stamp of another shape stays in the
    // text and fails the comparison.
    return std::regex_replace(text, std::regex(R"(\d\d/\d\d/\d{4}  \d\d:\d\d:\d\d)"), "<stamp>");
}

// Waits until the file holds the text.
bool file_holds(const std::filesystem::path& p, const std::string& text, int timeout_ms = 5000) {
    // The program writes while the test looks, so the file is read anew at each poll.
    return e2e::eventually([&] { return slurp(p).find(text) != std::string::npos; }, timeout_ms);
}

// The remote is up before norvdial starts, because start() puts its port path in the environment.
// The tests hold the session in a local pointer, so it goes before the line and the folder do.
class NorvdialTerminal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(remote.start("e2eterm")); }

    // norvdial in the test's folder, in its command menu.
    std::unique_ptr<TmuxSession> start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), e2e::program_path("norvdial"));
        // COM2 is pointed at a name in the test's own folder where no device exists. That keeps a
        // real second port out of the tests, and the setup test needs it to see "COM2 Not
        // Available".
        auto t = std::make_unique<TmuxSession>(
            args, dir.str(),
            std::vector<std::string>{"NORVDIAL_COM1=" + remote.port_path(),
                                     "NORVDIAL_COM2=" + dir.str() + "/ttyNONE"});
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        // The session is returned even if the menu never came, and the caller's next waits then
        // fail.
        EXPECT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
        return t;
    }
    // Into the terminal from the command menu.
    void enter_terminal(TmuxSession& t) {
        t.type("t");
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(t.wait_for("Terminal Mode Commands")) << t.screen();
    }
    // F6 and the name at the prompt (the one offered when empty).
    void capture(TmuxSession& t, const std::string& name = "") {
        t.keys({"F6"});
        ASSERT_TRUE(t.wait_for("Enter Capture File Name (PRN For Printer):")) << t.screen();
        if (!name.empty())
            t.type(name);
        t.keys({"Enter"});
    }
    // Waits until the status line shows the text, or no longer does.
    bool status_shows(TmuxSession& t, const std::string& text, bool shown) {
        // One comparison serves both directions: with shown false it waits for the text to go. Row
        // 24, counted from zero, is the status line.
        return e2e::eventually(
            [&] { return (t.line(24).find(text) != std::string::npos) == shown; });
    }
    // Leaves the terminal and the program.
    void leave(TmuxSession& t) {
        t.keys({"F10"});
        // Escape ends the program from the command menu, so the menu has to be back before the key
        // is sent.
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 0);
    }

    e2e::ScriptedRemote remote;
    TempDir dir;
};

} // namespace

TEST_F(NorvdialTerminal, CallsAHostShowsItsTextAndKeepsADiary) {
    auto t = start();
    enter_terminal(*t);
    EXPECT_NE(t->line(24).find("Terminal (F2 Zoom)"), std::string::npos) << t->screen();
    capture(*t);
    ASSERT_TRUE(t->wait_for("DIARY.LOG")) << "the status line names the capture";

    t->type("ATDT5550190");
    t->keys({"Enter"});
    ASSERT_TRUE(remote.got("ATDT5550190\r"));
    ASSERT_TRUE(t->wait_for("CONNECT 2400")) << t->screen();
    // The high bit is stripped and control bytes are dropped: 0xC1 & 0x7F is 0x41, an "A", while
    // 0x07, 0x1B and 0x7F vanish. What is left reads "Ahost!".
    remote.sends("Welcome to the \xC1\x07host\x1b\x7f!\r\n");
    ASSERT_TRUE(t->wait_for("Welcome to the Ahost!")) << t->screen();

    t->type("hello");
    t->keys({"Enter"});
    ASSERT_TRUE(remote.got("hello\r"));
    ASSERT_TRUE(t->wait_for("hello"));
    t->keys({"F5"}); // echo off: sent, neither shown nor captured
    ASSERT_TRUE(status_shows(*t, "Echo", false));
    t->type("secret");
    t->keys({"Enter"});
    ASSERT_TRUE(remote.got("secret\r"));
    // Looked for after the remote has the line, so the keys have been handled by then and a late
    // echo is less likely to be missed.
    EXPECT_EQ(t->screen().find("secret"), std::string::npos);
    t->keys({"F5"});
    ASSERT_TRUE(status_shows(*t, "Echo", true));

    t->keys({"F6"}); // End line; then a second entry in the same diary
    // F6 closes an open capture and asks for a name when there is none, so the name has to leave
    // the status line before capture() presses it again.
    ASSERT_TRUE(t->wait_until_gone("DIARY.LOG"));
    capture(*t);
    ASSERT_TRUE(t->wait_for("DIARY.LOG"));
    remote.sends("again\r\n");
    ASSERT_TRUE(t->wait_for("again"));
    t->keys({"F6"});
    ASSERT_TRUE(t->wait_until_gone("DIARY.LOG"));
    leave(*t);

    // A line feed is stored as CR LF, so the host's "\r\n" becomes "\r\r\n". The second entry
    // follows the first, which shows that reopening appends, and nothing of "secret" stands
    // between "hello" and the End line.
    EXPECT_EQ(without_stamps(slurp(dir.path / "DIARY.LOG")),
              "\r\nBegin: <stamp>\r\n"
              "ATDT5550190\r\r\n\r\r\nCONNECT 2400\r\r\nWelcome to the Ahost!\r\r\nhello\r\r\n"
              "\r\n  End: <stamp>\r\n"
              "\r\nBegin: <stamp>\r\nagain\r\r\n"
              "\r\n  End: <stamp>\r\n");
}

TEST_F(NorvdialTerminal, DialsWithF7ZoomsAndSendsABreak) {
    // A number without an area code is dialed as it stands, with no "1-" in front.
    auto t = start({"-B555-0190"});
    enter_terminal(*t);
    t->keys({"F7"});
    ASSERT_TRUE(t->wait_for("Dial Functions"));
    t->keys({"Enter"});
    ASSERT_TRUE(remote.got("ATDT555-0190\r"));
    ASSERT_TRUE(t->wait_for("CONNECT 2400")) << t->screen();
    ASSERT_TRUE(t->wait_for("Terminal Mode Commands")) << "the panel is back";

    t->keys({"F2"});
    ASSERT_TRUE(t->wait_until_gone("Terminal Mode Commands")) << t->screen();
    EXPECT_EQ(t->line(0).find("Modem"), std::string::npos) << "boxes gone in the full view";
    std::string lines;
    // Running from 101 to 120 keeps the numbers one width, so a search for one line cannot be
    // answered by the start of another.
    for (int i = 1; i <= 20; ++i)
        lines += "line " + std::to_string(100 + i) + "\r\n";
    remote.sends(lines);
    ASSERT_TRUE(t->wait_for("line 120")) << t->screen();
    EXPECT_NE(t->screen().find("line 101"), std::string::npos) << "all 20 on the full screen";
    t->keys({"F2"});
    ASSERT_TRUE(t->wait_for("Terminal Mode Commands")) << t->screen();
    EXPECT_NE(t->line(0).find("\u2550 Modem \u2550"), std::string::npos);
    // The newest line has to be kept when the view shrinks. Asking for "ne 120" alone lets the
    // check hold when the first two columns of the text are not visible in the box.
    EXPECT_NE(t->line(10).find("ne 120"), std::string::npos) << t->screen();

    // Shift-F1 and F12 stand in for Ctrl-Break.
    t->keys({"S-F1"});
    ASSERT_TRUE(t->wait_for("*** Sending Break ***")) << t->screen();
    t->keys({"F12"});
    auto breaks = [&] {
        std::string screen = t->screen();
        int n = 0;
        for (auto at = screen.find("*** Sending Break ***"); at != std::string::npos;
             at = screen.find("*** Sending Break ***", at + 1))
            ++n;
        return n;
    };
    // The result is not used: this gives the second message time to appear, and the exact count
    // below then fails on one message as well as on three.
    e2e::eventually([&] { return breaks() >= 2; });
    EXPECT_EQ(breaks(), 2) << t->screen();
    t->keys({"F2", "F10"}); // F10 while zoomed gives the layout back
    ASSERT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
    EXPECT_NE(t->line(0).find("\u2550 Modem \u2550"), std::string::npos) << t->screen();
    t->keys({"Escape"});
    EXPECT_EQ(t->wait_exit(), 0);
}

TEST_F(NorvdialTerminal, FloodEveryByteAndAHangUpMidLineLoseNothingCaptured) {
    auto t = start();
    enter_terminal(*t);
    capture(*t, "FLOOD.LOG");
    ASSERT_TRUE(t->wait_for("FLOOD.LOG"));
    std::string every, shown;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    // Works out what the terminal should keep: the low seven bits, if printable or 8 to 13, with
    // LF as CR LF. So 0xC1 gives "A", 0x8A gives CR LF, and 0x7F and 0xFF give nothing. Both
    // halves of the byte range yield 102 characters.
    for (char c : every) {
        char ch = static_cast<char>(c & 0x7F);
        if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 8 && ch <= 13))
            shown += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    std::string flood;
    // About 183,000 bytes in all, far more than the screen holds, so the capture is the sole place
    // where a lost line can be noticed.
    for (int i = 0; i < 4000; ++i)
        flood += "flood line " + std::to_string(i) + " of text from the remote host\r\n";
    std::string flood_shown = std::regex_replace(flood, std::regex("\n"), "\r\n");
    // Keys typed during the flood go out; with echo off they stay out of
    // the diary, which must then hold exactly what arrived and is shown.
    t->keys({"F5"});
    ASSERT_TRUE(status_shows(*t, "Echo", false));
    // Sending from a second thread lets the keys below be typed while the flood is under way. No
    // ASSERT may come between here and the join: it would return with the thread still joinable,
    // and that ends the whole test program.
    std::thread host([&] { remote.sends(every + flood + "half a li"); });
    t->type("typed during the flood");
    host.join();
    ASSERT_TRUE(remote.got("typed during the flood"));
    // This is the last text sent, so once it is on the screen all that came before has been taken
    // in. The line is cut after that, which leaves an unfinished line to be kept.
    ASSERT_TRUE(t->wait_for("half a li", 20000)) << t->screen();
    remote.hang_up();
    ASSERT_TRUE(t->wait_for("ERROR: COM1 Not Available")) << t->screen();
    ASSERT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << "back in the command menu";
    t->keys({"Escape"});
    EXPECT_EQ(t->wait_exit(), 0);

    // Closed at the end without an End line.
    EXPECT_EQ(without_stamps(slurp(dir.path / "FLOOD.LOG")),
              "\r\nBegin: <stamp>\r\n" + shown + flood_shown + "half a li");
}

TEST_F(NorvdialTerminal, CaptureThatCannotBeWrittenIsReportedAndTheTerminalGoesOn) {
    // A directory cannot be opened for writing, so this name fails at the opening.
    std::filesystem::create_directory(dir.path / "LOGS");
    auto t = start();
    enter_terminal(*t);
    capture(*t, "LOGS");
    ASSERT_TRUE(t->wait_for("Cannot Open Capture File LOGS")) << t->screen();
    // /dev/full opens normally but refuses writes as a full disk would, so the failure comes after
    // the capture has begun.
    capture(*t, "/dev/full");
    ASSERT_TRUE(t->wait_for("*** Capture Write Failed, /dev/full Closed ***")) << t->screen();
    EXPECT_EQ(t->line(24).find("/dev/full"), std::string::npos) << "no capture open";
    t->type("AT");
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("OK")) << t->screen();
    leave(*t);
}

TEST_F(NorvdialTerminal, SigtermInTheTerminalEndsAsEscDoesAndTheDiaryIsKept) {
    auto t = start();
    enter_terminal(*t);
    capture(*t);
    remote.sends("\r\nCONNECT 2400\r\nkept before the end\r\n");
    ASSERT_TRUE(t->wait_for("kept before the end"));
    // The capture is still open here, so the text must reach the file as it arrives and not at the
    // closing.
    EXPECT_TRUE(file_holds(dir.path / "DIARY.LOG", "kept before the end\r\r\n"));
    int pid = t->find_process("norvdial");
    // kill() with 0 or -1 would signal a whole group of processes, the tests among them.
    ASSERT_GT(pid, 0);
    // SIGTERM ends the program as Esc does: the capture is closed without an
    // End line, the modem reset and the configuration written.
    ::kill(pid, SIGTERM);
    EXPECT_EQ(t->wait_exit(), 0);
    std::string diary = slurp(dir.path / "DIARY.LOG");
    // The text is 19 characters and its line end 3, so the last 22 must be exactly this; an End
    // line behind it would fail.
    EXPECT_EQ(diary.substr(diary.size() - 22), "kept before the end\r\r\n");
    EXPECT_TRUE(remote.got("+++ATZ\r"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "NORVDIAL.CFG"));
}

TEST_F(NorvdialTerminal, SetupChangesTheLineAndReachesTheConfiguration) {
    auto t = start({"-S1200"});
    t->type("m");
    ASSERT_TRUE(t->wait_for("Serial Port & Modem Set Up Values")) << t->screen();
    ASSERT_TRUE(t->wait_for("Speed (Baud Rate)       : 1200"));
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("Speed (Baud Rate)       : 1800")) << t->screen();
    // stty asks the device itself, so a speed changed on the screen alone would not pass.
    std::string stty = e2e::run_program({"stty", "-F", remote.port_path()});
    EXPECT_NE(stty.find("speed 1800 baud"), std::string::npos) << stty;

    // Five presses go round the three formats past the wrap from (NONE,8,1) to (ODD,7,1) and stop
    // at (EVEN,7,1), which the terminal's status line must show later.
    for (const char* format :
         {"(ODD,7,1)", "(EVEN,7,1)", "(NONE,8,1)", "(ODD,7,1)", "(EVEN,7,1)"}) {
        t->type("p");
        ASSERT_TRUE(t->wait_for(std::string("Parity/Data/Stop Bits   : ") + format)) << t->screen();
    }
    t->type("r");
    t->type("ATZ9");
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("Reset Modem Command     : ATZ9")) << t->screen();
    t->type("c");
    t->type("1F");
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("Color Set (Norm,Rev,Hi) : 1F,68,1F")) << t->screen();
    t->type("m"); // COM2 is missing: COM1 is kept
    ASSERT_TRUE(t->wait_for("COM2 Not Available")) << t->screen();
    ASSERT_TRUE(t->wait_for("Modem Port              : COM1"));
    t->keys({"Escape"});
    ASSERT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
    enter_terminal(*t);
    ASSERT_TRUE(status_shows(*t, "COM1:1800,Even,7,1", true)) << t->screen();
    leave(*t);
    EXPECT_TRUE(remote.got("ATZ9\r")) << "the new reset command at exit";
    std::string config = slurp(dir.path / "NORVDIAL.CFG");
    // The first three lines take 3, 6 and 3 characters, 12 together.
    EXPECT_EQ(config.substr(0, 12), "1\r\n1800\r\n2\r\n") << config;
    // Colors are typed and shown in hexadecimal but written in decimal: 1F,68,1F becomes 31, 104,
    // 31.
    EXPECT_NE(config.find("\r\n31\r\n104\r\n31\r\n1\r\nATZ9\r\nATDT\r\nATS0=1\r\n"),
              std::string::npos)
        << config;
}
