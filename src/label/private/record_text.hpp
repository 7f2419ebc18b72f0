// Record text (Unicode, NUL-terminated) where the label program handles it:
// its length, and its place on the screen.
#pragma once

#include <string>
#include <string_view>

namespace label {

inline std::size_t text_length(const char32_t* text) {
    return std::char_traits<char32_t>::length(text);
}

// The character a byte of the program's own text (an address line, a typed
// manual address) stands for: code page 437, whose codes below 80h stay the
// control codes they are.
char32_t line_character(unsigned char b);
// A stored line as text: at most capacity characters and a NUL.
void line_text(char32_t* out, const char* line, std::size_t capacity);

// Writes record text at (row, col) as itself, one character a cell, cut at
// width cells (negative: as long as the text); returns the cells written.
int put_record_text(int row, int col, int attr, std::u32string_view text, int width = -1);
// Appends the text without the characters that take no cell on the screen
// (combining marks and the like), so that counting its characters counts
// the cells it takes.
void append_shown(std::u32string& shown, std::u32string_view text);

// The text of the program's own words, for mixing with record text.
std::u32string widen(std::string_view ascii);
// Appends a number in decimal.
void append_decimal(std::u32string& text, long value);

} // namespace label
