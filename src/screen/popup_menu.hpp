// The popup menu of both programs.
#pragma once

namespace screen {

inline constexpr int menu_esc = -1;
inline constexpr int menu_help = -2;

// items and descriptions are parallel, items ends with nullptr. Result: the
// chosen index, menu_esc or menu_help. A menu that cannot be drawn (no items,
// a box off the screen, no memory for its work areas) shows why on the
// description row until a key and gives menu_esc.
int popup_menu(int row, int col, int item_attr, int bar_attr, int hot_attr, int description_row,
               int current, const char* const* items, const char* const* descriptions,
               const char* title);

} // namespace screen
