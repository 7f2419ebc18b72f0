// XModem tests: COM1 on a socat line, the transfers' console played by the
// test (scripted names and keys, printed text collected), and the far end
// either lrzsz's sx or rx, a relay in front of them that spoils the line, or
// bytes the test writes itself.
#pragma once

#include "host/clock.hpp"
#include "port/tty_port.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "serial/xmodem_packet.hpp"
#include "support/files.hpp"
#include "support/pty_peer.hpp"
#include "support/relay_thread.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace xmodem_testing {

// The console of the transfers: names answered from a script, keys from a
// script or released when the printed text shows a trigger.
struct FakeConsole {
    std::string printed;
    std::deque<std::string> names; // "\x1b" stands for Esc
    std::deque<int> keys;          // BIOS key words
    std::string esc_trigger;       // Esc is pressed once the text has appeared
    serial::DialerMode mode = serial::DialerMode::command_menu;
    int keys_read = 0;
    std::uint8_t line_control_seen = 0; // the line's format during the transfer
    std::function<void()> on_awaiting;  // once, when the sender first awaits its start
    serial::XmodemCaller caller{};
};

inline FakeConsole console;

inline void fake_print(const char* text) {
    console.printed += text;
    if (console.on_awaiting && console.printed.find(">> Awaiting") != std::string::npos) {
        auto start = std::move(console.on_awaiting);
        console.on_awaiting = nullptr;
        start();
    }
}

inline int fake_read_line(char* buffer, int maximum) {
    std::string name = console.names.empty() ? std::string("\x1b") : console.names.front();
    if (!console.names.empty())
        console.names.pop_front();
    name = name.substr(0, static_cast<std::size_t>(maximum));
    for (std::size_t i = 0; i <= name.size(); ++i)
        buffer[i] = i < name.size() ? name[i] : '\0';
    return static_cast<int>(name.size());
}

inline int fake_key_waiting() {
    console.line_control_seen = serial::current_line().line_control;
    if (!console.esc_trigger.empty() &&
        console.printed.find(console.esc_trigger) != std::string::npos) {
        console.esc_trigger.clear();
        console.keys.push_back(27);
    }
    return console.keys.empty() ? 0 : 1;
}

inline int fake_read_key() {
    int key = console.keys.empty() ? 0 : console.keys.front();
    if (!console.keys.empty())
        console.keys.pop_front();
    ++console.keys_read;
    return key;
}

inline void reset_console() {
    console = FakeConsole{};
    console.caller = serial::XmodemCaller{fake_print,    fake_read_line, fake_key_waiting,
                                          fake_read_key, &console.mode,  1};
}

using testing_support::random_bytes;

// The data as XModem delivers it: filled with 00h up to a whole block.
inline std::string padded(const std::string& data) {
    std::string result = data;
    result.resize((data.size() + 127) / 128 * 128, '\0');
    return result;
}

// The received file holds the data and then the sender's fill up to a
// whole block (00h from this sender, 1Ah from sx).
inline ::testing::AssertionResult delivered(const std::string& got, const std::string& data) {
    std::size_t whole = (data.size() + 127) / 128 * 128;
    if (got.size() != whole)
        return ::testing::AssertionFailure()
               << "the file has " << got.size() << " bytes, " << whole << " were due";
    if (got.compare(0, data.size(), data) != 0)
        return ::testing::AssertionFailure() << "the data differs";
    return ::testing::AssertionSuccess();
}

using testing_pty::LrzszPeer;
using testing_pty::read_whole;

// What a relay between the program and its peer does to the line. Packets
// and ACKs are counted from 1.
struct RelayFaults {
    int corrupt_packet = 0;     // one data byte of this packet flipped, once
    int drop_ack = 0;           // this ACK from the receiver never arrives
    int repeat_packet = 0;      // this packet reaches the receiver twice
    bool noise_first = false;   // the receiver's first request is answered by noise
    bool swallow_first = false; // the receiver's first request never arrives
};

// Joins two descriptors, sender side and receiver side, and spoils the line
// as told. It follows the packets the sender sends so that it can count them.
struct XmodemRelay : testing_pty::RelayThread {
    RelayFaults faults;
    std::atomic<int> packets_seen{0};
    std::atomic<int> corrupted{0}, dropped{0}, repeated{0}, noise_sent{0};

    void start(int sender, int receiver, RelayFaults f) {
        faults = f;
        launch(sender, receiver, [this] { run(); });
    }
    ~XmodemRelay() { stop(); }

  private:
    // Gives up after a minute: that side has stopped reading.
    static void put(int fd, const std::string& bytes) { testing_pty::write_all(fd, bytes, 60000); }

    void run() {
        std::string packet; // the packet being collected from the sender
        std::size_t packet_size = 133;
        bool first_request = true;
        int acks = 0;
        std::string held_packet; // a packet to send again after its ACK
        bool awaiting_repeat_answer = false;
        while (!stopping) {
            pollfd p[2] = {{sender_fd, POLLIN, 0}, {receiver_fd, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            char buffer[4096];
            if (p[1].revents & POLLIN) {
                ssize_t n = ::read(receiver_fd, buffer, sizeof buffer);
                std::string out;
                for (ssize_t i = 0; i < n; ++i) {
                    unsigned char c = static_cast<unsigned char>(buffer[i]);
                    if (c == 'C' || c == serial::xmodem_nak) {
                        if (packets_seen == 0)
                            packet_size = c == 'C' ? 133 : 132;
                        if (first_request && faults.swallow_first) {
                            first_request = false;
                            continue;
                        }
                        if (first_request && faults.noise_first) {
                            first_request = false;
                            put(receiver_fd, "\x7f\xfe noise noise \x55\xaa\x42");
                            ++noise_sent;
                            continue;
                        }
                        first_request = false;
                    }
                    if (c == serial::xmodem_ack) {
                        if (awaiting_repeat_answer) {
                            awaiting_repeat_answer = false; // the answer to the repeat
                            out.push_back(static_cast<char>(c));
                            continue;
                        }
                        ++acks;
                        if (acks == faults.drop_ack) {
                            ++dropped;
                            continue;
                        }
                        if (!held_packet.empty()) {
                            // The ACK is held back until the receiver has
                            // answered the repeat too; the sender sees one.
                            put(receiver_fd, held_packet);
                            held_packet.clear();
                            ++repeated;
                            awaiting_repeat_answer = true;
                            continue;
                        }
                    }
                    out.push_back(static_cast<char>(c));
                }
                put(sender_fd, out);
            }
            if (p[0].revents & POLLIN) {
                ssize_t n = ::read(sender_fd, buffer, sizeof buffer);
                std::string out;
                for (ssize_t i = 0; i < n; ++i) {
                    char c = buffer[i];
                    if (packet.empty() && c != static_cast<char>(serial::xmodem_soh)) {
                        out.push_back(c);
                        continue;
                    }
                    packet.push_back(c);
                    if (packet.size() < packet_size)
                        continue;
                    int number = ++packets_seen;
                    if (number == faults.corrupt_packet) {
                        packet[40] = static_cast<char>(packet[40] ^ 0x10);
                        ++corrupted;
                    }
                    if (number == faults.repeat_packet)
                        held_packet = packet;
                    out += packet;
                    packet.clear();
                }
                put(receiver_fd, out);
            }
        }
    }
};

} // namespace xmodem_testing

// COM1 on a socat line at 38400 bits per second, 7 data bits even parity, so
// that the switch to 8N1 and back shows; a scratch folder as the current one.
class XmodemLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(line.start("xmodem")) << "socat did not start";
        port::set_com_path(1, line.port_path.c_str());
        port::set_com_path(2, (line.dir + "/no-such-port").c_str());
        work = testing_pty::make_temp_dir("xmodemwork");
        peer_dir = testing_pty::make_temp_dir("xmodempeer");
        ASSERT_EQ(::chdir(work.c_str()), 0);
        serial::serial_reset();
        serial::xmodem_reset();
        xmodem_testing::reset_console();
        serial::serial_set_line(1, serial::LineSetting{38400, serial::format_even_7});
        ASSERT_EQ(serial::serial_open(1, 2), serial::open_ok);
    }
    void TearDown() override {
        host::set_clock_rate_for_tests(1);
        serial::serial_reset();
        serial::xmodem_reset();
        if (::chdir("/") == 0)
            std::system(("rm -rf '" + work + "' '" + peer_dir + "'").c_str());
    }

    xmodem_testing::FakeConsole& con() { return xmodem_testing::console; }

    void send(const std::string& name) {
        con().names.push_back(name);
        con().mode = serial::DialerMode::xmodem_send;
        serial::xmodem_send(con().caller);
    }
    void receive(const std::string& name) {
        con().names.push_back(name);
        con().mode = serial::DialerMode::xmodem_receive;
        serial::xmodem_receive(con().caller);
    }
    bool printed(const std::string& text) const {
        return xmodem_testing::console.printed.find(text) != std::string::npos;
    }
    std::string ending() const {
        const std::string& text = xmodem_testing::console.printed;
        std::size_t at = text.rfind("*** Ending Transfer.  ");
        if (at == std::string::npos)
            return "";
        at += 22;
        return text.substr(at, text.find(".\r\n", at) - at);
    }
    // The line is back at its own setting: 7 data bits, even parity (what
    // the driver programmed; a pseudo-terminal reports 8N1 whatever it is).
    void expect_line_restored() {
        EXPECT_EQ(serial::current_line().line_control, serial::format_even_7);
        EXPECT_EQ(serial::current_line().speed, 38400);
    }

    void write_file(const std::string& path, const std::string& bytes) {
        testing_support::write_file(path, bytes);
    }
    std::string in_work(const std::string& name) const { return work + "/" + name; }
    std::string in_peer(const std::string& name) const { return peer_dir + "/" + name; }

    testing_pty::PtyPeer line;
    std::string work, peer_dir;
};
