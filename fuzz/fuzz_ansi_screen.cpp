// Fuzzes what a far end sends the terminal's ANSI emulations: the input
// after its first byte goes to the emulator in pieces of the size the first
// byte gives (its low bit chooses code page 437 or UTF-8, its top bit a
// full-screen view half way and back, as F2 twice), as reads from the line
// cut it anywhere, with capture on. Nothing outside the modem window may
// change but by the full-screen view, and the emulator must still draw
// text afterwards.
#include "fuzz_support.hpp"

#include "dialer/dialer.hpp"
#include "dialer/private/ansi_terminal.hpp"
#include "dialer/private/terminal_zoom.hpp"
#include "host/headless.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool inside(const dialer::AnsiView& view, int row, int col) {
    return row >= view.top && row < view.top + view.rows && col >= view.left &&
           col < view.left + view.cols;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    host::headless_start();
    serial::serial_reset(); // no port: answers to queries go nowhere
    dialer::reset_dialer();
    screen::reset_toolkit(dialer::toolkit_profile());
    dialer::console_reset();
    dialer::draw_dialer_screen();
    dialer::AnsiView view = dialer::modem_window_view();
    dialer::set_text_window(view.top, view.left, view.top + view.rows - 1,
                            view.left + view.cols - 1);
    static host::Cell before[host::screen_cells];
    std::memcpy(before, host::video().cells, sizeof before);

    dialer::Emulation emulation =
        data[0] & 1 ? dialer::Emulation::ansi_utf8 : dialer::Emulation::ansi;
    std::size_t piece = ((data[0] >> 1) & 0x3F) + 1;
    bool zoomed_half_way = (data[0] & 0x80) != 0;
    // Capture into the null device: the capture's line keeps its bound.
    dialer::DialerState& d = dialer::dialer_state();
    d.capture_file = dos::dos_open("NUL", dos::OpenMode::append, dos::Translation::text);
    d.capture_open = d.capture_on = d.capture_file.is_open();

    dialer::ansi_start(emulation, view);
    for (std::size_t from = 1; from < size; from += piece) {
        dialer::ansi_receive(data + from, std::min(piece, size - from));
        if (zoomed_half_way && from <= size / 2 && from + piece > size / 2) {
            dialer::ansi_move(dialer::full_screen_view());
            dialer::ansi_receive(data + 1, std::min<std::size_t>(size - 1, 512));
            dialer::ansi_move(view);
        }
    }
    const char* tail = "\x1b\\\x18\x1b[0m\x1b[r\x1b[H\x1b[2JOK";
    dialer::ansi_receive(reinterpret_cast<const unsigned char*>(tail), std::strlen(tail));
    dialer::ansi_draw();
    // A character left unfinished (libvterm keeps its UTF-8 state across
    // everything that is not text) may stand among it as U+FFFD.
    std::u32string row;
    for (int col = view.left; col < view.left + 8; ++col)
        if (host::headless_glyph(view.top, col) != U'\uFFFD')
            row += host::headless_glyph(view.top, col);
    fuzz::require(row.rfind(U"OK", 0) == 0, "the emulator still draws");
    for (int row = 0; row < host::screen_rows && !zoomed_half_way; ++row)
        for (int col = 0; col < host::screen_cols; ++col)
            if (!inside(view, row, col))
                fuzz::require(host::video().cells[row * host::screen_cols + col] ==
                                  before[row * host::screen_cols + col],
                              "nothing outside the modem window changes");
    dialer::ansi_stop();
    dialer::close_capture();
    return 0;
}
