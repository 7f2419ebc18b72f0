/*
 * Encodes single code points of one to four UTF-8 bytes and checks that a surrogate or a value
 * past U+10FFFF comes out as U+FFFD.
 */
#include "host/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, EncodesEveryLengthAndReplacesWhatIsNoCharacter) {
    const struct {
        char32_t c;
        const char* utf8;
    } cases[] = {
        {U'A', "A"},
        {U'\u0141', "\xC5\x81"},
        {U'\u20AC', "\xE2\x82\xAC"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},   // a surrogate
        {0x110000, "\xEF\xBF\xBD"}, // above the last code point
    };
    for (const auto& c : cases) {
        // Starts empty for each case, because utf8_append adds to what is there.
        std::string text;
        host::utf8_append(text, c.c);
        EXPECT_EQ(text, c.utf8) << "U+" << std::hex << static_cast<unsigned long>(c.c);
    }
}

} // namespace
