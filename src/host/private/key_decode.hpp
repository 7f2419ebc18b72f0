// Turning what curses reads into PC key events.
#pragma once

#include "host/keyboard.hpp"

namespace host {

// status is what wget_wch returned (OK or KEY_CODE_YES), value the character
// or key code. False for input that has no PC key (resize, mouse, keys the
// PC keyboard lacks, characters outside Latin-1).
bool decode_curses_key(int status, unsigned value, KeyEvent* key);

} // namespace host
