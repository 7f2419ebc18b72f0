// How many terminal columns a Unicode character takes, whatever the user's
// locale: the screen keeps one character a cell, and only characters of one
// column may be sent to the terminal without shifting the grid.
#pragma once

namespace host {

// 1 for most characters, 2 for wide ones (CJK, most emoji), 0 for combining
// marks and other zero-width characters, -1 for controls, surrogates and
// unassigned code points. The C library's wcwidth under C.UTF-8.
int char_width(char32_t c);

// What the presenter sends for a character that does not take one column.
inline constexpr char32_t unshowable_stand_in = U'\uFFFD';

} // namespace host
