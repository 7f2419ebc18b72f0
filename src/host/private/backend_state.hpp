// What the host modules share about the screen that is up.
#pragma once

#include "host/keyboard.hpp"
#include "host/private/display_adapter.hpp"
#include "host/private/key_source.hpp"
#include "host/terminal.hpp"

namespace host {

enum class Backend { none, terminal, headless };

struct BackendState {
    Backend backend = Backend::none;
    bool colours = true; // what the equipment word reports
};

BackendState& backend_state();
bool terminal_has_colours();

// Takes down whatever screen is up (terminal or headless), borrowed or not.
void screen_shutdown();

// The ncursesw terminal (ncurses_display.cpp).
DisplayAdapter& ncurses_display();
int terminal_input_fd();
// Forgets keys read from a terminal before (a new terminal starts empty).
void reset_terminal_keys();
// True when the terminal's input has hung up (its other end was closed).
bool terminal_input_lost();
// The terminal went away without a SIGHUP: give it back, run the exit
// cleanups and end as a hang-up would, instead of reading nothing forever.
// A program that ends gently on SIGHUP gets a stop request instead, and
// this returns.
void terminal_hang_up();

// Headless backend (headless.cpp).
KeySource& headless_keys();

} // namespace host
