// XModem from the terminal as a user runs it: F3 and F4 in tmux, with lrzsz
// on the far end of a socat serial line.
#include "norvdial_on_line.hpp"
#include "transfer_files.hpp"

#include <gtest/gtest.h>

namespace {

using e2e::random_bytes;
using e2e::slurp;
using e2e::TmuxSession;
using e2e::write_file;

using testing_pty::LrzszPeer;

class NorvdialXmodem : public NorvdialOnLine {
  protected:
    // With what it sent to the modem at its start taken off the line.
    std::unique_ptr<TmuxSession> start_terminal() {
        auto t = NorvdialOnLine::start_terminal();
        line.receive(1 << 20, 300, 2000);
        return t;
    }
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
