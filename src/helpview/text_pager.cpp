// The pager: one unpacked topic on the whole screen, read in chunks of at
// most 24,575 bytes. Only one chunk is in memory; scrolling past either end
// moves it by half a chunk, so a text of any length can be read.
#include "dos/temp_file.hpp"
#include "helpview/help_viewer.hpp"
#include "helpview/viewer_state.hpp"
#include "screen/primitives.hpp"

#include <cstring>

namespace helpview {

namespace {

constexpr long largest_chunk = 24575;
constexpr int first_row = 4, last_row = 19;
constexpr int first_col = 2, last_col = 77;
constexpr unsigned char line_feed = 0x0A;
constexpr unsigned char end_of_file_mark = 0x1A;

// Two kinds of position meet here: length, text_start, window_start and window_end are file
// offsets, while begin, end, top_line and bottom_line index buffer. Index i stands for file offset
// window_start + i, so a load must shift the line positions by as much as the window moves.
struct Pager {
    dos::DosFile* file;
    long length;
    long chunk_size;
    long text_start;
    long window_start, window_end;
    int begin, end;
    // The page runs from top_line up to, but not including, bottom_line, where the first line
    // below the page starts.
    int top_line, bottom_line;
    // The row after the last one drawn: 20 when the page is full, less when the text ran out,
    // which scroll_up_line has to know.
    int next_row;
    unsigned char buffer[largest_chunk + 1];
};

Pager pager;

int attr() {
    return viewer().viewer_attribute;
}

void blank_window() {
    screen::scroll_window(first_row, first_col, last_row, last_col, attr(), 0);
}

// Takes the line at pos and returns the start of the next; with show false it only steps over it.
// Bytes below 20h are not written but still use up a column, and what lies past column 77 is cut,
// so text holds at most 76 characters and its NUL.
int draw_line(int pos, bool show) {
    char text[last_col - first_col + 2];
    int n = 0;
    int column = first_col;
    while (pos < pager.end && pager.buffer[pos] != line_feed) {
        unsigned char c = pager.buffer[pos++];
        if (show && column <= last_col && c >= 0x20)
            text[n++] = static_cast<char>(c);
        ++column;
    }
    if (pos < pager.end)
        ++pos; // the line feed
    if (show) {
        text[n] = '\0';
        help_write_at(get_cursor_row(), get_cursor_column(), text);
    }
    return pos;
}

// The first step back lands on the line feed of the line before, the second passes it, and the
// scan finds the feed before that. With "a", LF, "bc", LF and pos 5, the steps go to 4 and 3, the
// scan to 1, and the result is 2, where "bc" starts.
int back_lines(int pos, int count) {
    for (int i = 0; i < count; ++i) {
        if (pos > pager.begin)
            --pos;
        if (pos > pager.begin)
            --pos;
        while (pos > pager.begin && pager.buffer[pos] != line_feed)
            --pos;
        if (pos > pager.begin)
            ++pos;
    }
    return pos;
}

// Draws from bottom_line and leaves it after the last line drawn, so callers first set it equal to
// top_line and blank the window.
void draw_page() {
    int row = first_row;
    for (; row <= last_row && pager.bottom_line < pager.end; ++row) {
        screen::set_cursor(row, first_col);
        pager.bottom_line = draw_line(pager.bottom_line, true);
    }
    pager.next_row = row;
}

// Moves the chunk forwards (+1) or back (-1), or loads it in place (0), then redraws the page from
// top_line. A full chunk moves by 24575 / 2 = 12287 bytes, less near the ends of the text.
void load_window(int direction) {
    long move = direction * (pager.chunk_size / 2);
    if (direction > 0) {
        // Long lines can put the first line shown less than half a chunk
        // from the chunk's start: move less, so that the new chunk starts on
        // the line end before it and no line is skipped.
        long before_top = pager.top_line - 1;
        if (before_top > 0 && move > before_top)
            move = before_top;
        if (pager.window_end + move > pager.length)
            move = pager.length - pager.window_end;
    } else if (pager.window_start + move < pager.text_start) {
        move = pager.text_start - pager.window_start;
    }
    pager.window_start += move;
    if (pager.window_start < pager.text_start)
        pager.window_start = pager.text_start;
    if (pager.file->seek(pager.window_start) != 0) {
        screen::set_cursor(19, 2);
        viewer_print("Problem Seeking %ld", pager.window_start);
        screen::read_key();
    }
    long n = 0;
    for (int c; n < pager.chunk_size && (c = pager.file->get()) >= 0;)
        pager.buffer[n++] = static_cast<unsigned char>(c);
    pager.window_end = pager.window_start + n;
    pager.begin = 0;
    pager.end = static_cast<int>(n);
    // The same text in the new chunk: with top_line 20000 and a move of 12287 it is now at 7713.
    long top = pager.top_line - move;
    if (pager.window_start > pager.text_start) {
        // The chunk may begin inside a line.
        while (pager.begin < pager.end && pager.buffer[pager.begin] != line_feed)
            ++pager.begin;
        if (pager.begin < pager.end)
            ++pager.begin;
    }
    if (pager.window_end < pager.length) {
        // A partial last line waits for the next chunk.
        int e = pager.end;
        while (e > pager.begin && pager.buffer[e - 1] != line_feed)
            --e;
        pager.end = e;
    } else {
        while (pager.end > pager.begin && pager.buffer[pager.end - 1] == end_of_file_mark)
            --pager.end;
    }
    if (top < pager.begin)
        top = pager.begin;
    if (top > pager.end)
        top = pager.end;
    pager.top_line = static_cast<int>(top);
    pager.bottom_line = pager.top_line;
    blank_window();
    draw_page();
}

bool more_after() {
    return pager.window_end < pager.length;
}
bool more_before() {
    return pager.window_start > pager.text_start;
}

constexpr int window_rows = last_row - first_row + 1;

// Whether the buffer holds fewer than a window of whole lines from..to.
bool less_than_a_window(int from, int to) {
    int lines = 0;
    for (int pos = from; pos < to && lines < window_rows; ++pos)
        if (pager.buffer[pos] == line_feed)
            ++lines;
    return lines < window_rows;
}

void page_down() {
    // A page that would run past the chunk's end moves the chunk first, so
    // that every page is whole. The chunk moves to keep the next page, which
    // it then shows.
    if (more_after() && less_than_a_window(pager.bottom_line, pager.end)) {
        // load_window carries top_line over into the new chunk, so the next page's first line is
        // made the top before the move.
        pager.top_line = pager.bottom_line;
        load_window(+1);
        if (pager.top_line < pager.end)
            return;
        // Nothing followed but the end of the text: its last page stays.
        pager.bottom_line = back_lines(pager.end, window_rows);
    }
    if (pager.bottom_line >= pager.end)
        return;
    blank_window();
    pager.top_line = pager.bottom_line;
    draw_page();
}

// Sets bottom_line 16 lines above the top and lets page_down draw from there. A move of the chunk
// changes top_line, so it has to come before back_lines.
void page_up() {
    if (more_before() && less_than_a_window(pager.begin, pager.top_line))
        load_window(-1);
    pager.bottom_line = back_lines(pager.top_line, window_rows);
    page_down();
}

void scroll_down_line() {
    if (pager.bottom_line >= pager.end && more_after())
        load_window(+1);
    // Text left below means that the page is full, so the new line belongs on row 19. The old top
    // line is only stepped over, as the scroll has taken it off the screen.
    if (pager.bottom_line < pager.end) {
        screen::scroll_window(first_row, first_col, last_row, last_col, attr(), 1);
        screen::set_cursor(last_row, first_col);
        pager.top_line = draw_line(pager.top_line, false);
        pager.bottom_line = draw_line(pager.bottom_line, true);
    }
}

void scroll_up_line() {
    if (pager.top_line <= pager.begin && more_before())
        load_window(-1);
    if (pager.top_line <= pager.begin)
        return;
    screen::scroll_window(first_row, first_col, last_row, last_col, attr(), -1);
    pager.top_line = back_lines(pager.top_line, 1);
    // On a full page the last line drops off the bottom, so bottom_line goes back one. A short
    // page has room: its lines move down a row and only next_row grows.
    if (pager.next_row > last_row)
        pager.bottom_line = back_lines(pager.bottom_line, 1);
    else
        ++pager.next_row;
    screen::set_cursor(first_row, first_col);
    draw_line(pager.top_line, true);
}

void pager_keys() {
    blank_window();
    screen::set_cursor(first_row, first_col);
    pager.window_start = pager.text_start;
    pager.window_end = pager.text_start;
    pager.begin = pager.top_line = pager.bottom_line = 0;
    load_window(0);
    for (;;) {
        switch (screen::read_key()) {
        case screen::key::down:
            scroll_down_line();
            break;
        case screen::key::up:
            scroll_up_line();
            break;
        case screen::key::pgdn:
            page_down();
            break;
        case screen::key::pgup:
            page_up();
            break;
        case screen::key::home:
            pager.top_line = pager.bottom_line = pager.begin;
            page_down();
            break;
        case screen::key::end:
            // From end, page_up steps back 16 lines and so shows the last page of the chunk in
            // memory.
            pager.top_line = pager.bottom_line = pager.end;
            page_up();
            break;
        case screen::key::esc:
            return;
        default:
            break;
        }
    }
}

// The first line of the text, at most 65 characters of 20h and above; sets
// text_start past it and the control bytes after it.
void read_first_line(char* line) {
    unsigned char head[120];
    int n = 0;
    for (int c; n < 120 && (c = pager.file->get()) >= 0;)
        head[n++] = static_cast<unsigned char>(c);
    int len = 0;
    while (len < n && len < 65 && head[len] >= 0x20) {
        line[len] = static_cast<char>(head[len]);
        ++len;
    }
    line[len] = '\0';
    // With "Help", CR, LF, len is 4, pos starts at 5 past the CR, the loop passes the LF, and the
    // text starts at 6. Empty lines straight after the title are passed too.
    int pos = len < n ? len + 1 : len;
    while (pos < n && head[pos] < 0x20)
        ++pos;
    pager.text_start = pos;
}

} // namespace

// Works in the caller's buffer, which needs room for width + 1 bytes. Outer blanks are dropped
// first; "Help" in width 76 then gets (76 - 4) / 2 = 36 blanks before it and none after.
void center_text(char* text, int width) {
    char* start = text;
    while (*start == ' ')
        ++start;
    int len = static_cast<int>(std::strlen(start));
    while (len > 0 && start[len - 1] == ' ')
        --len;
    if (len >= width) {
        std::memmove(text, start, static_cast<std::size_t>(width));
        text[width] = '\0';
        return;
    }
    int pad = (width - len) / 2;
    // The text moves before the blanks are filled in, as they may cover the place where it stood.
    std::memmove(text + pad, start, static_cast<std::size_t>(len));
    std::memset(text, ' ', static_cast<std::size_t>(pad));
    text[pad + len] = '\0';
}

// Returns 1 only when the file cannot be opened; an empty file or a failed seek shows a message
// and returns 0.
int view_file(const char* name, const MemberHeader& header) {
    screen::clear_screen(attr());
    screen::draw_box(0, 0, 2, 79, attr(), 2, 0, nullptr);
    screen::draw_box(3, 0, 20, 79, attr(), 2, 0, nullptr);
    dos::DosFile file = dos::dos_open(name, dos::OpenMode::read, dos::Translation::raw);
    if (!file.is_open()) {
        help_write_at(19, 2, "Cannot Open File ");
        help_write_at(19, 19, name);
        help_write_at(19, 20 + static_cast<int>(std::strlen(name)), " For Viewing.");
        return 1;
    }
    // The pager borrows this local file, so its functions may run only until view_file returns.
    pager.file = &file;
    pager.length = dos::file_length(dos::dos_resolve(name));
    if (pager.length < 0)
        pager.length = 0;
    pager.chunk_size = pager.length < largest_chunk ? pager.length : largest_chunk;
    if (pager.chunk_size == 0) {
        help_write_at(19, 2, "View File Empty");
        return 0;
    }
    screen::scroll_window(1, 1, 1, 78, attr(), 0);
    help_write_at(1, 2, header.name);
    if (file.seek(0) != 0) {
        help_write_at(19, 2, "Seek 0 error");
        return 0;
    }
    char title[80];
    read_first_line(title);
    center_text(title, 76);
    help_write_at(1, 2, title);
    // The centred title starts in the same cell with at least (76 - 65) / 2 = 5 blanks and covers
    // the name, so the name is written again.
    help_write_at(1, 2, header.name);
    help_write_at(22, 9, "Esc  Exits Help        PgUp  Previous Page      UpArrow  Scroll Up");
    help_write_at(23, 32, "PgDn  Next Page          DnArrow  Scroll Down");
    screen::draw_box(21, 8, 23, 12, attr(), 1, 0, nullptr);
    screen::draw_box(21, 31, 24, 36, attr(), 1, 0, nullptr);
    screen::draw_box(21, 56, 24, 64, attr(), 1, 0, nullptr);
    pager_keys();
    screen::scroll_window(21, 0, 24, 79, attr(), 0);
    screen::set_cursor(21, 0);
    return 0;
}

} // namespace helpview
