// The user's terminal as a plain teletype, before a program takes it over
// or after it gave it back: text that stays in the normal screen, and one
// keystroke read without waiting for Enter.
#pragma once

namespace host {

// Writes the text to standard output at once.
void plain_write(const char* text);
// Waits for one keystroke on standard input (raw for that key when it is a
// terminal) and returns its byte; 0 at the end of input.
int plain_wait_key();
// Interrupt signals (kill -INT, a Ctrl-C that reaches us) no longer end the
// program; the keyboard's Ctrl-C arrives as a key in raw mode anyway.
void ignore_interrupt_signal();

} // namespace host
