// Text from outside the programs (data records, text received on the serial
// line) written into video memory as the characters it holds: the way to
// show anything that is not the programs' own code page 437 text.
//
// One character takes one cell. The text is cut at width cells and at the
// end of the row; it never runs on into the next row and never moves the
// cursor. So that the 80-column grid never shifts:
// - combining marks and other zero-width characters (U+0301, U+200B, the
//   byte-order mark) take no cell and are left out;
// - C0 controls and DEL (U+0000-U+001F, U+007F) show as the code page 437
//   pictures of those codes, as the same bytes do in the programs' own text;
// - any other character is stored as itself; one the terminal cannot give
//   one column (wide CJK and emoji, C1 controls, unassigned code points) is
//   shown as U+FFFD by the presenter.
#pragma once

#include <string_view>

namespace screen {

// Writes the text at (row, column) in the attribute, at most width cells of
// it; a position off the screen writes nothing. Returns the number of cells
// written, so a caller can blank the rest of its field.
int put_unicode(int row, int col, int attr, std::u32string_view text, int width);
// The same for UTF-8; a broken sequence shows as U+FFFD.
int put_utf8(int row, int col, int attr, std::string_view text, int width);

} // namespace screen
