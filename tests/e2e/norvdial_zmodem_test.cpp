// ZModem and YModem from the terminal as a user runs them: bash on the far
// end of a socat serial line, `sz` there arriving by itself in the download
// folder, `rz` there and Shift-F3, `sb` there and Shift-F4, Esc half way.
#include "norvdial_on_line.hpp"
#include "transfer_files.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

namespace {

using e2e::random_bytes;
using e2e::slurp;
using e2e::TmuxSession;
using e2e::write_file;

class NorvdialZmodem : public NorvdialOnLine {
  protected:
    void SetUp() override {
        NorvdialOnLine::SetUp();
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
    // norvdial in its terminal, no modem reset sent to the shell, received
    // files into downloads.
    std::unique_ptr<TmuxSession> start_terminal() {
        return NorvdialOnLine::start_terminal({"-Z"}, {"NORVDIAL_DOWNLOADS=" + downloads.string()});
    }
    // A command line typed to the far shell.
    void far_command(TmuxSession& t, const std::string& command) {
        t.type(command);
        t.keys({"Enter"});
    }

    std::filesystem::path downloads = dir.path / "downloads";
    pid_t shell = -1;
};

} // namespace

TEST_F(NorvdialZmodem, SzOnTheFarEndArrivesByItselfInTheDownloadFolder) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"one.bin", random_bytes(300000, 1)},
        {"two.txt", "hello\n"},
        {"three.bin", ""},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA-x.txt",
         "x"}}; // "Łódź-x.txt"
    for (auto& [name, data] : files)
        write_file(far_dir / name, data);
    write_file(downloads / "two.txt", "mine");
    auto t = start_terminal();
    far_command(*t, "sz one.bin two.txt three.bin *-x.txt");
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Transfer complete.", 30000)) << t->screen();
    EXPECT_NE(t->screen().find("<< one.bin 300000 bytes  received"), std::string::npos)
        << t->screen();
    EXPECT_NE(t->screen().find("<< two.txt 6 bytes  received as two.txt.1"), std::string::npos)
        << t->screen();
    // The window shows the name in its code page, "?" for what it lacks.
    EXPECT_NE(t->screen().find("<< ?\xC3\xB3"
                               "d?-x.txt 1 bytes  received"),
              std::string::npos)
        << t->screen();
    EXPECT_EQ(slurp(downloads / files[3].first), "x");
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
