// The terminal's emulation: the setting (a letter in NORVDIAL.CFG and after
// -T), F11's cycle and what each emulation is called on the screen and by a
// telnet far end.
#pragma once

#include "dialer/dialer_state.hpp"

namespace dialer {

Emulation current_emulation();
void set_emulation(Emulation emulation);
// Dumb, ANSI, ANSI with UTF-8 and round again.
Emulation next_emulation(Emulation emulation);
// D, A or U, in either case; false for any other letter.
bool emulation_for_letter(char letter, Emulation* emulation);
// For the key panel: "Dumb", "ANSI (CP437)", "ANSI UTF-8".
const char* emulation_name(Emulation emulation);
// The terminal type a telnet far end is told, which becomes its TERM.
const char* emulation_terminal_type(Emulation emulation);
// Tells the port (the built-in modem's telnet far end) the emulation's
// terminal type and the view's size: the modem window, or zoomed the
// full-screen view.
void describe_terminal(bool zoomed);

} // namespace dialer
