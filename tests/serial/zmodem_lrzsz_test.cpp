// ZModem against lrzsz's sz and rz over a real pseudo-terminal line.
#include "serial/batch_fixture.hpp"

using namespace xmodem_testing;

TEST_F(BatchLine, ReceivesABatchFromSz) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.BIN", ""}, {"ONE.BIN", random_bytes(1, 1)}, {"BIG.BIN", random_bytes(300000, 2)}};
    std::vector<std::string> args = {"sz"};
    for (auto& [name, data] : files) {
        write_file(in_peer(name), data);
        args.push_back(name);
    }
    start_peer(args);
    zmodem_receive();
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    for (auto& [name, data] : files)
        EXPECT_EQ(read_whole(in_downloads(name)), data) << name;
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    ASSERT_EQ(done().size(), 3u);
    expect_line_restored();
}

TEST_F(BatchLine, SendsABatchToRz) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"EMPTY.BIN", ""}, {"ONE.BIN", random_bytes(1, 3)}, {"BIG.BIN", random_bytes(300000, 4)}};
    std::vector<std::string> paths;
    for (auto& [name, data] : files) {
        write_file(in_work(name), data);
        paths.push_back(name);
    }
    start_peer({"rz"});
    batch_send(serial::BatchProtocol::zmodem, paths);
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    for (auto& [name, data] : files)
        EXPECT_EQ(read_whole(in_peer(name)), data) << name;
    ASSERT_EQ(done().size(), 3u);
    expect_line_restored();
}

TEST_F(BatchLine, YmodemBothWays) {
    std::vector<std::pair<std::string, std::string>> files = {{"EMPTY.BIN", ""},
                                                              {"SMALL.BIN", random_bytes(130, 5)},
                                                              {"BIG.BIN", random_bytes(100000, 6)}};
    std::vector<std::string> args = {"sb"};
    std::vector<std::string> paths;
    for (auto& [name, data] : files) {
        write_file(in_peer(name), data);
        write_file(in_work(name), data);
        args.push_back(name);
        paths.push_back(name);
    }
    start_peer(args);
    ymodem_receive();
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    for (auto& [name, data] : files)
        EXPECT_EQ(read_whole(in_downloads(name)), data) << name;
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);

    for (auto& [name, data] : files)
        ::unlink(in_peer(name).c_str());
    reset_batch_console();
    start_peer({"rb"});
    batch_send(serial::BatchProtocol::ymodem, paths);
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(peer.wait_exit());
    EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    for (auto& [name, data] : files)
        EXPECT_EQ(read_whole(in_peer(name)), data) << name;
}

TEST_F(BatchLine, Xmodem1kToRx) {
    std::string data = random_bytes(5000, 7);
    write_file(in_work("K.BIN"), data);
    start_peer({"rx", "-c", "K.BIN"});
    batch_send(serial::BatchProtocol::xmodem_1k, {"K.BIN"});
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_TRUE(peer.wait_exit());
    std::string got = read_whole(in_peer("K.BIN"));
    EXPECT_EQ(got.substr(0, data.size()), data);
    EXPECT_EQ(got.size(), 5120u);
}
