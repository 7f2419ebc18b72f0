// peltar as a user meets it: a real terminal (tmux), real keys.
#include "peltar_session.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

std::string peltar() {
    return e2e::program_path("peltar");
}

// Runs peltar between two snapshots of the terminal's settings.
std::vector<std::string> between_stty_snapshots(const std::string& args) {
    return {"sh", "-c", "stty -g > before; " + peltar() + " " + args + "; stty -g > after"};
}

TEST(PeltarE2E, StartsOnTheLabelScreenAndExitsWithStatusZero) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str());
    ASSERT_TRUE(t.wait_for("Main Menu"));
    EXPECT_NE(t.line(1).find("L a b e l   P r i n t i n g   P r o g r a m"), std::string::npos);
    EXPECT_EQ(t.line(0).substr(0, 9), "\u2554\u2550\u2550");
    EXPECT_NE(t.line(2).find("\u2560"), std::string::npos);
    EXPECT_NE(t.line(3).find("Printer Destination: LPT1"), std::string::npos);
    EXPECT_NE(t.line(24).find("Esc=Exit      Version 1.0 - 08/11/89      F1=Help"),
              std::string::npos);
    EXPECT_NE(t.line(23).find("Enter the name of the word processing file to use"),
              std::string::npos);
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Exit - Are You Sure (Y/N)? N"));
    t.type("y");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(PeltarE2E, HomeAndEndMoveTheMenuBarWithXtermsDescriptionInsideTmux) {
    // That description lists ESC O H and ESC O F; tmux sends ESC [ 1 ~ and
    // ESC [ 4 ~.
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str(), {"TERM=xterm-256color"});
    ASSERT_TRUE(t.wait_for("Enter the name of the word processing file to use"));
    t.keys({"End"});
    EXPECT_TRUE(t.wait_for("Change colors, save setups, & other utility functions")) << t.screen();
    t.keys({"Home"});
    EXPECT_TRUE(t.wait_for("Return to your operating system prompt")) << t.screen();
    EXPECT_EQ(quit_peltar(t), 0);
}

TEST(PeltarE2E, WithoutAModeLetterAsksForOneAndEndsWithStatusOne) {
    TempDir dir;
    TmuxSession t({peltar()}, dir.str());
    ASSERT_TRUE(t.wait_for("Option must be L or E"));
    EXPECT_NE(t.line(24).find("Press Enter To Continue..."), std::string::npos);
    t.keys({"Enter"});
    EXPECT_EQ(t.wait_exit(), 1);
}

TEST(PeltarE2E, GivesTheTerminalBackAsItFoundIt) {
    TempDir dir;
    TmuxSession t(between_stty_snapshots("E"), dir.str());
    ASSERT_TRUE(t.wait_for("Main Menu"));
    EXPECT_EQ(quit_peltar(t), 0);
    EXPECT_FALSE(slurp(dir.path / "before").empty());
    EXPECT_EQ(slurp(dir.path / "before"), slurp(dir.path / "after"));
}

TEST(PeltarE2E, GivesTheTerminalBackWhenKilled) {
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
        TempDir dir;
        TmuxSession t(between_stty_snapshots("L"), dir.str());
        ASSERT_TRUE(t.wait_for("Main Menu"));
        int pid = t.find_process("peltar");
        ASSERT_GT(pid, 0);
        kill(pid, sig);
        t.wait_exit();
        EXPECT_EQ(slurp(dir.path / "before"), slurp(dir.path / "after")) << "signal " << sig;
        EXPECT_EQ(t.screen().find("Main Menu"), std::string::npos) << "signal " << sig;
    }
}

TEST(PeltarE2E, KeysTheMenuDoesNotUseChangeNothing) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str());
    ASSERT_TRUE(t.wait_for("Main Menu"));
    std::string before = t.screen();
    t.keys({"F5", "PPage", "Left", "F12", "Right"});
    t.type("\x1b[99~"); // a sequence no terminal description knows
    t.type("#");
    // A key that does something proves the others were read and dropped.
    t.keys({"Down"});
    ASSERT_TRUE(t.wait_for("Examine data file and move through records"));
    t.keys({"Up"});
    ASSERT_TRUE(t.wait_for("Enter the name of the word processing file"));
    EXPECT_EQ(t.screen(), before);
}

TEST(PeltarE2E, TooSmallATerminalShowsANoticeUntilEnlarged) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str(), {}, 70, 20);
    ASSERT_TRUE(t.wait_for("at least 80x25"));
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for("Main Menu"));
    EXPECT_EQ(t.screen().find("at least 80x25"), std::string::npos);
    t.resize(100, 30);
    t.keys({"Down"});
    ASSERT_TRUE(t.wait_for("Examine data file"));
    EXPECT_NE(t.line(1).find("L a b e l"), std::string::npos);
}

TEST(PeltarE2E, KeysTypedWhileTheNoticeShowsWaitUntilTheScreenFits) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str(), {}, 20, 10);
    // The notice is read whole in a window this narrow.
    ASSERT_TRUE(t.wait_for("window at least"));
    EXPECT_NE(t.line(0).find("Please make this"), std::string::npos);
    EXPECT_NE(t.line(2).find("80x25"), std::string::npos);
    t.keys({"Down"});
    t.resize(80, 25);
    // The Down typed under the notice moves the bar once the menu shows.
    EXPECT_TRUE(t.wait_for("Examine data file"));
}

TEST(PeltarE2E, ATerminalThatCannotPlaceTheCursorIsRefused) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str(), {"TERM=dumb"});
    EXPECT_EQ(t.wait_exit(), 1);
    std::string shown = t.tmux({"capture-pane", "-p", "-t", "t", "-S", "-"});
    EXPECT_NE(shown.find("peltar: this terminal's type is not known"), std::string::npos) << shown;
}

TEST(PeltarE2E, ShowsTheColoursOfAColourDisplay) {
    TempDir dir;
    TmuxSession t({peltar(), "L"}, dir.str());
    ASSERT_TRUE(t.wait_for("Main Menu"));
    std::string styled = t.tmux({"capture-pane", "-p", "-e", "-t", "t"});
    // Blue background everywhere, white on red for the bar.
    EXPECT_NE(styled.find("44m"), std::string::npos);
    EXPECT_NE(styled.find("41m"), std::string::npos);
}

TEST(PeltarE2E, F1ShowsTheScreensHelpFromAnyFolderAndGivesTheScreenBack) {
    TempDir dir; // no help library here: the one beside the program serves
    TmuxSession t({peltar(), "L"}, dir.str());
    ASSERT_TRUE(t.wait_for("Main Menu"));
    std::vector<std::string> before = t.lines();
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Main Menu - Label Printing"));
    EXPECT_TRUE(t.wait_for("Exits Help"));
    t.keys({"PageDown"});
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Exits Help"));
    // The menu comes back with its bar on the first item; the rest of the
    // screen is as it was.
    ASSERT_TRUE(t.wait_for("Return to your operating system prompt"));
    std::vector<std::string> after = t.lines();
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(after[row], before[row]) << "row " << row;
    // The exit question's field has its own topic.
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("Are You Sure"));
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Exits Help"));
    EXPECT_NE(t.screen().find("EXIT"), std::string::npos);
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Exits Help"));
    t.type("y");
    EXPECT_EQ(t.wait_exit(), 0);
    int leftovers = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path))
        leftovers += entry.path().filename().string().rfind("TMP", 0) == 0;
    EXPECT_EQ(leftovers, 0);
}

} // namespace
