// The emulator's input passes here first, for faults of libvterm 0.1.4
// (Debian 12's) that a far end could trigger:
// - a CSI sequence of more than 16 arguments is written past libvterm's
//   array of them (a crash): the arguments after the 16th are left out,
//   which libvterm would have ignored anyway;
// - REP (CSI b) after a character of no width (a lone combining accent, a
//   zero-width space, or before any character at all) repeats it for ever
//   without moving, and after one of two columns writes past the row's
//   end: such a REP is cancelled (its final byte becomes CAN).
// - a C1 control written as UTF-8 (U+0080-U+009F) has a width of -1 to
//   libvterm, which then moves memory by that much (a crash): it becomes
//   U+FFFD.
// To know the last character exactly, the text reaches libvterm as whole,
// valid UTF-8 characters only: libvterm keeps an unfinished one across
// controls, sequences and reads, and where its text begins with ASCII
// finishes it later with bytes that came after them, a character nobody
// sent. Here a character split between reads waits for its end, and a
// broken one, or one a control or an escape cuts, becomes U+FFFD, in text
// and control strings alike. A byte above 7Fh in an escape, which libvterm
// passes over, is left out, and one in a CSI sequence, which ends it,
// becomes CAN, which ends it too.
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

// A character as libvterm is given it, in text or a control string: only
// one of one column in text may be repeated. Where the guard and libvterm
// might not agree which is text, a character in a control string can mark
// the last one unsafe but never clear it.
void put_character(InputGuard& guard, char32_t ch, bool in_text, std::string& out) {
    if (ch >= 0x80 && ch <= 0x9F)
        ch = U'\uFFFD';
    bool unsafe = takes_no_column(ch) || host::char_width(ch) > 1;
    if (unsafe || in_text)
        guard.repeat_unsafe = unsafe;
    host::utf8_append(out, ch);
}

void take_character_byte(InputGuard& guard, unsigned char byte, bool in_text, std::string& out) {
    char32_t chars[2];
    int n = host::utf8_decode_unicode(guard.decoder, byte, chars);
    for (int i = 0; i < n; ++i)
        put_character(guard, chars[i], in_text, out);
}

// Before a control: a character under way is broken.
void end_character(InputGuard& guard, std::string& out) {
    char32_t broken[1];
    if (host::utf8_finish_unicode(guard.decoder, broken) > 0)
        put_character(guard, broken[0], guard.state == InputGuard::text, out);
}

bool is_character_byte(unsigned char byte) {
    return byte >= 0x20 && byte != 0x7F;
}

// After ESC, as libvterm takes it: control characters, intermediates and
// bytes above 7Fh leave the escape under way, and only DCS and OSC begin
// control strings (to libvterm 0.1.4, SOS, PM and APC are escapes of no
// meaning, and what follows them text).
int after_escape(unsigned char byte, bool* osc) {
    *osc = byte == ']';
    if (byte == '[')
        return InputGuard::csi;
    if (byte == ']' || byte == 'P')
        return InputGuard::control_string;
    if (byte == 0x18 || byte == 0x1A)
        return InputGuard::text;
    if (byte < 0x30 || byte >= 0x7F)
        return InputGuard::escape;
    return InputGuard::text;
}

// One byte through the guard, into out unless it is left out.
void take_byte(InputGuard& guard, unsigned char byte, std::string& out) {
    switch (guard.state) {
    case InputGuard::text:
        if (is_character_byte(byte)) {
            take_character_byte(guard, byte, true, out);
            return;
        }
        end_character(guard, out);
        if (byte == 0x1B)
            guard.state = InputGuard::escape;
        break;
    case InputGuard::escape:
        if (byte >= 0x80)
            return; // left out, as libvterm would pass over it
        guard.separators = 0;
        guard.state = after_escape(byte, &guard.osc);
        break;
    case InputGuard::csi:
        if (byte == 0x1B) {
            guard.state = InputGuard::escape;
        } else if (byte == 0x18 || byte == 0x1A) {
            guard.state = InputGuard::text; // cancelled
        } else if (byte >= 0x80) {
            guard.state = InputGuard::text;
            byte = cancel;
        } else if (is_final(byte)) {
            guard.state = InputGuard::text;
            if (byte == 'b' && guard.repeat_unsafe)
                byte = cancel;
        } else if (is_parameter(byte)) {
            if (byte == ';' || byte == ':')
                ++guard.separators;
            if (guard.separators > max_separators)
                return; // left out
        }
        break;
    case InputGuard::control_string:
        // Its characters go on whole too, in case libvterm took them for
        // text. Ended by ST (ESC \), which the escape state takes, by BEL
        // for an OSC, or cancelled.
        if (is_character_byte(byte)) {
            take_character_byte(guard, byte, false, out);
            return;
        }
        end_character(guard, out);
        if (byte == 0x1B)
            guard.state = InputGuard::escape;
        else if (byte == 0x18 || byte == 0x1A || (byte == 0x07 && guard.osc))
            guard.state = InputGuard::text;
        break;
    }
    out += static_cast<char>(byte);
}

bool plain_ascii(char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

} // namespace

void guard_emulator_input(InputGuard& guard, const char* in, std::size_t size, std::string& out) {
    out.reserve(out.size() + size + 16);
    for (std::size_t i = 0; i < size; ++i) {
        // Runs of plain text, the bulk of any flood, pass whole, and so do
        // those of a control string.
        bool in_text = guard.state == InputGuard::text;
        if ((in_text || guard.state == InputGuard::control_string) && guard.decoder.pending == 0 &&
            plain_ascii(in[i])) {
            std::size_t end = i + 1;
            while (end < size && plain_ascii(in[end]))
                ++end;
            out.append(in + i, end - i);
            if (in_text)
                guard.repeat_unsafe = false;
            i = end - 1;
            continue;
        }
        take_byte(guard, static_cast<unsigned char>(in[i]), out);
    }
}

} // namespace dialer
