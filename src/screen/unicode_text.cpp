/*
 * Turns UTF-32 or UTF-8 text into the cells of one row. Both writers open a run with start_run,
 * feed put_char until it reports a full field, and count the cells by how far the run has moved. A
 * position off the screen gives a run with no room, so the same loops write nothing.
 */
#include "screen/unicode_text.hpp"

#include "host/char_width.hpp"
#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "host/video_memory.hpp"
#include "screen/private/cells.hpp"

#include <algorithm>

namespace screen {

namespace {

// The cells of one write: where the next character goes and where the
// field ends.
struct CellRun {
    host::Cell* next;
    host::Cell* end;
    std::uint8_t attr;
};

CellRun start_run(int row, int col, int attr, int width) {
    if (!cells::on_screen(row, col) || width <= 0)
        return {nullptr, nullptr, 0};
    host::Cell* first = &cells::at(row, col);
    return {first, first + std::min(width, host::screen_cols - col),
            static_cast<std::uint8_t>(attr)};
}

// False once the field is full.
bool put_char(CellRun& run, char32_t c) {
    // A full field is noticed at the character after the last that fits: with width 3, "abcd"
    // stops at d.
    if (run.next == run.end)
        return false;
    if (c < 0x20 || c == 0x7F)
        *run.next++ = host::cp437_cell(static_cast<std::uint8_t>(c), run.attr);
    else if (host::char_width(c) != 0)
        *run.next++ = host::Cell{c, run.attr};
    return true;
}

int cells_written(const CellRun& run, int row, int col) {
    // A null run has no first cell to measure from, so cells::at is not asked for a position off
    // the screen.
    return run.next ? static_cast<int>(run.next - &cells::at(row, col)) : 0;
}

} // namespace

int put_unicode(int row, int col, int attr, std::u32string_view text, int width) {
    CellRun run = start_run(row, col, attr, width);
    for (char32_t c : text)
        if (!put_char(run, c))
            break;
    return cells_written(run, row, col);
}

int put_utf8(int row, int col, int attr, std::string_view text, int width) {
    CellRun run = start_run(row, col, attr, width);
    host::Utf8Decoder decoder;
    char32_t decoded[2];
    bool room = true;
    for (std::size_t i = 0; room && i < text.size(); ++i) {
        int n = host::utf8_decode_unicode(decoder, static_cast<unsigned char>(text[i]), decoded);
        for (int k = 0; room && k < n; ++k)
            room = put_char(run, decoded[k]);
    }
    // A sequence cut short by the end of the text is still held in the decoder and yields its
    // character here.
    if (room && host::utf8_finish_unicode(decoder, decoded) == 1)
        put_char(run, decoded[0]);
    return cells_written(run, row, col);
}

} // namespace screen
