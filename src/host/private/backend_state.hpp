// What the host modules share about the active backend.
#pragma once

#include "host/keyboard.hpp"
#include "host/terminal.hpp"

namespace host {

struct BackendState {
    Backend backend = Backend::none;
    bool colours = true; // what the equipment word reports
};

BackendState& backend_state();
bool terminal_has_colours();

// Terminal backend (terminal_presenter.cpp / terminal_keys.cpp).
void terminal_present(bool force);
// Next key from the terminal: waits up to timeout_ms (-1 for ever); false on
// time-out. Keys the PC has no code for are swallowed.
bool terminal_next_key(KeyEvent* key, int timeout_ms);
// True when a decoded key is already waiting (no wait).
bool terminal_key_waiting(KeyEvent* key);
int terminal_input_fd();
// True when the terminal's input has hung up (its other end was closed).
bool terminal_input_lost();
// The terminal went away without a SIGHUP: give it back, run the exit
// cleanups and end as a hang-up would, instead of reading nothing forever.
[[noreturn]] void terminal_hang_up();

// Headless backend (headless.cpp).
bool headless_next_key(KeyEvent* key, bool remove);

} // namespace host
