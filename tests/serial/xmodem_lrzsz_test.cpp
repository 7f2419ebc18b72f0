// Transfers against lrzsz's sx and rx over a real pseudo-terminal line.
#include "serial/xmodem_fixture.hpp"

#include <memory>

using namespace xmodem_testing;

namespace {

// Runs the program's XModem receive and send against the real sx and rx and compares the file that
// arrives with the one that left. The program's side runs in the test's thread and lrzsz in a
// process of its own; in the relayed tests a further thread joins two pseudo-terminals and spoils
// the traffic once. sx must be ready before receive() is called, while rx is launched from inside
// send(). The sizes give no block, a part block, a full one, two blocks for 129 bytes, and 313 and
// 8594 blocks, where the one-byte block number wraps.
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
        // sx writes this prompt to its log when it is ready; a request sent earlier could be
        // missed and would change the timing or the mode of the transfer.
        ASSERT_TRUE(testing_pty::wait_until(
            [this] {
                return read_whole(peer.log).find("receive command now") != std::string::npos;
            },
            10000))
            << "sx did not get ready: " << read_whole(peer.log);
    }
    // rx is started once the sender awaits its first request, so that no
    // request is lost to the sender's emptying of the line.
    void start_rx_when_awaited(const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> args = {"rx"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(name);
        // fake_print runs this once, from within send(), when the awaiting text is printed. Call
        // this helper after reset_console(), which clears on_awaiting, and before send(). The
        // arguments are copied because the lambda runs after this function has returned.
        con().on_awaiting = [this, args] { peer.start(args, device(), peer_dir); };
    }
    // Where the peer talks: the line itself, or the relay's far side.
    std::string device() const { return relayed ? far->port_path : line.peer_path; }
    // A fresh far line each time: socat ends a line once a peer has closed it.
    void use_relay(RelayFaults faults, bool program_sends) {
        // The old relay thread must be gone before its flags are cleared and its far line
        // replaced. packets_seen has to return to 0 because the relay picks the packet size, 133
        // or 132, from the requests it sees before the first packet.
        relay.stop();
        relay.stopping = false;
        relay.packets_seen = 0;
        relay.corrupted = relay.dropped = relay.repeated = relay.noise_sent = 0;
        far = std::make_unique<testing_pty::PtyPeer>();
        ASSERT_TRUE(far->start("xmodemfar"));
        relayed = true;
        // The relay takes the sending side first. lrzsz opens far's port, so the program is
        // reached through line.peer_fd and lrzsz through far->peer_fd, whichever of them sends.
        // Call this before starting the peer, since device() depends on relayed.
        if (program_sends)
            relay.start(line.peer_fd, far->peer_fd, faults);
        else
            relay.start(far->peer_fd, line.peer_fd, faults);
    }
    void TearDown() override {
        // The relay goes first because its thread still uses the descriptors of both lines.
        relay.stop();
        peer.stop();
        XmodemLine::TearDown();
    }

    LrzszPeer peer;
    std::unique_ptr<testing_pty::PtyPeer> far;
    // Declared after far so that it is destroyed first: its destructor stops the thread before
    // far's descriptors go away.
    XmodemRelay relay;
    bool relayed = false;
};

// Plain 128-byte blocks and, with -k, 1024-byte blocks (STX) mixed with
// 128-byte ones for the file's end.
TEST_F(XmodemPeers, ReceivesFilesOfEverySizeFromSxInCrcMode) {
    for (const char* blocks : {"", "-k"})
        for (std::size_t size : sizes) {
            SCOPED_TRACE(std::string(blocks) + " " + std::to_string(size));
            // The option is part of the name, as in F128-k.BIN, so the second round does not meet
            // files of the first and get its name refused.
            std::string name = "F" + std::to_string(size) + blocks + ".BIN";
            std::string data = random_bytes(size, static_cast<unsigned>(size));
            write_file(in_peer(name), data);
            reset_console();
            start_sx(name,
                     blocks[0] ? std::vector<std::string>{blocks} : std::vector<std::string>{});
            receive(name);
            EXPECT_EQ(ending(), "File successfully transferred");
            EXPECT_TRUE(delivered(read_whole(in_work(name)), data));
            // For an empty file sx ends without sending a block, so no mode is reported.
            EXPECT_EQ(printed("using CRC"), size > 0);
            // sx has to leave the line before the next round starts another one on it.
            EXPECT_TRUE(peer.wait_exit());
            // fake_key_waiting records the format whenever the transfer polls for keys, so this is
            // the setting during the transfer, not after it.
            EXPECT_EQ(con().line_control_seen, serial::format_none_8);
            expect_line_restored();
            EXPECT_EQ(con().mode, serial::DialerMode::command_menu);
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
        // rx must have exited before its log and file are read, or they could still be incomplete.
        ASSERT_TRUE(peer.wait_exit());
        EXPECT_NE(read_whole(peer.log).find("Transfer complete"), std::string::npos);
        // XModem carries no length, so rx keeps the fill: 129 bytes arrive as 256, while an empty
        // file stays empty.
        EXPECT_EQ(read_whole(in_peer(name)), padded(data));
        EXPECT_EQ(printed("Sending file"), size > 0);
        EXPECT_EQ(con().line_control_seen, serial::format_none_8);
        expect_line_restored();
    }
}

TEST_F(XmodemPeers, ChecksumOnlyRxIsServedAfterTwoNaks) {
    std::string data = random_bytes(40000, 3);
    write_file(in_work("SUM.BIN"), data);
    // Without -c rx asks with NAK, never with C, which leads the sender to the checksum mode.
    start_rx_when_awaited("SUM.BIN", {});
    send("SUM.BIN");
    EXPECT_EQ(ending(), "File successfully transferred");
    EXPECT_TRUE(printed(">> Awaiting NAK..."));
    EXPECT_TRUE(printed("using CheckSum"));
    ASSERT_TRUE(peer.wait_exit());
    EXPECT_EQ(read_whole(in_peer("SUM.BIN")), padded(data));
    expect_line_restored();
}

TEST_F(XmodemPeers, ReceivesInChecksumModeWhenTheCrcRequestGoesUnanswered) {
    host::set_clock_rate_for_tests(10);
    // The relay drops the program's first request, so sx stays silent until the program times out
    // and asks again with NAK. The faster clock shortens that wait.
    use_relay(RelayFaults{.swallow_first = true}, false);
    std::string data = random_bytes(40000, 4);
    write_file(in_peer("SUM.BIN"), data);
    start_sx("SUM.BIN");
    receive("SUM.BIN");
    EXPECT_EQ(ending(), "File successfully transferred");
    EXPECT_TRUE(printed("using CheckSum"));
    EXPECT_TRUE(delivered(read_whole(in_work("SUM.BIN")), data));
}

TEST_F(XmodemPeers, RxThatNaksBlocksStillGetsTheFile) {
    std::string data = random_bytes(40000, 5);
    write_file(in_work("NAK.BIN"), data);
    // --errors makes rx report a false check error about every 8000 bytes, so a 40000-byte file
    // should meet several NAKs.
    start_rx_when_awaited("NAK.BIN", {"-c", "--errors", "8000"});
    send("NAK.BIN");
    EXPECT_EQ(ending(), "File successfully transferred");
    EXPECT_TRUE(printed(" - Retry"));
    ASSERT_TRUE(peer.wait_exit());
    EXPECT_EQ(read_whole(in_peer("NAK.BIN")), padded(data));
}

// A spoilt line in either direction: the transfer retries and delivers the
// file whole and in order (300 blocks go past block number 255). Each case
// on a line of its own.
class XmodemSpoiltLine : public XmodemPeers,
                         public ::testing::WithParamInterface<std::pair<RelayFaults, bool>> {};

TEST_P(XmodemSpoiltLine, IsRetriedAndTheFileArrivesWhole) {
    auto [faults, program_sends] = GetParam();
    // Only the lost ACK waits out a time-out of this program's.
    host::set_clock_rate_for_tests(faults.drop_ack ? 4 : 1);
    use_relay(faults, program_sends);
    // 38417 bytes make 301 blocks: the 256th carries number 0, and the last holds 17 bytes of data
    // and 111 of fill.
    std::string data = random_bytes(300 * 128 + 17, 6);
    if (program_sends) {
        write_file(in_work("S.BIN"), data);
        start_rx_when_awaited("S.BIN", {"-c"});
        send("S.BIN");
        ASSERT_TRUE(peer.wait_exit());
        EXPECT_EQ(read_whole(in_peer("S.BIN")), padded(data));
    } else {
        write_file(in_peer("R.BIN"), data);
        start_sx("R.BIN");
        receive("R.BIN");
        EXPECT_TRUE(delivered(read_whole(in_work("R.BIN")), data));
        EXPECT_TRUE(peer.wait_exit());
    }
    EXPECT_EQ(ending(), "File successfully transferred");
    // The sum proves that the fault really took place, and once. Without it a relay that passed
    // everything on unharmed would also pass the test.
    EXPECT_EQ(relay.corrupted + relay.dropped + relay.repeated + relay.noise_sent, 1);
    expect_line_restored();
}

// The bool tells whether the program sends. Packet 260 lies past the wrap and carries block number
// 4, so the repeat is also tried after the number has started over.
INSTANTIATE_TEST_SUITE_P(Faults, XmodemSpoiltLine,
                         ::testing::Values(std::pair{RelayFaults{.corrupt_packet = 3}, false},
                                           std::pair{RelayFaults{.repeat_packet = 4}, false},
                                           std::pair{RelayFaults{.noise_first = true}, false},
                                           std::pair{RelayFaults{.corrupt_packet = 3}, true},
                                           std::pair{RelayFaults{.drop_ack = 5}, true},
                                           std::pair{RelayFaults{.repeat_packet = 260}, true}));

TEST_F(XmodemPeers, EscInTheMiddleOfAReceiveCancelsAndLeavesNoFile) {
    write_file(in_peer("BIG.BIN"), random_bytes(400000, 7));
    // Esc is released when this text first appears in the output, long before the 3125 blocks of
    // the file are through.
    con().esc_trigger = "  20";
    start_sx("BIG.BIN");
    receive("BIG.BIN");
    EXPECT_EQ(ending(), "Terminated by user");
    EXPECT_FALSE(testing_pty::path_exists(in_work("BIG.BIN")));
    EXPECT_TRUE(peer.wait_exit(30000)) << "sx was not told to stop";
    expect_line_restored();
}
