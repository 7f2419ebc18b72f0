// The merge data file reader: the open file, its line count, the position of
// the record in hand, the record buffer and its field table. Reading touches
// no screen; the data window (private/data_window.hpp) shows what is read.
#pragma once

#include "dos/dos_file.hpp"
#include "host/utf8.hpp"
#include "label/merge_file.hpp"

namespace label {

struct MergeFile {
    dos::DosFile stream;   // not open: manual entry
    long line_ends;        // line ends before the end of data
    long last_line_offset; // just after the last counted line end
    long current;          // record last read, 1-based; 0 before the first
    // Text follows the last line end: one more record, numbered line_ends + 1.
    bool trailing_line;
    // The file is UTF-8 (judged while its lines are counted): records are
    // turned into code page 437 as they are read.
    bool utf8;
    // The last read found nothing after the record in hand and read the
    // text after the last line end again.
    bool past_end;
    host::Utf8Check utf8_check; // while the lines are counted

    // The record last read (code page 437), and the split copy its fields
    // point into.
    char record[record_capacity + 1];
    char split[record_capacity + 1];
    const char* fields[max_fields];
    int field_count;
};

MergeFile& merge_file();
// Closes the data file and empties everything (tests).
void reset_merge_file();

// Opens the data file for reading, the counts at 0; false when it cannot be
// had (manual entry).
bool open_merge_stream(const char* name);
// Counts the line ends of the next block of the file and returns how many
// it held; -1 once the end of data is reached (the counts, the text after
// the last line end and the encoding are then known). The caller rewinds.
long count_more_lines();
// Reads the next record into the record buffer and the field table; the
// only routine that advances current. Nothing is shown.
void read_next_record();
// With a data file: back to the start of the record before the one in hand,
// so that the next read shows it (record 1 again on record 1).
void back_to_previous();

// Moves the read position to the start of the data (record 0).
void rewind_merge_file();
// Moves to the text after the last line end; current becomes line_ends.
void seek_last_line();
// True when the record in hand lies after record last, or when reading
// went past the end of data (the loops of a print run stop there).
bool record_past(long last);
// A page printed from the record in hand starts with it, also when it is
// the last line read again.
void start_at_record_in_hand();

// Splits a record into fields, in place: commas between fields, blanks
// before a field skipped, trailing blanks and control characters cut, a
// field opened by a double quote running to the next lone one ("" inside
// is one quote) and losing what follows it up to the comma. At most
// max_fields; a NUL ends the text. Returns the count.
int split_fields(char* text, const char* fields[], int max_fields);

// A record number or a field reference: leading blanks, optional sign,
// digits; no digits give 0. Unlike decimal_value it skips no tabs and keeps
// a long (record numbers pass 32767) that stops growing instead of wrapping.
// end, when given, receives the first character after the digits.
long parse_long(const char* text, const char** end = nullptr);

} // namespace label
