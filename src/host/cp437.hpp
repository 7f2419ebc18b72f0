// Code page 437: the Unicode glyph of each of the 256 screen characters,
// control-code glyphs and box drawing included.
#pragma once

namespace host {

extern const char32_t cp437_glyph[256];

// The code whose glyph is the character: ASCII stays as it is, anything
// else is looked up in the table; -1 when code page 437 has no such glyph.
int cp437_code(char32_t glyph);

} // namespace host
