// The terminal's full-screen view: the modem window's text on the whole
// screen but the status line, and back to the normal layout.
#pragma once

#include "host/video_memory.hpp"

namespace dialer {

struct ZoomView {
    bool zoomed = false;
    host::Cell screen[80 * 24]; // rows 0-23 as they were at zoom on
    host::Cell text[76 * 11];   // the modem window's rectangle
};

// Both expect the modem window, or the full-screen window, to be current.
void zoom_on(ZoomView& view);
void zoom_off(ZoomView& view);

// The same for the ANSI emulations, whose emulator takes the new view's
// size and draws itself there: no text is carried across.
void emulator_zoom_on(ZoomView& view);
void emulator_zoom_off(ZoomView& view);

// The modem window, and the full-screen view, as an emulator's view.
struct AnsiView;
AnsiView modem_window_view();
AnsiView full_screen_view();

} // namespace dialer
