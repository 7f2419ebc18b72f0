// Keys as they arrive from a real (pseudo-)terminal, and a terminal that
// goes away.
#include "host/keyboard.hpp"
#include "host/private/curses.hpp"
#include "host/terminal.hpp"
#include "program_terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The key words of the keys read until (and without) the final Enter.
std::vector<unsigned> keys_before_enter() {
    std::vector<unsigned> words;
    for (;;) {
        host::Key k = host::bios_read_key();
        if (k == host::keys::Enter)
            return words;
        words.push_back(k);
    }
}

class TerminalInput : public ::testing::Test {
  protected:
    testing_terminal::ProgramTerminal terminal;
    void SetUp() override { ASSERT_EQ(terminal.start("xterm"), 0); }
};

TEST_F(TerminalInput, EscFollowedAtOnceByAKeyGivesBothKeys) {
    // tmux, and fast typists, send Esc and the next key in one write.
    terminal.type("\x1bu\x1b\x1b\x1bOA\r");
    EXPECT_EQ(keys_before_enter(), (std::vector<unsigned>{0x011B, 'u', 0x011B, 0x011B, 0x4800}));
}

TEST_F(TerminalInput, SequencesNoTerminalKnowsChangeNothing) {
    terminal.type("\x1b[99~x\x1bOzy\r");
    EXPECT_EQ(keys_before_enter(), (std::vector<unsigned>{'x', 'y'}));
}

TEST_F(TerminalInput, ControlKeysAndUtf8LettersGiveTheirPcCodes) {
    // Enter as CR or LF, Backspace as DEL or ^H, Ctrl-C as a key; letters
    // typed as UTF-8 arrive in code page 437; one it has not (the euro
    // sign) is the Unicode key, whose character is told beside it.
    terminal.type("\r\x7f\x08\t\x03"
                  "a\xC3\xA9\xC3\x91\xE2\x95\x90\xE2\x82\xAC"
                  "b\n");
    EXPECT_EQ(keys_before_enter(), std::vector<unsigned>{});
    EXPECT_EQ(keys_before_enter(), (std::vector<unsigned>{0x0E08, 0x0E08, 0x0F09, 0x0003, 'a', 0x82,
                                                          0xA5, 0xCD, 0xFF00, 'b'}));
    terminal.type("\xC3\xA9\xE2\x82\xAC\xC2\x85");
    const struct {
        unsigned key;
        char32_t character;
    } typed[] = {{0x82, U'\u00E9'}, {0xFF00, U'\u20AC'}};
    for (const auto& t : typed) {
        EXPECT_EQ(host::bios_read_key(), t.key);
        EXPECT_EQ(host::bios_key_character(), t.character);
    }
    // A C1 control (NEL, U+0085) is no key.
    terminal.type("\r");
    EXPECT_EQ(host::bios_read_key(), host::keys::Enter);
}

// What the terminal type's own description says each key sends.
std::string key_sequence(const char* capability) {
    const char* s = host::terminfo_string(capability);
    return s ? s : "";
}

TEST(TerminalKeys, EveryTerminalTypesKeysGiveThePcKeyWords) {
    const struct {
        const char* capability;
        host::Key key;
    } pc_keys[] = {
        {"kf1", host::keys::F1},        {"kf2", host::keys::F2},
        {"kf3", host::keys::F3},        {"kf4", host::keys::F4},
        {"kf5", host::keys::F5},        {"kf6", host::keys::F6},
        {"kf7", host::keys::F7},        {"kf8", host::keys::F8},
        {"kf9", host::keys::F9},        {"kf10", host::keys::F10},
        {"kf12", host::keys::F12},      {"kf13", host::keys::ShiftF1},
        {"kf15", host::keys::ShiftF3},  {"kf16", host::keys::ShiftF4},
        {"khome", host::keys::Home},    {"kend", host::keys::End},
        {"kcuu1", host::keys::Up},      {"kcud1", host::keys::Down},
        {"kcub1", host::keys::Left},    {"kcuf1", host::keys::Right},
        {"kpp", host::keys::PgUp},      {"knp", host::keys::PgDn},
        {"kich1", host::keys::Ins},     {"kdch1", host::keys::Del},
        {"kbs", host::keys::Backspace},
    };
    for (const char* term : {"xterm", "tmux-256color", "screen", "rxvt", "linux"}) {
        SCOPED_TRACE(term);
        testing_terminal::ProgramTerminal terminal;
        ASSERT_EQ(terminal.start(term), 0);
        int tried = 0;
        for (const auto& k : pc_keys) {
            std::string sequence = key_sequence(k.capability);
            if (sequence.empty())
                continue; // this type has no such key
            SCOPED_TRACE(k.capability);
            terminal.type(sequence);
            EXPECT_EQ(host::bios_read_key(), k.key);
            ++tried;
        }
        EXPECT_GE(tried, 20);
        // Esc alone, once the terminal has sent nothing after it.
        terminal.type("\x1b");
        EXPECT_EQ(host::bios_read_key(), host::keys::Esc);
    }
}

TEST(TerminalKeys, CommonSequencesForTheEditingKeysWorkWhateverTheTerminalTypeSays) {
    const struct {
        const char* sequence;
        host::Key key;
    } common[] = {
        {"\x1b[1~", host::keys::Home}, {"\x1b[H", host::keys::Home}, {"\x1bOH", host::keys::Home},
        {"\x1b[4~", host::keys::End},  {"\x1b[F", host::keys::End},  {"\x1bOF", host::keys::End},
        {"\x1b[2~", host::keys::Ins},  {"\x1b[3~", host::keys::Del}, {"\x1b[5~", host::keys::PgUp},
        {"\x1b[6~", host::keys::PgDn},
    };
    // Types whose descriptions list other sequences for some of these keys,
    // or none at all.
    for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "vt100"}) {
        SCOPED_TRACE(term);
        testing_terminal::ProgramTerminal terminal;
        ASSERT_EQ(terminal.start(term), 0);
        for (const auto& k : common) {
            SCOPED_TRACE(std::string(k.sequence + 1));
            terminal.type(std::string(k.sequence) + "\r");
            EXPECT_EQ(keys_before_enter(), std::vector<unsigned>{k.key});
        }
    }
}

TEST(TerminalKeys, EveryTerminalHasAKeyForCtrlBreak) {
    for (const char* term : {"xterm", "tmux-256color", "screen", "rxvt", "linux"}) {
        SCOPED_TRACE(term);
        testing_terminal::ProgramTerminal terminal;
        ASSERT_EQ(terminal.start(term), 0);
        std::string shift_f1 = key_sequence("kf13");
        if (term == std::string("screen")) {
            EXPECT_EQ(shift_f1, ""); // so F12 must serve
        }
        if (!shift_f1.empty()) {
            terminal.type(shift_f1);
            EXPECT_TRUE(host::is_ctrl_break(host::bios_read_key()));
        }
        terminal.type(key_sequence("kf12"));
        EXPECT_TRUE(host::is_ctrl_break(host::bios_read_key()));
    }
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
