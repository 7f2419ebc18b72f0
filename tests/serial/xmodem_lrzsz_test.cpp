// Transfers against lrzsz's sx and rx over a real pseudo-terminal line.
#include "serial/xmodem_fixture.hpp"

using namespace xmodem_testing;

namespace {

constexpr std::size_t sizes[] = {0, 1, 128, 129, 40000, 1100000};

} // namespace

class XmodemPeers : public XmodemLine {
  protected:
    // Starts sx on the file (in the peer's folder) and waits until it is
    // ready for the receiver's start request.
    void start_sx(const std::string& name, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"sx"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(name);
        ASSERT_TRUE(peer.start(args, device(), peer_dir));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read_whole(peer.log).find("receive command now") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // rx is started once the sender awaits its first request, so that no
    // request is lost to the sender's emptying of the line.
    void start_rx_when_awaited(const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> args = {"rx"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(name);
        con().on_awaiting = [this, args] { peer.start(args, device(), peer_dir); };
    }
    // Where the peer talks: the line itself, or the relay's far side.
    std::string device() const { return relayed ? far.port_path : line.peer_path; }
    void use_relay(RelayFaults faults, bool program_sends) {
        ASSERT_TRUE(far.start("xmodemfar"));
        relayed = true;
        if (program_sends)
            relay.start(line.peer_fd, far.peer_fd, faults);
        else
            relay.start(far.peer_fd, line.peer_fd, faults);
    }
    void TearDown() override {
        relay.stop();
        peer.stop();
        XmodemLine::TearDown();
    }

    LrzszPeer peer;
    testing_pty::PtyPeer far;
    XmodemRelay relay;
    bool relayed = false;
};

TEST_F(XmodemPeers, ReceivesFilesOfEverySizeFromSxInCrcMode) {
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string name = "F" + std::to_string(size) + ".BIN";
        std::string data = random_bytes(size, static_cast<unsigned>(size));
        write_file(in_peer(name), data);
        reset_console();
        start_sx(name);
        receive(name);
        EXPECT_EQ(ending(), "File successfully transferred");
        EXPECT_TRUE(delivered(read_whole(in_work(name)), data));
        EXPECT_EQ(printed("using CRC"), size > 0);
        EXPECT_TRUE(peer.wait_exit());
        EXPECT_EQ(con().line_control_seen, serial::format_none_8);
        expect_line_restored();
        EXPECT_EQ(con().mode, 0);
    }
}

TEST_F(XmodemPeers, SendsFilesOfEverySizeToRxInCrcMode) {
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::string name = "S" + std::to_string(size) + ".BIN";
        std::string data = random_bytes(size, static_cast<unsigned>(size) + 7);
        write_file(in_work(name), data);
        reset_console();
        start_rx_when_awaited(name, {"-c"});
        send(name);
        EXPECT_EQ(ending(), "File successfully transferred");
        ASSERT_TRUE(peer.wait_exit());
        EXPECT_NE(read_whole(peer.log).find("Transfer complete"), std::string::npos);
        EXPECT_EQ(read_whole(in_peer(name)), padded(data));
        EXPECT_EQ(printed("Sending file"), size > 0);
        EXPECT_EQ(con().line_control_seen, serial::format_none_8);
        expect_line_restored();
    }
}
