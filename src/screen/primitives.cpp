// Display detection, keys, the BIOS cursor, character-run, clear and scroll
// services, whole-screen save and restore, and the press-Enter pause.
#include "screen/primitives.hpp"

#include "host/keyboard.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"

#include <algorithm>

namespace screen {

namespace {
// Wraps the host's BIOS services for keys, cursor, character runs and scrolling, and copies whole
// screens straight from and to the video cells. Arguments are narrowed here to the widths the
// services take. Display detection records its result in the shared toolkit state, which
// popup_menu checks before it draws.
constexpr std::uint16_t monochrome_segment = 0xB000;
constexpr std::uint16_t colour_segment = 0xB800;
constexpr unsigned initial_mode_bits = 0x30; // equipment word bits 4-5
} // namespace

void detect_display() {
    ToolkitState& t = toolkit();
    // Both bits must be set for monochrome; either one alone counts as colour.
    bool monochrome = (host::bios_equipment_word() & initial_mode_bits) == initial_mode_bits;
    t.video_segment = monochrome ? monochrome_segment : colour_segment;
    // The segment is stored first, so the profile's optional hook already finds it in the toolkit
    // state.
    if (t.profile.display_detected)
        t.profile.display_detected(monochrome);
}

int read_key() {
    return key_code(host::bios_read_key());
}

void set_cursor(int row, int col) {
    host::bios_set_cursor(row, col);
}

void clear_screen(int attr) {
    // A BIOS scroll by 0 lines blanks the whole window, here the full screen, in the given
    // attribute.
    host::bios_scroll_up(0, 0, 0, host::screen_rows - 1, host::screen_cols - 1,
                         static_cast<std::uint8_t>(attr));
}

void put_char_attr(int ch, int attr, int count) {
    host::bios_write_char_attr(static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr),
                               count & 0xFFFF);
}

void scroll_window(int top, int left, int bottom, int right, int attr, int lines) {
    auto a = static_cast<std::uint8_t>(attr);
    // Negative counts scroll down, so -3 moves the window down by 3. Zero takes the upward branch
    // and blanks the window, and so does 256, which the mask turns into 0.
    if (lines >= 0)
        host::bios_scroll_up(lines & 0xFF, top, left, bottom, right, a);
    else
        host::bios_scroll_down(-lines & 0xFF, top, left, bottom, right, a);
}

unsigned get_cursor_shape() {
    std::uint16_t shape = 0;
    host::bios_get_cursor(nullptr, nullptr, &shape);
    return shape;
}

void set_cursor_shape(int start, int end) {
    host::bios_set_cursor_shape(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end));
}

void cursor_off() {
    unsigned shape = get_cursor_shape();
    // The shape holds the start line in its high byte and the end line in its low byte. Adding
    // just the hidden bit keeps both, so cursor_on can bring the same shape back.
    set_cursor_shape((shape >> 8) | host::cursor_hidden_bit, shape & 0xFF);
}

void cursor_on() {
    unsigned shape = get_cursor_shape();
    set_cursor_shape((shape >> 8) & ~unsigned{host::cursor_hidden_bit}, shape & 0xFF);
}

// The buffer must have room for host::screen_cells cells; the cursor is not part of the copy.
void save_screen(host::Cell* buffer) {
    const host::Cell* cells = host::video().cells;
    std::copy(cells, cells + host::screen_cells, buffer);
}

void restore_screen(const host::Cell* buffer) {
    std::copy(buffer, buffer + host::screen_cells, host::video().cells);
}

void wait_for_enter(int row, int col) {
    static constexpr char prompt[] = "Press Enter To Continue... ";
    put_text(row, col, intense_attr(), prompt);
    for (;;) {
        // The size counts the terminator, so the cursor stands 27 columns after col, just behind
        // the prompt. It is set again on each round, after the help has been shown.
        set_cursor(row, col + static_cast<int>(sizeof prompt - 1));
        // Any key except F1 ends the wait, not Enter alone.
        if (read_key() != key::f1)
            return;
        show_help("wait");
    }
}

} // namespace screen
