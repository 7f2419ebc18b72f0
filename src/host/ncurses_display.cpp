#include "host/char_width.hpp"
#include "host/private/backend_state.hpp"
#include "host/private/curses.hpp"
#include "host/private/display_adapter.hpp"
#include "host/private/key_decode.hpp"
#include "host/private/presenter.hpp"
#include "host/private/resize_wake.hpp"
#include "host/video_memory.hpp"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace host {

namespace {

constexpr const char* too_small_notice = "Please make this window at least 80x25";

struct Presenter {
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    attr_t attrs[256];
    short pairs[256];
    std::string restore;
};
Presenter presenter;

// CGA numbers colours blue=1, red=4; curses red=1, blue=4: swap bits 0 and 2.
short curses_colour(int cga) {
    return static_cast<short>((cga & 0x2) | (cga & 1) << 2 | (cga & 4) >> 2);
}

// Pair number of a CGA foreground/background combination. With 16 colours
// every combination has a pair of its own above pair 0, which stays the
// terminal's default, so resetting attributes stays short. With 8 colours
// and few pairs, pair 0 is made white on black (the PC's 07h) and the
// combination that would have been pair 0 (black on black) takes pair 7.
short pair_of(int fg, int bg, bool sixteen) {
    if (sixteen)
        return static_cast<short>(1 + bg * 16 + fg);
    int p = bg * 8 + (fg & 7);
    return static_cast<short>(p == 7 ? 0 : p == 0 ? 7 : p);
}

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
                if (pair == 0 || pair >= COLOR_PAIRS)
                    continue;
                short fore = static_cast<short>(curses_colour(fg & 7) + (sixteen ? (fg & 8) : 0));
                init_pair(pair, fore, curses_colour(bg));
            }
    }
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
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"})
        if (const char* s = terminfo_string(cap))
            presenter.restore += s;
}

bool use_utf8_locale() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

// The notice, broken at blanks into lines as wide as the terminal, so it is
// read whole in a narrow window too.
void draw_notice() {
    werase(stdscr);
    const int width = std::max(1, COLS);
    const char* text = too_small_notice;
    for (int row = 0; *text && row < std::max(1, LINES); ++row) {
        int n = static_cast<int>(std::strlen(text));
        if (n > width) {
            n = width;
            while (n > 0 && text[n] != ' ')
                --n;
            if (n == 0)
                n = width;
        }
        mvwaddnstr(stdscr, row, 0, text, n);
        text += n;
        while (*text == ' ')
            ++text;
    }
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
}

struct NcursesDisplay final : DisplayAdapter {
    bool fits() override { return LINES >= screen_rows && COLS >= screen_cols; }
    void show_too_small() override { draw_notice(); }
    void forget_picture() override {
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    void put_cell(int row, int col, Cell cell) override {
        // A wide, zero-width or control character would move the rest of
        // the row on the terminal; its stand-in keeps the grid.
        char32_t ch = char_width(cell.ch) == 1 ? cell.ch : unshowable_stand_in;
        wchar_t glyph[2] = {static_cast<wchar_t>(ch), 0};
        cchar_t cc;
        setcchar(&cc, glyph, presenter.attrs[cell.attr], presenter.pairs[cell.attr], nullptr);
        mvwadd_wch(stdscr, row, col, &cc);
    }
    void show_cursor(bool visible) override {
        curs_set(visible ? 1 : 0);
        // A hidden cursor need not be moved after each update.
        leaveok(stdscr, visible ? FALSE : TRUE);
    }
    void move_cursor(int row, int col) override { wmove(stdscr, row, col); }
    void update() override {
        wnoutrefresh(stdscr);
        doupdate();
    }
    void beep() override { ::beep(); }
};

} // namespace

int presenter_open(std::FILE* out, std::FILE* in) {
    use_utf8_locale();
    set_escdelay(25);
    presenter.out = out ? out : stdout;
    presenter.in = in ? in : stdin;
    presenter.screen = newterm(nullptr, presenter.out, presenter.in);
    if (!presenter.screen)
        return 1;
    set_term(presenter.screen);
    // A terminal that cannot address the cursor (dumb) cannot show the
    // screen; it is refused like one of no known type.
    if (!terminfo_string("cup")) {
        endwin();
        delscreen(presenter.screen);
        presenter.screen = nullptr;
        return 1;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    define_common_key_sequences();
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    build_colour_table();
    build_restore_sequence();
    resize_wake_install();
    return 0;
}

void presenter_close() {
    if (!presenter.screen)
        return;
    resize_wake_remove();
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

DisplayAdapter& ncurses_display() {
    static NcursesDisplay display;
    return display;
}

} // namespace host
