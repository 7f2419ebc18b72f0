// Keys in the ANSI emulations: the cursor and editing keys as the VT/xterm
// sequences libvterm makes for them (SS3 or CSI as the far end's cursor
// mode asks), Backspace as DEL, Enter as CR, and letters beyond ASCII as
// UTF-8 (-TU) or their code page 437 byte (-TA).
#include "dialer/private/ansi_terminal.hpp"

#include "dialer/dialer.hpp"
#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "serial/serial_port.hpp"

namespace dialer {

namespace {

struct KeySequence {
    host::Key key;
    VTermKey vterm_key;
    VTermModifier modifier;
};

const KeySequence key_sequences[] = {
    {host::keys::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
    {host::keys::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {host::keys::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {host::keys::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {host::keys::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
    {host::keys::End, VTERM_KEY_END, VTERM_MOD_NONE},
    {host::keys::PgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {host::keys::PgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {host::keys::Ins, VTERM_KEY_INS, VTERM_MOD_NONE},
    {host::keys::Del, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {host::keys::word(0x0F, 0), VTERM_KEY_TAB, VTERM_MOD_SHIFT}, // Shift-Tab
};

constexpr char del = 0x7F;

void send(const char* bytes, std::size_t size) {
    serial::serial_write(bytes, static_cast<int>(size));
}

// The typed character as the emulation sends it: UTF-8, or its code page
// 437 byte; empty when -TA has no byte for it.
std::string encoded(host::Key key, char32_t character) {
    unsigned code = host::key_char(key);
    std::string bytes;
    if (code != 0 && code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (ansi_emulation() == Emulation::ansi_utf8) {
        if (character >= 0x80)
            host::utf8_append(bytes, character);
        else if (code != 0)
            host::utf8_append(bytes, host::cp437_glyph[code]);
    } else if (code != 0) {
        bytes += static_cast<char>(code);
    }
    return bytes;
}

// What local echo shows for a character sent.
void echo(host::Key key, const std::string& sent) {
    if (!settings().echo_on || sent.empty())
        return;
    if (key == host::keys::Enter) {
        ansi_echo("\r\n", 2);
        return;
    }
    if (key == host::keys::Backspace) {
        ansi_echo("\b", 1);
        return;
    }
    if (ansi_emulation() == Emulation::ansi_utf8) {
        ansi_echo(sent.data(), sent.size());
        return;
    }
    std::string utf8;
    for (unsigned char byte : sent)
        host::utf8_append(utf8, byte < 0x80 ? byte : host::cp437_glyph[byte]);
    ansi_echo(utf8.data(), utf8.size());
}

} // namespace

void ansi_send_key(host::Key key, char32_t character) {
    if (key == host::keys::Enter) {
        ansi_send_key_sequence(VTERM_KEY_ENTER, VTERM_MOD_NONE);
        echo(key, "\r");
        return;
    }
    for (const KeySequence& k : key_sequences)
        if (k.key == key) {
            ansi_send_key_sequence(k.vterm_key, k.modifier);
            return;
        }
    if (key == host::keys::Backspace) {
        send(&del, 1);
        echo(key, std::string(1, del));
        return;
    }
    std::string bytes = encoded(key, character);
    if (bytes.empty())
        return;
    send(bytes.data(), bytes.size());
    echo(key, bytes);
}

} // namespace dialer
