// The label program's menus, layout forms and prompts.
#pragma once

namespace label {

// Each returns the popup's result after performing the chosen action.
int label_main_menu(int current);
int envelope_main_menu(int current);
int setup_menu(int current);
void setup_loop();
void label_layout_form();
void envelope_layout_form();
// The page of the mode in use: pitch, line spacing, paper, orientation, font.
void page_form();
void utilities_menu();
void ask_printer_destination();
void manual_input();

// Runs a popup in the colours of the current display kind with its
// description line on row 23.
int run_menu(int row, int col, int current, const char* const* items,
             const char* const* descriptions, const char* title);

// Edits a copy of a stored text in a field that may be narrower than the
// text can be. Result: the key that ended the edit. *take tells whether the
// caller should store the edited copy: always unless Esc, except that a
// text longer than the field that the user left as it was keeps its
// characters beyond the field. buffer holds at least width + 1 bytes.
int edit_copy(int row, int col, int width, const char* setting, char* buffer, const char* topic,
              bool* take);

} // namespace label
