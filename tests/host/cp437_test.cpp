/*
 * Checks the code page 437 conversions in both directions and their UTF-8 output. The glyph table
 * gives a picture for each code, while the reverse lookup and the UTF-8 writer keep control codes
 * as controls, so the tests pin down where the two views differ.
 */
#include "host/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, ShowsControlCodesAndBoxDrawingAsTheirGlyphs) {
    struct Case {
        unsigned code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'},
        {0x41, U'A'},      {0x7F, U'\u2302'}, {0x82, U'\u00E9'}, {0xB3, U'\u2502'},
        {0xBA, U'\u2551'}, {0xC9, U'\u2554'}, {0xCC, U'\u2560'}, {0xB9, U'\u2563'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::cp437_glyph[c.code], c.glyph) << "code " << std::hex << c.code;
}

TEST(Cp437, NeverSendsAControlCodeToTheTerminal) {
    for (unsigned code = 0; code < 256; ++code) {
        char32_t g = host::cp437_glyph[code];
        // Rejects C0 controls below 20h, and DEL with the C1 range 7Fh to 9Fh, which a terminal
        // could act on instead of drawing.
        EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << "code " << code;
    }
}

TEST(Cp437, TakesEveryGlyphOfTheUpperHalfBackAndControlGlyphsNot) {
    for (unsigned code = 0x80; code < 0x100; ++code)
        EXPECT_EQ(host::cp437_from_unicode(host::cp437_glyph[code]), static_cast<int>(code))
            << "code " << code;
    EXPECT_EQ(host::cp437_from_unicode(U'A'), 'A');
    EXPECT_EQ(host::cp437_from_unicode(U'\n'), '\n');
    // A picture of a control code must not turn back into that control, so the lookup answers -1,
    // as for a character the page lacks.
    EXPECT_EQ(host::cp437_from_unicode(U'\u263A'), -1); // the picture of 01h
    EXPECT_EQ(host::cp437_from_unicode(U'\u20AC'), -1); // the euro sign
}

TEST(Cp437, WritesTheUpperHalfAsUtf8AndControlCodesAsThey) {
    struct Case {
        unsigned char code;
        const char* utf8;
    } cases[] = {
        {0x82, "\xC3\xA9"}, {0x81, "\xC3\xBC"}, {0xB3, "\xE2\x94\x82"},
        {0xFF, "\xC2\xA0"}, {0x1B, "\x1B"},     {0x0C, "\x0C"},
        {'A', "A"},         {0x7F, "\x7F"},     {0xE0, "\xCE\xB1"},
    };
    for (const Case& c : cases) {
        char out[3];
        // The returned length bounds the string, as B3h fills all three bytes and leaves no room
        // for a terminator.
        int n = host::cp437_to_utf8(c.code, out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.utf8) << int(c.code);
    }
}

} // namespace
