/*
 * Checks that termination signals become a stop request which the program polls, and that blocking
 * waits give way to it. Handlers are installed first, then the test raises the signal in its own
 * process and looks at the flag or calls the waits. The request is process-wide state, so the
 * fixture clears it before and after each test.
 */
#include "host/headless.hpp"
#include "host/keyboard.hpp"
#include "host/stop_request.hpp"
#include "port/tty_port.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace {

class StopRequest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::headless_start();
        host::reset_stop_request();
    }
    void TearDown() override { host::reset_stop_request(); }
};

} // namespace

TEST_F(StopRequest, TerminationSignalsRequestAStopInsteadOfEndingTheProgram) {
    for (int sig : {SIGTERM, SIGHUP}) {
        // Clears the request left by SIGTERM, so that SIGHUP has to set it anew.
        host::reset_stop_request();
        host::stop_on_termination_signals();
        EXPECT_TRUE(host::stop_handles_signal(sig));
        EXPECT_FALSE(host::stop_requested());
        // raise returns only after the handler has run, so the flag can be checked at once.
        std::raise(sig);
        EXPECT_TRUE(host::stop_requested()) << "signal " << sig;
    }
    EXPECT_FALSE(host::stop_handles_signal(SIGQUIT));
}

TEST_F(StopRequest, WaitsReturnAtOnceOnceAStopIsRequested) {
    testing_pty::PtyPeer peer;
    ASSERT_TRUE(peer.start("stopwait"));
    port::TtyPort port;
    ASSERT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), 0);
    host::stop_on_termination_signals();
    std::raise(SIGTERM);
    // Each of these would wait for ever (or throw, for want of keys).
    testing_pty::run_with_deadline([&] {
        // A timeout of -1 sets no limit, so only the stop request can end this wait; the key read
        // answers Esc instead of a typed key.
        EXPECT_EQ(host::wait_key_or_fd(port.fd, -1), 0);
        EXPECT_EQ(host::bios_read_key(), host::keys::Esc);
        EXPECT_EQ(port::tty_wait_readable(port, -1), 0);
    });
    // Writing goes on: the shutdown still sends the modem its reset.
    EXPECT_EQ(port::tty_wait_writable(port, 1000), 1);
}

TEST_F(StopRequest, IgnoredSignalStaysIgnored) {
    struct sigaction ignore {
    }, former{};
    // SIGHUP must already be ignored when the handlers are installed, since that is when the
    // existing action has to be respected.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &former);
    host::stop_on_termination_signals();
    EXPECT_FALSE(host::stop_handles_signal(SIGHUP)) << "started under nohup";
    EXPECT_TRUE(host::stop_handles_signal(SIGTERM));
    std::raise(SIGHUP);
    EXPECT_FALSE(host::stop_requested());
    host::reset_stop_request();
    ::sigaction(SIGHUP, &former, nullptr);
}
