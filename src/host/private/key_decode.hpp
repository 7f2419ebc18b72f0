// Turning what curses reads into PC keys.
#pragma once

#include "host/keyboard.hpp"

namespace host {

// status is what wget_wch returned (OK or KEY_CODE_YES), value the character
// or key code. False for input that has no PC key (resize, mouse, keys the
// PC keyboard lacks). A character typed as UTF-8 gives its code page 437
// code; one that code page has not gives no key.
bool decode_curses_key(int status, unsigned value, Key* key);

// Teaches curses the sequences common terminals send for Home, End, Ins,
// Del, PgUp and PgDn, beside those the terminal's description lists, which
// is often not what is really there (TERM=xterm-256color inside tmux lists
// ESC O H for Home; tmux sends ESC [ 1 ~).
void define_common_key_sequences();

} // namespace host
