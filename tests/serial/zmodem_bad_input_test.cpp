// A far end that sends what no good ZModem sender sends: each transfer ends
// with a message, writes nothing outside the download folder, leaves no half
// file but a resumable one, and never replaces a file that was there.
#include "serial/batch_fixture.hpp"

#include "serial/zmodem_frame.hpp"

using namespace xmodem_testing;
using batch_testing::same_bytes;

namespace {

std::string hex_header(unsigned char type, std::uint32_t position = 0) {
    std::string out;
    serial::zmodem_put_hex_header(out, serial::zheader_at(type, position));
    return out;
}

std::string binary_header(unsigned char type, std::uint32_t position = 0) {
    std::string out;
    serial::zmodem_put_binary_header(out, serial::zheader_at(type, position), true, false);
    return out;
}

std::string subpacket(const std::string& data, unsigned char frame_end) {
    std::string out;
    serial::zmodem_put_subpacket(out, reinterpret_cast<const unsigned char*>(data.data()),
                                 data.size(), frame_end, true, false);
    return out;
}

std::string offer(const std::string& name, const std::string& numbers) {
    std::string info = name;
    info += '\0';
    info += numbers;
    info += '\0';
    return binary_header(serial::zfile) + subpacket(info, serial::zcrcw);
}

const std::string zrinit_mark = "\x18"
                                "B01";
const std::string zrpos_mark = "\x18"
                               "B09";

} // namespace

// The far end is played by the test, on a thread of its own, while the
// receiver runs; its steps wait for what the receiver sends.
class ZmodemBadInput : public BatchLine {
  protected:
    void TearDown() override {
        if (far_end.joinable())
            far_end.join();
        BatchLine::TearDown();
    }
    // Waits for the text from the receiver; false after the deadline.
    bool await(const std::string& text) { return line.receive_until(text, &heard, 20000); }
    void play(std::function<void()> steps) { far_end = std::thread(std::move(steps)); }
    // Sends one whole file the way a sender does once it has been offered.
    void send_whole_file(const std::string& data) {
        if (!await(zrpos_mark))
            return;
        line.send(binary_header(serial::zdata, 0) + subpacket(data, serial::zcrce) +
                  binary_header(serial::zeof, static_cast<std::uint32_t>(data.size())));
        heard.clear();
        if (!await(zrinit_mark))
            return;
        line.send(hex_header(serial::zfin));
        await("\x18"
              "B08");
        line.send("OO");
    }
    void receive_played() {
        zmodem_receive();
        if (far_end.joinable())
            far_end.join();
    }
    // The scratch folder holds the download folder and nothing new besides.
    void expect_nothing_outside() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"downloads"});
    }

    std::thread far_end;
    std::string heard;
};

// Names the far end gives: reduced to their last component, with no
// control characters and no leading dots, cut to 100 bytes; an existing
// file keeps its name and bytes.
TEST_F(ZmodemBadInput, NamesFromTheFarEndStayInTheDownloadFolder) {
    write_file(in_downloads("taken.txt"), "the user's own");
    const struct {
        std::string offered;
        std::string saved;
    } cases[] = {
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"C:\\DOS\\EVIL.EXE", "EVIL.EXE"},
        {"a\x01"
         "b\x1b[31mc\x7f",
         "ab[31mc"},
        {"...hidden", "hidden"},
        {"..", "UNNAMED"},
        {"taken.txt", "taken.txt.1"},
        {std::string(5000, 'n'), std::string(100, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        reset_batch_console();
        heard.clear();
        std::string data = random_bytes(3000, 1);
        play([&] {
            if (!await(zrinit_mark))
                return;
            line.send(offer(c.offered, std::to_string(data.size()) + " 0 100644"));
            send_whole_file(data);
        });
        receive_played();
        EXPECT_EQ(ending(), "Transfer complete") << con().printed;
        EXPECT_TRUE(same_bytes(read_whole(in_downloads(c.saved)), data));
        ASSERT_EQ(done().size(), 1u);
    }
    EXPECT_EQ(read_whole(in_downloads("taken.txt")), "the user's own");
    expect_nothing_outside();
}

// Frames that never come right: each ends the transfer with a message
// (the waits sped up), and no half file is left.
TEST_F(ZmodemBadInput, GarbageEndsTheTransferWithAMessageAndNoHalfFile) {
    const struct {
        const char* name;
        std::function<std::string()> after_zrinit;
        const char* ending;
    } cases[] = {
        {"garbage after the start", [] { return random_bytes(20000, 2); },
         "No answer from the far end"},
        {"a name longer than any subpacket",
         [] { return offer(std::string(10000, 'x'), "10 0 0"); }, "No answer from the far end"},
        {"endless ZDLE escapes",
         [] { return binary_header(serial::zfile) + std::string(10000, '\x18'); },
         "Cancel Received"},
        {"escaped bytes without end",
         [] {
             std::string endless;
             for (int i = 0; i < 20000; ++i)
                 endless += "\x18X";
             return binary_header(serial::zfile) + endless;
         },
         "No answer from the far end"},
        {"data at a huge position",
         [] {
             return offer("HUGE.BIN", "99999999999999999999999 0 0") +
                    binary_header(serial::zdata, 0xFFFFFFF0u) + subpacket("abc", serial::zcrce);
         },
         "Retries exhausted"},
        {"a subpacket that never ends",
         [] {
             return offer("LONG.BIN", "100000 0 0") + binary_header(serial::zdata, 0) +
                    std::string(100000, 'a');
         },
         "Retries exhausted"},
    };
    host::set_clock_rate_for_tests(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_batch_console();
        heard.clear();
        play([&] {
            if (await(zrinit_mark))
                line.send(c.after_zrinit());
        });
        receive_played();
        EXPECT_EQ(ending(), c.ending) << con().printed;
        EXPECT_EQ(download_names(), std::vector<std::string>{});
        line.receive(1 << 20, 200); // what the receiver still said
    }
    host::set_clock_rate_for_tests(1);
    expect_nothing_outside();
}

// A sender that gives up half way: the part received is kept, hidden, for
// a resume, and the user is told so.
TEST_F(ZmodemBadInput, ACancelHalfWayKeepsTheResumablePartOnly) {
    std::string data = random_bytes(20000, 3);
    play([&] {
        if (!await(zrinit_mark))
            return;
        line.send(offer("HALF.BIN", std::to_string(data.size()) + " 17 100644"));
        if (!await(zrpos_mark))
            return;
        line.send(binary_header(serial::zdata, 0) + subpacket(data.substr(0, 8000), serial::zcrcg) +
                  std::string(8, '\x18') + std::string(10, '\b'));
    });
    receive_played();
    EXPECT_EQ(ending(), "Cancel Received");
    ASSERT_EQ(done().size(), 1u);
    EXPECT_EQ(done()[0].result, "broken off, kept to resume");
    EXPECT_EQ(download_names(), std::vector<std::string>{".HALF.BIN.20000-15.part"});
    EXPECT_TRUE(
        same_bytes(read_whole(in_downloads(".HALF.BIN.20000-15.part")), data.substr(0, 8000)));
}
