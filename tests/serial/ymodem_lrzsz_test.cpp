// YModem and XModem-1K against lrzsz's sb, rb and rx over a real
// pseudo-terminal line.
#include "serial/batch_fixture.hpp"

using namespace xmodem_testing;
using batch_testing::same_bytes;

namespace {

// Empty, one block's fill away from 128, and many 1 KB blocks.
const std::vector<std::pair<std::string, std::string>> files = {
    {"EMPTY.BIN", ""}, {"SMALL.BIN", random_bytes(130, 5)}, {"BIG.BIN", random_bytes(100000, 6)}};

} // namespace

// Runs YModem batches against sb and rb and an XModem-1K send against rx, then compares files,
// per-file results and the peer's exit status. YModem sends each file's name and size ahead of its
// data, so received files must match exactly, without fill, and rb needs no names. The peer is
// started before the program's side in all four tests. Received files go to the downloads folder,
// apart from the ones the program sends.
TEST_F(BatchLine, YmodemReceivesABatchFromSbWithNamesAndSizes) {
    std::vector<std::string> args = {"sb"};
    for (auto& [name, data] : files) {
        write_file(in_peer(name), data);
        args.push_back(name);
    }
    // A file of this name is already there, so the incoming one must be stored as SMALL.BIN.1 and
    // this one left alone.
    write_file(in_downloads("SMALL.BIN"), "the user's own");
    start_peer(args);
    ymodem_receive();
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(same_bytes(read_whole(in_downloads("EMPTY.BIN")), files[0].second));
    EXPECT_TRUE(same_bytes(read_whole(in_downloads("SMALL.BIN.1")), files[1].second));
    EXPECT_TRUE(same_bytes(read_whole(in_downloads("BIG.BIN")), files[2].second));
    EXPECT_EQ(read_whole(in_downloads("SMALL.BIN")), "the user's own");
    ASSERT_EQ(done().size(), 3u);
    EXPECT_EQ(done()[1].result, "received as SMALL.BIN.1");
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    expect_line_restored();
}

TEST_F(BatchLine, YmodemSendsABatchToRb) {
    std::vector<std::string> paths;
    for (auto& [name, data] : files) {
        write_file(in_work(name), data);
        paths.push_back(name);
    }
    start_peer({"rb"});
    batch_send(serial::BatchProtocol::ymodem, paths);
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    for (auto& [name, data] : files)
        EXPECT_TRUE(same_bytes(read_whole(in_peer(name)), data)) << name;
    ASSERT_EQ(done().size(), 3u);
    EXPECT_EQ(done()[2].result, "sent");
    expect_line_restored();
}

TEST_F(BatchLine, EscInAYmodemReceiveStopsSbAndLeavesNoFile) {
    write_file(in_peer("BIG.BIN"), random_bytes(3000000, 7));
    host::set_clock_rate_for_tests(10); // progress often enough for Esc to land half way
    // 100000 of 3000000 bytes leaves sb with plenty still to send, so its exit below comes from
    // being told to stop.
    batch_testing::esc_at_position = 100000;
    start_peer({"sb", "BIG.BIN"});
    ymodem_receive();
    host::set_clock_rate_for_tests(1);
    EXPECT_EQ(ending(), "Terminated by user");
    // An empty list also rules out a partial file left under another name.
    EXPECT_EQ(download_names(), std::vector<std::string>{});
    EXPECT_TRUE(peer.wait_exit(30000)) << "sb was not told to stop";
}

// XModem-1K: 1 KB blocks, the last one filled; rx takes one file a run.
TEST_F(BatchLine, Xmodem1kSendsToRx) {
    std::string data = random_bytes(5000, 8);
    write_file(in_work("K.BIN"), data);
    // XModem transmits no name, so rx is told where to store the data.
    start_peer({"rx", "-c", "K.BIN"});
    batch_send(serial::BatchProtocol::xmodem_1k, {"K.BIN"});
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(peer.wait_exit());
    std::string got = read_whole(in_peer("K.BIN"));
    EXPECT_TRUE(same_bytes(got.substr(0, data.size()), data));
    // 5000 bytes need five blocks of 1024, and rx keeps the 120 bytes of fill; the comparison
    // above therefore stops at the data's own length.
    EXPECT_EQ(got.size(), 5120u);
}
