// The one place that includes curses, with the wide-character interface.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

// term.h defines macros with ordinary names; keep only what we use.
#undef lines
#undef columns

namespace host {

// A string capability of the terminal type curses set up; nullptr when the
// type has none (tigetstr's -1 for "not a string capability" included).
inline const char* terminfo_string(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    return s && s != reinterpret_cast<const char*>(-1) ? s : nullptr;
}

} // namespace host
