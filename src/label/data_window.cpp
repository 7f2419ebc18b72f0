// The data window: the current record flows through it as text pieces, each
// kept whole on one line where it fits, the window scrolling at the bottom.
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

void clear_data_window() {
    screen::scroll_window(data_top, data_left, data_bottom, data_right, screen::normal_attr(), 0);
}

void flow_text(const char* text) {
    MergeFile& m = merge_file();
    constexpr int width = data_right - data_left + 1; // 76
    std::size_t length = std::strlen(text);
    for (;;) {
        if (m.flow_col < data_left)
            m.flow_col = data_left;
        if (m.flow_row < data_top)
            m.flow_row = data_top;
        std::size_t n;
        if (m.flow_col + static_cast<long>(length) <= data_right) {
            n = length;
        } else if (length < static_cast<std::size_t>(width)) {
            n = 0;
            m.flow_col = data_right; // start on the next line
        } else {
            n = static_cast<std::size_t>(data_right - m.flow_col + 1);
            if (n > 10) {
                for (std::size_t p = n; p + 9 >= n; --p) {
                    if (static_cast<unsigned char>(text[p]) < 'A') {
                        n = p;
                        break;
                    }
                }
            }
        }
        if (n > 0) {
            char piece[width + 1];
            std::memcpy(piece, text, n);
            piece[n] = '\0';
            screen::put_text(m.flow_row, m.flow_col, screen::normal_attr(), piece);
        }
        m.flow_col += static_cast<int>(n);
        if (m.flow_col >= data_right) {
            m.flow_col = data_left;
            if (++m.flow_row > data_bottom) {
                m.flow_row = data_bottom;
                screen::scroll_window(data_top, data_left, data_bottom, data_right,
                                      screen::normal_attr(), 1);
            }
        }
        if (length <= n)
            return;
        text += n;
        length -= n;
    }
}

} // namespace label
