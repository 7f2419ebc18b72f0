// The terminal's ANSI emulations on the headless screen over a real serial
// line: what the far end sends is drawn by the emulator into the modem
// window (and the full-screen view) as characters with PC colours, queries
// are answered on the line, keys go out as VT/xterm sequences, and capture
// keeps the text without its controls.
#include "terminal_fixture.hpp"

#include "dialer/emulation.hpp"
#include "dialer/private/ansi_terminal.hpp"
#include "dialer/private/terminal_zoom.hpp"
#include "host/terminal.hpp"

using dialer::Emulation;
using host::keys::ch;
using host::keys::F10;
using terminal_test::pass;

namespace {

// A row of the modem window (screen rows 1-11, columns 2-77) in UTF-8, cut
// at its last blank.
std::string window_row(int row) {
    // Window row 1 is screen row 1, as the box's top border stands on screen row 0, so the row
    // passes through unchanged. Columns 2 to 77 are the window's 76 cells.
    std::string text = host::headless_utf8(row, 2, 77);
    // A blank row gives npos, and npos + 1 wraps round to 0, so the answer is an empty string.
    // Blanks at the end of a row are lost, and no expected row in these tests may end in one.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The attribute of a cell of the modem window, row and column from 1.
unsigned window_attr(int row, int col) {
    // Window column 1 is screen column 2, hence the one added; rows need no shift.
    return host::headless_attr(row, col + 1);
}

} // namespace

// Drives the emulations through the terminal loop itself: the bytes go over the serial line and
// the keys through the headless keyboard. Tests that set the screen or the keys up differently
// call the same steps one by one.
class AnsiTerminal : public Terminal {
  protected:
    // The far end's bytes through the emulation, the keys after them, the
    // modem window blank before.
    void run_emulation(Emulation emulation, const std::string& bytes,
                       const std::vector<host::Key>& keys = {pass}) {
        // The emulation and the view are chosen and the window blanked before any byte is sent, so
        // a case starts without the text of the one before. The bytes are sent before the loop
        // runs, so that they come ahead of the keys.
        dialer::set_emulation(emulation);
        dialer::use_modem_window();
        dialer::clear_text_window();
        // With no bytes the run is of keys alone, as the key tests need it.
        if (!bytes.empty())
            modem_sends(bytes);
        run_terminal(keys);
    }
};

// Each case is a byte stream and the rows it must leave, so what is tested is the screen at the
// end and not the steps that led to it.
TEST_F(AnsiTerminal, DrawsWhatTheFarEndSendsAsAnAnsiTerminalWould) {
    // The first case traced: x goes to row 3, column 3, then y to row 1, column 1. Two columns
    // right of the cursor z lands in column 4, two rows down w lands in row 3, column 5, and one
    // back and one up puts v in row 2, column 5. In the scroll region case the line feed on row 4
    // moves only rows 2 to 4: the 2 goes, 3 and 4 move up, and X takes the emptied row.
    const struct {
        const char* name;
        std::string bytes;
        // An empty string here asks for a blank row; rows after the last one listed are not looked
        // at.
        std::vector<std::string> rows; // modem window rows from 1
    } cases[] = {
        {"cursor addressing",
         "\x1b[3;3Hx\x1b[1;1Hy\x1b[2Cz\x1b[2Bw\x1b[D\x1b[Av",
         {"y  z", "    v", "  x w"}},
        {"erase in line and display",
         "abcdef\r\nghij\x1b[1;3H\x1b[K\x1b[2;2H\x1b[1K",
         {"ab", "  ij"}},
        {"erase the screen", "abc\r\ndef\x1b[2J\x1b[Hx", {"x", ""}},
        {"insert and delete characters",
         "abcdef\x1b[1;2H\x1b[2P\r\nabc\x1b[2;2H\x1b[2@X",
         {"adef", "aX bc"}},
        {"insert and delete lines",
         "A\r\nB\r\nC\r\nD\x1b[2;1H\x1b[L\x1b[4;1H\x1b[2M",
         {"A", "", "B", ""}},
        {"a scroll region",
         "1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\nX\x1b[r",
         {"1", "3", "4", "X", "5"}},
        {"reverse index at the region's top",
         "1\r\n2\r\n3\x1b[2;3r\x1b[2;1H\x1bMY",
         {"1", "Y", "2", ""}},
        {"tab stops: every 8, cleared, set",
         "a\tb\r\n\x1b[3g\x1b[2;5H\x1bH\x1b[2;1H\tc\td",
         {"a       b", "    c" + std::string(70, ' ') + "d"}}, // no stop left: the last column
        {"a line of 76 wraps without a blank line",
         std::string(76, '=') + "\r\nnext\r\n" + std::string(77, '-'),
         {std::string(76, '='), "next", std::string(76, '-'), "-"}},
        {"backspace and carriage return", "abc\b\bX\rY", {"YXc"}},
        {"REP repeats the last character, as ncurses draws lines",
         "\xE2\x94\x80\x1b[4b",
         {"─────"}},
        {"a form the far end draws twice over",
         "\x1b[2J\x1b[H" + std::string(3, 'a') + "\x1b[H\x1b[2J\x1b[2;2Hb",
         {"", " b"}},
    };
    // In the case of 76 characters the cursor must wait at the right edge: a line feed after the
    // 76th goes to row 2, not 3, and only a 77th character brings the wrap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_emulation(Emulation::ansi_utf8, c.bytes);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(window_row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
}

// In a PC attribute the low four bits are the foreground, the next three the background and the
// top one blink. ANSI numbers red 1 and blue 4 where the PC has them the other way round, so 31
// becomes 04h. Red on cyan is 34h, and reversed 43h. With the top bit taken by blink there is no
// bright background: 104 gives the same 17h as plain blue.
TEST_F(AnsiTerminal, ColoursBecomeThePcsSixteen) {
    // The window's normal attribute is 07h: light grey on black.
    const struct {
        const char* name;
        std::string bytes;
        unsigned attr; // of the cell the bytes leave at the window's first
    } cases[] = {
        {"red", "\x1b[31mx", 0x04},
        {"bold blue is bright blue", "\x1b[1;34mx", 0x09},
        {"bright yellow", "\x1b[93mx", 0x0E},
        {"green background", "\x1b[42mx", 0x27},
        {"bright background made dark", "\x1b[104mx", 0x17},
        {"reverse video", "\x1b[7mx", 0x70},
        {"reverse red on cyan", "\x1b[31;46;7mx", 0x43},
        {"blink", "\x1b[5mx", 0x87},
        {"256 colours to the nearest: 196 is bright red", "\x1b[38;5;196mx", 0x0C},
        {"256 colours: grey 244", "\x1b[38;5;244mx", 0x08},
        {"256 colours background: 21 is blue", "\x1b[48;5;21mx", 0x17},
        {"direct colour", "\x1b[38;2;0;0;170mx", 0x01},
        {"direct colour, near white", "\x1b[38;2;250;250;240mx", 0x0F},
        {"reset to the normal colours", "\x1b[31;44m\x1b[0mx", 0x07},
        {"default foreground after a colour", "\x1b[31;44m\x1b[39mx", 0x17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_emulation(Emulation::ansi_utf8, c.bytes);
        // The row must hold the x alone, so a colour sequence that leaked out as text fails here.
        EXPECT_EQ(window_row(1), "x");
        EXPECT_EQ(window_attr(1, 1), c.attr);
    }
    // An erase fills with the colour set, as xterm does.
    run_emulation(Emulation::ansi_utf8, "\x1b[44m\x1b[2J");
    // No character was ever written to this cell, so its blue background can only come from the
    // erase.
    EXPECT_EQ(window_attr(5, 40), 0x17u);
}

// The same window is fed single bytes of code page 437 and then multibyte UTF-8; only the
// emulation chosen tells the two apart.
TEST_F(AnsiTerminal, CharactersAreShownAsThemselvesInEitherCharacterSet) {
    // ANSI art in code page 437, and UTF-8 from a Unix host.
    run_emulation(Emulation::ansi, "\xC9\xCD\xBB \x80\x82 \xB0\xB1\xB2\xDB \x9B");
    // The last byte, 9Bh, is the cent sign in code page 437 but would open a control sequence if
    // it were read as a C1 control.
    EXPECT_EQ(window_row(1), "╔═╗ Çé ░▒▓█ ¢") << "80h-9Fh are letters, not C1 controls";
    run_emulation(Emulation::ansi_utf8, "na\xC3\xAFve caf\xC3\xA9 \xE2\x82\xAC \xE2\x95\x94");
    EXPECT_EQ(window_row(1), "naïve café € ╔");
    // Bit 7 stays in either; the dumb terminal keeps stripping it.
    run_emulation(Emulation::dumb, "caf\xC3\xA9");
    // Without bit 7 the two bytes of the é, C3h and A9h, become 43h and 29h, which are C and a
    // closing bracket.
    EXPECT_EQ(window_row(1), "cafC)");
}

// The cursor case moves to row 3, column 7 before it asks, so the answer has to come from the
// emulator's live cursor, counted from 1, and cannot be a fixed string.
TEST_F(AnsiTerminal, QueriesAreAnsweredOnTheLineFromTheEmulatorsOwnState) {
    const struct {
        const char* name;
        std::string query;
        std::string answer;
    } cases[] = {
        {"device attributes", "\x1b[c", "\x1b[?1;2c"},
        {"cursor position, as bulletin boards detect ANSI", "\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
        {"status report", "\x1b[5n", "\x1b[0n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (Emulation emulation : {Emulation::ansi, Emulation::ansi_utf8}) {
            run_emulation(emulation, c.query);
            EXPECT_EQ(modem.receive(c.answer.size()), c.answer);
        }
    }
}

TEST_F(AnsiTerminal, BelRingsTheUsersTerminal) {
    // The count is taken before the run and compared by difference, as other beeps may have been
    // counted already.
    int before = host::terminal_beeps();
    run_emulation(Emulation::ansi_utf8, "ding\a");
    EXPECT_EQ(host::terminal_beeps(), before + 1);
    EXPECT_EQ(window_row(1), "ding");
}

// The emulator is driven directly here, without the terminal loop, so that the test decides where
// one read ends and the next begins. After each case a short probe shows whether the parser, the
// colours, the window's size and the line came through unharmed.
TEST_F(AnsiTerminal, HostileSequencesChangeNothingButTheEmulatorsScreen) {
    // Repeats a string of several characters, which std::string's own count constructor cannot do.
    // The cases with a zero byte inside give their length outright, since a plain literal would
    // end at that byte.
    auto many = [](const std::string& part, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += part;
        return text;
    };
    const struct {
        const char* name;
        std::string bytes;
        // A read size of 1 hands over a byte at a time, so that characters and escapes are split
        // between calls and the parser has to keep its state from one to the next.
        std::size_t read_size = 0; // 0: in one read
    } cases[] = {
        {"an OSC title of a megabyte", "\x1b]0;" + std::string(1 << 20, 'T') + "\a"},
        {"an OSC ended by ST", "\x1b]2;" + std::string(300000, 'x') + "\x1b\\"},
        {"thousands of parameters", "\x1b[" + many("31;", 5000) + "m"},
        {"thousands of intermediates", "\x1b[" + many(" ", 5000) + "q"},
        {"a resize to 10000 columns", "\x1b[8;100;10000t"},
        {"a resize to nothing, 132 columns", "\x1b[8;0;0t\x1b[?3h"},
        {"a DCS of garbage", "\x1bP" + std::string(100000, 'q') + "\x1b\\"},
        {"a huge cursor move", "\x1b[99999;99999H\x1b[99999A\x1b[99999D"},
        {"broken UTF-8", "\xC3\xE2\x82\xF0\x9F\xFF\xFE"},
        {"the window's title asked back", "\x1b]0;rm -rf ~\a\x1b[21t\x1b[20t"},
        {"REP before any character", "\x1b[b\x1b[5b"},
        {"REP of a wide character", ",\xEA\x8A\xBB\x1b[550b"},
        {"a C1 control in UTF-8, in insert mode", "\x1b[4h\xC2\x9A:\xC2\x85x\x1b[4l"},
        {"a C1 control in UTF-8 split by controls", "\x1b[4h\xC2\x04\x9A:\xC2\x1b[m\x9Ax\x1b[4l"},
        {"DEL inside an escape", std::string("\x1b\x7f\0[", 4) + many(";", 30) + "H"},
        {"controls inside an escape",
         std::string("\x1b\0[", 3) + many(";", 40) + "H\x1b\xC3\xA9[25b"},
        {"REP after a lone combining accent", "x\x1b[H\xCC\x81\x1b[3G\x1b[99b"},
        {"REP after a zero-width space in a title's shadow", "\xE2\x80\x8B\x1b]0;abc\a\x1b[b"},
        {"REP of a wide character made of bytes on both sides of a CSI, a byte a read",
         "\x1b[H\xEA,\x1b[\xEE\x8A\xBB\x1b[90b", 1},
        {"a C1 control in UTF-8 split between reads", "\x1b[4h\xC2\x9A:\xC2\x85x\x1b[4l", 1},
        {"C1 controls in UTF-8 after SOS, PM and APC, escapes of no meaning",
         "\x1b[4h\x1bX\xC2\x9A\x1b^\xC2\x85\x1b_\xC2\x9Ax\x1b[4l", 1},
    };
    dialer::use_modem_window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own start, paired with the stop at the end of the loop, so a
        // sequence left unfinished by one case does not reach the next.
        dialer::ansi_start(Emulation::ansi_utf8, dialer::modem_window_view());
        auto feed = [](const std::string& bytes) {
            dialer::ansi_receive(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
            // Drawing after every read, not once at the end, also puts the half-finished states on
            // the screen.
            dialer::ansi_draw();
        };
        std::size_t read_size = c.read_size ? c.read_size : c.bytes.size();
        // The last piece may be shorter than the read size: substr stops at the end of the string.
        for (std::size_t at = 0; at < c.bytes.size(); at += read_size)
            feed(c.bytes.substr(at, read_size));
        // The text after the sequence lands where the screen says and the
        // window keeps its size: 76 characters still fill one row.
        feed("\x1b[0m\x1b[H\x1b[2J" + std::string(77, 'k') + "\x1b[6n");
        EXPECT_EQ(window_row(1), std::string(76, 'k'));
        EXPECT_EQ(window_row(2), "k");
        EXPECT_EQ(window_attr(1, 1), 0x07u);
        // The 77th k wraps to row 2, column 1 and leaves the cursor in column 2, hence 2;2. An
        // answer to the case itself, such as a title sent back, would stand before this one on the
        // line and spoil the comparison.
        EXPECT_EQ(modem.receive(6), "\x1b[2;2R") << "the only answer is the cursor's place";
        EXPECT_NE(screen_row(0).find("\xCD Modem \xCD"), std::string::npos)
            << "nothing outside the window was drawn";
        dialer::ansi_stop();
    }
    // The keys are still the terminal's.
    run_emulation(Emulation::ansi_utf8, "", {ch('z')});
    // After all the cases an ordinary run must still send a typed key as it is.
    EXPECT_EQ(modem.receive(1), "z");
}

TEST_F(AnsiTerminal, FullScreenViewIsTheEmulatorAtEightyByTwentyFour) {
    dialer::set_emulation(Emulation::ansi_utf8);
    dialer::use_modem_window();
    dialer::clear_text_window();
    modem_sends("top\r\n");
    // In the full view a line of 80 on its 24th row, and where the cursor
    // is; back in the modem window, where the cursor is once more.
    host::headless_push(host::keys::F2, [this] {
        // A function pushed with a key runs before the terminal acts on that key. These bytes are
        // sent as F2 is pressed and read once the full view is up, which is why row 24 and column
        // 80 exist for them.
        modem_sends("\x1b[24;1H" + std::string(80, '*') + "\x1b[24;40H\x1b[6n");
    });
    host::headless_push(pass);
    host::headless_push(host::keys::F2, [this] {
        EXPECT_EQ(host::headless_text(23), std::string(80, '*'));
        // This text was sent before the zoom, so it must have been carried over into the larger
        // view.
        EXPECT_EQ(host::headless_text(0, 0, 2), "top");
        modem_sends("\x1b[6n");
    });
    run_terminal({pass});
    // The view was 80 x 24; the modem window took its last 11 rows, the
    // cursor on the last.
    EXPECT_EQ(modem.receive(8 + 8), "\x1b[24;40R\x1b[11;40R");
    // The line of 80 is cut at the window's 76 columns, not wrapped.
    EXPECT_EQ(window_row(11), std::string(76, '*'));
    EXPECT_NE(screen_row(0).find("\xCD Modem \xCD"), std::string::npos) << "the boxes are back";
    EXPECT_NE(screen_row(13).find("\xCD Command \xCD"), std::string::npos);
}

// The message and the echo each take a row of their own below the prompt, although the far end
// left its line open and a colour set.
TEST_F(AnsiTerminal, TheDialersOwnMessagesJoinTheFarEndsScreen) {
    run_emulation(Emulation::ansi_utf8, "login: \x1b[31m", {pass, host::keys::F8, ch('u')});
    EXPECT_EQ(window_row(1), "login:");
    EXPECT_EQ(window_row(2), "Disconnecting Modem From Phone");
    EXPECT_EQ(window_row(3), "u") << "echo of the typed key after the message";
}

TEST_F(AnsiTerminal, F11CyclesTheEmulationShownOnThePanelAndStatusLine) {
    const struct {
        const char* letter;
        const char* panel;
        const char* title;
    } cycle[] = {
        {"A", "F11 Emulation: ANSI (CP437)", "ANSI Terminal (F2 Zoom)"},
        {"U", "F11 Emulation: ANSI UTF-8", "UTF-8 Terminal (F2 Zoom)"},
        {"D", "F11 Emulation: Dumb", "Terminal (F2 Zoom)"},
    };
    dialer::show_terminal_keys();
    // The table of steps begins at ANSI, so the test depends on the dumb terminal being the
    // emulation at the start; the third step comes back to it.
    EXPECT_EQ(screen_row(22, 1, 78), " F11 Emulation: Dumb");
    for (const auto& step : cycle) {
        SCOPED_TRACE(step.letter);
        host::headless_push(host::keys::F11);
        // The checks hang on F10, so they run after F11 has taken effect and before the terminal
        // is left. The lambda may refer to the step because the queue is used up within the same
        // turn of the loop.
        host::headless_push(F10, [&] {
            EXPECT_EQ(screen_row(22, 1, 78), std::string(" ") + step.panel);
            EXPECT_NE(screen_row(24).find(step.title), std::string::npos) << screen_row(24);
        });
        dialer::dialer_state().dialer_mode = serial::DialerMode::terminal;
        dialer::terminal_mode();
        // The letter in the settings carries the choice to the next turn of the loop, where F11
        // goes on from it.
        EXPECT_STREQ(dialer::settings().emulation, step.letter);
    }
}

TEST_F(AnsiTerminal, KeysGoOutAsTheSequencesOfTheFarEndsCursorMode) {
    using namespace host::keys;
    const struct {
        host::Key key;
        // Only the arrows, Home and End change with the cursor mode, from ESC [ to ESC O; the keys
        // that end in a tilde and the plain characters are the same in both columns.
        std::string normal, application; // cursor mode reset, set
    } keys[] = {
        {Up, "\x1b[A", "\x1bOA"},
        {Down, "\x1b[B", "\x1bOB"},
        {Right, "\x1b[C", "\x1bOC"},
        {Left, "\x1b[D", "\x1bOD"},
        {Home, "\x1b[H", "\x1bOH"},
        {End, "\x1b[F", "\x1bOF"},
        {PgUp, "\x1b[5~", "\x1b[5~"},
        {PgDn, "\x1b[6~", "\x1b[6~"},
        {Ins, "\x1b[2~", "\x1b[2~"},
        {Del, "\x1b[3~", "\x1b[3~"},
        {Backspace, "\x7f", "\x7f"},
        {Enter, "\r", "\r"},
        {Tab, "\t", "\t"},
        {Esc, "\x1b", "\x1b"},
        {ch(3), "\x03", "\x03"},
        {word(0x0F, 0), "\x1b[Z", "\x1b[Z"}, // Shift-Tab
    };
    dialer::settings().echo_on = 0;
    for (bool application : {false, true}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << std::hex << k.key << (application ? " app" : ""));
            // Cursor mode is switched on by the far end's own sequence, sent anew before each key
            // of the second pass.
            run_emulation(Emulation::ansi_utf8, application ? "\x1b[?1h" : "", {k.key});
            const std::string& want = application ? k.application : k.normal;
            EXPECT_EQ(modem.receive(want.size()), want);
        }
    }
}

TEST_F(AnsiTerminal, LettersBeyondAsciiGoOutInTheEmulationsCharacterSet) {
    const struct {
        Emulation emulation;
        std::u32string typed;
        std::string sent;
    } cases[] = {
        {Emulation::ansi_utf8, U"naïve café €", "na\xC3\xAFve caf\xC3\xA9 \xE2\x82\xAC"},
        {Emulation::ansi, U"café ╔€═", "caf\x82 \xC9\xCD"}, // no euro in code page 437
    };
    dialer::settings().echo_on = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        dialer::set_emulation(c.emulation);
        host::headless_type_unicode(c.typed);
        run_terminal({});
        // The euro sits between two characters that code page 437 has, so a substitute byte sent
        // for it would stand where CDh is expected.
        EXPECT_EQ(modem.receive(c.sent.size()), c.sent);
    }
}

TEST_F(AnsiTerminal, LocalEchoShowsTheCharactersTyped) {
    dialer::settings().echo_on = 1;
    dialer::set_emulation(Emulation::ansi_utf8);
    // Typed before the keys of the run are queued, so these two characters come first in the
    // echoed row.
    host::headless_type_unicode(U"é€");
    run_terminal({ch('a'), host::keys::Enter, ch('b'), host::keys::Up});
    EXPECT_EQ(window_row(1), "é€a");
    EXPECT_EQ(window_row(2), "b") << "Enter echoes CR LF; Up is sent, not shown";
}

TEST_F(AnsiTerminal, CaptureKeepsTheTextWithoutItsControlsOneLineALine) {
    // Capture has to be open before the far end's bytes are read; F6 at the end of the run closes
    // it.
    start_capture("DIARY.LOG");
    // ls --color output, a prompt redrawn over itself, art spaced by
    // cursor moves, a title, a bell, a line never ended.
    run_emulation(Emulation::ansi_utf8,
                  "\x1b[0m\x1b[01;34mbin\x1b[0m  \x1b[01;32mrun.sh\x1b[0m\r\n"
                  "\x1b]0;user@host: ~\a\x1b[?2004huser@host:~$ lx\bs\r\n"
                  "\xE2\x95\x94\x1b[3C\xE2\x95\x97\r\n"
                  "caf\xC3\xA9\ttab\a\r\n"
                  "50%\r100%\r\n"
                  "user@host:~$ ",
                  {host::keys::F6});
    // The file holds lines as they stood when finished: the x struck over by s gives ls, and 100%
    // replaces 50%. Cursor moves and tabs become blanks, so café, four columns wide, is followed
    // by four to reach the stop at column 9. The unfinished prompt is written at the close,
    // without its last blank.
    EXPECT_EQ(terminal_test::without_stamps(file("DIARY.LOG")), "\r\nBegin: <stamp>\r\n"
                                                                "bin  run.sh\r\n"
                                                                "user@host:~$ ls\r\n"
                                                                "╔   ╗\r\n"
                                                                "café    tab\r\n"
                                                                "100%\r\n"
                                                                "user@host:~$\r\n"
                                                                "  End: <stamp>\r\n");
}
