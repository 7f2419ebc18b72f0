// State of the merge data file module (its name is the data_file setting):
// the open file, its line count, the position of the record in hand, the record buffer and its
// field table, and the flow position of the data window.
#pragma once

#include "host/dos_file.hpp"
#include "label/merge_file.hpp"
#include "label/settings.hpp"

namespace label {

struct MergeFile {
    host::DosFile stream;  // not open: manual entry
    long line_ends;        // line ends before the end of data
    long last_line_offset; // just after the last counted line end
    long current;          // record last read, 1-based; 0 before the first

    // The record last read, and the split copy its fields point into.
    char record[record_capacity + 1];
    char split[record_capacity + 1];
    const char* fields[max_fields];
    int field_count;

    // Where flow_text writes next in the data window.
    int flow_row;
    int flow_col;
};

MergeFile& merge_file();
// Closes the data file and empties everything (tests).
void reset_merge_file();

// Data window, the inside of the frame on rows 13-21.
inline constexpr int data_top = 14, data_left = 2, data_bottom = 20, data_right = 77;
void clear_data_window();

// Moves the read position to the start of the data (record 0).
void rewind_merge_file();
// Moves to the text after the last line end; current becomes line_ends.
void seek_last_line();

// Splits the record buffer into the field table, showing each field.
void split_record();

// A record number or a field reference: leading blanks, optional sign,
// digits; no digits give 0. Unlike decimal_value it skips no tabs and keeps
// a long (record numbers pass 32767) that stops growing instead of wrapping.
// end, when given, receives the first character after the digits.
long parse_long(const char* text, const char** end = nullptr);

} // namespace label
