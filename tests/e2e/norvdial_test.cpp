// norvdial as a user meets it: a real terminal (tmux), real keys, and a
// scripted modem on the far end of a socat serial line.
#include "support/pty_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

std::string norvdial() {
    return e2e::program_path("norvdial");
}

// The pane's screen and the lines scrolled off it: tmux pushes the top line
// away when it notes that the program has ended.
std::string output_with_history(const TmuxSession& t) {
    // "-S -" starts the capture at the oldest line of the history; without it tmux prints the
    // visible screen alone.
    return t.tmux({"capture-pane", "-p", "-t", "t", "-S", "-"});
}

// The command line for norvdial with its arguments.
std::vector<std::string> dialer_command(std::vector<std::string> args = {}) {
    args.insert(args.begin(), norvdial());
    return args;
}

class NorvdialE2E : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(modem.start("e2edial")); }
    std::string com1() const { return "NORVDIAL_COM1=" + modem.port_path; }
    // Waits for the modem to receive the text; everything received is kept.
    bool modem_got(const std::string& text) { return modem.receive_until(text, &received); }

    // The UUCP lock file norvdial holds for the modem's pseudo-terminal.
    std::string lock_file() const {
        // The port path is resolved to the device behind it, since the lock is named after that.
        // The name can be worked out only while the line is up; if it cannot be resolved the
        // result is empty, and a test for such a file finds nothing.
        char real[PATH_MAX];
        if (!::realpath(modem.port_path.c_str(), real))
            return {};
        // Cutting five characters takes off "/dev/". For /dev/pts/7 that leaves "pts/7", then
        // "pts_7", and the lock is /var/lock/LCK..pts_7.
        std::string name = std::string(real).substr(5); // "pts/N"
        name.replace(name.find('/'), 1, "_");
        return "/var/lock/LCK.." + name;
    }

    testing_pty::PtyPeer modem;
    // Text adds up here over a test, so an expectation can span earlier and later commands. Two
    // resets in a row, for example, prove that a second one came right after the first.
    std::string received;
    TempDir dir;
};

} // namespace

TEST_F(NorvdialE2E, DialsWritesItsConfigurationAndReadsItAtTheNextStart) {
    {
        // The inner scope ends this session before the second start, which must find the finished
        // configuration.
        TmuxSession t(dialer_command({"-B805-555-0133", "-H714-555-0190"}), dir.str(), {com1()});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        EXPECT_NE(t.line(0).find("\u2550 Modem \u2550"), std::string::npos) << t.screen();
        EXPECT_NE(t.line(2).find("NORVDIAL 1.22 05/12/90"), std::string::npos);
        EXPECT_NE(t.line(5).find("Reset Modem Issued"), std::string::npos);
        EXPECT_NE(t.line(13).find("\u2550 Command \u2550"), std::string::npos);
        // rfind with position 0 can match only at the start of the row, so the help text must
        // stand right behind the box's edge.
        EXPECT_EQ(t.line(14).rfind("\u2551 F1 For Help", 0), 0u);
        EXPECT_NE(t.line(24).find("Allows dialing of the phone using modem commands"),
                  std::string::npos);
        ASSERT_TRUE(modem_got("+++ATZ\r"));

        t.type("d");
        ASSERT_TRUE(t.wait_for("Dial Functions"));
        EXPECT_NE(t.line(17).find("Enter Business Phone Number     :  805-555-0133"),
                  std::string::npos);
        EXPECT_NE(t.line(18).find("Enter Home Phone Number         :  714-555-0190"),
                  std::string::npos);
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Dialing...ATDT1-805-555-0133")) << t.screen();
        // The first reset belongs to the program's start and the second comes before the number is
        // dialed. The order is pinned because all three commands are looked for as one run.
        ASSERT_TRUE(modem_got("+++ATZ\r+++ATZ\rATDT1-805-555-0133\r"));

        t.type("d");
        ASSERT_TRUE(t.wait_for("Dial Functions"));
        t.type("h");
        // 714 is also the area code in the configuration checked below, so the dialer asks. The
        // answer "y" drops it and leaves 555-0190, while the 805 number was dialed whole behind
        // "1-".
        ASSERT_TRUE(t.wait_for("Local Call?"));
        t.type("y");
        ASSERT_TRUE(t.wait_for("Dialing...ATDT555-0190")) << t.screen();
        ASSERT_TRUE(modem_got("ATDT555-0190\r"));

        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 0);
        ASSERT_TRUE(modem_got("ATDT555-0190\r+++ATZ\r"));
    }
    EXPECT_EQ(slurp(dir.path / "NORVDIAL.CFG").substr(0, 3), "1\r\n");
    // The numbers are stored as given in the options; the "1-" used for dialing has a line of its
    // own.
    EXPECT_NE(
        slurp(dir.path / "NORVDIAL.CFG")
            .find("\r\n714\r\n1-\r\n\r\n805-555-0133\r\n714-555-0190\r\n\r\n7\r\n120\r\n15\r\n"
                  "1\r\n+++ATZ\r\nATDT\r\nATS0=1\r\n"),
        std::string::npos);

    // No options this time, so the two numbers can come from nowhere but the file.
    TmuxSession again(dialer_command(), dir.str(), {com1()});
    ASSERT_TRUE(again.wait_for("Esc - Hang Up Modem & Exit Program"));
    again.type("d");
    ASSERT_TRUE(again.wait_for("Dial Functions"));
    EXPECT_NE(again.line(17).find("805-555-0133"), std::string::npos) << again.screen();
    EXPECT_NE(again.line(18).find("714-555-0190"), std::string::npos);
    again.keys({"Escape"});
    // The first Escape closes the dial menu. The second may be sent only when that is gone, so
    // that the command menu takes it and ends the program.
    ASSERT_TRUE(again.wait_until_gone("Dial Functions"));
    again.keys({"Escape"});
    EXPECT_EQ(again.wait_exit(), 0);
}

TEST_F(NorvdialE2E, ATerminalThatCannotPlaceTheCursorIsRefused) {
    TmuxSession t(dialer_command(), dir.str(), {"TERM=dumb"});
    // The refusal has a status of its own, 3, apart from 2 for a port that cannot be had and 1 for
    // wrong arguments.
    EXPECT_EQ(t.wait_exit(), 3);
    std::string shown = output_with_history(t);
    EXPECT_NE(shown.find("norvdial: this terminal's type is not known"), std::string::npos)
        << shown;
}

TEST_F(NorvdialE2E, MissingPortIsReportedAndNoConfigurationWritten) {
    TmuxSession t(dialer_command(), dir.str(), {"NORVDIAL_COM1=" + dir.str() + "/ttyNONE"});
    EXPECT_EQ(t.wait_exit(), 2);
    std::string shown = output_with_history(t);
    // The newline in the searched text makes sure that nothing follows the message on its line;
    // the reason is given separately.
    EXPECT_NE(shown.find(" ERROR: COM1 Not Available\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("ttyNONE: no such device"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "NORVDIAL.CFG"));
}

TEST_F(NorvdialE2E, PortInUseByAnotherDialerIsNotAvailable) {
    TmuxSession first(dialer_command(), dir.str(), {com1()});
    // The first dialer must have the port before the second one starts, or it would be open which
    // of them is turned away.
    ASSERT_TRUE(first.wait_for("Esc - Hang Up Modem & Exit Program"));
    // A folder of its own keeps the first dialer's configuration from being taken for one written
    // by the second.
    TempDir other;
    TmuxSession second(dialer_command(), other.str(), {com1()});
    EXPECT_EQ(second.wait_exit(), 2);
    std::string shown = output_with_history(second);
    EXPECT_NE(shown.find(" ERROR: COM1 Not Available\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("in use by process"), std::string::npos) << shown;
    EXPECT_FALSE(std::filesystem::exists(other.path / "NORVDIAL.CFG"));
    first.keys({"Escape"});
    EXPECT_EQ(first.wait_exit(), 0);
}

TEST_F(NorvdialE2E, ArgumentErrorsStayOnTheNormalScreen) {
    TmuxSession t(dialer_command({"805-555-0133", "-Q"}), dir.str(), {com1()});
    // Both kinds of error are counted before the prompt, and the wording follows the count:
    // "Errors" for two here, "Error" for one in the next test.
    ASSERT_TRUE(t.wait_for("2 Argument Errors Encountered. Any Key Continues."));
    EXPECT_NE(t.screen().find("805-555-0133 : No 'dash' for this argument."), std::string::npos);
    EXPECT_NE(t.screen().find("-Q : Unknown option."), std::string::npos);
    t.type("x");
    EXPECT_EQ(t.wait_exit(), 1);
    // The messages must still be readable after the exit, which they would not be on a full-screen
    // display that is taken down at the end.
    EXPECT_NE(t.screen().find("-Q : Unknown option."), std::string::npos) << t.screen();
    EXPECT_FALSE(std::filesystem::exists(dir.path / "NORVDIAL.CFG"));
}

TEST_F(NorvdialE2E, CtrlCAtTheArgumentErrorPromptIsAnyKey) {
    TmuxSession t(dialer_command({"-Q"}), dir.str(), {com1()});
    ASSERT_TRUE(t.wait_for("1 Argument Error Encountered. Any Key Continues."));
    // As an interrupt this would end the program by SIGINT; taken as a key it leads to the usual
    // status 1.
    t.keys({"C-c"});
    EXPECT_EQ(t.wait_exit(), 1) << "Ctrl-C never ends the program";
}

TEST_F(NorvdialE2E, ModemUnpluggedWhileRunningIsReportedAndTheDialerStillExits) {
    TmuxSession t(dialer_command({"-B805-555-0133"}), dir.str(), {com1()});
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
    // The line goes away after a good start, so the loss shows when the dialer next uses the port.
    // Unlike a port missing at the start, it does not keep the configuration from being written.
    modem.kill_socat();
    t.type("d");
    ASSERT_TRUE(t.wait_for("Dial Functions"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("ERROR: COM1 Not Available")) << t.screen();
    t.keys({"Escape"});
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "NORVDIAL.CFG"));
}

TEST_F(NorvdialE2E, TermAndHupEndTheDialerAsEscDoes) {
    for (int sig : {SIGTERM, SIGHUP}) {
        // The file and the received text are cleared for each signal; what the first round left
        // behind would otherwise satisfy the checks of the second.
        std::filesystem::remove(dir.path / "NORVDIAL.CFG");
        received.clear();
        TmuxSession t(dialer_command({"-B805-555-0133"}), dir.str(), {com1()});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        ASSERT_TRUE(modem_got("+++ATZ\r"));
        // Whether a lock could be made depends on the machine's lock directory, so its removal is
        // checked only if it was seen while the dialer ran.
        bool locked = std::filesystem::exists(lock_file());
        // The signal finds the dialer inside a screen, not at its menu.
        t.type("d");
        ASSERT_TRUE(t.wait_for("Dial Functions"));
        int pid = t.find_process("norvdial");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, sig), 0);
        EXPECT_EQ(t.wait_exit(), 0) << "signal " << sig;
        // Three resets are expected: one at the start, one with the dial menu and one at the end.
        EXPECT_TRUE(modem_got("+++ATZ\r+++ATZ\r+++ATZ\r")) << "the modem is reset at exit";
        EXPECT_NE(slurp(dir.path / "NORVDIAL.CFG").find("\r\n805-555-0133\r\n"), std::string::npos)
            << "signal " << sig;
        if (locked) {
            EXPECT_FALSE(std::filesystem::exists(lock_file())) << "signal " << sig;
        }
        EXPECT_EQ(t.screen().find("Dial Functions"), std::string::npos) << "terminal given back";
    }
}

TEST_F(NorvdialE2E, ClosedTerminalEndsTheDialerAsEscDoes) {
    TmuxSession t(dialer_command({"-B805-555-0133"}), dir.str(), {com1()});
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
    ASSERT_TRUE(modem_got("+++ATZ\r"));
    // With the server gone tmux can no longer report an exit status or a screen. The end is
    // therefore seen from outside, by polling for the modem's reset, the configuration and the
    // lock's removal.
    t.tmux({"kill-server"}); // the window closes under the dialer
    EXPECT_TRUE(modem_got("+++ATZ\r+++ATZ\r")) << "the modem is reset at exit";
    EXPECT_TRUE(testing_pty::wait_until([&] {
        return slurp(dir.path / "NORVDIAL.CFG").find("\r\n805-555-0133\r\n") != std::string::npos;
    }));
    EXPECT_TRUE(testing_pty::wait_until([&] { return !std::filesystem::exists(lock_file()); }));
}

TEST_F(NorvdialE2E, OtherEndingSignalsGiveTheTerminalAndThePortBack) {
    TmuxSession t(dialer_command(), dir.str(), {com1()});
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
    bool locked = std::filesystem::exists(lock_file());
    int pid = t.find_process("norvdial");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    // The shell's way of reporting a signal: with SIGUSR1 as 10 this is 138. TERM and HUP, by
    // contrast, end with 0.
    EXPECT_EQ(t.wait_exit(), 128 + SIGUSR1);
    if (locked) {
        EXPECT_FALSE(std::filesystem::exists(lock_file()));
    }
    EXPECT_EQ(t.screen().find("Esc - Hang Up Modem"), std::string::npos) << t.screen();
}

TEST_F(NorvdialE2E, PerUserFileKeepsTheSpeedOfTheMainConfiguration) {
    // The device was left at 9600 by another program; NORVDIAL.CFG says 2400.
    ASSERT_TRUE(testing_pty::stty(modem.port_path, "9600"));
    // The two lines given here are enough for a start. The per-user file does not exist yet, so
    // the 2400 it gets at the end must come from here and not from the 9600 on the device.
    std::ofstream(dir.path / "NORVDIAL.CFG", std::ios::binary) << "1\r\n2400\r\n";
    TmuxSession t(dialer_command({"-Iab"}), dir.str(), {com1()});
    ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
    t.keys({"Escape"});
    EXPECT_EQ(t.wait_exit(), 0);
    // The speed written is the one the device had while the dialer ran.
    EXPECT_EQ(slurp(dir.path / "NDIALAB.CFG").substr(0, 9), "1\r\n2400\r\n");
}

TEST_F(NorvdialE2E, SerialConsoleSpeedsAreShownCycledAndKept) {
    // A console left at 115200 by another program, then one asked for with -S.
    ASSERT_TRUE(testing_pty::stty(modem.port_path, "115200"));
    struct Case {
        std::vector<std::string> args;
        std::string found, next; // shown at the start, and after Enter
    };
    // 921600 is the last speed, so Enter wraps round to 50. The second case also starts with the
    // 230400 that the first one saved, which -S has to override.
    const Case cases[] = {{{}, "115200", "230400"}, {{"-S921600"}, "921600", "50"}};
    for (const Case& c : cases) {
        TmuxSession t(dialer_command(c.args), dir.str(), {com1()});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
        t.type("m");
        ASSERT_TRUE(t.wait_for("Speed (Baud Rate)       : " + c.found)) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.wait_for("Speed (Baud Rate)       : " + c.next)) << t.screen();
        std::string stty = e2e::run_program({"stty", "-F", modem.port_path});
        EXPECT_NE(stty.find("speed " + c.next + " baud"), std::string::npos) << stty;
        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program"));
        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 0);
        // Three characters for "1\r\n", the speed and two for its line end: 7 for "50", 11 for
        // "230400".
        EXPECT_EQ(slurp(dir.path / "NORVDIAL.CFG").substr(0, 5 + c.next.size()),
                  "1\r\n" + c.next + "\r\n");
    }
}

TEST_F(NorvdialE2E, ConfigurationThatCannotBeSavedIsSaidOnTheNormalScreen) {
    const std::string old_file = "1\r\n2400\r\n";
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string shell; // how the program is started
        bool linked;       // NORVDIAL.CFG leads to the FIFO, else it is old_file
        std::string said;
    };
    // An ignored signal stays ignored across exec. Without the trap, SIGXFSZ would kill the dialer
    // at its first write; with it the write fails with "File too large", which can be reported.
    const Case cases[] = {
        {"exec \"$0\"", true, "NORVDIAL.CFG not saved: it leads to pipe, a FIFO, not a file"},
        // A disk that takes nothing more: no file may grow past 0 blocks.
        {"trap '' XFSZ; ulimit -f 0; exec \"$0\"", false, "NORVDIAL.CFG not saved: File too large"},
    };
    for (const Case& c : cases) {
        // Removes the link of the first case, not the FIFO it leads to, which is looked at again
        // after the loop.
        std::filesystem::remove(dir.path / "NORVDIAL.CFG");
        if (c.linked)
            std::filesystem::create_symlink("pipe", dir.path / "NORVDIAL.CFG");
        else
            std::ofstream(dir.path / "NORVDIAL.CFG", std::ios::binary) << old_file;
        // With sh -c the next argument becomes $0, so the script starts norvdial without quoting
        // its path. exec puts it in the shell's place, and the status seen is the dialer's own.
        TmuxSession t({"sh", "-c", c.shell, norvdial()}, dir.str(), {com1()});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 4);
        std::string shown = output_with_history(t);
        EXPECT_NE(shown.find("norvdial: " + c.said + "\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Esc - Hang Up"), std::string::npos) << "said after the screen";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.path / "pipe"));
    // The loop ends with the case of the plain file, so this shows that a save that failed left
    // the old contents whole.
    EXPECT_EQ(slurp(dir.path / "NORVDIAL.CFG"), old_file);
}

TEST_F(NorvdialE2E, AFifoPlantedAsThePortsLockMakesItUnavailableAtOnce) {
    const std::string lock = lock_file();
    // Opening a FIFO to read waits until someone writes, so a dialer that simply opened the lock
    // would hang here and not end.
    ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0) << lock;
    TmuxSession t(dialer_command(), dir.str(), {com1()});
    int status = t.wait_exit();
    // Wrapped lines joined: the reason is longer than the terminal is wide.
    std::string shown = t.tmux({"capture-pane", "-p", "-J", "-t", "t", "-S", "-"});
    // Noted before the removal, which is done by hand because the lock lies outside the test's
    // temporary folder.
    bool still_fifo = std::filesystem::is_fifo(lock);
    std::filesystem::remove(lock);
    EXPECT_EQ(status, 2) << shown;
    EXPECT_NE(shown.find(" ERROR: COM1 Not Available\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("in use by something that is not a lock (" + lock + ")"),
              std::string::npos)
        << shown;
    EXPECT_TRUE(still_fifo);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "NORVDIAL.CFG"));
}
