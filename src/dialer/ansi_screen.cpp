// The ANSI emulations' screen: libvterm keeps the far end's screen, and the
// rows it reports damaged are drawn into video memory after each stretch
// of input. Answers to queries (device attributes, the cursor position)
// and the keys' sequences go to the line as libvterm makes them; the window
// title and whatever else a far end sets stays inside the emulator.
#include "dialer/private/ansi_terminal.hpp"

#include "dialer/dialer.hpp"
#include "host/clock.hpp"
#include "host/cp437.hpp"
#include "host/terminal.hpp"
#include "host/utf8.hpp"
#include "host/video_memory.hpp"
#include "serial/serial_port.hpp"

#include <vterm.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <string>

namespace dialer {

namespace {

// The largest view: the full-screen one.
constexpr int max_rows = 24;

struct AnsiState {
    std::unique_ptr<VTerm, VTermFree> vt;
    VTermScreen* screen = nullptr;
    Emulation emulation = Emulation::dumb;
    AnsiView view{};
    std::bitset<max_rows> damaged;
    VTermPos cursor{0, 0};
    InputGuard guard;
    std::string utf8;          // a stretch of input in UTF-8, reused
    std::string guarded;       // the same as libvterm may take it
    bool undrawn = false;      // the line's bytes have changed the screen since it was drawn
    std::int64_t drawn_ms = 0; // when it was drawn last
};
AnsiState ansi;

// The 16 colours as xterm shows them (ANSI order: black red green yellow
// blue magenta cyan white, then the bright ones), which is what the user's
// terminal will make of the PC colours: 256 and direct colours go to the
// nearest of them.
struct Rgb {
    int r, g, b;
};
constexpr Rgb ansi_palette[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
// ANSI colour numbers 0-7 in CGA order (1 blue, 4 red).
constexpr int cga_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int cga_colour(int ansi_index) {
    return cga_of_ansi[ansi_index & 7] | (ansi_index & 8);
}

// The ANSI number of the nearest of the first count colours.
int nearest_ansi_colour(const VTermColor& rgb, int count) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < count; ++i) {
        long dr = rgb.rgb.red - ansi_palette[i].r, dg = rgb.rgb.green - ansi_palette[i].g,
             db = rgb.rgb.blue - ansi_palette[i].b;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// A colour as a PC colour; the default ones are those of the dialer's
// normal attribute. A background has only the 8 dark colours (bit 7 is
// blink).
int pc_colour(VTermColor colour, bool background) {
    int normal = normal_color();
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return background ? (normal >> 4) & 7 : normal & 15;
    int cga;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        cga = cga_colour(colour.indexed.idx);
    } else {
        vterm_screen_convert_color_to_rgb(ansi.screen, &colour);
        cga = cga_colour(nearest_ansi_colour(colour, background ? 8 : 16));
    }
    return background ? cga & 7 : cga;
}

host::Cell pc_cell(const VTermScreenCell& cell) {
    int fg = pc_colour(cell.fg, false), bg = pc_colour(cell.bg, true);
    if (cell.attrs.reverse) {
        int was_fg = fg;
        fg = bg;
        bg = was_fg & 7;
    }
    int attr = bg << 4 | fg | (cell.attrs.blink ? 0x80 : 0);
    char32_t ch = cell.chars[0];
    // An empty cell, and the second half of a wide character, show blank.
    if (ch == 0 || ch == static_cast<char32_t>(-1))
        ch = U' ';
    return host::Cell{ch, static_cast<std::uint8_t>(attr)};
}

void mark_damaged(VTermRect rect) {
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, max_rows); ++row)
        ansi.damaged.set(static_cast<std::size_t>(row));
}

int on_damage(VTermRect rect, void*) {
    mark_damaged(rect);
    return 1;
}

int on_moverect(VTermRect dest, VTermRect, void*) {
    mark_damaged(dest);
    return 1;
}

int on_movecursor(VTermPos pos, VTermPos, int, void*) {
    ansi.cursor = pos;
    return 1;
}

// The title, the icon name and the rest stay in the emulator: nothing a far
// end sends reaches the user's own terminal.
int on_settermprop(VTermProp, VTermValue*, void*) {
    return 1;
}

int on_bell(void*) {
    host::terminal_beep();
    return 1;
}

const VTermScreenCallbacks screen_callbacks = {
    on_damage, on_moverect, on_movecursor, on_settermprop, on_bell, nullptr, nullptr, nullptr,
};

// What libvterm says to the far end: answers to queries and keys.
void on_output(const char* bytes, std::size_t size, void*) {
    serial::serial_write(bytes, static_cast<int>(size));
}

// A view's size as libvterm takes it: at least one cell, at most the
// screen (the views are the modem window and the full-screen one).
AnsiView fitted(AnsiView view) {
    view.rows = std::clamp(view.rows, 1, max_rows);
    view.cols = std::clamp(view.cols, 1, host::screen_cols);
    return view;
}

// Draws the damaged rows into video memory and puts the text cursor where
// the emulator's is.
void draw() {
    ansi.undrawn = false;
    ansi.drawn_ms = host::monotonic_ms();
    vterm_screen_flush_damage(ansi.screen);
    host::Cell* cells = host::video().cells;
    for (int row = 0; row < ansi.view.rows; ++row) {
        if (!ansi.damaged.test(static_cast<std::size_t>(row)))
            continue;
        host::Cell* line = cells + (ansi.view.top + row) * host::screen_cols + ansi.view.left;
        for (int col = 0; col < ansi.view.cols; ++col) {
            VTermScreenCell cell;
            if (vterm_screen_get_cell(ansi.screen, VTermPos{row, col}, &cell))
                line[col] = pc_cell(cell);
        }
    }
    ansi.damaged.reset();
    text_goto(std::clamp(ansi.cursor.col, 0, ansi.view.cols - 1) + 1,
              std::clamp(ansi.cursor.row, 0, ansi.view.rows - 1) + 1);
}

// Everything the emulator shows goes in here, through the guard; what is
// captured too, into the capture. The screen is drawn at once unless the
// caller draws it later.
void feed(const char* utf8, std::size_t size, bool captured, bool drawn_now = true) {
    if (size == 0)
        return;
    ansi.guarded.clear();
    guard_emulator_input(ansi.guard, utf8, size, ansi.guarded);
    vterm_input_write(ansi.vt.get(), ansi.guarded.data(), ansi.guarded.size());
    ansi.undrawn = true;
    if (drawn_now)
        draw();
    if (captured)
        ansi_capture(ansi.guarded.data(), ansi.guarded.size());
}

// The view's own text as the emulator's first screen: each row written at
// its place, the cursor put where the window's is.
void take_view_text(const AnsiView& view) {
    const TextState window = get_text_state();
    std::string text;
    const host::Cell* cells = host::video().cells;
    for (int row = 0; row < view.rows; ++row) {
        const host::Cell* line = cells + (view.top + row) * host::screen_cols + view.left;
        int used = view.cols;
        while (used > 0 && line[used - 1].ch == U' ')
            --used;
        if (used == 0)
            continue;
        text += "\x1b[" + std::to_string(row + 1) + "H";
        for (int col = 0; col < used; ++col) {
            char32_t ch = line[col].ch;
            // The pictures of control codes come back as themselves, not
            // as the controls.
            host::utf8_append(text, ch < 0x20 || ch == 0x7F ? U'?' : ch);
        }
    }
    text += "\x1b[" + std::to_string(std::clamp(window.row, 1, view.rows)) + ";" +
            std::to_string(std::clamp(window.col, 1, view.cols)) + "H";
    vterm_input_write(ansi.vt.get(), text.data(), text.size());
}

} // namespace

void VTermFree::operator()(VTerm* vt) const {
    vterm_free(vt);
}

void ansi_start(Emulation emulation, AnsiView view) {
    view = fitted(view);
    ansi_stop();
    ansi.vt.reset(vterm_new(view.rows, view.cols));
    if (!ansi.vt)
        return;
    ansi.emulation = emulation;
    ansi.view = view;
    ansi.guard = InputGuard{};
    // Both emulations are fed UTF-8: code page 437 bytes are made UTF-8 on
    // the way in, so that 80h-9Fh are the letters they are on a PC rather
    // than C1 controls.
    vterm_set_utf8(ansi.vt.get(), 1);
    vterm_output_set_callback(ansi.vt.get(), on_output, nullptr);
    VTermState* state = vterm_obtain_state(ansi.vt.get());
    vterm_state_set_bold_highbright(state, 1);
    ansi.screen = vterm_obtain_screen(ansi.vt.get());
    vterm_screen_set_callbacks(ansi.screen, &screen_callbacks, nullptr);
    vterm_screen_set_damage_merge(ansi.screen, VTERM_DAMAGE_SCROLL);
    // Full-screen programs (vi, top, less) get the alternate screen and
    // give the shell's text back when they end.
    vterm_screen_enable_altscreen(ansi.screen, 1);
    vterm_screen_reset(ansi.screen, 1);
    take_view_text(view);
    ansi.damaged.set();
    draw();
}

void ansi_stop() {
    ansi_draw();
    ansi_capture_end_line();
    ansi.vt.reset();
    ansi.screen = nullptr;
    ansi.emulation = Emulation::dumb;
}

bool ansi_running() {
    return ansi.vt != nullptr;
}

void ansi_move(AnsiView view) {
    if (!ansi.vt)
        return;
    view = fitted(view);
    ansi.view = view;
    vterm_set_size(ansi.vt.get(), view.rows, view.cols);
    VTermState* state = vterm_obtain_state(ansi.vt.get());
    vterm_state_get_cursorpos(state, &ansi.cursor);
    // libvterm 0.1.4 moves the cursor up by the rows a shrink scrolls away,
    // above the screen when it stood near the top: put it back on the
    // screen, or the next character would be written outside it.
    if (ansi.cursor.row < 0 || ansi.cursor.row >= view.rows || ansi.cursor.col < 0 ||
        ansi.cursor.col >= view.cols) {
        std::string home = "\x1b[" +
                           std::to_string(std::clamp(ansi.cursor.row, 0, view.rows - 1) + 1) + ";" +
                           std::to_string(std::clamp(ansi.cursor.col, 0, view.cols - 1) + 1) + "H";
        vterm_input_write(ansi.vt.get(), home.data(), home.size());
        vterm_state_get_cursorpos(state, &ansi.cursor);
    }
    ansi.damaged.set();
    draw();
}

AnsiView ansi_view() {
    return ansi.view;
}

void ansi_receive(const unsigned char* bytes, std::size_t count) {
    if (!ansi.vt || count == 0)
        return;
    const char* utf8 = reinterpret_cast<const char*>(bytes);
    std::size_t size = count;
    if (ansi.emulation == Emulation::ansi) {
        ansi.utf8.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] < 0x80)
                ansi.utf8 += static_cast<char>(bytes[i]);
            else
                host::utf8_append(ansi.utf8, host::cp437_glyph[bytes[i]]);
        }
        utf8 = ansi.utf8.data();
        size = ansi.utf8.size();
    }
    feed(utf8, size, true, false);
}

void ansi_draw() {
    if (ansi.vt && ansi.undrawn)
        draw();
}

int ansi_frame_due_ms() {
    // Video memory is shown 60 times a second at most: a flood is drawn
    // as often, not after every read.
    constexpr std::int64_t frame_ms = 16;
    if (!ansi.vt || !ansi.undrawn)
        return -1;
    return static_cast<int>(std::clamp<std::int64_t>(
        ansi.drawn_ms + frame_ms - host::monotonic_ms(), 0, frame_ms));
}

void ansi_draw_when_due() {
    if (ansi_frame_due_ms() == 0)
        draw();
}

void ansi_show_own(const char* text) {
    if (!ansi.vt)
        return;
    std::string utf8;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            utf8 += static_cast<char>(*p);
        else
            host::utf8_append(utf8, host::cp437_glyph[*p]);
    }
    feed(utf8.data(), utf8.size(), false);
}

void ansi_send_key_sequence(VTermKey key, VTermModifier modifier) {
    if (ansi.vt)
        vterm_keyboard_key(ansi.vt.get(), key, modifier);
}

Emulation ansi_emulation() {
    return ansi.emulation;
}

// Characters typed and echoed: shown on the emulator's screen.
void ansi_echo(const char* utf8, std::size_t size) {
    if (ansi.vt)
        feed(utf8, size, true);
}

void ansi_reset() {
    ansi_stop();
    ansi = AnsiState{};
    ansi_capture_reset();
}

} // namespace dialer
