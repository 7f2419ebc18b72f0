// Where keystrokes come from: the terminal (terminal_keys.cpp), the plain
// terminal before a program takes it (plain_console.cpp) or the headless
// script of the tests (headless.cpp).
#pragma once

#include "host/keyboard.hpp"

namespace host {

struct KeySource {
    virtual ~KeySource() = default;
    // The next key, waiting up to timeout_ms (-1 for ever); false on time-out.
    virtual bool next_key(Key* key, int timeout_ms) = 0;
    // The character of the key next_key gave last (see bios_key_character).
    // The default is the character its code page 437 code stands for.
    virtual char32_t taken_character(Key key);
    // True and the key, left in place, when one is waiting; never waits.
    // quick: the caller asks in a loop, so the input may be looked at only
    // every few milliseconds.
    virtual bool key_waiting(Key* key, bool quick) = 0;
    // The descriptor that turns readable when keys arrive; -1 for none.
    virtual int input_fd() = 0;
    // Readable when the source has news that is no key (a resize); -1 for
    // none. key_waiting reads it.
    virtual int wake_fd() { return -1; }
    // The input's descriptor hung up or failed.
    virtual void input_lost() {}
    // wait_key_or_fd: the default polls input_fd and the descriptor.
    virtual int wait_key_or_fd(int fd, int timeout_ms);
};

// Keys come from this source from now on.
void use_key_source(KeySource& source);
// The plain terminal: the source when no screen is up.
KeySource& plain_keys();
KeySource& terminal_keys();

} // namespace host
