// Code page 437: the Unicode glyph of each of the 256 screen characters,
// control-code glyphs and box drawing included.
#pragma once

namespace host {

extern const char32_t cp437_glyph[256];

} // namespace host
