// Address blocks: line expansion against the field table, the address
// windows and their editors.
#pragma once

namespace label {

int expand_line(char* out, char* source, int limit);
void paint_label_windows();
void paint_envelope_windows();
void edit_prefix_lines();
void edit_address_lines();
void edit_from_address();
void edit_to_address();

} // namespace label
