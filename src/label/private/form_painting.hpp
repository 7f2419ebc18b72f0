// What the setup forms share: a popup menu of items that carry their values,
// painted underneath the popup so that it stays on the screen while a value
// is edited.
#pragma once

namespace label {

// Writes a value into its item text from character at on, padded with
// blanks to the item's end (and cut there).
void write_item_value(char* item, int at, const char* value);

// The form's double frame, its inside cleared and its title, with items
// 1 to last (item i on row top + 1 + i) in the normal attribute, where the
// popup at (top, left) will draw them.
void paint_form(int top, int left, int bottom, int right, const char* title,
                const char* const* items, int last);

} // namespace label
