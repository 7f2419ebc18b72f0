// Shared by the address windows and their editors.
#pragma once

namespace label {

// Width of an address line in a window and in its editor.
inline constexpr int shown_width = 37;
inline constexpr int left_window_col = 2;
inline constexpr int right_window_col = 41;

// What a part of an address line is: printer codes, or the data of a
// label's or an envelope's line, which the printing may cut.
enum class LinePart { codes, label_data, envelope_data };

// Writes one part of an address line, expanded against the record in hand or
// as stored, cut to the window's width. A data line that the printing will
// cut is marked: a ► on the window's frame beside it and, where a label's
// pitch cuts it inside the window, the characters that will not print in
// the reverse attribute.
void put_address_line(int row, int col, int attr, char* part, bool expanded, LinePart what);
// The frame beside the window's lines as it was drawn, without marks.
void clear_cut_marks(int col);

} // namespace label
