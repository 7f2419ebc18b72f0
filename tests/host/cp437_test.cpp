#include "host/cp437.hpp"

#include <gtest/gtest.h>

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
        EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << "code " << code;
    }
}

} // namespace
