// XModem through the network modem between lrzsz's sx and rx: one end
// behind socat on a loopback TCP port (a raw phone book entry), the other
// on the modem's port. The transfer is 8-bit data with its own checks, so
// the file arriving whole shows the modem's line clean in both directions.
#include "netmodem/net_modem.hpp"
#include "port/tty_port.hpp"
#include "support/net_modem_peer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

namespace {

// Waits for the child to end; its exit status, or -1 after the deadline
// (it is then killed).
int wait_end(pid_t child, int timeout_ms) {
    int status = 0;
    bool ended = testing_net::eventually(
        [&] { return ::waitpid(child, &status, WNOHANG) == child; }, timeout_ms);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NetModemXmodem : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::string("/tmp/netxmodem-XXXXXX");
        ASSERT_TRUE(::mkdtemp(dir.data()));
        ::mkdir((dir + "/far").c_str(), 0700);
        ::mkdir((dir + "/near").c_str(), 0700);
        std::mt19937 random(7);
        content.resize(128 * 400); // whole blocks: XModem pads the last
        for (char& c : content)
            c = static_cast<char>(random());
        content[0] = '\xFF';
        content[1] = '\x11'; // XON and XOFF pass too
        content[2] = '\x13';
    }
    void TearDown() override {
        port::tty_close(port);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    bool open_port() {
        port::TtyOpenReport report;
        return netmodem::net_modem_open(port, &report, settings) == 0;
    }
    // Sends the command line (dialing the far side, or answering its call):
    // true at CONNECT.
    bool call(const char* command = "ATE0DT555-0100\r") {
        port::tty_write(port, reinterpret_cast<const unsigned char*>(command),
                        std::strlen(command));
        // One byte at a time: what follows CONNECT (the receiver's first
        // request) is left for the program.
        std::string said;
        return testing_net::eventually([&] {
            unsigned char b;
            port::tty_wait_readable(port, 100);
            if (port::tty_read(port, &b, 1) == 1)
                said += static_cast<char>(b);
            return said.find("CONNECT\r\n") != std::string::npos;
        });
    }
    // The modem's port as a blocking descriptor for sx or rx.
    int port_for_program() {
        std::string link = "/proc/self/fd/" + std::to_string(port.fd);
        return ::open(link.c_str(), O_RDWR | O_NOCTTY);
    }

    // Calls the far side running its command, or with answering set takes
    // its call, and runs the near program on the modem's port until it
    // ends.
    void transfer(const std::string& far_command, const std::vector<std::string>& near,
                  bool answering = false) {
        if (answering) {
            int number = 0;
            ::close(testing_net::listen_loopback(&number, 1));
            settings.listen = std::to_string(number) + " raw";
            ASSERT_TRUE(open_port());
            ASSERT_TRUE(far_side.call(number, far_command, dir + "/far"));
            // ATA answers a call that rings or waits for the one to come.
            ASSERT_TRUE(call("ATE0S7=30A\r"));
        } else {
            ASSERT_TRUE(far_side.start(far_command, dir + "/far"));
            std::ofstream(dir + "/phonebook") << "555-0100 " << far_side.address() << " raw\n";
            settings.phonebook_path = dir + "/phonebook";
            ASSERT_TRUE(open_port());
            ASSERT_TRUE(call());
        }
        int fd = port_for_program();
        ASSERT_GE(fd, 0);
        pid_t program = testing_pty::spawn_program(near, dir + "/near", fd);
        ::close(fd);
        EXPECT_EQ(wait_end(program, 60000), 0);
    }

    netmodem::ModemSettings settings;
    std::string dir, content;
    testing_net::SocatSystem far_side;
    port::TtyPort port;
};

TEST_F(NetModemXmodem, ReceivesAFileThatSxSends) {
    std::ofstream(dir + "/far/sent.bin", std::ios::binary) << content;
    transfer("sx -q sent.bin", {"rx", "-q", "got.bin"});
    EXPECT_TRUE(testing_pty::read_whole(dir + "/near/got.bin") == content);
}

TEST_F(NetModemXmodem, SendsAFileThatRxReceives) {
    std::ofstream(dir + "/near/sent.bin", std::ios::binary) << content;
    transfer("rx -q got.bin", {"sx", "-q", "sent.bin"});
    EXPECT_TRUE(testing_net::eventually(
        [&] { return testing_pty::read_whole(dir + "/far/got.bin") == content; }));
}

// The far side calls in over a plain TCP stream: the modem listening raw
// carries the transfer both ways as it does on a call it dials.
TEST_F(NetModemXmodem, ReceivesAFileThatACallerSends) {
    std::ofstream(dir + "/far/sent.bin", std::ios::binary) << content;
    transfer("sx -q sent.bin", {"rx", "-q", "got.bin"}, true);
    EXPECT_TRUE(testing_pty::read_whole(dir + "/near/got.bin") == content);
}

TEST_F(NetModemXmodem, SendsAFileToACallerThatReceives) {
    std::ofstream(dir + "/near/sent.bin", std::ios::binary) << content;
    transfer("rx -q got.bin", {"sx", "-q", "sent.bin"}, true);
    EXPECT_TRUE(testing_net::eventually(
        [&] { return testing_pty::read_whole(dir + "/far/got.bin") == content; }));
}

} // namespace
