// The emulator's input passes here first, for two faults of libvterm 0.1.4
// (Debian 12's) that a far end could trigger:
// - a CSI sequence of more than 16 arguments is written past libvterm's
//   array of them (a crash): the arguments after the 16th are left out,
//   which libvterm would have ignored anyway;
// - REP (CSI b) after a character of no width (a lone combining accent, a
//   zero-width space, or before any character at all) repeats it for ever
//   without moving, and after one of two columns writes past the row's
//   end: such a REP is cancelled (its final byte becomes CAN).
// - a C1 control written as UTF-8 (U+0080-U+009F) has a width of -1 to
//   libvterm, which then moves memory by that much (a crash): no byte
//   sequence that could make one reaches it.
// This is no parser of our own: it only follows where escape sequences and
// control strings begin and end, to count separators and to know the last
// character of text; libvterm does the rest.
#include "dialer/private/ansi_terminal.hpp"

#include "host/char_width.hpp"
#include "host/utf8.hpp"

namespace dialer {

namespace {

constexpr int max_separators = 15; // 16 arguments
constexpr char cancel = 0x18;

bool is_final(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool is_parameter(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

// Characters libvterm gives no width. Its table counts a few format
// characters as combining where the C library gives them one column.
bool takes_no_column(char32_t ch) {
    switch (ch) {
    case 0x0600:
    case 0x0601:
    case 0x0602:
    case 0x0603:
    case 0x06DD:
    case 0x06DE:
    case 0x070F:
    case 0x1734:
        return true;
    default:
        return host::char_width(ch) < 1;
    }
}

// A byte of text, or one above 7Fh anywhere else: a character of other
// than one column marks the last one so wherever it stands; only one of
// text that has one column clears it. Where the two kinds of byte might be told apart otherwise
// than libvterm does, a REP is cancelled rather than risked.
void take_character_byte(InputGuard& guard, unsigned char byte, bool in_text) {
    char32_t out[2];
    int n = host::utf8_decode_unicode(guard.decoder, byte, out);
    for (int i = 0; i < n; ++i) {
        // U+FFFD stands for a broken sequence, which libvterm may not
        // have printed at all.
        if (takes_no_column(out[i]) || out[i] == U'\uFFFD' || host::char_width(out[i]) > 1)
            guard.repeat_unsafe = true;
        else if (in_text)
            guard.repeat_unsafe = false;
    }
}

// After ESC, as libvterm takes it: control characters, intermediates and
// bytes above 7Fh leave the escape under way.
int after_escape(unsigned char byte, bool* osc) {
    *osc = byte == ']';
    if (byte == '[')
        return InputGuard::csi;
    if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_')
        return InputGuard::control_string;
    if (byte == 0x18 || byte == 0x1A)
        return InputGuard::text;
    if (byte < 0x30 || byte >= 0x7F)
        return InputGuard::escape;
    return InputGuard::text;
}

// One byte through the guard, into out unless it is left out or held.
void take_byte(InputGuard& guard, unsigned char byte, std::string& out) {
    switch (guard.state) {
    case InputGuard::text:
        if (byte == 0x1B) {
            guard.state = InputGuard::escape;
        } else if (byte >= 0x20 && byte != 0x7F) {
            take_character_byte(guard, byte, true);
        }
        break;
    case InputGuard::escape:
        guard.separators = 0;
        guard.state = after_escape(byte, &guard.osc);
        if (byte >= 0x80)
            take_character_byte(guard, byte, false);
        break;
    case InputGuard::csi:
        if (byte == 0x1B) {
            guard.state = InputGuard::escape;
        } else if (byte == 0x18 || byte == 0x1A) {
            guard.state = InputGuard::text; // cancelled
        } else if (is_final(byte)) {
            guard.state = InputGuard::text;
            if (byte == 'b' && guard.repeat_unsafe)
                byte = cancel;
        } else if (is_parameter(byte)) {
            if (byte == ';' || byte == ':')
                ++guard.separators;
            if (guard.separators > max_separators)
                return; // left out
        } else if (byte >= 0x80) {
            take_character_byte(guard, byte, false);
        }
        break;
    case InputGuard::control_string:
        // Ended by ST (ESC \), which the escape state takes, by BEL for
        // an OSC, or cancelled.
        if (byte == 0x1B)
            guard.state = InputGuard::escape;
        else if (byte == 0x18 || byte == 0x1A || (byte == 0x07 && guard.osc))
            guard.state = InputGuard::text;
        else if (byte >= 0x20 && byte != 0x7F)
            take_character_byte(guard, byte, false);
        break;
    }
    out += static_cast<char>(byte);
}

bool plain_ascii(char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// libvterm decodes UTF-8 over its text alone, whatever controls and
// sequences come between the bytes, and where its text lies only it knows:
// a C2 goes on only with the continuation byte right after it that makes a
// character of U+00A0-U+00BF. Any other C2 becomes U+FFFD, as libvterm
// shows a broken sequence in text, so that no C1 control is ever made.
void take_c2_or_byte(InputGuard& guard, unsigned char byte, std::string& out) {
    if (guard.held_c2) {
        guard.held_c2 = false;
        if (byte >= 0xA0 && byte <= 0xBF) {
            take_byte(guard, 0xC2, out);
            take_byte(guard, byte, out);
            return;
        }
        for (unsigned char b : {0xEF, 0xBF, 0xBD})
            take_byte(guard, b, out);
    }
    if (byte == 0xC2)
        guard.held_c2 = true;
    else
        take_byte(guard, byte, out);
}

} // namespace

void guard_emulator_input(InputGuard& guard, const char* in, std::size_t size, std::string& out) {
    out.reserve(out.size() + size + 16);
    for (std::size_t i = 0; i < size; ++i) {
        // Runs of plain text, the bulk of any flood, pass whole.
        if (guard.state == InputGuard::text && !guard.held_c2 && guard.decoder.pending == 0 &&
            plain_ascii(in[i])) {
            std::size_t end = i + 1;
            while (end < size && plain_ascii(in[end]))
                ++end;
            out.append(in + i, end - i);
            guard.repeat_unsafe = false;
            i = end - 1;
            continue;
        }
        take_c2_or_byte(guard, static_cast<unsigned char>(in[i]), out);
    }
}

} // namespace dialer
