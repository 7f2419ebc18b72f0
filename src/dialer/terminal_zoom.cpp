// F2 in the terminal: the modem text on an otherwise blank screen, writing
// and scrolling over rows 0-23, and back to the boxes and panel.
#include "dialer/private/terminal_zoom.hpp"

#include "dialer/private/ansi_terminal.hpp"
#include "dialer/windowed_console.hpp"

#include <algorithm>

namespace dialer {

namespace {

// The modem window's rectangle on the screen, and the full-screen view.
constexpr int text_top = 1, text_left = 2, text_bottom = 11, text_right = 77;
constexpr int view_bottom = 23, view_right = 79;

} // namespace

void zoom_on(ZoomView& view) {
    TextState state = get_text_state();
    set_text_window(0, 0, view_bottom, view_right);
    copy_cells_out(0, 0, view_bottom, view_right, view.screen);
    copy_cells_out(text_top, text_left, text_bottom, text_right, view.text);
    clear_text_window();
    copy_cells_in(text_top, text_left, text_bottom, text_right, view.text);
    // The same screen cell as before.
    text_goto(state.col + text_left, state.row + text_top);
    view.zoomed = true;
}

void zoom_off(ZoomView& view) {
    TextState state = get_text_state();
    // Scroll until the cursor's row is on the modem window's last row or
    // above it.
    text_goto(1, view_bottom + 1);
    for (; state.row > text_bottom + 1; --state.row)
        text_write("\n");
    copy_cells_out(text_top, text_left, text_bottom, text_right, view.text);
    copy_cells_in(0, 0, view_bottom, view_right, view.screen);
    set_text_window(text_top, text_left, text_bottom, text_right);
    clear_text_window();
    copy_cells_in(text_top, text_left, text_bottom, text_right, view.text);
    // A cursor in the view's last two columns stays on its row, in the
    // window's last column: a position outside the window would not be
    // taken and leave the cursor on the first cell.
    text_goto(std::clamp(state.col - text_left, 1, text_right - text_left + 1),
              std::max(1, state.row - text_top));
    view.zoomed = false;
}

AnsiView modem_window_view() {
    return AnsiView{text_top, text_left, text_bottom - text_top + 1, text_right - text_left + 1};
}

AnsiView full_screen_view() {
    return AnsiView{0, 0, view_bottom + 1, view_right + 1};
}

void emulator_zoom_on(ZoomView& view) {
    copy_cells_out(0, 0, view_bottom, view_right, view.screen);
    set_text_window(0, 0, view_bottom, view_right);
    clear_text_window();
    ansi_move(full_screen_view());
    view.zoomed = true;
}

void emulator_zoom_off(ZoomView& view) {
    copy_cells_in(0, 0, view_bottom, view_right, view.screen);
    set_text_window(text_top, text_left, text_bottom, text_right);
    ansi_move(modem_window_view());
    view.zoomed = false;
}

} // namespace dialer
