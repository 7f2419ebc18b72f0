// The one wait of the host: every wait for keys, descriptors, child
// processes and sleeps goes through it, so a frame held back by the frame
// limit is always shown in time.
#pragma once

#include <poll.h>

namespace host {

// poll() that shows what was drawn since the last frame (at once, or when
// the frame limit allows) and then goes on waiting for the rest of the
// time-out. The result is poll's: an interruption by a
// signal returns -1 with EINTR, so callers can look at what it changed.
int poll_showing_frames(pollfd* fds, nfds_t count, int timeout_ms);

} // namespace host
