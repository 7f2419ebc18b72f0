// Video memory as last shown on the display adapter: which cells changed,
// and the frame limit of about 60 frames a second. A frame held back by the
// limit stays pending and is shown within one frame time by whichever host
// wait runs then (poll_showing_frames).
#pragma once

#include "host/private/display_adapter.hpp"

#include "host/wait.hpp"

namespace host {

// Shows video memory on the adapter from now on, repainting everything.
void display_attach(DisplayAdapter& adapter);
// No adapter from now on: nothing is drawn (the headless screen).
void display_detach();
// Sends the changed cells and the cursor now; force repaints every cell.
// Without an adapter it does nothing.
void display_flush(bool force);
// True when an adapter is attached and the last frame is a frame time old.
bool display_frame_due();
// Flushes when the last frame is a frame time old; otherwise the frame is
// pending.
void display_flush_lazy();
// True while the too-small notice covers the terminal.
bool display_blocked();

} // namespace host
