// The data window: the current record flows through it as text pieces, each
// kept whole on one line where it fits, the window scrolling at the bottom.
#include "label/private/data_window.hpp"

#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/record_text.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>
#include <string>

namespace label {

namespace {
DataWindow the_window;
constexpr int width = data_right - data_left + 1; // 76

void scroll_up(int lines) {
    screen::scroll_window(data_top, data_left, data_bottom, data_right, screen::normal_attr(),
                          lines);
}

// A flow position above or left of the window starts at its top left.
void keep_inside() {
    DataWindow& w = the_window;
    if (w.flow_col < data_left)
        w.flow_col = data_left;
    if (w.flow_row < data_top)
        w.flow_row = data_top;
}

// Past the last column: the next line, the window scrolling at the bottom.
void next_line() {
    DataWindow& w = the_window;
    w.flow_col = data_left;
    if (++w.flow_row > data_bottom) {
        w.flow_row = data_bottom;
        scroll_up(1);
    }
}
} // namespace

DataWindow& data_window() {
    return the_window;
}

void reset_data_window() {
    the_window = {};
}

void clear_data_window() {
    scroll_up(0);
}

void flow_text(const char* text) {
    flow_text(widen(text));
}

void flow_text(std::u32string_view text) {
    DataWindow& w = the_window;
    for (;;) {
        keep_inside();
        std::size_t length = text.size();
        std::size_t n;
        if (w.flow_col + static_cast<long>(length) <= data_right) {
            n = length;
        } else if (length < static_cast<std::size_t>(width)) {
            n = 0;
            w.flow_col = data_right; // start on the next line
        } else {
            n = static_cast<std::size_t>(data_right - w.flow_col + 1);
            if (n > 10) {
                for (std::size_t p = n; p + 9 >= n; --p) {
                    // The end of the text counts as a break, as its NUL would.
                    if (p >= length || text[p] < U'A') {
                        n = p;
                        break;
                    }
                }
            }
        }
        if (n > 0)
            put_record_text(w.flow_row, w.flow_col, screen::normal_attr(), text.substr(0, n));
        w.flow_col += static_cast<int>(n);
        if (w.flow_col >= data_right)
            next_line();
        if (length <= n)
            return;
        text.remove_prefix(n);
    }
}

void flow_dots(long count) {
    DataWindow& w = the_window;
    static const char dots[] = "............................................................"
                               "................";
    constexpr long per_line = data_right - data_left; // a dot never lands on the last column
    constexpr long window_rows = data_bottom - data_top + 1;
    keep_inside();
    while (count > 0) {
        long room = data_right - w.flow_col;
        long full_lines_after = count >= room ? (count - room) / per_line : 0;
        if (full_lines_after > window_rows) {
            // This line and the full lines after it but the last few scroll
            // out of sight before the count ends: they are passed over as
            // line ends only, which leaves the window as drawing them would.
            long passed = 1 + full_lines_after - window_rows;
            count -= room + (passed - 1) * per_line;
            long below = data_bottom - w.flow_row;
            w.flow_col = data_left;
            if (passed <= below) {
                w.flow_row += static_cast<int>(passed);
            } else {
                w.flow_row = data_bottom;
                long scrolled = passed - below;
                scroll_up(scrolled < window_rows ? static_cast<int>(scrolled) : 0);
            }
            continue;
        }
        long n = count < room ? count : room;
        char piece[width + 1];
        std::memcpy(piece, dots, static_cast<std::size_t>(n));
        piece[n] = '\0';
        screen::put_text(w.flow_row, w.flow_col, screen::normal_attr(), piece);
        w.flow_col += static_cast<int>(n);
        count -= n;
        if (w.flow_col >= data_right)
            next_line();
    }
}

void show_record() {
    const MergeFile& m = merge_file();
    DataWindow& w = the_window;
    w.flow_row = data_top;
    w.flow_col = data_left;
    std::u32string shown = U" Record: "; // one buffer for every piece
    append_decimal(shown, m.current);
    shown += U"  ";
    flow_text(shown);
    for (int i = 0; i < m.field_count; ++i) {
        shown.clear();
        shown += U'<';
        append_decimal(shown, i + 1);
        shown += U':';
        append_shown(shown, m.fields[i]);
        shown += U"> ";
        flow_text(shown);
    }
}

} // namespace label
