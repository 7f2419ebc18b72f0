/*
 * Writes values into fixed-width item texts and paints those texts as a boxed, titled form, so the
 * values must go in before the form is painted.
 */
#include "label/private/form_painting.hpp"

#include "label/main_screen.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

void write_item_value(char* item, int at, const char* value) {
    int length = static_cast<int>(std::strlen(item));
    int i = at;
    for (const char* p = value; *p && i < length; ++p)
        item[i++] = *p;
    // Blanks up to the text's end wipe a longer earlier value: NO over YES leaves no S.
    while (i < length)
        item[i++] = ' ';
}

void paint_form(int top, int left, int bottom, int right, const char* title,
                const char* const* items, int last) {
    screen::draw_box(top, left, bottom, right, screen::intense_attr(), 2, 0, nullptr);
    for (int row = top + 1; row < bottom; ++row)
        clear_row(row, left + 1, right - 1);
    screen::put_text(top, left + 2, screen::intense_attr(), title);
    // Item 0 is not painted; item 1 goes two rows below the top.
    for (int i = 1; i <= last; ++i)
        screen::put_text(top + 1 + i, left + 1, screen::normal_attr(), items[i]);
}

} // namespace label
