// A terminal that goes away without sending SIGHUP (it was not the
// program's controlling terminal) ends the program as a hang-up would,
// instead of leaving it reading nothing in a loop for ever.
#include "host/keyboard.hpp"
#include "host/terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Takes a fresh pseudo-terminal as the program's terminal, then closes its
// other end. Runs in the death test's child.
void start_on_a_terminal_then_lose_it() {
    ::alarm(5); // a program stuck on the lost terminal dies of SIGALRM instead
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        std::_Exit(2);
    std::FILE* slave = std::fopen(::ptsname(master), "r+");
    if (!slave)
        std::_Exit(3);
    ::setenv("TERM", "xterm", 1);
    if (host::terminal_start_on(slave, slave) != 0)
        std::_Exit(4);
    ::close(master);
}

TEST(TerminalHangUp, ReadingAKeyFromALostTerminalEndsAsAHangUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_on_a_terminal_then_lose_it();
            host::bios_read_key();
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

TEST(TerminalHangUp, WaitingForAKeyOrADescriptorEndsAsAHangUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start_on_a_terminal_then_lose_it();
            for (;;)
                host::wait_key_or_fd(-1, 10);
        },
        ::testing::KilledBySignal(SIGHUP), "");
}

} // namespace
