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

} // namespace dialer
