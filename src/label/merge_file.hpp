// The merge data file: counting its lines, reading records into the field
// table, showing them in the data window, and moving between them. A file
// that is UTF-8 is read as UTF-8 and turned into code page 437; any other is
// taken byte for byte.
#pragma once

namespace label {

inline constexpr int record_capacity = 1024;
inline constexpr int max_fields = 129;

// True while a data file is open (false means manual entry).
bool data_file_open();
// The stored data file name (kept when opening failed or in manual entry).
const char* data_file_name();
// Field table of the last record read: count and 1-based access.
int field_count();
const char* field_text(int n);
// Replaces the stored name without touching the open file (options file).
void set_data_file_name(const char* name);
// Line ends counted in the data file, and the number of the record in hand.
long data_line_ends();
long current_record();
// Records a print run can take: the line ends, and one more when text
// follows the last of them.
long data_record_count();
// True while the open data file is read as UTF-8 (and turned into code
// page 437 record by record).
bool data_file_utf8();

void flow_text(const char* text);
void open_merge_file(const char* name);
// Closes the data file and switches to manual entry; the name stays.
void close_merge_file();
void ask_data_file();
void read_record();
void step_back();
void previous_record();
void reshow_record();
void handle_record_key(int key);
void view_records();
void move_to_record();

} // namespace label
