// ZModem and YModem from the terminal as a user runs them: bash on the far
// end of a socat serial line, `sz` there arriving by itself in the download
// folder, `rz` there and Shift-F3, `sb` there and Shift-F4, Esc half way.
#include "support/pty_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class NorvdialZmodem : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(line.start("e2ezmodem"));
        std::filesystem::create_directory(far_dir);
        std::filesystem::create_directory(downloads);
        // bash on the far end, in its folder, as a serial console gives one.
        shell = testing_pty::spawn_program(
            {"socat", "OPEN:" + line.peer_path + ",raw,echo=0",
             "EXEC:bash --norc --noprofile -i,pty,stderr,setsid,ctty,sane"},
            far_dir.string());
        ASSERT_GT(shell, 0);
    }
    void TearDown() override {
        if (shell > 0) {
            ::kill(shell, SIGKILL);
            ::waitpid(shell, nullptr, 0);
        }
    }

    // norvdial in its terminal.
    std::unique_ptr<TmuxSession> start_terminal() {
        auto t = std::make_unique<TmuxSession>(
            std::vector<std::string>{e2e::program_path("norvdial"), "-Z"}, dir.str(),
            std::vector<std::string>{"NORVDIAL_COM1=" + line.port_path,
                                     "NORVDIAL_COM2=" + dir.str() + "/ttyNONE",
                                     "NORVDIAL_DOWNLOADS=" + downloads.string()});
        EXPECT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
        t->type("t");
        EXPECT_TRUE(t->wait_for("Terminal Mode Commands")) << t->screen();
        return t;
    }
    // A command line typed to the far shell.
    void far_command(TmuxSession& t, const std::string& command) {
        t.type(command);
        t.keys({"Enter"});
    }
    void leave(TmuxSession& t) {
        t.keys({"F10"});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 0);
    }

    testing_pty::PtyPeer line;
    TempDir dir;
    std::filesystem::path far_dir = dir.path / "far";
    std::filesystem::path downloads = dir.path / "downloads";
    pid_t shell = -1;
};

} // namespace

TEST_F(NorvdialZmodem, SzOnTheFarEndArrivesByItselfInTheDownloadFolder) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"one.bin", random_bytes(300000, 1)}, {"two.txt", "hello\n"}, {"three.bin", ""}};
    for (auto& [name, data] : files)
        write_file(far_dir / name, data);
    write_file(downloads / "two.txt", "mine");
    auto t = start_terminal();
    far_command(*t, "sz one.bin two.txt three.bin");
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Transfer complete.", 30000)) << t->screen();
    EXPECT_NE(t->screen().find("<< one.bin 300000 bytes  received"), std::string::npos)
        << t->screen();
    EXPECT_NE(t->screen().find("<< two.txt 6 bytes  received as two.txt.1"), std::string::npos)
        << t->screen();
    EXPECT_EQ(slurp(downloads / "one.bin"), files[0].second);
    EXPECT_EQ(slurp(downloads / "two.txt.1"), files[1].second);
    EXPECT_EQ(slurp(downloads / "two.txt"), "mine");
    EXPECT_TRUE(std::filesystem::exists(downloads / "three.bin"));
    EXPECT_TRUE(t->wait_for("Terminal (F2 Zoom)")) << t->line(24);
    // The terminal goes on: the far shell answers.
    far_command(*t, "echo done-$((6*7))");
    EXPECT_TRUE(t->wait_for("done-42")) << t->screen();
    leave(*t);
}

TEST_F(NorvdialZmodem, ShiftF3SendsFilesToRzAndShiftF4ReceivesFromSb) {
    write_file(dir.path / "up1.bin", random_bytes(200000, 2));
    write_file(dir.path / "up2.bin", random_bytes(5000, 3));
    write_file(far_dir / "y.bin", random_bytes(40000, 4));
    auto t = start_terminal();
    far_command(*t, "mkdir got; cd got; rz");
    ASSERT_TRUE(t->wait_for("rz waiting to receive.")) << t->screen();
    t->keys({"S-F3"});
    ASSERT_TRUE(t->wait_for(">> Files to send (wildcards allowed):")) << t->screen();
    EXPECT_NE(t->line(24).find("Terminal Send Files"), std::string::npos) << t->line(24);
    t->type("up*.bin");
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for("Send With")) << t->screen();
    t->keys({"Enter"}); // ZModem, the first item
    ASSERT_TRUE(t->wait_for(">> *** Ending Transfer.  Transfer complete.", 30000)) << t->screen();
    EXPECT_NE(t->screen().find(">> up1.bin 200000 bytes  sent"), std::string::npos) << t->screen();
    EXPECT_EQ(slurp(far_dir / "got" / "up1.bin"), slurp(dir.path / "up1.bin"));
    EXPECT_EQ(slurp(far_dir / "got" / "up2.bin"), slurp(dir.path / "up2.bin"));

    far_command(*t, "cd ..; sb y.bin");
    // The receiver asks every few seconds until sb answers, whichever
    // starts first.
    t->keys({"S-F4"});
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Transfer complete.", 60000)) << t->screen();
    EXPECT_EQ(slurp(downloads / "y.bin"), slurp(far_dir / "y.bin"));
    leave(*t);
}

TEST_F(NorvdialZmodem, EscHalfWayCancelsAndTheSameFileLaterResumes) {
    std::string data = random_bytes(30000000, 5);
    write_file(far_dir / "big.bin", data);
    auto t = start_terminal();
    far_command(*t, "sz big.bin");
    ASSERT_TRUE(t->wait_for("<< big.bin", 30000)) << t->screen();
    t->keys({"Escape"});
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Terminated by user.", 30000)) << t->screen();
    EXPECT_NE(t->screen().find("broken off, kept to resume"), std::string::npos) << t->screen();
    EXPECT_TRUE(t->wait_for("Terminal (F2 Zoom)")) << t->line(24);
    EXPECT_FALSE(std::filesystem::exists(downloads / "big.bin"));
    // The far end's sz has been told to stop: the shell answers again.
    far_command(*t, "echo back-$((6*7))");
    ASSERT_TRUE(t->wait_for("back-42", 20000)) << t->screen();

    far_command(*t, "sz big.bin");
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Transfer complete.", 60000)) << t->screen();
    EXPECT_NE(t->screen().find("<< big.bin 30000000 bytes  resumed, received"), std::string::npos)
        << t->screen();
    EXPECT_EQ(slurp(downloads / "big.bin"), data);
    EXPECT_TRUE(t->wait_for("Terminal (F2 Zoom)")) << t->line(24);
    leave(*t);
}
