// Code page 437: the Unicode glyph of each of the 256 screen characters,
// control-code glyphs and box drawing included, and the way back.
#pragma once

namespace host {

extern const char32_t cp437_glyph[256];

// The code page 437 code of a Unicode character, -1 when it has none.
// Characters below U+0080 are their own codes; the glyphs of the control
// codes (01h-1Fh, 7Fh) are not taken back, since in data and printer
// streams those codes are control codes, not pictures.
int cp437_from_unicode(char32_t c);
// The code page 437 code whose screen glyph this is, -1 when there is none:
// for a key typed and for a character read back from video memory, where
// the picture of a control code stands for that code too. This is the one
// way back from a cell to a code.
int cp437_code(char32_t glyph);

// Writes the UTF-8 of a code: bytes 80h-FFh as their glyph's UTF-8 (2 or 3
// bytes), every other byte, control codes included, as itself. Returns the
// number of bytes written.
int cp437_to_utf8(unsigned char code, char out[3]);

} // namespace host
