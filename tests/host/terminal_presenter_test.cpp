// Video memory as the user's terminal shows it: each cell's character in one
// column, frames the frame limit held back, the too-small notice, the colour
// and monochrome attribute paths and the terminals that are refused.
#include "host/clock.hpp"
#include "host/keyboard.hpp"
#include "host/private/curses.hpp"
#include "host/terminal.hpp"
#include "host/video_memory.hpp"
#include "port/private/uucp_lock.hpp"
#include "port/tty_port.hpp"
#include "program_terminal.hpp"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using testing_terminal::ProgramTerminal;

void write_cells(int row, int col, const char* text, std::uint8_t attr) {
    for (int i = 0; text[i]; ++i)
        host::video().cells[row * host::screen_cols + col + i] =
            host::cp437_cell(static_cast<std::uint8_t>(text[i]), attr);
}

// The terminal sequence for a capability with one parameter, as this
// terminal type's description has it.
std::string capability(const char* name, int parameter) {
    const char* s = host::terminfo_string(name);
    return s ? tiparm(s, parameter) : "";
}

TEST(FrameLimit, AFrameHeldBackIsShownDuringWhateverTheProgramWaitsFor) {
    const struct {
        const char* wait;
        std::function<void()> run;
    } waits[] = {
        {"sleep", [] { host::sleep_ms(300); }},
        {"serial port read",
         [] {
             char dir[] = "/tmp/framelockXXXXXX";
             ASSERT_NE(::mkdtemp(dir), nullptr);
             port::set_uucp_lock_dir(dir);
             int master = -1, slave = -1;
             ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
             port::TtyPort port;
             port::TtyOpenReport report{};
             ASSERT_EQ(port::tty_open(port, ::ttyname(slave), &report), 0);
             EXPECT_EQ(port::tty_wait_readable(port, 300), 0); // nothing arrives
             port::tty_close(port);
             ::close(slave);
             ::close(master);
             ::rmdir(dir);
         }},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        ProgramTerminal terminal;
        ASSERT_EQ(terminal.start("xterm"), 0);
        write_cells(3, 10, "FIRSTFRAME", 0x07);
        host::present_now();
        ASSERT_TRUE(terminal.wait_for_output("FIRSTFRAME"));
        write_cells(4, 10, "LASTRECORD", 0x07);
        host::present_lazy(); // within a frame time of the last frame
        w.run();
        // Nothing in the host runs now: the frame must already be out.
        EXPECT_TRUE(terminal.wait_for_output("LASTRECORD", 5000));
    }
}

TEST(Characters, EachCellIsDrawnAsItsCharacterInOneColumn) {
    const struct {
        const char* name;
        char32_t ch;
        const char* utf8; // what the terminal is sent
    } cases[] = {
        {"a letter code page 437 lacks", U'\u0141', "\xC5\x81"},
        {"a code page 437 frame", host::cp437_glyph[0xC9], "\xE2\x95\x94"},
        {"a wide character", U'\u4E2D', "\xEF\xBF\xBD"},
        {"a combining mark", U'\u0301', "\xEF\xBF\xBD"},
        {"a C1 control", U'\u0085', "\xEF\xBF\xBD"},
        {"an unassigned code point", U'\u0378', "\xEF\xBF\xBD"},
    };
    ProgramTerminal terminal;
    ASSERT_EQ(terminal.start("xterm-256color"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.forget();
        // Between two markers, so a character that took other than one
        // column would show as a cursor move or a gap before the second.
        write_cells(6, 20, "<*>", 0x07);
        host::video().cells[6 * host::screen_cols + 21].ch = c.ch;
        host::present_now();
        EXPECT_TRUE(terminal.wait_for_output(std::string("<") + c.utf8 + ">"));
        write_cells(6, 20, "-=-", 0x07); // the next case's markers are sent again
        host::present_now();
        ASSERT_TRUE(terminal.wait_for_output("-=-")) << terminal.output();
    }
}

TEST(TooSmallNotice, FitsANarrowWindowAndHoldsKeysUntilTheScreenFits) {
    ProgramTerminal terminal;
    ASSERT_EQ(terminal.start("xterm", 10, 20), 0);
    write_cells(0, 0, "MENU", 0x07);
    host::present_now();
    // Broken at blanks into lines of at most 20 columns.
    EXPECT_TRUE(terminal.wait_for_output("Please make this"));
    EXPECT_TRUE(terminal.wait_for_output("window at least"));
    EXPECT_TRUE(terminal.wait_for_output("80x25"));
    EXPECT_EQ(terminal.output().find("MENU"), std::string::npos);

    terminal.type("xy");
    EXPECT_EQ(host::wait_key_or_fd(-1, 200), 0);
    host::Key key;
    EXPECT_FALSE(host::bios_key_waiting(&key));

    terminal.forget();
    terminal.resize(25, 80);
    EXPECT_EQ(host::bios_read_key(), host::keys::ch('x'));
    EXPECT_TRUE(terminal.wait_for_output("MENU")); // repainted
    EXPECT_EQ(host::bios_read_key(), host::keys::ch('y'));
}

TEST(Attributes, EightColourTerminalsGetColourPairsAndBoldForBright) {
    ProgramTerminal terminal;
    ASSERT_EQ(terminal.start("xterm"), 0);               // 8 colours, 64 pairs
    EXPECT_EQ(host::bios_equipment_word() & 0x30, 0x20); // a colour adapter
    write_cells(2, 0, "YELLOWONBLUE", 0x1E);
    host::present_now();
    ASSERT_TRUE(terminal.wait_for_output("YELLOWONBLUE"));
    std::string shown = terminal.output();
    std::string before = shown.substr(0, shown.find("YELLOWONBLUE"));
    // CGA brown (6) is the terminal's yellow (3), CGA blue (1) its blue (4);
    // bit 3 becomes bold.
    EXPECT_NE(before.find(capability("setaf", 3)), std::string::npos);
    EXPECT_NE(before.find(capability("setab", 4)), std::string::npos);
    EXPECT_TRUE(before.find("\x1b[1m") != std::string::npos ||
                before.find(";1m") != std::string::npos || before.find(";1;") != std::string::npos);
}

TEST(Attributes, MonochromeTerminalsShowReverseAndBold) {
    ProgramTerminal terminal;
    ASSERT_EQ(terminal.start("vt100"), 0);               // no colours
    EXPECT_EQ(host::bios_equipment_word() & 0x30, 0x30); // monochrome adapter
    write_cells(2, 0, "MENUBAR", 0x70);
    host::present_now();
    ASSERT_TRUE(terminal.wait_for_output("MENUBAR"));
    std::string shown = terminal.output();
    std::string before = shown.substr(0, shown.find("MENUBAR"));
    EXPECT_TRUE(before.find("\x1b[7m") != std::string::npos ||
                before.find(";7m") != std::string::npos);

    terminal.forget();
    write_cells(3, 0, "INTENSE", 0x0F);
    host::present_now();
    ASSERT_TRUE(terminal.wait_for_output("INTENSE"));
    shown = terminal.output();
    before = shown.substr(0, shown.find("INTENSE"));
    EXPECT_TRUE(before.find("\x1b[1m") != std::string::npos ||
                before.find(";1m") != std::string::npos);
    EXPECT_EQ(before.find(";7m"), std::string::npos);
}

TEST(TerminalTypes, OneThatCannotAddressTheCursorIsRefusedLikeAnUnknownOne) {
    std::string unknown;
    {
        ProgramTerminal terminal;
        EXPECT_EQ(terminal.start("no-such-terminal-type"), -1);
        unknown = host::terminal_start_error();
    }
    ProgramTerminal terminal;
    EXPECT_EQ(terminal.start("dumb"), -1);
    EXPECT_EQ(std::string(host::terminal_start_error()), unknown);
    EXPECT_NE(unknown.find("TERM"), std::string::npos);
}

} // namespace
