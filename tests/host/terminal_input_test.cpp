// Keys as they arrive from a real (pseudo-)terminal, and a terminal that
// goes away.
#include "host/keyboard.hpp"
#include "host/terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The program's terminal on a fresh pseudo-terminal; the test types into
// its other end.
class TerminalInput : public ::testing::Test {
  protected:
    int master = -1;
    std::FILE* slave = nullptr;

    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        slave = std::fopen(::ptsname(master), "r+");
        ASSERT_NE(slave, nullptr);
        ::setenv("TERM", "xterm", 1);
        ASSERT_EQ(host::terminal_start_on(slave, slave), 0);
    }
    void TearDown() override {
        host::terminal_stop();
        if (slave)
            std::fclose(slave);
        if (master >= 0)
            ::close(master);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The key words of the keys read until (and without) the final Enter.
    std::vector<unsigned> keys_before_enter() {
        std::vector<unsigned> words;
        for (;;) {
            host::KeyEvent k = host::bios_read_key();
            if (k.word() == host::keys::Enter.word())
                return words;
            words.push_back(k.word());
        }
    }
};

TEST_F(TerminalInput, EscFollowedAtOnceByAKeyGivesBothKeys) {
    // tmux, and fast typists, send Esc and the next key in one write.
    type("\x1bu\x1b\x1b\x1bOA\r");
    EXPECT_EQ(keys_before_enter(), (std::vector<unsigned>{0x011B, 'u', 0x011B, 0x011B, 0x4800}));
}

TEST_F(TerminalInput, SequencesNoTerminalKnowsChangeNothing) {
    type("\x1b[99~x\x1bOzy\r");
    EXPECT_EQ(keys_before_enter(), (std::vector<unsigned>{'x', 'y'}));
}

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
