// The user's terminal: taking it for the full screen, showing video memory
// on it, and giving it back on every way out.
#pragma once

#include <cstdio>

namespace host {

// Takes the terminal: ncursesw on the alternate screen, raw keys, signal
// handlers that restore it. Returns 0, or -1 when it cannot (see
// terminal_start_error). When a screen is already up (the tests' headless
// screen) it is used as it is, and the matching terminal_stop leaves it up.
int terminal_start();
// Why the last terminal_start failed, as one line for the user.
const char* terminal_start_error();
// Gives the terminal back exactly as found. Safe to call more than once.
void terminal_stop();
// The same on other streams (benchmarks, tests on a pseudo-terminal); a
// headless screen that is up gives way to the terminal.
int terminal_start_on(std::FILE* out, std::FILE* in);

// Registers work that must happen on every way out, fatal signals included
// (removing lock and temporary files). The function must be
// async-signal-safe: it may run inside a signal handler. Up to 8.
void at_every_exit(void (*cleanup)());
// Runs the registered cleanups once (normal exits call it themselves).
void run_exit_cleanups();

// Rings the bell of the user's terminal (a BEL from the serial line's far
// end). A flood of them rings it a few times a second at most.
void terminal_beep();
// How often the bell has rung since the screen came up, for tests.
int terminal_beeps();

// Shows changed cells now.
void present_now();
// Shows changed cells when the last frame is older than about 1/60 s;
// otherwise within that time, during whatever the program waits for next.
void present_lazy();
// True when a terminal shows the screen and its last frame is about 1/60 s
// old: what is drawn now is seen with the next present. A long run (a
// record after record) draws what changes per item only then; without a
// terminal (the headless screen) never.
bool frame_due();

} // namespace host
