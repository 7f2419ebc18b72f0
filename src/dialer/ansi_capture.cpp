// Capture in the ANSI emulations: the received text as lines of text. A
// parser of libvterm's own (no screen behind it) splits the stream into
// text and controls; escape sequences are dropped, except a cursor move to
// the right, which becomes the blanks it stands for (bulletin-board art
// spaces its pictures so). The line keeps what a printer would: CR goes
// back to its start and overwrites, BS one column left, tab to the next
// multiple of 8, and LF writes it out, blanks at its end dropped.
#include "dialer/private/ansi_terminal.hpp"

#include "dialer/dialer.hpp"
#include "host/utf8.hpp"

#include <vterm.h>

#include <algorithm>
#include <memory>
#include <string>

namespace dialer {

namespace {

// A line longer than this goes on in the next one: a far end that never
// ends its lines grows nothing without bound.
constexpr std::size_t line_capacity = 1024;
constexpr long tab_width = 8;

struct CaptureLine {
    std::unique_ptr<VTerm, VTermFree> parser;
    host::Utf8Decoder decoder;
    std::u32string text;
    std::size_t col = 0;
    bool begun = false; // something was put on the line
};
CaptureLine capture_line;

void write_line(bool line_end) {
    CaptureLine& c = capture_line;
    std::size_t used = c.text.find_last_not_of(U' ');
    std::string utf8;
    for (std::size_t i = 0; used != std::u32string::npos && i <= used; ++i)
        host::utf8_append(utf8, c.text[i]);
    if (line_end)
        utf8 += '\n';
    if (!utf8.empty())
        capture_write(utf8.data(), utf8.size());
    c.text.clear();
    c.col = 0;
    c.begun = false;
}

void put(char32_t ch) {
    CaptureLine& c = capture_line;
    if (c.col >= line_capacity)
        write_line(true);
    if (c.col >= c.text.size())
        c.text.resize(c.col + 1, U' ');
    c.text[c.col++] = ch;
    c.begun = true;
}

void skip_right(long count) {
    CaptureLine& c = capture_line;
    count = std::clamp<long>(count, 1, static_cast<long>(line_capacity));
    for (long i = 0; i < count; ++i) {
        if (c.col < c.text.size())
            ++c.col;
        else
            put(U' ');
    }
}

// libvterm hands over the rest of its input; the text is what comes
// before the next control character, and the count taken says so.
int on_text(const char* bytes, std::size_t size, void*) {
    std::size_t taken = 0;
    for (; taken < size; ++taken) {
        auto byte = static_cast<unsigned char>(bytes[taken]);
        if (byte < 0x20 || byte == 0x7F)
            break;
        if (byte < 0x80 && capture_line.decoder.pending == 0) {
            put(byte);
            continue;
        }
        char32_t out[2];
        int n = host::utf8_decode_unicode(capture_line.decoder, byte, out);
        for (int k = 0; k < n; ++k)
            put(out[k]);
    }
    return static_cast<int>(taken);
}

int on_control(unsigned char control, void*) {
    CaptureLine& c = capture_line;
    switch (control) {
    case '\n':
    case '\v':
    case '\f':
        write_line(true);
        break;
    case '\r':
        c.col = 0;
        break;
    case '\b':
        if (c.col > 0)
            --c.col;
        break;
    case '\t':
        skip_right(tab_width - static_cast<long>(c.col % tab_width));
        break;
    default:
        break; // BEL, SO, SI and the rest leave no text
    }
    return 1;
}

int on_csi(const char* leader, const long args[], int argcount, const char* intermed, char command,
           void*) {
    if (command == 'C' && !leader && !intermed && argcount >= 1)
        skip_right(CSI_ARG_COUNT(args[0]));
    return 1;
}

int on_ignored(const char*, std::size_t, void*) {
    return 1;
}

const VTermParserCallbacks parser_callbacks = {
    on_text, on_control, on_ignored, on_csi, on_ignored, on_ignored, nullptr,
};

} // namespace

void ansi_capture(const char* utf8, std::size_t size) {
    DialerState& d = dialer_state();
    if (!d.capture_on || !d.capture_open || size == 0)
        return;
    CaptureLine& c = capture_line;
    if (!c.parser) {
        c.parser.reset(vterm_new(25, 80));
        if (!c.parser)
            return;
        vterm_set_utf8(c.parser.get(), 1);
        vterm_parser_set_callbacks(c.parser.get(), &parser_callbacks, nullptr);
    }
    vterm_input_write(c.parser.get(), utf8, size);
}

void ansi_capture_end_line() {
    if (capture_line.begun)
        write_line(false);
}

void ansi_capture_reset() {
    capture_line = CaptureLine{};
}

} // namespace dialer
