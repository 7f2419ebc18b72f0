/*
 * Shows the PC text screen held in video memory on a curses terminal, and owns the curses screen
 * from opening to closing. Opening works out, for each attribute byte, the curses attribute and
 * colour pair, so drawing a cell takes only table lookups. A present compares video memory with
 * the cells last drawn, hands curses the differences and then settles the cursor. One static
 * Presenter holds all of this state, without a lock. The sequence that restores the terminal is
 * built at opening, so a signal handler can write it without calling curses.
 */
#include "host/clock.hpp"
#include "host/cp437.hpp"
#include "host/private/backend_state.hpp"
#include "host/private/curses.hpp"
#include "host/private/presenter.hpp"
#include "host/video_memory.hpp"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace host {

namespace {

constexpr int frame_interval_ms = 16; // about 60 frames a second
constexpr const char* too_small_notice = "Please make this window at least 80x25";

struct Presenter {
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    bool full_repaint = true;
    bool showing_notice = false;
    // The cells last given to curses; they count only while full_repaint is false, and a full
    // repaint fills them anew.
    std::uint16_t shown[screen_cells];
    std::uint32_t shown_cursor_serial = 0;
    // -1 equals neither 0 nor 1, so the first normal present after opening sets the visibility.
    int shown_cursor_visibility = -1;
    std::int64_t last_frame_ms = 0;
    attr_t attrs[256];
    short pairs[256];
    std::string restore;
};
Presenter presenter;

// CGA numbers colours blue=1, red=4; curses red=1, blue=4: swap bits 0 and 2.
short curses_colour(int cga) {
    // Bit 1 keeps its place: CGA brown, 6, becomes 2 | 1 = 3, which is curses yellow.
    return static_cast<short>((cga & 0x2) | (cga & 1) << 2 | (cga & 4) >> 2);
}

// Pair number of a CGA foreground/background combination. With 16 colours
// every combination has a pair of its own above pair 0, which stays the
// terminal's default, so resetting attributes stays short. With 8 colours
// and few pairs, pair 0 is made white on black (the PC's 07h) and the
// combination that would have been pair 0 (black on black) takes pair 7.
short pair_of(int fg, int bg, bool sixteen) {
    // The highest pair, fg 15 on bg 7, is 1 + 112 + 15 = 128, hence the 129 pairs
    // build_colour_table asks for.
    if (sixteen)
        return static_cast<short>(1 + bg * 16 + fg);
    int p = bg * 8 + (fg & 7);
    return static_cast<short>(p == 7 ? 0 : p == 0 ? 7 : p);
}

// Needs the screen newterm made. Defines the colour pairs first, then fills the tables put_cell
// reads, numbering pairs through pair_of in both steps so that they agree.
void build_colour_table() {
    // COLORS and COLOR_PAIRS are known only after start_color.
    if (has_colors())
        start_color();
    bool colours = has_colors() && COLORS >= 8;
    bool sixteen = colours && COLORS >= 16 && COLOR_PAIRS >= 129;
    if (colours && !sixteen)
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    else if (colours)
        use_default_colors();
    if (colours) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < (sixteen ? 16 : 8); ++fg) {
                short pair = pair_of(fg, bg, sixteen);
                // init_pair cannot set pair 0; the default colours chosen above define it. Pairs
                // beyond the terminal's limit are left undefined and fall back to pair 0 below.
                if (pair == 0 || pair >= COLOR_PAIRS)
                    continue;
                short fore = static_cast<short>(curses_colour(fg & 7) + (sixteen ? (fg & 8) : 0));
                init_pair(pair, fore, curses_colour(bg));
            }
    }
    // Attribute 1Fh is fg 15 on bg 1. With 16 colours it gets pair 1 + 16 + 15 = 32; with 8 it
    // gets pair 8 + 7 = 15, and bold stands for the bright bit.
    for (int a = 0; a < 256; ++a) {
        int fg = a & 0x0F, bg = (a >> 4) & 7;
        attr_t attr = A_NORMAL;
        short pair = 0;
        if (colours) {
            pair = pair_of(sixteen ? fg : fg & 7, bg, sixteen);
            if (pair >= COLOR_PAIRS)
                pair = 0;
            if (!sixteen && (fg & 8))
                attr |= A_BOLD;
        } else {
            // Without colours only a black foreground on another background, such as 70h, turns to
            // reverse; other backgrounds do not show.
            if (bg != 0 && (fg & 7) == 0)
                attr |= A_REVERSE;
            if (fg & 8)
                attr |= A_BOLD;
        }
        if (a & 0x80)
            attr |= A_BLINK;
        presenter.attrs[a] = attr;
        presenter.pairs[a] = pair;
    }
    backend_state().colours = colours;
}

void build_restore_sequence() {
    presenter.restore.clear();
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        char* s = tigetstr(const_cast<char*>(cap));
        // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no
        // string capability; both are left out.
        if (s && s != reinterpret_cast<char*>(-1))
            presenter.restore += s;
    }
}

// curses takes its character encoding from LC_CTYPE, so this has to run before newterm. A locale
// that is not UTF-8 gives way to C.UTF-8.
bool use_utf8_locale() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

void put_cell(int row, int col, std::uint16_t cell) {
    wchar_t glyph[2] = {static_cast<wchar_t>(cp437_glyph[cell_char(cell)]), 0};
    int a = cell_attr(cell);
    cchar_t cc;
    setcchar(&cc, glyph, presenter.attrs[a], presenter.pairs[a], nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
}

void show_notice() {
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, too_small_notice, std::max(0, COLS));
    curs_set(0);
    // Recorded as hidden, so the first normal present afterwards turns the cursor on again if
    // video memory shows one.
    presenter.shown_cursor_visibility = 0;
    wnoutrefresh(stdscr);
    doupdate();
}

} // namespace

int presenter_open(std::FILE* out, std::FILE* in) {
    use_utf8_locale();
    // Milliseconds curses waits after an Esc byte for the rest of a key sequence; it must be set
    // before keys are read.
    set_escdelay(25);
    presenter.out = out ? out : stdout;
    presenter.in = in ? in : stdin;
    presenter.screen = newterm(nullptr, presenter.out, presenter.in);
    if (!presenter.screen)
        return 1;
    set_term(presenter.screen);
    // In raw mode Ctrl-C and its like arrive as keys and raise no signal.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    build_colour_table();
    build_restore_sequence();
    presenter.full_repaint = true;
    presenter.showing_notice = false;
    presenter.shown_cursor_visibility = -1;
    presenter.last_frame_ms = 0;
    return 0;
}

// Does nothing when no screen is open, so a second call is harmless. The out stream and the
// restore sequence outlive the screen.
void presenter_close() {
    if (!presenter.screen)
        return;
    curs_set(1);
    endwin();
    delscreen(presenter.screen);
    presenter.screen = nullptr;
    std::fflush(presenter.out);
}

bool presenter_open_now() {
    return presenter.screen != nullptr;
}
const char* presenter_restore_sequence() {
    return presenter.restore.c_str();
}
int presenter_output_fd() {
    return presenter.out ? fileno(presenter.out) : 1;
}
int terminal_input_fd() {
    return presenter.in ? fileno(presenter.in) : 0;
}

void terminal_present(bool force) {
    if (!presenter.screen)
        return;
    // Stamped even if nothing turns out to have changed, since present_lazy measures its interval
    // from here.
    presenter.last_frame_ms = monotonic_ms();
    if (force) {
        presenter.full_repaint = true;
        // Makes the next doupdate clear the terminal and redraw it whole, whatever curses believes
        // is there.
        clearok(curscr, TRUE);
    }
    if (LINES < screen_rows || COLS < screen_cols) {
        if (!presenter.showing_notice || force)
            show_notice();
        presenter.showing_notice = true;
        // The notice has overwritten the cells, so shown no longer matches the terminal.
        presenter.full_repaint = true;
        return;
    }
    if (presenter.showing_notice) {
        werase(stdscr);
        presenter.showing_notice = false;
        presenter.full_repaint = true;
    }
    const VideoMemory& v = video();
    bool changed = false;
    for (int i = 0; i < screen_cells; ++i) {
        if (!presenter.full_repaint && v.cells[i] == presenter.shown[i])
            continue;
        put_cell(i / screen_cols, i % screen_cols, v.cells[i]);
        presenter.shown[i] = v.cells[i];
        changed = true;
    }
    presenter.full_repaint = false;
    bool on_screen = v.cursor_row < screen_rows && v.cursor_col < screen_cols;
    int visibility = (v.cursor_start & cursor_hidden_bit) || !on_screen ? 0 : 1;
    if (visibility != presenter.shown_cursor_visibility) {
        curs_set(visibility);
        // A hidden cursor need not be moved after each update.
        leaveok(stdscr, visibility == 0 ? TRUE : FALSE);
        presenter.shown_cursor_visibility = visibility;
        changed = true;
    }
    // Drawing cells moves the curses cursor too, so it is put back after any change, not only when
    // the program moved it.
    if (visibility && (v.cursor_serial != presenter.shown_cursor_serial || changed)) {
        presenter.shown_cursor_serial = v.cursor_serial;
        wmove(stdscr, std::min(v.cursor_row, screen_rows - 1),
              std::min(v.cursor_col, screen_cols - 1));
        changed = true;
    }
    if (changed) {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

void present_now() {
    if (backend_state().backend == Backend::terminal)
        terminal_present(false);
}

void present_lazy() {
    if (backend_state().backend != Backend::terminal)
        return;
    // A frame skipped here is not lost: its cells still differ from shown, and the next present
    // draws them.
    if (monotonic_ms() - presenter.last_frame_ms >= frame_interval_ms)
        terminal_present(false);
}

} // namespace host
