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
