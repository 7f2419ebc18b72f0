// Placeholder until the merge data file lands: manual entry only.
#include "label/merge_file.hpp"

namespace label {

bool data_file_open() {
    return false;
}
const char* data_file_name() {
    return "";
}
int field_count() {
    return 0;
}
const char* field_text(int) {
    return "";
}
void flow_text(const char*) {}
void open_merge_file(const char*) {}
void close_merge_file() {}
void ask_data_file() {}
void read_record() {}
void step_back() {}
void previous_record() {}
void reshow_record() {}
void handle_record_key(int) {}
void view_records() {}
void move_to_record() {}

} // namespace label
