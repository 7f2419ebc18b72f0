// The popup menu: a double frame of items with a bar, hot letters and a
// description line, drawn straight into video memory and taken away again on
// every way out.
#include "screen/popup_menu.hpp"

#include "host/video_memory.hpp"
#include "screen/primitives.hpp"
#include "screen/private/cells.hpp"
#include "screen/private/framed_title.hpp"
#include "screen/toolkit_state.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

namespace screen {

namespace {

constexpr unsigned char frame_top_left = 0xC9, frame_top_right = 0xBB;
constexpr unsigned char frame_bottom_left = 0xC8, frame_bottom_right = 0xBC;
constexpr unsigned char frame_horizontal = 0xCD, frame_vertical = 0xBA;

// A call the menu cannot serve: the message stands on the description row
// (the bottom row when that is off the screen) in the bar attribute until a
// key, the row is put back, and the caller sees Esc. It needs no heap, since
// running out of it is one of the reasons.
int popup_fatal(int description_row, int bar_attr, const char* message) {
    int row = description_row >= 0 && description_row < host::screen_rows ? description_row
                                                                          : host::screen_rows - 1;
    host::Cell saved[host::screen_cols];
    for (int c = 0; c < host::screen_cols; ++c)
        saved[c] = cells::at(row, c);
    put_centered_line(row, message, bar_attr & 0xFF);
    read_key();
    for (int c = 0; c < host::screen_cols; ++c)
        cells::at(row, c) = saved[c];
    cursor_on();
    return menu_esc;
}

int text_length(const char* text) {
    return text ? static_cast<int>(strnlen(text, host::screen_cols)) : 0;
}

// The first capital letter anywhere in the text; -1 when there is none.
int hot_letter_position(const char* text) {
    for (int i = 0; text[i]; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            return i;
    return -1;
}

template <typename T> std::unique_ptr<T[]> allocate(int count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<std::size_t>(count)]);
}

struct Menu {
    int row, col;
    int box_width, box_height;
    int inner; // item cells between the side frames
    int shown; // items that take part
    int item_attr, bar_attr, hot_attr;
    int description_row;
    const char* const* items;
    const char* const* descriptions;
    std::unique_ptr<host::Cell[]> saved_box;
    std::unique_ptr<int[]> hot;
    std::unique_ptr<host::Cell[]> saved_description;
};

bool description_row_on_screen(const Menu& m) {
    return m.description_row >= 0 && m.description_row < host::screen_rows;
}

void save_area(Menu& m) {
    for (int r = 0; r < m.box_height; ++r)
        for (int c = 0; c < m.box_width; ++c)
            m.saved_box[r * m.box_width + c] = cells::at(m.row + r, m.col + c);
    if (description_row_on_screen(m))
        for (int c = 0; c < host::screen_cols; ++c)
            m.saved_description[c] = cells::at(m.description_row, c);
}

void restore_area(const Menu& m) {
    for (int r = 0; r < m.box_height; ++r)
        for (int c = 0; c < m.box_width; ++c)
            cells::at(m.row + r, m.col + c) = m.saved_box[r * m.box_width + c];
    if (description_row_on_screen(m))
        for (int c = 0; c < host::screen_cols; ++c)
            cells::at(m.description_row, c) = m.saved_description[c];
}

// Writes text on the top frame row from column from, kept inside the corners.
void frame_text(const Menu& m, int from, const char* text) {
    int last = m.col + m.box_width - 2;
    for (int i = 0; text[i] && from + i <= last; ++i)
        cells::store(m.row, from + i, static_cast<unsigned char>(text[i]), m.hot_attr);
}

void draw_title(const Menu& m, const char* title) {
    if (!title || !*title)
        return;
    if (!toolkit().profile.centered_popup_title) {
        frame_text(m, m.col + 2, title);
        return;
    }
    FramedTitle framed = framed_title(title);
    int s = std::max((m.box_width - framed.title_length) / 2 - 1, 1);
    frame_text(m, m.col + s, framed.text);
}

void draw_frame(const Menu& m, const char* title) {
    int bottom = m.row + m.box_height - 1, right = m.col + m.box_width - 1;
    cells::store(m.row, m.col, frame_top_left, m.hot_attr);
    cells::store(m.row, right, frame_top_right, m.hot_attr);
    cells::store(bottom, m.col, frame_bottom_left, m.hot_attr);
    cells::store(bottom, right, frame_bottom_right, m.hot_attr);
    for (int c = m.col + 1; c < right; ++c) {
        cells::store(m.row, c, frame_horizontal, m.hot_attr);
        cells::store(bottom, c, frame_horizontal, m.hot_attr);
    }
    for (int r = m.row + 1; r < bottom; ++r) {
        cells::store(r, m.col, frame_vertical, m.hot_attr);
        cells::store(r, right, frame_vertical, m.hot_attr);
    }
    draw_title(m, title);
}

void draw_item(const Menu& m, int i, bool under_bar) {
    const char* text = m.items[i];
    int len = text_length(text);
    for (int k = 0; k < m.inner; ++k) {
        unsigned char ch = k < len ? static_cast<unsigned char>(text[k]) : ' ';
        int attr = under_bar ? m.bar_attr : k == m.hot[i] ? m.hot_attr : m.item_attr;
        cells::store(m.row + 1 + i, m.col + 1 + k, ch, attr);
    }
}

void show_description(const Menu& m, int i) {
    if (m.descriptions)
        put_centered_line(m.description_row, m.descriptions[i], m.bar_attr);
}

// The item whose hot letter is the key, in table order; -1 when none is.
int item_for_hot_key(const Menu& m, int key_code) {
    if (key_code <= 0 || key_code > 255)
        return -1;
    int letter = std::toupper(static_cast<unsigned char>(key_code));
    for (int i = 0; i < m.shown; ++i)
        if (m.hot[i] >= 0 && m.items[i][m.hot[i]] == letter)
            return i;
    return -1;
}

// Reads keys until one leaves the menu; the result of the call.
int run_keys(const Menu& m, int current) {
    for (;;) {
        int k = read_key();
        int next = current;
        switch (k) {
        case key::enter:
            return current;
        case key::esc:
            return menu_esc;
        case key::f1:
            return menu_help;
        case key::down:
            next = current + 1 < m.shown ? current + 1 : 0;
            break;
        case key::up:
            next = current > 0 ? current - 1 : m.shown - 1;
            break;
        case key::home:
            next = 0;
            break;
        case key::end:
            next = m.shown - 1;
            break;
        default: {
            int chosen = item_for_hot_key(m, k);
            if (chosen >= 0)
                return chosen;
            break;
        }
        }
        if (next != current || k == key::home || k == key::end) {
            draw_item(m, current, false);
            draw_item(m, next, true);
            current = next;
        }
        show_description(m, current);
    }
}

} // namespace

int popup_menu(int row, int col, int item_attr, int bar_attr, int hot_attr, int description_row,
               int current, const char* const* items, const char* const* descriptions,
               const char* title) {
    cursor_off();
    if (toolkit().video_segment == 0)
        detect_display();

    int count = 0;
    int inner = text_length(title);
    if (items)
        for (; items[count]; ++count)
            inner = std::max(inner, text_length(items[count]));
    if (inner == 0 || count == 0)
        return popup_fatal(description_row, bar_attr,
                           "*** popup function: invalid menu argument ***");

    Menu m{};
    m.row = row;
    m.col = col;
    m.box_width = inner + 2;
    m.box_height = count + 2;
    m.shown = count;
    if (col + m.box_width > host::screen_cols)
        m.box_width = host::screen_cols - col;
    if (row + m.box_height > host::screen_rows) {
        m.box_height = host::screen_rows - row;
        m.shown = m.box_height - 2;
    }
    // A position left of or above the screen would draw outside video memory.
    if (m.box_width < 3 || m.box_height < 3 || row < 0 || col < 0)
        return popup_fatal(description_row, bar_attr,
                           "*** popup function: invalid row or col argument ***");
    m.inner = m.box_width - 2;
    if (current < 0 || current >= m.shown)
        current = 0;
    m.item_attr = item_attr & 0xFF;
    m.bar_attr = bar_attr & 0xFF;
    m.hot_attr = hot_attr & 0xFF;
    m.description_row = description_row;
    m.items = items;
    m.descriptions = descriptions;

    m.saved_box = allocate<host::Cell>(m.box_width * m.box_height);
    m.hot = allocate<int>(m.shown);
    m.saved_description = allocate<host::Cell>(host::screen_cols);
    if (!m.saved_box || !m.hot || !m.saved_description)
        return popup_fatal(description_row, bar_attr, "*** popup function: out of memory ***");

    for (int i = 0; i < m.shown; ++i)
        m.hot[i] = hot_letter_position(items[i]);
    save_area(m);
    draw_frame(m, title);
    for (int i = 0; i < m.shown; ++i)
        draw_item(m, i, i == current);
    show_description(m, current);

    int result = run_keys(m, current);
    restore_area(m);
    cursor_on();
    return result;
}

} // namespace screen
