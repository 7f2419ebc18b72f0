/*
 * Brings video memory to the display adapter, sending the cells that differ from the picture sent
 * before. A lazy request draws at once when the last frame is old enough; otherwise it marks a
 * frame as pending, and poll_showing_frames sends it during the next wait. Without an adapter
 * nothing is drawn, but waits still work and beeps are still counted. Attaching and detaching both
 * start again from a fresh buffer and bell.
 */
#include "host/private/display_buffer.hpp"

#include "host/clock.hpp"
#include "host/video_memory.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace host {

namespace {

constexpr int frame_interval_ms = 16; // about 60 frames a second
constexpr int beep_interval_ms = 200;

struct DisplayBuffer {
    DisplayAdapter* adapter = nullptr;
    Cell shown[screen_cells];
    bool full_repaint = true;
    bool showing_notice = false;
    bool pending = false; // a frame the limit held back
    std::uint32_t shown_cursor_serial = 0;
    int shown_cursor_visibility = -1;
    std::int64_t last_frame_ms = 0;
};
DisplayBuffer buffer;

struct Bell {
    int rung = 0;
    std::int64_t last_ms = 0;
};
Bell bell;

// Milliseconds until the pending frame is due; -1 when none is pending.
int pending_frame_due_ms() {
    if (!buffer.pending)
        return -1;
    // With the last frame at 1000 ms, a reading of 1010 leaves 6 ms; at 1030 the result would be
    // -14 and is raised to 0.
    std::int64_t left = buffer.last_frame_ms + frame_interval_ms - monotonic_ms();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, frame_interval_ms));
}

} // namespace

void display_attach(DisplayAdapter& a) {
    buffer = DisplayBuffer{};
    bell = Bell{};
    // Kept as a plain pointer, not owned: the adapter must live until display_detach or the next
    // attach.
    buffer.adapter = &a;
}

void display_detach() {
    buffer = DisplayBuffer{};
    bell = Bell{};
}

bool display_blocked() {
    return buffer.showing_notice;
}

void display_flush(bool force) {
    if (!buffer.adapter)
        return;
    DisplayAdapter& a = *buffer.adapter;
    // Counts as a frame even when no cell turns out to have changed, so the interval runs from the
    // last comparison.
    buffer.last_frame_ms = monotonic_ms();
    buffer.pending = false;
    if (force) {
        buffer.full_repaint = true;
        a.forget_picture();
    }
    // While the picture does not fit, no cells are sent, and the notice is drawn once unless
    // forced. The fields set here make the first frame that fits again send every cell and the
    // cursor's visibility.
    if (!a.fits()) {
        if (!buffer.showing_notice || force)
            a.show_too_small();
        buffer.showing_notice = true;
        buffer.full_repaint = true;
        buffer.shown_cursor_visibility = -1;
        return;
    }
    if (buffer.showing_notice) {
        a.forget_picture();
        buffer.showing_notice = false;
        buffer.full_repaint = true;
    }
    const VideoMemory& v = video();
    bool changed = false;
    for (int i = 0; i < screen_cells; ++i) {
        if (!buffer.full_repaint && v.cells[i] == buffer.shown[i])
            continue;
        a.put_cell(i / screen_cols, i % screen_cols, v.cells[i]);
        buffer.shown[i] = v.cells[i];
        changed = true;
    }
    buffer.full_repaint = false;
    // A cursor outside the grid is shown as hidden.
    bool on_screen = v.cursor_row < screen_rows && v.cursor_col < screen_cols;
    int visibility = (v.cursor_start & cursor_hidden_bit) || !on_screen ? 0 : 1;
    if (visibility != buffer.shown_cursor_visibility) {
        a.show_cursor(visibility != 0);
        buffer.shown_cursor_visibility = visibility;
        changed = true;
    }
    // Any cell sent or visibility changed also places the cursor again, even if its serial is the
    // same.
    if (visibility && (v.cursor_serial != buffer.shown_cursor_serial || changed)) {
        buffer.shown_cursor_serial = v.cursor_serial;
        a.move_cursor(std::min(v.cursor_row, screen_rows - 1),
                      std::min(v.cursor_col, screen_cols - 1));
        changed = true;
    }
    if (changed)
        a.update();
}

bool display_frame_due() {
    // Asked after every record of a long run and every line printed: the
    // cheap clock, which may see a frame due a tick late.
    return buffer.adapter && coarse_monotonic_ms() - buffer.last_frame_ms >= frame_interval_ms;
}

void display_flush_lazy() {
    if (!buffer.adapter)
        return;
    if (display_frame_due())
        display_flush(false);
    else
        buffer.pending = true;
}

int poll_showing_frames(pollfd* fds, nfds_t count, int timeout_ms) {
    // What was drawn before the wait is shown during it, whether or not the
    // drawing asked for a frame.
    if (buffer.adapter && !buffer.pending &&
        !std::equal(std::begin(buffer.shown), std::end(buffer.shown), video().cells))
        display_flush_lazy();
    std::int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
        int left = -1;
        if (deadline >= 0)
            left = static_cast<int>(std::max<std::int64_t>(0, deadline - monotonic_ms()));
        int due = pending_frame_due_ms();
        // With 100 ms left and a frame due in 6, poll waits 6, the frame is shown and the loop
        // waits out the rest. A frame due no sooner than the time-out does not shorten the wait.
        bool frame_first = due >= 0 && (left < 0 || due < left);
        int n = ::poll(fds, count, real_wait_ms(frame_first ? due : left));
        // A ready descriptor or an error goes straight back to the caller; a held frame stays
        // pending.
        if (n != 0)
            return n;
        // When the time-out comes first, the held frame is shown even if it is not yet due.
        if (buffer.pending)
            display_flush(false);
        if (!frame_first)
            return 0;
    }
}

void terminal_beep() {
    std::int64_t now = monotonic_ms();
    // A dropped beep does not move last_ms: after one at 1000 ms, a request at 1150 is dropped and
    // one at 1200 rings.
    if (bell.rung > 0 && now - bell.last_ms < beep_interval_ms)
        return;
    bell.last_ms = now;
    ++bell.rung;
    if (buffer.adapter)
        buffer.adapter->beep();
}

int terminal_beeps() {
    return bell.rung;
}

void present_now() {
    display_flush(false);
}

void present_lazy() {
    display_flush_lazy();
}

bool frame_due() {
    return display_frame_due();
}

} // namespace host
