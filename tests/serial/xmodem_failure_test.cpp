// Transfers against a far end the test plays byte by byte: silence, noise,
// bad packets, cancels; and files that cannot be had. Long time-outs run on
// a faster clock.
#include "serial/xmodem_fixture.hpp"

#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace xmodem_testing;

namespace {

// Drives the program's XModem receive and send into their error paths and checks the closing
// message, the files left behind, the bytes sent to the peer and the line setting. packet() builds
// sealed blocks, 133 bytes with a CRC or 132 with a checksum, which the tests then damage or send
// out of turn. A second thread plays the far end from a list of replies while the transfer runs in
// the test's own thread. Both use the same line, so a test joins that thread before it reads the
// line itself or starts another script.
std::string packet(std::uint8_t block, const std::string& data, bool crc) {
    unsigned char bytes[133] = {};
    std::memcpy(bytes + 3, data.data(), std::min<std::size_t>(data.size(), 128));
    serial::xmodem_seal_packet(bytes, block, crc);
    return std::string(reinterpret_cast<char*>(bytes), serial::xmodem_packet_size(crc));
}

} // namespace

class XmodemFailures : public XmodemLine {
  protected:
    void SetUp() override {
        XmodemLine::SetUp();
        // The base class's TearDown sets the rate back to 1, so the faster clock does not leak
        // into other tests.
        host::set_clock_rate_for_tests(10);
    }
    // Plays the sender: answers each request of the receiver with the next
    // of the given replies.
    void play_sender(std::vector<std::string> replies) {
        // The replies are captured by value because the thread outlives this call. far_end must
        // not be joinable here: assigning to a joinable std::thread terminates the process.
        far_end = std::thread([this, replies] {
            for (const std::string& reply : replies) {
                // What the program sent is not looked at, so the same script can also play a
                // receiver that answers blocks. An empty result means nothing came in time; the
                // thread then ends and join() can return.
                if (line.receive(1, 50, 20000).empty())
                    return;
                line.send(reply);
            }
        });
    }
    void TearDown() override {
        // Joined before the base class resets the driver, and before far_end is destroyed, since
        // destroying a joinable std::thread terminates the process.
        if (far_end.joinable())
            far_end.join();
        XmodemLine::TearDown();
    }
    std::thread far_end;
};

// Block 2 is due from the second reply to the eighth, and the receiver must answer every one of
// them for the script to move on. A file of exactly 256 bytes shows that neither the repeat nor a
// refused packet was written.
TEST_F(XmodemFailures, BadPacketsAreRefusedAndNothingWrongIsWritten) {
    std::string one(128, 'a'), two(128, 'b');
    std::string bad_complement = packet(2, two, true);
    // The complement of block 2 is 253, so 0 breaks the header while the block number and the CRC
    // stay right.
    bad_complement[2] = 0;
    std::string spoilt = packet(2, two, true);
    // Data fills offsets 3 to 130, so this flip leaves the header valid and makes the CRC fail.
    spoilt[50] ^= 1;
    play_sender({
        packet(1, one, true),               // accepted
        "\x7fnoise",                        // junk where a block should start
        packet(1, one, true),               // a repeat: ACKed, not written
        packet(3, two, true),               // out of sequence
        bad_complement,                     // bad header
        spoilt,                             // check mismatch
        packet(2, two, true).substr(0, 60), // truncated, then silence
        packet(2, two, true),               // accepted
        "\x04",                             // EOT
    });
    receive("GOOD.BIN");
    EXPECT_EQ(ending(), "File successfully transferred");
    EXPECT_EQ(read_whole(in_work("GOOD.BIN")), one + two);
    expect_line_restored();
}

TEST_F(XmodemFailures, EveryEndButSuccessDeletesThePartialFile) {
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        const char* message;
    };
    std::string block(128, 'x');
    // In the second case the script runs out after block 1 and the receiver faces silence. In the
    // third the CRC is sealed over 128 'y' and one of them then becomes 'z', so all eleven copies
    // fail the check.
    const Case cases[] = {
        {"sender cancels", {packet(1, block, true), "\x18"}, "Cancel Received"},
        {"sender stops in the middle",
         {packet(1, block, true)},
         "Retries exhausted by NAK's and/or timeouts"},
        {"sender sends only bad blocks",
         std::vector<std::string>(11, packet(1, std::string(128, 'y'), true).replace(60, 1, "z")),
         "Retries exhausted by NAK's and/or timeouts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_console();
        serial::xmodem_reset();
        play_sender(c.replies);
        // All cases receive into PART.BIN: a file left by one would make the next refuse the name
        // and end with another message.
        receive("PART.BIN");
        far_end.join();
        EXPECT_EQ(ending(), c.message);
        EXPECT_FALSE(testing_pty::path_exists(in_work("PART.BIN")));
        EXPECT_NE(line.receive(1 << 20, 300, 2000).find("\x18\x18"), std::string::npos)
            << "CAN to the peer";
        expect_line_restored();
    }
}

TEST_F(XmodemFailures, AFailedWriteEndsTheTransferAndDeletesTheFile) {
    // Files of this process may grow to 32 KB only.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 32768 bytes hold 256 blocks; the 700 offered make 89600, so the limit is hit well before the
    // script ends. With SIGXFSZ ignored, the write past it returns an error and does not kill the
    // test process.
    small.rlim_cur = 32768;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::vector<std::string> blocks;
    for (int i = 1; i <= 700; ++i)
        blocks.push_back(packet(static_cast<std::uint8_t>(i), std::string(128, 'w'), true));
    play_sender(blocks);
    receive("FULL.BIN");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    line.send("\x18\x18"); // ends the played sender
    EXPECT_EQ(ending(), "Problem writing disk file");
    EXPECT_FALSE(testing_pty::path_exists(in_work("FULL.BIN")));
}

TEST_F(XmodemFailures, NamesThatCannotBeUsedAreAskedForAgain) {
    write_file(in_work("KEEP.TXT"), "mine");
    ::mkdir(in_work("ro").c_str(), 0500);
    // The lower-case name must be refused although the file on disk is KEEP.TXT, so the check for
    // an existing file has to ignore case.
    con().names = {"keep.txt"};
    if (::geteuid() != 0) // root may write anywhere
        con().names.push_back("ro/NEW.BIN");
    // Esc ends the questions. The transfer is called directly below because receive() would queue
    // one more name behind it.
    con().names.push_back("\x1b");
    con().mode = serial::DialerMode::xmodem_receive;
    serial::xmodem_receive(con().caller);
    EXPECT_TRUE(printed("\r\n>> File keep.txt Exists.  Try again.\r\n"));
    if (::geteuid() != 0) {
        EXPECT_TRUE(printed("<< Cannot open ro/NEW.BIN.  Try again."));
    }
    EXPECT_EQ(read_whole(in_work("KEEP.TXT")), "mine");
    EXPECT_EQ(ending(), "Terminated by user");
    EXPECT_EQ(line.receive(1 << 20, 300, 2000), "") << "nothing sent before a file is open";

    reset_console();
    con().names = {"NO-SUCH.BIN"};
    // The start request lets the sender get as far as reading. /proc/self/mem reports a size of 0,
    // hence the 0 blocks, and reading it at offset 0 fails.
    con().on_awaiting = [this] { line.send("C"); };
    send("/proc/self/mem"); // opens, but cannot be read
    EXPECT_TRUE(printed("\r\n>> Cannot open NO-SUCH.BIN.  Try again.\r\n"));
    EXPECT_TRUE(printed(">> File /proc/self/mem: 0.0K - 0 blocks"));
    EXPECT_EQ(ending(), "Problem reading disk file");
    expect_line_restored();
}

TEST_F(XmodemFailures, TheSenderGivesUpAfterElevenSilentStartsAndRetriesABlockFiveTimes) {
    write_file(in_work("ONE.BIN"), std::string(200, 'q'));
    send("ONE.BIN");
    EXPECT_EQ(ending(), "No initial NAK/CRC received");
    std::string text = con().printed;
    std::size_t awaits = 0;
    for (std::size_t at = text.find("Awaiting CRC"); at != std::string::npos;
         at = text.find("Awaiting CRC", at + 1))
        ++awaits;
    EXPECT_EQ(awaits, 11u);

    // Every block NAKed: five sends, then the end and a CAN.
    reset_console();
    // The C asks for CRC mode and the five NAKs all refuse block 1, so the second block of the
    // 200-byte file is never reached.
    play_sender({"C", "\x15", "\x15", "\x15", "\x15", "\x15"});
    send("ONE.BIN");
    far_end.join();
    EXPECT_EQ(ending(), "Retries exhausted by NAK's and/or timeouts");
    EXPECT_TRUE(printed(" - Retry\r\n - Retry\r\n - Retry\r\n - Retry\r\n - Retry\r\n"));
    EXPECT_TRUE(printed("using CRC"));
    expect_line_restored();
}

TEST_F(XmodemFailures, KeysDuringATransferAreDroppedAndEscEndsIt) {
    write_file(in_work("ONE.BIN"), std::string(300, 'k'));
    con().keys = {'a', 0x3B00, 'b'};
    con().on_awaiting = [this] { line.send("\x15\x15\x15"); }; // a checksum receiver
    // 300 bytes make three blocks, and the end of the transfer wants an ACK as well, hence four.
    play_sender({"\x06", "\x06", "\x06", "\x06"});
    send("ONE.BIN");
    far_end.join();
    EXPECT_EQ(con().keys_read, 3);
    EXPECT_EQ(ending(), "File successfully transferred");
    EXPECT_TRUE(printed("using CheckSum"));

    reset_console();
    // No start request is sent this time, so Esc has to work while the sender is still waiting for
    // one.
    con().keys = {27};
    send("ONE.BIN");
    EXPECT_EQ(ending(), "Terminated by user");
    EXPECT_NE(line.receive(1 << 20, 300, 2000).find("\x18\x18"), std::string::npos);
    expect_line_restored();
}

TEST_F(XmodemFailures, AReceiverThatCancelsEndsTheSend) {
    write_file(in_work("ONE.BIN"), std::string(300, 'c'));
    con().on_awaiting = [this] { line.send("C"); };
    play_sender({"\x18"}); // CAN in place of the first ACK
    send("ONE.BIN");
    far_end.join();
    EXPECT_EQ(ending(), "Cancel Received");
    expect_line_restored();
}
