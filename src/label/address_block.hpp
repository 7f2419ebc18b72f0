// Address blocks: line expansion against the field table, the address
// windows and their editors.
#pragma once

#include "label/print_charset.hpp"

namespace label {

// Expands an address line into at most limit characters and a NUL; returns
// the characters written. The line's own bytes are code page 437.
int expand_line(char32_t* out, char* source, int limit);
// The same for printer codes (set-up and reset strings, prefix lines): the
// line's bytes and escapes as they are, the fields' characters in the
// charset given, at most limit of either. out holds max_character_bytes *
// limit + 1 bytes.
// Returns the bytes written.
int expand_codes(char* out, char* source, int limit, PrintCharset fields_in);

void paint_label_windows();
void paint_envelope_windows();
void edit_prefix_lines();
void edit_address_lines();
void edit_from_address();
void edit_to_address();

} // namespace label
