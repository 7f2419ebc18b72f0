// The fixed screen of the label program and its main menu loop.
#pragma once

namespace label {

void draw_title_screen();
void paint_main_screen();
// Clears columns first..last of a row in the normal attribute.
void clear_row(int row, int first, int last);

} // namespace label
