// The merge data file reader: the open file, its record count, the position
// of the record in hand, the record buffer and its field table, the field
// names of a header record. Reading touches no screen; the data window
// (private/data_window.hpp) shows what is read.
#pragma once

#include "dos/dos_file.hpp"
#include "label/data_charset.hpp"
#include "label/merge_file.hpp"
#include "label/private/record_scan.hpp"

#include <string>
#include <string_view>

namespace label {

// Characters a text given to split_fields has room for past its NUL: it is
// looked through up to eight characters at a time.
inline constexpr int split_slack = 7;

// A record's bytes kept for decoding: enough for record_capacity characters
// of any set, none of which takes more than four bytes.
inline constexpr int raw_record_capacity = 4 * record_capacity;

// A record start remembered while counting (the record's number counted from
// the file's first record, the header included), so that going back reads
// forward from the nearest one instead of from the top. When the table is
// full every other mark goes and the spacing doubles: the table's size never
// grows with the file's.
struct RecordMark {
    long record;
    long offset;
};
inline constexpr int mark_capacity = 4096;
inline constexpr long first_mark_spacing = 65536;

struct RecordMarks {
    RecordMark marks[mark_capacity];
    int count;
    long spacing;
    long next_offset;
};

// The starts of the records just before one found by reading forward from a
// mark, so that a run of steps back reads once per run.
inline constexpr int recent_capacity = 1024;
struct RecentStarts {
    long first_record; // counted as the marks count
    int count;
    long offsets[recent_capacity];
};

// What the count at open gathers, block by block.
struct CountState {
    ChunkStream chunks;
    ScanState scan;
    TextCheck text;
    bool done;
    long ends;      // record ends counted from the first record
    long first_end; // just after the first of them
    // The last chunk that held record ends: its offset and its ends.
    long last_ends_at;
    std::uint64_t last_ends;
    long data_end; // the offset of the end of data
};

struct MergeFile {
    dos::DosFile stream; // not open: manual entry
    // The Part's numbers, counted in records: the header record (when the
    // first record holds the field names) is neither counted nor numbered.
    long line_ends;        // record ends after record 1's start
    long last_line_offset; // just after the last record end
    long current;          // record last read, 1-based; 0 before the first
    // Text follows the last record end: one more record, numbered line_ends + 1.
    bool trailing_line;
    // The last read found nothing after the record in hand and read the
    // text after the last record end again.
    bool past_end;

    DataCharset charset;
    long bom_length;     // a byte-order mark at the start is not data
    bool names_first;    // the first record holds the field names
    long data_start;     // where record 1 starts
    CountState count;
    RecordMarks marks;
    RecentStarts recent;

    // The record last read, the split copy its fields point into, and the
    // header record's field names.
    unsigned char raw[raw_record_capacity];
    char32_t record[record_capacity + 1];
    char32_t split[record_capacity + 1 + split_slack];
    const char32_t* fields[max_fields];
    int field_lengths[max_fields];
    int field_count;
    char32_t names_split[record_capacity + 1 + split_slack];
    const char32_t* names[max_fields];
    int name_count;
};

MergeFile& merge_file();
// The converter of the character set the user chose, or nullptr: the set is
// judged from each file's bytes.
void* chosen_charset();
// Closes the data file and empties everything (tests).
void reset_merge_file();

// Opens the data file for reading, the counts at 0; false when it cannot be
// had (manual entry).
bool open_merge_stream(const char* name);
// Counts the record ends of the next block of the file and returns how many
// it held; -1 once the end of data was reached (the counts, the text after
// the last record end, the character set and the header are then known).
// The caller rewinds.
long count_more_lines();
// Numbers the records with or without a header record in front, and reads
// its field names; the open file's count must be done. The caller rewinds.
void frame_records(bool names_first);
// Reads the record at the read position into out (decoded, at most
// record_capacity characters and a NUL) and moves to the next; returns its
// length.
int read_record_text(MergeFile& m, char32_t* out);
// Reads the next record into the record buffer and the field table; the
// only routine that advances current. Nothing is shown.
void read_next_record();
// With a data file: back to the start of the record before the one in hand,
// so that the next read shows it (record 1 again on record 1).
void back_to_previous();

// Moves the read position to the start of the data (record 0).
void rewind_merge_file();
// Moves to the text after the last record end; current becomes line_ends.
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
// is one quote, a line break one blank) and losing what follows it up to
// the comma. At most max; a NUL ends the text, which has room for
// split_slack characters after it. Returns the count; lengths, when given,
// receives each field's length.
int split_fields(char32_t* text, const char32_t* fields[], int max, int* lengths = nullptr);

// A record number or a field reference: leading blanks, optional sign,
// digits; no digits give 0. Unlike decimal_value it skips no tabs and keeps
// a long (record numbers pass 32767) that stops growing instead of wrapping.
// end, when given, receives the first character after the digits.
long parse_long(const char* text, const char** end = nullptr);

} // namespace label
