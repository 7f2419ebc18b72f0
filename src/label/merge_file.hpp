// The merge data file: counting its records, reading them into the field
// table, showing them in the data window, and moving between them. Records
// are as spreadsheets write them: a quoted field may hold commas, doubled
// quotes and line breaks. Their text is Unicode, decoded from the file's
// character set (UTF-8, Windows-1252 or code page 437, judged from its
// bytes, or the one the user names).
#pragma once

#include <string_view>

namespace label {

// Characters a record keeps; the rest of a longer one is skipped.
inline constexpr int record_capacity = 1024;
inline constexpr int max_fields = 129;

// True while a data file is open (false means manual entry).
bool data_file_open();
// The stored data file name (kept when opening failed or in manual entry).
const char* data_file_name();
// Field table of the last record read: count and 1-based access ("" out of
// range).
int field_count();
const char32_t* field_text(int n);
std::u32string_view field_view(int n);
// The number of the field the header record names so, in any case; 0 when
// no header was read or it names no such field.
int field_number(std::u32string_view name);
// Replaces the stored name without touching the open file (options file).
void set_data_file_name(const char* name);
// Record ends counted in the data file, and the number of the record in hand.
long data_line_ends();
long current_record();
// Records a print run can take: the record ends, and one more when text
// follows the last of them.
long data_record_count();
// True while the open data file is read as UTF-8 (judged so, or named).
bool data_file_utf8();

// The character set the data is read in for every run, named by the user
// (PELTAR_DATA_CHARSET: any name iconv knows); empty or nullptr judges it
// from each file's bytes. False, and judged, when iconv cannot read data in
// it.
bool choose_data_charset(const char* name);
// Whether the first record holds the field names; an open file is numbered
// again at once and shows its record 1.
void use_field_names(bool on);

void flow_text(const char* text);
void flow_text(std::u32string_view text);
void open_merge_file(const char* name);
// Closes the data file and switches to manual entry; the name stays.
void close_merge_file();
void ask_data_file();
void read_record();
// The data window as read_record leaves it, for the record in hand. A long
// run of records (printing, moving far) reads without showing each and
// shows the one in hand when the terminal is due a frame, and at its end.
void show_record_in_hand();
void step_back();
void previous_record();
void reshow_record();
void handle_record_key(int key);
void view_records();
void move_to_record();

} // namespace label
