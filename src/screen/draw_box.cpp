// Framed boxes and dividers drawn with BIOS character runs.
#include "screen/primitives.hpp"

#include "screen/private/framed_title.hpp"

#include <algorithm>

namespace screen {

namespace {

// Draws framed boxes from a table of frame characters chosen by style, with an optional fill and
// title. The order in draw_box matters because later runs overwrite earlier ones: corners and
// edges first, then the fill, then tees for boxes of one row or column, and the title last, over
// the top edge. Each run also moves the BIOS cursor.
struct FrameChars {
    unsigned char top_left, horizontal, top_right, vertical, bottom_right, bottom_left;
    unsigned char left_tee, right_tee, top_tee, bottom_tee;
};

constexpr FrameChars single_frame{0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0, 0xC3, 0xB4, 0xC2, 0xC1};
constexpr FrameChars double_frame{0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8, 0xCC, 0xB9, 0xCB, 0xCA};
constexpr FrameChars blank_frame{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

const FrameChars& frame_for(int style) {
    switch (style) {
    case 1:
        return single_frame;
    case 2:
        return double_frame;
    default:
        return blank_frame;
    }
}

void run_at(int row, int col, unsigned char ch, int attr, int count) {
    // Without this check a width of -1, as in a one-column box, would reach put_char_attr and be
    // masked to 65535 characters.
    if (count <= 0)
        return;
    set_cursor(row, col);
    put_char_attr(ch, attr, count);
}

void draw_title(int top, int left, int right, int attr, const char* title) {
    FramedTitle framed = framed_title(title);
    // The -1 makes room for the leading blank: between columns 10 and 69 a title of 9 characters
    // gives (79 - 9) / 2 - 1 = 34, so its text starts at 35. The lower limit is screen column 1,
    // whatever left is.
    int start = std::max((left + right - framed.title_length) / 2 - 1, 1);
    put_text(top, start, attr, framed.text);
}

} // namespace

void draw_box(int top, int left, int bottom, int right, int attr, int style, int fill,
              const char* title) {
    const FrameChars& f = frame_for(style);
    // Columns strictly between the sides: 10 and 20 leave 9.
    int w = right - left - 1;
    run_at(top, left, f.top_left, attr, 1);
    run_at(top, left + 1, f.horizontal, attr, w);
    run_at(top, right, f.top_right, attr, 1);
    run_at(bottom, left, f.bottom_left, attr, 1);
    run_at(bottom, left + 1, f.horizontal, attr, w);
    run_at(bottom, right, f.bottom_right, attr, 1);
    for (int row = top + 1; row < bottom; ++row) {
        run_at(row, left, f.vertical, attr, 1);
        run_at(row, right, f.vertical, attr, 1);
    }
    if (fill != 0)
        for (int row = top + 1; row < bottom; ++row)
            run_at(row, left + 1, static_cast<unsigned char>(fill), attr, w);
    // A box of one row is a horizontal divider, so its ends become tees that join the frame around
    // it.
    if (top == bottom) {
        run_at(top, left, f.left_tee, attr, 1);
        run_at(top, right, f.right_tee, attr, 1);
    }
    // The same for a vertical divider; in a box of a single cell the bottom tee is written last
    // and stays.
    if (left == right) {
        run_at(top, left, f.top_tee, attr, 1);
        run_at(bottom, left, f.bottom_tee, attr, 1);
    }
    if (title)
        draw_title(top, left, right, attr, title);
}

} // namespace screen
