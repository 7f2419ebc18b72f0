// ZModem against lrzsz's sz and rz over a real pseudo-terminal line.
#include "serial/batch_fixture.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

using namespace xmodem_testing;
using batch_testing::ByteFaults;
using batch_testing::same_bytes;

namespace {

struct NamedData {
    std::string name;
    std::string data;
};

std::vector<NamedData> three_files(unsigned seed) {
    return {{"EMPTY.BIN", ""},
            {"ONE.BIN", random_bytes(1, seed)},
            {"BIG.BIN", random_bytes(300000, seed + 1)}};
}

} // namespace

class ZmodemPeers : public BatchLine {
  protected:
    // The files in the peer's folder, sz started on them with its options.
    void start_sz(const std::vector<NamedData>& files, std::vector<std::string> options) {
        std::vector<std::string> args = {"sz"};
        args.insert(args.end(), options.begin(), options.end());
        for (const NamedData& f : files) {
            write_file(in_peer(f.name), f.data);
            args.push_back(f.name);
        }
        start_peer(args);
    }
    std::vector<std::string> in_work_files(const std::vector<NamedData>& files) {
        std::vector<std::string> paths;
        for (const NamedData& f : files) {
            write_file(in_work(f.name), f.data);
            paths.push_back(f.name);
        }
        return paths;
    }
    void expect_peer_done() {
        EXPECT_TRUE(peer.wait_exit());
        EXPECT_EQ(peer.status, 0) << read_whole(peer.log);
    }
};

// CRC-32 and CRC-16, every control character escaped, 8 KB subpackets,
// and senders that wait for ZACKs (a window, frames ended by ZCRCW).
TEST_F(ZmodemPeers, ReceivesABatchFromSzInEachOfItsModes) {
    const std::vector<std::vector<std::string>> modes = {
        {}, {"-o"}, {"-e"}, {"-8"}, {"-w", "4096"}, {"-l", "2048", "-L", "512"}};
    unsigned seed = 1;
    for (const auto& options : modes) {
        std::string shown;
        for (const auto& o : options)
            shown += o + " ";
        SCOPED_TRACE(shown);
        std::system(("rm -rf '" + downloads + "'/* '" + downloads + "'/.[!.]*").c_str());
        reset_batch_console();
        auto files = three_files(seed++);
        start_sz(files, options);
        zmodem_receive();
        EXPECT_EQ(ending(), "Transfer complete") << con().printed;
        std::vector<std::string> names;
        for (const NamedData& f : files) {
            EXPECT_TRUE(same_bytes(read_whole(in_downloads(f.name)), f.data)) << f.name;
            names.push_back(f.name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(download_names(), names); // no partial left behind
        expect_peer_done();
        ASSERT_EQ(done().size(), 3u);
        EXPECT_EQ(done()[2].result, "received");
        EXPECT_EQ(done()[2].position, 300000);
        expect_line_restored();
        EXPECT_EQ(con().mode, serial::DialerMode::command_menu);
        peer.stop();
    }
}

// rz plain, asking for escaped controls, and making CRC errors of its own
// every 50,000 bytes, which it answers with ZRPOS.
TEST_F(ZmodemPeers, SendsABatchToRzInEachOfItsModes) {
    const std::vector<std::vector<std::string>> modes = {{}, {"-e"}, {"--errors", "50000"}};
    unsigned seed = 20;
    for (const auto& options : modes) {
        SCOPED_TRACE(options.empty() ? "" : options[0]);
        std::system(("rm -f '" + peer_dir + "'/*").c_str());
        reset_batch_console();
        auto files = three_files(seed++);
        std::vector<std::string> args = {"rz"};
        args.insert(args.end(), options.begin(), options.end());
        start_peer(args);
        batch_send(serial::BatchProtocol::zmodem, in_work_files(files));
        EXPECT_EQ(ending(), "Transfer complete") << con().printed;
        expect_peer_done();
        for (const NamedData& f : files)
            EXPECT_TRUE(same_bytes(read_whole(in_peer(f.name)), f.data)) << f.name;
        ASSERT_EQ(done().size(), 3u);
        EXPECT_EQ(done()[2].result, "sent");
        expect_line_restored();
        peer.stop();
    }
}

// A name that is not there, a FIFO no one writes to (which must not hold
// the transfer up) and a folder.
TEST_F(ZmodemPeers, AFileThatCannotBeOpenedIsPassedOverAndTheRestSent) {
    auto files = three_files(40);
    std::vector<std::string> paths = in_work_files(files);
    ASSERT_EQ(::mkfifo(in_work("PIPE").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(in_work("FOLDER").c_str(), 0700), 0);
    paths.insert(paths.begin() + 1, {"NOSUCH.BIN", in_work("PIPE"), in_work("FOLDER")});
    start_peer({"rz"});
    batch_send(serial::BatchProtocol::zmodem, paths);
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    expect_peer_done();
    ASSERT_EQ(done().size(), 6u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(done()[static_cast<std::size_t>(i)].result, "cannot be opened") << paths[i];
    EXPECT_TRUE(same_bytes(read_whole(in_peer("BIG.BIN")), files[2].data));
}

// A byte spoilt or a run of bytes lost in the data, in either direction:
// the receiver asks again from where it went wrong (ZRPOS) and the file
// arrives whole.
class ZmodemSpoiltLine : public ZmodemPeers,
                         public ::testing::WithParamInterface<std::pair<ByteFaults, bool>> {};

TEST_P(ZmodemSpoiltLine, IsRepairedByZrposAndTheFileArrivesWhole) {
    auto [faults, program_sends] = GetParam();
    use_relay(faults, program_sends);
    std::string data = random_bytes(200000, 50);
    if (program_sends) {
        write_file(in_work("S.BIN"), data);
        start_peer({"rz"});
        batch_send(serial::BatchProtocol::zmodem, {"S.BIN"});
        expect_peer_done();
        EXPECT_TRUE(same_bytes(read_whole(in_peer("S.BIN")), data));
    } else {
        start_sz({{"R.BIN", data}}, {});
        zmodem_receive();
        EXPECT_TRUE(same_bytes(read_whole(in_downloads("R.BIN")), data));
        expect_peer_done();
    }
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    EXPECT_EQ(relay.spoilt, 1);
    EXPECT_GE(relay.zrpos_seen, 2); // the first asks from 0, a later one repairs
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZmodemSpoiltLine,
    ::testing::Values(std::pair{ByteFaults{.flip_at = 60000}, false},
                      std::pair{ByteFaults{.drop_at = 90000, .drop_count = 700}, false},
                      std::pair{ByteFaults{.flip_at = 60000}, true},
                      std::pair{ByteFaults{.drop_at = 90000, .drop_count = 700}, true}));

// A transfer broken off half way keeps its partial, hidden; the same file
// offered again goes on from there and arrives whole. Broken off by Esc
// here, and by a sender that vanished.
TEST_F(ZmodemPeers, AFileBrokenOffResumesWhenOfferedAgain) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "sender killed" : "Esc");
        std::system(("rm -rf '" + downloads + "'/* '" + downloads + "'/.[!.]*").c_str());
        reset_batch_console();
        std::string data = random_bytes(3000000, killed ? 61 : 60);
        if (killed) {
            host::set_clock_rate_for_tests(20);
            batch_testing::act_at_position = 500000;
            batch_testing::act = [this] { peer.stop(); };
        } else {
            // Progress comes a few times a second: the clock runs faster
            // so that Esc lands half way.
            host::set_clock_rate_for_tests(10);
            batch_testing::esc_at_position = 500000;
        }
        start_sz({{"HALF.BIN", data}}, {"-q"});
        zmodem_receive();
        host::set_clock_rate_for_tests(1);
        EXPECT_EQ(ending(), killed ? "Retries exhausted" : "Terminated by user") << con().printed;
        ASSERT_EQ(done().size(), 1u);
        EXPECT_EQ(done()[0].result, "broken off, kept to resume");
        std::vector<std::string> left = download_names();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0][0], '.'); // hidden: no half file under the file's name
        std::string partial = read_whole(in_downloads(left[0]));
        EXPECT_GE(partial.size(), 500000u);
        EXPECT_EQ(partial, data.substr(0, partial.size()));
        peer.stop();

        reset_batch_console();
        start_peer({"sz", "-q", "HALF.BIN"});
        zmodem_receive();
        EXPECT_EQ(ending(), "Transfer complete") << con().printed;
        EXPECT_TRUE(same_bytes(read_whole(in_downloads("HALF.BIN")), data));
        EXPECT_EQ(download_names(), std::vector<std::string>{"HALF.BIN"});
        ASSERT_EQ(done().size(), 1u);
        EXPECT_EQ(done()[0].result, "resumed, received");
        EXPECT_EQ(batch_testing::start_position, static_cast<long long>(partial.size()));
        expect_peer_done();
        peer.stop();
    }
}

// rz -r asks for the rest of a file it holds part of: the sender goes on
// from there.
TEST_F(ZmodemPeers, SendingGoesOnFromWhereRzHoldsPartOfTheFile) {
    std::string data = random_bytes(400000, 70);
    write_file(in_work("PART.BIN"), data);
    write_file(in_peer("PART.BIN"), data.substr(0, 150000));
    start_peer({"rz", "-r"});
    batch_send(serial::BatchProtocol::zmodem, {"PART.BIN"});
    EXPECT_EQ(ending(), "Transfer complete") << con().printed;
    expect_peer_done();
    EXPECT_TRUE(same_bytes(read_whole(in_peer("PART.BIN")), data));
    EXPECT_GT(batch_testing::start_position, 0);
}

TEST_F(ZmodemPeers, EscWhileSendingStopsRz) {
    write_file(in_work("BIG.BIN"), random_bytes(5000000, 80));
    host::set_clock_rate_for_tests(10);
    batch_testing::esc_at_position = 300000;
    start_peer({"rz"});
    batch_send(serial::BatchProtocol::zmodem, {"BIG.BIN"});
    EXPECT_EQ(ending(), "Terminated by user");
    EXPECT_TRUE(peer.wait_exit(30000)) << "rz was not told to stop";
    EXPECT_NE(peer.status, 0);
    expect_line_restored();
}

// A file cut short while it goes out: the rest cannot be read, and the
// transfer ends saying so instead of sending nothing for ever. It is cut
// as it starts, once it is open and offered at its whole length.
namespace {
std::string file_to_cut;
void cut_at_start(const serial::TransferProgress& p) {
    batch_testing::record_progress(p);
    if (p.position == 0)
        ::truncate(file_to_cut.c_str(), 100000);
}
} // namespace

TEST_F(ZmodemPeers, AFileCutShortWhileSentEndsWithAReadProblem) {
    const struct {
        serial::BatchProtocol protocol;
        const char* peer;
    } cases[] = {{serial::BatchProtocol::zmodem, "rz"}, {serial::BatchProtocol::ymodem, "rb"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        reset_batch_console();
        file_to_cut = in_work("SHRINKS.BIN");
        write_file(file_to_cut, random_bytes(1000000, 100));
        con().caller.progress = cut_at_start;
        start_peer({c.peer});
        batch_send(c.protocol, {"SHRINKS.BIN"});
        EXPECT_EQ(ending(), "Problem reading disk file") << con().printed;
        EXPECT_TRUE(peer.wait_exit(30000)) << c.peer << " was not told to stop";
        EXPECT_NE(peer.status, 0);
        peer.stop();
    }
}

// The disk takes no more: the transfer ends saying so, sz is told to stop,
// and what arrived is kept to resume once there is room.
TEST_F(ZmodemPeers, AFailedWriteEndsTheTransferAndSaysSo) {
    start_sz({{"FULL.BIN", random_bytes(300000, 90)}}, {});
    // Files of this process may grow to 64 KB only.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 65536;
    ::setrlimit(RLIMIT_FSIZE, &small);
    zmodem_receive();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(ending(), "Problem writing disk file");
    EXPECT_TRUE(peer.wait_exit(30000)) << "sz was not told to stop";
    EXPECT_NE(peer.status, 0);
    ASSERT_EQ(done().size(), 1u);
    EXPECT_EQ(done()[0].result, "broken off, kept to resume");
    EXPECT_FALSE(testing_pty::path_exists(in_downloads("FULL.BIN")));
}
