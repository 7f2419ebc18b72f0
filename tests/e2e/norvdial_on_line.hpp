// norvdial in tmux with COM1 on a socat serial line, for the transfer
// tests: a far folder for the peer, the terminal reached from the command
// menu, and the way out.
#pragma once

#include "support/pty_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class NorvdialOnLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(line.start("e2eline"));
        std::filesystem::create_directory(far_dir);
    }

    // norvdial in the test's folder with the options and environment given,
    // in its terminal.
    std::unique_ptr<e2e::TmuxSession> start_terminal(std::vector<std::string> options = {},
                                                     std::vector<std::string> env = {}) {
        std::vector<std::string> command = {e2e::program_path("norvdial")};
        command.insert(command.end(), options.begin(), options.end());
        env.push_back("NORVDIAL_COM1=" + line.port_path);
        env.push_back("NORVDIAL_COM2=" + dir.str() + "/ttyNONE");
        auto t = std::make_unique<e2e::TmuxSession>(command, dir.str(), env);
        EXPECT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
        t->type("t");
        EXPECT_TRUE(t->wait_for("Terminal Mode Commands")) << t->screen();
        return t;
    }
    void leave(e2e::TmuxSession& t) {
        t.keys({"F10"});
        ASSERT_TRUE(t.wait_for("Esc - Hang Up Modem & Exit Program")) << t.screen();
        t.keys({"Escape"});
        EXPECT_EQ(t.wait_exit(), 0);
    }

    testing_pty::PtyPeer line;
    e2e::TempDir dir;
    std::filesystem::path far_dir = dir.path / "far";
};
