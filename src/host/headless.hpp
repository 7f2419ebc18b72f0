// The headless backend for tests: scripted keys in; cells, attributes and
// cursor out. A program that waits for a key the script does not have gets a
// HeadlessKeysExhausted exception, which the test reports as a failure.
#pragma once

#include "host/keyboard.hpp"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

struct HeadlessKeysExhausted : std::runtime_error {
    HeadlessKeysExhausted()
        : std::runtime_error("program waited for a key the test script does not have") {}
};

// Switches to the headless backend with a fresh screen and an empty script.
void headless_start();
void headless_push(Key key);
void headless_push(std::initializer_list<Key> keys);
// Each character of the text as an ordinary key.
void headless_type(const std::string& text);
// Each character as the terminal gives it when typed: its code page 437
// key, or keys::Unicode for one that code page lacks.
void headless_type_unicode(std::u32string_view text);
// A key whose reading runs the step first (the far end of a line sending
// more at that moment, say).
void headless_push(Key key, std::function<void()> when_read);
// Keys still unread.
int headless_pending();

// The characters of one row (columns first..last) as the code page 437 codes
// they show (cp437_code); a character that code page lacks reads as "?".
std::string headless_text(int row, int first = 0, int last = 79);
unsigned headless_char(int row, int col);
unsigned headless_attr(int row, int col);
// The same characters as they are: the Unicode of one cell, and a row's
// cells in UTF-8.
char32_t headless_glyph(int row, int col);
std::string headless_utf8(int row, int first = 0, int last = 79);

} // namespace host
