// XModem from the terminal as a user runs it: F3 and F4 in tmux, with lrzsz
// on the far end of a socat serial line.
#include "support/pty_peer.hpp"
#include "tmux_session.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

using testing_pty::LrzszPeer;

std::string random_bytes(std::size_t size) {
    std::mt19937 generator(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

using testing_support::write_file;

class NorvdialXmodem : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(line.start("e2exmodem"));
        std::filesystem::create_directory(far_dir);
    }

    // norvdial in the test's folder, in its terminal, with what it sent to
    // the modem at its start taken off the line.
    std::unique_ptr<TmuxSession> start_terminal() {
        auto t = std::make_unique<TmuxSession>(
            std::vector<std::string>{e2e::program_path("norvdial")}, dir.str(),
            std::vector<std::string>{"NORVDIAL_COM1=" + line.port_path,
                                     "NORVDIAL_COM2=" + dir.str() + "/ttyNONE"});
        EXPECT_TRUE(t->wait_for("Esc - Hang Up Modem & Exit Program")) << t->screen();
        t->type("t");
        EXPECT_TRUE(t->wait_for("Terminal Mode Commands")) << t->screen();
        line.receive(1 << 20, 300, 2000);
        return t;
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
};

} // namespace

TEST_F(NorvdialXmodem, F3SendsAFileToRxWithCrc) {
    std::string data = random_bytes(3000);
    write_file(dir.path / "SEND.BIN", data);
    auto t = start_terminal();
    t->keys({"F3"});
    ASSERT_TRUE(t->wait_for(">> Please Input file name to transmit:")) << t->screen();
    EXPECT_NE(t->line(24).find("Terminal XModem Send"), std::string::npos) << t->line(24);
    t->type("SEND.BIN");
    t->keys({"Enter"});
    ASSERT_TRUE(t->wait_for(">> File SEND.BIN: 3.0K - 24 blocks")) << t->screen();
    LrzszPeer rx;
    ASSERT_TRUE(rx.start({"rx", "-c", "GOT.BIN"}, line.peer_path, far_dir.string()));
    ASSERT_TRUE(t->wait_for("File successfully transferred", 30000)) << t->screen();
    EXPECT_NE(t->screen().find(">> Sending file SEND.BIN using CRC. Press Escape to cancel."),
              std::string::npos)
        << t->screen();
    EXPECT_NE(t->screen().find(">> Sending Block #:   24"), std::string::npos) << t->screen();
    ASSERT_TRUE(rx.wait_exit());
    EXPECT_EQ(rx.status, 0) << slurp(rx.log);
    // XModem pads the last block to its 128 bytes.
    std::string got = slurp(far_dir / "GOT.BIN");
    ASSERT_EQ(got.size(), 24u * 128);
    EXPECT_EQ(got.substr(0, data.size()), data);
    EXPECT_TRUE(t->wait_for("Terminal (F2 Zoom)")) << t->line(24);
    leave(*t);
}

TEST_F(NorvdialXmodem, EscInTheMiddleOfAReceiveCancelsAndDeletesThePartialFile) {
    write_file(far_dir / "BIG.BIN", random_bytes(2000000));
    auto t = start_terminal();
    t->keys({"F4"});
    ASSERT_TRUE(t->wait_for("<< Please Input file name to receive:")) << t->screen();
    EXPECT_NE(t->line(24).find("Terminal XModem Recv"), std::string::npos) << t->line(24);
    t->type("PART.BIN");
    t->keys({"Enter"});
    LrzszPeer sx;
    ASSERT_TRUE(sx.start({"sx", "BIG.BIN"}, line.peer_path, far_dir.string()));
    ASSERT_TRUE(t->wait_for("<< Receiving file PART.BIN using CRC.", 30000)) << t->screen();
    t->keys({"Escape"});
    ASSERT_TRUE(t->wait_for("<< *** Ending Transfer.  Terminated by user.", 30000)) << t->screen();
    // The CANs stop the sender at once.
    ASSERT_TRUE(sx.wait_exit());
    EXPECT_NE(slurp(sx.log).find("Cancelled"), std::string::npos) << slurp(sx.log);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "PART.BIN"));
    EXPECT_TRUE(t->wait_for("Terminal (F2 Zoom)")) << t->line(24);
    leave(*t);
}
