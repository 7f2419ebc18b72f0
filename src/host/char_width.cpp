#include "host/char_width.hpp"

#include <clocale>
#include <cwchar>
#include <locale.h>

namespace host {

namespace {
// The C library's width table belongs to the UTF-8 locales; the user's own
// may be another, and the headless tests run in "C".
locale_t utf8_locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}
} // namespace

int char_width(char32_t c) {
    // Without the locale for what a screen mostly holds: ASCII, the Latin
    // letters and the code page 437 frames and blocks.
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x300) || (c >= 0x2500 && c < 0x25FD))
        return 1;
    if (c > 0x10FFFF)
        return -1;
    locale_t utf8 = utf8_locale();
    locale_t before = utf8 ? uselocale(utf8) : locale_t{};
    int width = ::wcwidth(static_cast<wchar_t>(c));
    if (utf8)
        uselocale(before);
    return width;
}

} // namespace host
