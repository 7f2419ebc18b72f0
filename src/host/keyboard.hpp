// The PC keyboard as BIOS service 16h and DOS service 07h report it. Keys
// come from the terminal (raw mode, keypad decoding) or, in tests, from the
// headless script.
#pragma once

#include <cstdint>

namespace host {

// One keystroke: the character and scan code of BIOS service 00h. Extended
// keys have character 0.
struct KeyEvent {
    std::uint8_t character;
    std::uint8_t scan;
    constexpr std::uint16_t word() const {
        return static_cast<std::uint16_t>(scan << 8 | character);
    }
};

namespace keys {
inline constexpr KeyEvent Esc{27, 0x01};
inline constexpr KeyEvent Backspace{8, 0x0E};
inline constexpr KeyEvent Tab{9, 0x0F};
inline constexpr KeyEvent Enter{13, 0x1C};
inline constexpr KeyEvent F1{0, 0x3B};
inline constexpr KeyEvent F2{0, 0x3C};
inline constexpr KeyEvent F3{0, 0x3D};
inline constexpr KeyEvent F4{0, 0x3E};
inline constexpr KeyEvent F5{0, 0x3F};
inline constexpr KeyEvent F6{0, 0x40};
inline constexpr KeyEvent F7{0, 0x41};
inline constexpr KeyEvent F8{0, 0x42};
inline constexpr KeyEvent F9{0, 0x43};
inline constexpr KeyEvent F10{0, 0x44};
inline constexpr KeyEvent ShiftF1{0, 0x54}; // stands in for Ctrl-Break
inline constexpr KeyEvent Home{0, 0x47};
inline constexpr KeyEvent Up{0, 0x48};
inline constexpr KeyEvent PgUp{0, 0x49};
inline constexpr KeyEvent Left{0, 0x4B};
inline constexpr KeyEvent Right{0, 0x4D};
inline constexpr KeyEvent End{0, 0x4F};
inline constexpr KeyEvent Down{0, 0x50};
inline constexpr KeyEvent PgDn{0, 0x51};
inline constexpr KeyEvent Ins{0, 0x52};
inline constexpr KeyEvent Del{0, 0x53};
// An ordinary character; the scan code is not reproduced.
constexpr KeyEvent ch(unsigned char c) {
    return KeyEvent{c, 0};
}
} // namespace keys

// BIOS 16h service 00h: waits for a key (flushing the screen first).
KeyEvent bios_read_key();
// BIOS 16h service 01h: true and the key, without removing it, when one is
// waiting; returns at once.
bool bios_key_waiting(KeyEvent* key);
// DOS 21h service 07h: one character without echo; an extended key gives 0
// and its scan code on the next call.
int dos_read_char();

// Waits until a key is waiting, the descriptor is readable (or hung up), or
// the time-out passes (-1 waits for ever). Result bits: 1 key, 2 descriptor;
// 0 on time-out. A descriptor of -1 is not watched.
int wait_key_or_fd(int fd, int timeout_ms);

} // namespace host
