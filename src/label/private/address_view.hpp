// Shared by the address windows and their editors.
#pragma once

namespace label {

// Width of an address line in a window and in its editor.
inline constexpr int shown_width = 37;
inline constexpr int left_window_col = 2;
inline constexpr int right_window_col = 41;

// Writes one part of an address line, expanded against the record in hand or
// as stored, cut to the window's width.
void put_address_line(int row, int col, int attr, char* part, bool expanded);

} // namespace label
