// A driver test with COM1 on a socat pseudo-terminal and a peer on the
// other end.
#pragma once

#include "port/tty_port.hpp"
#include "serial/serial_port.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

class SerialLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start("serial")) << "socat did not start";
        port::set_com_path(1, peer.port_path.c_str());
        port::set_com_path(2, (peer.dir + "/no-such-port").c_str());
        serial::serial_reset();
    }
    void TearDown() override { serial::serial_reset(); }

    // Reads exactly n bytes through the driver, or fewer on time-out.
    std::string read_bytes(int n, int timeout_ms = 2000) {
        std::string buffer(static_cast<std::size_t>(n), '\0');
        int count = n;
        serial::serial_read_timed(&count, reinterpret_cast<unsigned char*>(buffer.data()),
                                  timeout_ms);
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }

    // Waits until n bytes have reached the receive ring.
    static bool arrived(int n) {
        return testing_pty::wait_until([n] { return serial::serial_available() >= n; });
    }

    testing_pty::PtyPeer peer;
};
