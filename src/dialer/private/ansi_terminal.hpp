// The terminal's ANSI emulations: libvterm parses what arrives, keeps the
// far end's screen and answers its queries; its damaged cells are drawn
// into video memory as Unicode characters with PC attributes, over the
// modem window or the full-screen view. Keys go out as VT/xterm sequences,
// and capture takes the received text without its controls.
#pragma once

#include "dialer/dialer_state.hpp"
#include "host/keyboard.hpp"
#include "host/utf8.hpp"

#include <vterm_keycodes.h>

#include <cstddef>
#include <string>

struct VTerm;

namespace dialer {

// Owns a libvterm instance: the emulator's, and capture's parser.
struct VTermFree {
    void operator()(VTerm* vt) const;
};

// Where the emulator's screen lies on the PC screen.
struct AnsiView {
    int top, left, rows, cols;
};

// Starts the emulation (Emulation::ansi or ansi_utf8) over the view,
// taking the text already there, and its cursor, as its screen.
void ansi_start(Emulation emulation, AnsiView view);
// Back to no emulator; the cells drawn stay on the screen.
void ansi_stop();
bool ansi_running();
// The emulator on another view (the full-screen one, and back): it takes
// the new size and draws itself there whole.
void ansi_move(AnsiView view);
AnsiView ansi_view();

// Bytes from the line, in the emulation's character set: taken into the
// emulator's screen, answered where they ask, and captured while capture
// is on. Drawn into video memory by ansi_draw, or by ansi_draw_when_due
// once a frame's time has passed since the last drawing.
void ansi_receive(const unsigned char* bytes, std::size_t count);
void ansi_draw();
void ansi_draw_when_due();
// Milliseconds until ansi_draw_when_due would draw (0: now); -1 when there
// is nothing new to draw.
int ansi_frame_due_ms();
// The dialer's own text (code page 437, with CR, LF and BS), shown on the
// emulator's screen as the far end's would be.
void ansi_show_own(const char* text);

// A typed key: its sequence, or the character in the emulation's
// character set, sent to the modem; with echo on, a character is shown and
// captured too. Function keys the emulations have no sequence for send
// nothing.
void ansi_send_key(host::Key key, char32_t character);

// What ansi_send_key builds on: the emulation running, the sequence
// libvterm makes for a key (in the cursor and keypad modes the far end
// set), and typed text echoed (UTF-8), shown and captured.
Emulation ansi_emulation();
void ansi_send_key_sequence(VTermKey key, VTermModifier modifier);
void ansi_echo(const char* utf8, std::size_t size);

// Capture of the ANSI emulations: the text received, one line of text per
// line, without escape sequences or controls. A line is written when it
// ends; capture_end_line writes the one begun.
void ansi_capture(const char* utf8, std::size_t size);
void ansi_capture_end_line();
void ansi_capture_reset();

// What the emulator's input passes through first, for faults of libvterm
// 0.1.4 (ansi_input_guard.cpp): a CSI sequence of more than 16 arguments,
// a REP after a character of no width or two columns, C1 controls written
// as UTF-8; its text goes on as whole UTF-8 characters.
struct InputGuard {
    enum State { text, escape, csi, control_string };
    int state = text;
    bool osc = false;          // the control string is an OSC (BEL ends it)
    int separators = 0;        // of the CSI sequence under way
    host::Utf8Decoder decoder; // the text's UTF-8: a character split between reads
    bool repeat_unsafe = true; // the last character is none REP may repeat (or none yet)
};
// Appends the bytes to out as libvterm may take them.
void guard_emulator_input(InputGuard& guard, const char* in, std::size_t size, std::string& out);

// Program start: no emulator. For tests.
void ansi_reset();

} // namespace dialer
