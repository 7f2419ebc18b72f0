// Turning what curses reads into PC keys.
#pragma once

#include "host/keyboard.hpp"

namespace host {

// status is what wget_wch returned (OK or KEY_CODE_YES), value the character
// or key code. False for input that has no PC key (resize, mouse, keys the
// PC keyboard lacks). A character typed as UTF-8 gives its code page 437
// code; one that code page has not gives no key.
bool decode_curses_key(int status, unsigned value, Key* key);

} // namespace host
