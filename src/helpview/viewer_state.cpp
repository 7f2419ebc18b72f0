/*
 * Holds the single viewer state and the text output that goes with it. Messages are formatted into
 * a fixed buffer and sent to the console a character at a time, while help_write_at places text by
 * row and column and does its own wrapping and scrolling. The library source reads through the
 * file kept in the same state, so a reset takes these down together.
 */
#include "helpview/viewer_state.hpp"

#include "host/console.hpp"
#include "host/video_memory.hpp"
#include "screen/primitives.hpp"

#include <cstdarg>
#include <cstdio>

namespace helpview {

namespace {

ViewerState state;
// Outside ViewerState, so reset_viewer leaves it alone.
std::string help_temp_folder;

constexpr int message_size = 256;

// DOS console output turns a line feed into CR LF.
void console_text(const char* text) {
    for (; *text; ++text) {
        if (*text == '\n')
            host::console_write_char('\r');
        host::console_write_char(*text);
    }
}

void console_format(const char* format, va_list args) {
    char text[message_size];
    // Longer messages are cut to 255 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    console_text(text);
}

} // namespace

void choose_help_temp_folder(const char* helptemp, const char* temp) {
    const char* folder = helptemp ? helptemp : temp;
    help_temp_folder = folder ? folder : "";
}

const std::string& help_temp_folder_setting() {
    return help_temp_folder;
}

std::size_t DosFileSource::read(unsigned char* buf, std::size_t max) {
    std::size_t n = 0;
    // The room is tested first, so no byte is taken from the file once the buffer is full.
    for (int c; n < max && (c = file->get()) >= 0;)
        buf[n++] = static_cast<unsigned char>(c);
    return n;
}

bool DosFileSource::skip(std::uint64_t n) {
    // The seek takes an absolute position: at 100, skipping 20 goes to 120.
    long target = file->tell() + static_cast<long>(n);
    return file->seek(target) == 0;
}

ViewerState& viewer() {
    return state;
}

void reset_viewer() {
    state.library.close();
    state.library_reader.reset();
    state.library_source.reset();
    state.viewer_attribute = 0x07;
    state.standard_headers = false;
    state.data_key[0] = '\0';
    state.library_path[0] = '\0';
    state.temp_folder.clear();
    state.error_count = 0;
    state.scan = LibraryScan{};
    state.header = MemberHeader{};
}

void viewer_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    console_format(format, args);
    va_end(args);
}

void viewer_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    console_format(format, args);
    va_end(args);
    ++state.error_count;
}

void help_write_at(int row, int column, const char* text) {
    screen::set_cursor(row, column);
    for (; *text; ++text) {
        // Puts the column past the row's end, so the wrap test below starts a new row without
        // writing a glyph.
        if (*text == '\n')
            column = host::screen_cols;
        else
            screen::put_char_attr(static_cast<unsigned char>(*text), state.viewer_attribute, 1);
        if (++column > host::screen_cols - 1) {
            column = 0;
            // Going past the last row scrolls the rows above it and continues on the lowest of
            // those; the last row itself does not scroll.
            if (++row > host::screen_rows - 1) {
                row = host::screen_rows - 2;
                screen::scroll_window(0, 0, host::screen_rows - 2, host::screen_cols - 1,
                                      state.viewer_attribute, 1);
            }
        }
        screen::set_cursor(row, column);
    }
    screen::set_cursor(row, column);
}

int get_cursor_row() {
    int row, col;
    std::uint16_t shape;
    host::bios_get_cursor(&row, &col, &shape);
    return row;
}

int get_cursor_column() {
    int row, col;
    std::uint16_t shape;
    host::bios_get_cursor(&row, &col, &shape);
    return col;
}

int viewer_fatal(const char* message) {
    // Written as it stands: percent signs are not interpreted, the length is not cut, and
    // error_count does not change.
    console_text(message);
    screen::read_key(); // an extended key's second code is read with it
    return viewer_stopped;
}

} // namespace helpview
