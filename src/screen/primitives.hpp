// Screen primitives: direct writes into video memory, the BIOS cursor,
// character-run, clear and scroll services, framed boxes, whole-screen save
// and restore, key codes and the press-Enter pause.
#pragma once

#include "host/keyboard.hpp"
#include "host/video_memory.hpp"

#include <cstdint>

namespace screen {

// Key codes returned by read_key: ordinary keys their character, extended
// keys their scan code negated.
namespace key {
inline constexpr int backspace = 8, tab = 9, enter = 13, esc = 27;
inline constexpr int f1 = -59, f2 = -60, f3 = -61, f4 = -62, f5 = -63;
inline constexpr int f6 = -64, f7 = -65, f8 = -66, f9 = -67, f10 = -68;
inline constexpr int home = -71, up = -72, pgup = -73, left = -75, right = -77;
inline constexpr int end = -79, down = -80, pgdn = -81, ins = -82, del = -83;
} // namespace key

inline constexpr int saved_screen_cells = 2000;

// The key code of a BIOS key word, as DOS direct console input gives it:
// the character, or for an extended key its scan code negated.
constexpr int key_code(host::Key key) {
    return host::key_char(key) != 0 ? static_cast<int>(host::key_char(key))
                                    : -static_cast<int>(host::key_scan(key));
}

void detect_display();
int read_key();
// Code page 437 text, as the programs' own screens write it; text from
// outside goes through put_unicode or put_utf8 (screen/unicode_text.hpp).
void put_text(int row, int col, int attr, const char* text);
void put_spaced(int row, int left, int right, int attr, const char* text);
void put_number(int row, int col, int attr, int value);
void put_centered_line(int row, const char* text, int attr);
int trim_right(char* text);
// The value of a hexadecimal digit (either case), -1 for any other character.
int hex_digit(int c);
// A decimal number as both programs read their settings: leading blanks and
// tabs skipped, an optional sign, digits; no digits give 0; taken as a signed
// 16-bit number (longer numbers wrap).
int decimal_value(const char* text);
void set_cursor(int row, int col);
void clear_screen(int attr);
void put_char_attr(int ch, int attr, int count);
void scroll_window(int top, int left, int bottom, int right, int attr, int lines);
unsigned get_cursor_shape();
void set_cursor_shape(int start, int end);
void cursor_off();
void cursor_on();
// style 1 single, 2 double, anything else blanks; fill 0 leaves the inside;
// title nullptr draws none.
void draw_box(int top, int left, int bottom, int right, int attr, int style, int fill,
              const char* title);
// The 2000 cells of the screen, characters and attributes, out and back.
void save_screen(host::Cell* buffer);
void restore_screen(const host::Cell* buffer);
void wait_for_enter(int row, int col);

} // namespace screen
