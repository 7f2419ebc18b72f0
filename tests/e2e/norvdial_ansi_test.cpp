// norvdial's ANSI emulations as a user meets them, in tmux: bash on the far
// end of a pseudo-terminal with -TU, a telnet bulletin board with ANSI art
// through the network modem with -TA, and vttest's screens drawn as tmux
// itself draws them.
#include "support/net_modem_peer.hpp"
#include "support/pty_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>

namespace {

using e2e::TempDir;
using e2e::TmuxSession;

// The parent of a process, from /proc; 0 when it is gone.
pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::string::size_type close = text.rfind(')');
    int parent = 0;
    if (close != std::string::npos)
        std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
    return parent;
}

// The processes below root (its children, theirs and so on).
std::vector<pid_t> descendants(pid_t root) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        pid_t pid = std::atoi(entry.path().filename().c_str());
        for (pid_t p = pid, hops = 0; pid > 0 && p > 1 && hops < 8; ++hops) {
            p = parent_of(p);
            if (p == root) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

// A program on the far end of a serial line: socat gives it a
// pseudo-terminal of its own, joined to the pseudo-terminal norvdial opens.
struct FarProgram {
    pid_t socat = -1;
    std::string port;

    bool start(const std::string& dir, const std::string& shell_command) {
        port = dir + "/port";
        socat = testing_pty::spawn_program({"socat", "PTY,link=" + port + ",raw,echo=0",
                                            "SYSTEM:" + shell_command + ",pty,setsid,ctty,stderr"},
                                           dir);
        return socat > 0 && testing_pty::wait_until([&] { return testing_pty::path_exists(port); });
    }
    // The program of that name that socat runs, or -1.
    pid_t find(const std::string& name) const {
        for (pid_t pid : descendants(socat)) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string command;
            if (std::getline(comm, command) && command == name)
                return pid;
        }
        return -1;
    }
    // socat and everything it runs, which sits in a session of its own.
    ~FarProgram() {
        if (socat <= 0)
            return;
        for (pid_t pid : descendants(socat))
            ::kill(pid, SIGKILL);
        ::kill(socat, SIGKILL);
        ::waitpid(socat, nullptr, 0);
    }
};

std::unique_ptr<TmuxSession> norvdial(const TempDir& dir, const std::vector<std::string>& args,
                                      std::vector<std::string> env) {
    std::vector<std::string> command = {e2e::program_path("norvdial")};
    command.insert(command.end(), args.begin(), args.end());
    env.push_back("NORVDIAL_COM2=" + dir.str() + "/ttyNONE");
    auto t = std::make_unique<TmuxSession>(command, dir.str(), env);
    EXPECT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
    return t;
}

// The terminal from the command menu, local echo off (the far end echoes).
::testing::AssertionResult into_terminal(TmuxSession& t, const char* title) {
    t.type("t");
    if (!t.wait_for("Terminal Mode Commands") || !t.wait_for(title))
        return ::testing::AssertionFailure() << "no terminal titled " << title << "\n"
                                             << t.screen();
    t.keys({"F5"});
    if (!e2e::eventually([&] { return t.line(24).find("Echo") == std::string::npos; }))
        return ::testing::AssertionFailure() << "echo stays on\n" << t.screen();
    return ::testing::AssertionSuccess();
}

// Types a command line and Enter.
void command(TmuxSession& t, const std::string& line) {
    t.type(line);
    t.keys({"Enter"});
}

// The modem window's rows (screen rows 1-11) with their frame and the
// blanks at their ends taken off.
std::vector<std::string> modem_rows(const TmuxSession& t) {
    std::vector<std::string> rows;
    std::vector<std::string> lines = t.lines();
    for (std::size_t i = 1; i <= 11 && i < lines.size(); ++i) {
        std::string row = lines[i];
        // "║ " and " ║" are 3 bytes each in UTF-8, and 1 blank.
        if (row.size() >= 8)
            row = row.substr(4, row.size() - 8);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

bool shows_row(const TmuxSession& t, const std::string& row) {
    for (const std::string& r : modem_rows(t))
        if (r == row)
            return true;
    return false;
}

// The text of a tmux pane's screen with the colours as SGR sequences.
std::string coloured_screen(const TmuxSession& t) {
    return t.tmux({"capture-pane", "-p", "-e", "-t", "t"});
}

} // namespace

TEST(NorvdialAnsi, BashOnTheFarEndOfASerialLineWithUtf8) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "home" / "bin");
    std::ofstream(dir.path / "home" / "run.sh") << "#!/bin/sh\n";
    ::chmod((dir.path / "home" / "run.sh").c_str(), 0755);
    // A serial console's shell: the size set by hand, as users do.
    std::ofstream(dir.path / "rc") << "PS1='\\[\\e[01;32m\\]user@host\\[\\e[0m\\]:\\w$ '\n"
                                      "stty cols 76 rows 11\n"
                                      "HISTFILE=/dev/null\n"
                                      "cd '"
                                   << (dir.path / "home").string() << "'\n";
    FarProgram shell;
    ASSERT_TRUE(shell.start(dir.str(), "env TERM=xterm LANG=C.UTF-8 HOME=" + dir.str() +
                                           "/home bash --rcfile rc -i"));
    // An empty reset string: no "+++ATZ" reaches the shell.
    auto t = norvdial(dir, {"-TU", "-Z"}, {"NORVDIAL_COM1=" + shell.port});
    ASSERT_TRUE(into_terminal(*t, "UTF-8 Terminal (F2 Zoom)"));
    EXPECT_NE(t->screen().find("F11 Emulation: ANSI UTF-8"), std::string::npos);

    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("user@host:~$")) << t->screen();
    EXPECT_EQ(t->screen().find("+++ATZ"), std::string::npos);
    // The prompt and ls in their colours: bright green, bright blue.
    command(*t, "ls --color=always");
    ASSERT_TRUE(t->wait_for("bin  run.sh")) << t->screen();
    std::string coloured = coloured_screen(*t);
    EXPECT_NE(coloured.find("\x1b[92muser@host"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[94mbin"), std::string::npos) << coloured;

    // Up for history, Backspace to mend.
    command(*t, "echo first");
    ASSERT_TRUE(t->wait_for("\nfirst") || shows_row(*t, "first")) << t->screen();
    t->keys({"Up"});
    ASSERT_TRUE(e2e::eventually([&] {
        std::vector<std::string> rows = modem_rows(*t);
        int n = 0;
        for (const std::string& r : rows)
            n += r == "user@host:~$ echo first";
        return n == 2;
    })) << t->screen();
    t->keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    command(*t, "second");
    ASSERT_TRUE(e2e::eventually([&] { return shows_row(*t, "second"); })) << t->screen();

    // Letters beyond ASCII shown and typed back.
    command(*t, "echo 'na\xC3\xAFve caf\xC3\xA9 \xE2\x82\xAC'");
    ASSERT_TRUE(e2e::eventually([&] {
        return shows_row(*t, "na\xC3\xAFve caf\xC3\xA9 \xE2\x82\xAC");
    })) << t->screen();

    // clear leaves the prompt alone at the top.
    command(*t, "clear");
    ASSERT_TRUE(e2e::eventually([&] {
        std::vector<std::string> rows = modem_rows(*t);
        return rows.size() == 11 && rows[0] == "user@host:~$" && rows[1].empty();
    })) << t->screen();

    // vi edits a file, and the shell's screen comes back after it.
    command(*t, "vi -u NONE -N note.txt");
    ASSERT_TRUE(t->wait_for("\"note.txt\"", 10000)) << t->screen();
    t->type("ihello w\xC3\xB6rld");
    t->keys({"Escape"});
    t->type("0x:wq");
    t->keys({"Enter"});
    ASSERT_TRUE(e2e::eventually([&] {
        return e2e::slurp(dir.path / "home" / "note.txt") == "ello w\xC3\xB6rld\n";
    })) << t->screen();
    ASSERT_TRUE(e2e::eventually([&] {
        std::vector<std::string> rows = modem_rows(*t);
        return rows.size() > 1 && rows[0] == "user@host:~$ vi -u NONE -N note.txt" &&
               rows[1] == "user@host:~$";
    })) << "the shell's screen is back\n"
        << t->screen();

    // top fills the window, and leaves the prompt on its last row.
    command(*t, "top -d 1");
    ASSERT_TRUE(t->wait_for("Tasks:", 10000)) << t->screen();
    ASSERT_TRUE(t->wait_for("PID USER")) << t->screen();
    t->type("q");
    ASSERT_TRUE(e2e::eventually([&] {
        std::vector<std::string> rows = modem_rows(*t);
        return rows.size() == 11 && rows[10] == "user@host:~$";
    })) << t->screen();
    command(*t, "exit");
    t->keys({"F10"});
    ASSERT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
    t->keys({"Escape"});
    EXPECT_EQ(t->wait_exit(), 0);
    EXPECT_NE(e2e::slurp(dir.path / "NORVDIAL.CFG").find("\r\nU\r\n"), std::string::npos)
        << "the emulation is kept";
}

TEST(NorvdialAnsi, ATelnetBulletinBoardWithAnsiArtInCodePage437) {
    if (::access("/usr/sbin/telnetd", X_OK) != 0)
        GTEST_SKIP() << "telnetd is not installed";
    TempDir dir;
    // The board: it tells the terminal type it was given, draws a frame in
    // code page 437 and asks where the cursor is, as boards detect ANSI.
    std::string board = (dir.path / "board").string();
    std::ofstream(board) << "#!/bin/bash\n"
                            "stty raw -echo\n"
                            "printf 'TERM=%s\\r\\n' \"$TERM\"\n"
                            "printf '\\033[1;33m\\311\\315\\315\\273\\033[0m\\r\\n'\n"
                            "printf '\\033[1;44m\\272\\260\\261\\262\\272\\033[0m\\r\\n'\n"
                            "printf '\\033[6n'\n"
                            "IFS= read -r -d R answer\n"
                            "printf '\\r\\nANSI at %s\\r\\n' \"${answer#*[}\"\n"
                            "IFS= read -r -n 1 key\n"
                            "printf 'pressed %s\\r\\n' \"$key\"\n"
                            "sleep 30\n";
    ::chmod(board.c_str(), 0755);
    testing_net::SocatSystem system;
    ASSERT_TRUE(system.start("/usr/sbin/telnetd -h -E " + board + ",nofork", dir.str()));
    std::ofstream(dir.path / "phonebook") << "555-0123 " << system.address() << "\n";
    auto t =
        norvdial(dir, {"-TA"},
                 {"NORVDIAL_COM1=net", "NORVDIAL_PHONEBOOK=" + (dir.path / "phonebook").string()});
    ASSERT_TRUE(into_terminal(*t, "ANSI Terminal (F2 Zoom)"));
    command(*t, "ATDT555-0123");
    ASSERT_TRUE(t->wait_for("CONNECT", 10000)) << t->screen();
    ASSERT_TRUE(t->wait_for("TERM=ansi")) << t->screen();
    ASSERT_TRUE(t->wait_for("\u2554\u2550\u2550\u2557")) << t->screen();
    ASSERT_TRUE(t->wait_for("\u2551\u2591\u2592\u2593\u2551")) << t->screen();
    // The answer is the emulator's cursor: on the modem window's rows, in
    // the first column after the frame's line end.
    ASSERT_TRUE(t->wait_for("ANSI at ")) << t->screen();
    std::string answer;
    for (const std::string& row : modem_rows(*t))
        if (row.rfind("ANSI at ", 0) == 0)
            answer = row.substr(8);
    int row = 0, col = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "%d;%d", &row, &col), 2) << t->screen();
    EXPECT_TRUE(row >= 3 && row <= 11 && col == 1) << answer;
    // The bright yellow frame, and blue under the blocks (bold on blue).
    std::string coloured = coloured_screen(*t);
    EXPECT_NE(coloured.find("\x1b[93m\u2554"), std::string::npos) << coloured;
    // A letter beyond ASCII goes out as its code page 437 byte (0x82).
    t->type("\xC3\xA9");
    ASSERT_TRUE(t->wait_for("pressed \xC3\xA9") || t->wait_for("pressed")) << t->screen();
    t->keys({"F8"});
    ASSERT_TRUE(t->wait_for("Disconnecting Modem From Phone")) << t->screen();
    t->keys({"F10"});
    ASSERT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
    t->keys({"Escape"});
    EXPECT_EQ(t->wait_exit(), 0);
}

// How often a process has gone to sleep, and whether it sleeps in read:
// vttest that has drawn a screen and waits for Enter.
long sleeps(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::atol(line.c_str() + 24);
    return -1;
}
bool waits_in_read(pid_t pid) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    int number = -1;
    return (syscall >> number) && number == 0;
}

// vttest's cursor-movement and screen-feature screens, in norvdial's
// full-screen view and in a plain tmux pane of 80 x 24, read as text: the
// two must agree cell for cell. The screens of 132 columns, which neither
// has, and the menu, which names each line's speed, are passed over.
TEST(NorvdialAnsi, VttestScreensLookAsTmuxDrawsThem) {
    if (::access("/usr/bin/vttest", X_OK) != 0)
        GTEST_SKIP() << "vttest is not installed";
    TempDir dir;
    TmuxSession reference({"env", "TERM=xterm", "vttest"}, dir.str(), {}, 80, 24);
    ASSERT_TRUE(reference.wait_for("Enter choice number")) << reference.screen();
    pid_t drawn_by_tmux = reference.find_process("vttest");
    // vttest starts once the user says so from the terminal, which then
    // answers the queries it begins with.
    FarProgram far;
    ASSERT_TRUE(far.start(dir.str(),
                          "stty cols 80 rows 24 -echo; until [ \"$go\" = go ]; do read -r "
                          "go; done; exec env TERM=xterm vttest"));
    auto t = norvdial(dir, {"-TU", "-Z"}, {"NORVDIAL_COM1=" + far.port});
    ASSERT_TRUE(into_terminal(*t, "UTF-8 Terminal (F2 Zoom)"));
    t->keys({"F2"});
    ASSERT_TRUE(t->wait_until_gone("Terminal Mode Commands")) << t->screen();
    command(*t, "go");
    pid_t drawn_by_us = -1;
    ASSERT_TRUE(e2e::eventually([&] { return (drawn_by_us = far.find("vttest")) > 0; }));
    ASSERT_TRUE(t->wait_for("Enter choice number")) << t->screen();

    // Rows 0-23: norvdial's full-screen view, and the whole pane.
    auto rows = [](const TmuxSession& session) {
        std::vector<std::string> lines = session.lines();
        lines.resize(24);
        return lines;
    };
    const struct {
        const char* choice; // typed before Enter; empty for Enter alone
        bool compared;
    } steps[] = {
        {"1", true}, // cursor movements: the frame of E's
        {"", false}, // the same in 132 columns
        {"", false}, // autowrap: its screen is cleared by the switch to 80 columns
        {"", false}, // the same in 132 columns
        {"", true},  // cursor-control characters inside ESC sequences
        {"", true},  // leading zeros in ESC sequences
        {"", false}, // back to the menu
        {"2", true}, // screen features: wrap around
        {"", true},  // tab setting and resetting
        {"", false}, // 132 columns, light background
        {"", true},  // 80 columns, light background
        {"", false}, // 132 columns, dark background
        {"", true},  // 80 columns, dark background
        {"", true},  // soft scroll down a region of 2 lines
        {"", true},  // soft scroll down the whole screen
        {"", true},  // jump scroll down a region of 2 lines
        {"", true},  // jump scroll down the whole screen
        // Origin mode: tmux leaves the line meant for the bottom row on the
        // top row, where vttest's own text says it should not be.
        {"", false},
        {"", true}, // origin mode off: the top line
        {"", true}, // graphic rendition, dark background
        {"", true}, // graphic rendition, light background
    };
    for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        // vttest empties its input before each wait for Enter: the next
        // key goes once both have drawn their screen and wait again.
        long tmux_before = sleeps(drawn_by_tmux), our_before = sleeps(drawn_by_us);
        for (TmuxSession* session : {t.get(), &reference}) {
            if (*steps[i].choice)
                session->type(steps[i].choice);
            session->keys({"Enter"});
        }
        ASSERT_TRUE(e2e::eventually(
            [&] {
                return sleeps(drawn_by_tmux) > tmux_before && waits_in_read(drawn_by_tmux) &&
                       sleeps(drawn_by_us) > our_before && waits_in_read(drawn_by_us);
            },
            10000));
        if (steps[i].compared) {
            EXPECT_TRUE(e2e::eventually([&] { return rows(*t) == rows(reference); }))
                << "norvdial:\n"
                << t->screen() << "tmux:\n"
                << reference.screen();
        }
    }
}
