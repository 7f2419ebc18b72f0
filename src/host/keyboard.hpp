// The PC keyboard as BIOS service 16h reports it. Keys come from the
// terminal (raw mode, escape sequences decoded in the host), from the plain
// terminal before a program takes it, or, in tests, from the headless script.
#pragma once

#include <cstdint>

namespace host {

// One keystroke as the BIOS key word: scan code << 8 | character. Extended
// keys have character 0.
using Key = std::uint16_t;

constexpr unsigned key_char(Key key) {
    return key & 0xFFu;
}
constexpr unsigned key_scan(Key key) {
    return key >> 8;
}

namespace keys {
constexpr Key word(unsigned scan, unsigned character) {
    return static_cast<Key>(scan << 8 | character);
}
inline constexpr Key Esc = word(0x01, 27);
inline constexpr Key Backspace = word(0x0E, 8);
inline constexpr Key Tab = word(0x0F, 9);
inline constexpr Key Enter = word(0x1C, 13);
inline constexpr Key F1 = word(0x3B, 0);
inline constexpr Key F2 = word(0x3C, 0);
inline constexpr Key F3 = word(0x3D, 0);
inline constexpr Key F4 = word(0x3E, 0);
inline constexpr Key F5 = word(0x3F, 0);
inline constexpr Key F6 = word(0x40, 0);
inline constexpr Key F7 = word(0x41, 0);
inline constexpr Key F8 = word(0x42, 0);
inline constexpr Key F9 = word(0x43, 0);
inline constexpr Key F10 = word(0x44, 0);
inline constexpr Key F11 = word(0x85, 0);
inline constexpr Key F12 = word(0x86, 0);
// Ctrl-Break has no terminal key: Shift-F1 stands in for it, and F12 too,
// for terminals that have no Shift-F1 (see is_ctrl_break).
inline constexpr Key ShiftF1 = word(0x54, 0);
inline constexpr Key ShiftF3 = word(0x56, 0);
inline constexpr Key ShiftF4 = word(0x57, 0);
inline constexpr Key Home = word(0x47, 0);
inline constexpr Key Up = word(0x48, 0);
inline constexpr Key PgUp = word(0x49, 0);
inline constexpr Key Left = word(0x4B, 0);
inline constexpr Key Right = word(0x4D, 0);
inline constexpr Key End = word(0x4F, 0);
inline constexpr Key Down = word(0x50, 0);
inline constexpr Key PgDn = word(0x51, 0);
inline constexpr Key Ins = word(0x52, 0);
inline constexpr Key Del = word(0x53, 0);
// A letter typed that code page 437 lacks (the euro sign, a Polish l with
// stroke): no PC key has it, so it arrives as this extended key, which the
// menus and the dumb terminal ignore; bios_key_character tells the letter.
inline constexpr Key Unicode = word(0xFF, 0);
// An ordinary character. Esc, Backspace, Tab and Enter get their scan codes,
// so ch(27) == Esc; other characters carry none.
constexpr Key ch(unsigned char c) {
    switch (c) {
    case 27:
        return Esc;
    case 8:
        return Backspace;
    case 9:
        return Tab;
    case 13:
        return Enter;
    default:
        return c;
    }
}
} // namespace keys

// True for the keys that stand in for Ctrl-Break (Shift-F1 and F12).
constexpr bool is_ctrl_break(Key key) {
    return key == keys::ShiftF1 || key == keys::F12;
}

// BIOS 16h service 00h: waits for a key (showing the screen first).
Key bios_read_key();
// The character of the key bios_read_key gave last, as typed: a letter
// beyond ASCII as its Unicode character (the one keys::Unicode stands for
// among them), a control key as its code; 0 for a key that is no character.
char32_t bios_key_character();
// BIOS 16h service 01h: true and the key, without removing it, when one is
// waiting; returns at once. On a real terminal the input is looked at every
// few milliseconds at most, so a long loop may ask after every step.
bool bios_key_waiting(Key* key);

// Waits until a key is waiting, the descriptor is readable (or hung up), or
// the time-out passes (-1 waits for ever). Result bits: 1 key, 2 descriptor;
// 0 on time-out. A descriptor of -1 is not watched.
int wait_key_or_fd(int fd, int timeout_ms);

} // namespace host
