// Address blocks: line expansion against the field table, the address
// windows and their editors.
#pragma once

#include "label/print_charset.hpp"

namespace label {

// Expands an address line into at most limit characters and a NUL; returns
// the characters written. The line's own bytes are code page 437.
int expand_line(char32_t* out, char* source, int limit);
// The same, and whole receives the length the line would have without the
// limit, its trailing blanks and control characters cut: more than the
// characters written when the limit cut the line. A byte 0 made by an
// escape ends the line for both; the characters written up to it are
// returned.
int expand_line(char32_t* out, char* source, int limit, int* whole);
// The same for printer codes (set-up and reset strings, prefix lines): the
// line's bytes and escapes as they are, the fields' characters in the
// charset given, at most limit of either. out holds max_character_bytes *
// limit + 1 bytes.
// Returns the bytes written.
int expand_codes(char* out, char* source, int limit, PrintCharset fields_in);

// An address line read once for a run of records (its escapes and field
// names looked up once): its own characters and the fields it names.
struct CompiledLine {
    static constexpr int capacity = 80; // a printer string's
    struct Piece {
        int field; // 0: the line's characters text[start, start + length)
        int start;
        int length;
    };
    Piece pieces[capacity];
    int piece_count;
    char32_t text[capacity];
    int text_length;
};
// Reads the line as expand_line does (trimming it the same way).
void compile_line(CompiledLine& line, char* source);
// expand_line with whole, against the record in hand.
int expand_line(char32_t* out, const CompiledLine& line, int limit, int* whole);

void paint_label_windows();
void paint_envelope_windows();
void edit_prefix_lines();
void edit_address_lines();
void edit_from_address();
void edit_to_address();

} // namespace label
