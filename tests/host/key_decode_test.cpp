/*
 * Runs a table of curses read results through the key decoder and compares the outcome with PC
 * BIOS key words. The status decides how the value is read: as a character for OK, as a curses key
 * code for KEY_CODE_YES, and as nothing for ERR.
 */
#include "host/private/curses.hpp"
#include "host/private/key_decode.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    int status;
    unsigned value;
    bool is_key;
    // F1 has scan code 3Bh and no character, giving 3B00h; Enter has scan code 1Ch and character
    // 0Dh, giving 1C0Dh. Rows that are no key hold 0 here, which is not compared.
    unsigned word; // scan * 256 + character
};

TEST(KeyDecode, ShouldGiveTheBiosKeyWordsOfThePc) {
    const Case cases[] = {
        {OK, 'a', true, 0x0061},
        {OK, '\r', true, 0x1C0D},
        {OK, '\n', true, 0x1C0D},
        {OK, 127, true, 0x0E08},
        {OK, 8, true, 0x0E08},
        {OK, 9, true, 0x0F09},
        {OK, 27, true, 0x011B},
        {OK, 3, true, 0x0003}, // Ctrl-C is a key, not a signal
        {OK, 0xE9, true, 0x00E9},
        {OK, 0x263A, false, 0},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(1)), true, 0x3B00},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(10)), true, 0x4400},
        {KEY_CODE_YES, static_cast<unsigned>(KEY_F(13)), true, 0x5400},
        {KEY_CODE_YES, KEY_HOME, true, 0x4700},
        {KEY_CODE_YES, KEY_UP, true, 0x4800},
        {KEY_CODE_YES, KEY_PPAGE, true, 0x4900},
        {KEY_CODE_YES, KEY_LEFT, true, 0x4B00},
        {KEY_CODE_YES, KEY_RIGHT, true, 0x4D00},
        {KEY_CODE_YES, KEY_END, true, 0x4F00},
        {KEY_CODE_YES, KEY_DOWN, true, 0x5000},
        {KEY_CODE_YES, KEY_NPAGE, true, 0x5100},
        {KEY_CODE_YES, KEY_IC, true, 0x5200},
        {KEY_CODE_YES, KEY_DC, true, 0x5300},
        {KEY_CODE_YES, KEY_BACKSPACE, true, 0x0E08},
        {KEY_CODE_YES, KEY_ENTER, true, 0x1C0D},
        {KEY_CODE_YES, KEY_RESIZE, false, 0},
        {KEY_CODE_YES, KEY_MOUSE, false, 0},
        {ERR, 0, false, 0},
    };
    for (const Case& c : cases) {
        host::KeyEvent key{};
        bool is_key = host::decode_curses_key(c.status, c.value, &key);
        EXPECT_EQ(is_key, c.is_key) << "status " << c.status << " value " << c.value;
        // The word is compared only when a key was both expected and decoded, so a wrong verdict
        // is reported once, by the check above.
        if (is_key && c.is_key) {
            EXPECT_EQ(key.word(), c.word) << "value " << c.value;
        }
    }
}

} // namespace
