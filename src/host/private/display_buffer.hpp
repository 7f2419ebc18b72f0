// Video memory as last shown on the display adapter: which cells changed,
// and the frame limit of about 60 frames a second. A frame held back by the
// limit stays pending and is shown within one frame time by whichever host
// wait runs then (poll_showing_frames).
#pragma once

#include "host/private/display_adapter.hpp"

#include <poll.h>

namespace host {

// Shows video memory on the adapter from now on, repainting everything.
void display_attach(DisplayAdapter& adapter);
// No adapter from now on: nothing is drawn (the headless screen).
void display_detach();
// Sends the changed cells and the cursor now; force repaints every cell.
// Without an adapter it does nothing.
void display_flush(bool force);
// Flushes when the last frame is a frame time old; otherwise the frame is
// pending.
void display_flush_lazy();
// True while the too-small notice covers the terminal.
bool display_blocked();

// poll() that shows what was drawn since the last frame (at once, or when
// the frame limit allows) and then goes on waiting for the rest of the
// time-out. The result is poll's: an interruption by a
// signal returns -1 with EINTR, so callers can look at what it changed.
int poll_showing_frames(pollfd* fds, nfds_t count, int timeout_ms);

} // namespace host
