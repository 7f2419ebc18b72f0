// The merge data file on the screen: opening it with its line count shown as
// dots, reading a record into the data window, and moving back.
#include "label/merge_file.hpp"

#include "host/terminal.hpp"
#include "label/private/data_window.hpp"
#include "label/private/merge_state.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>

namespace label {

namespace {
bool name_byte(unsigned char c) {
    return c >= 0x21 && c <= 0x7F;
}
} // namespace

const char* data_file_name() {
    return settings().data_file;
}

void set_data_file_name(const char* name) {
    set_text(settings().data_file, name);
}

void open_merge_file(const char* name) {
    char copy[name_capacity + 1];
    // Working on a copy lets name be the stored name itself.
    set_text(copy, name);
    screen::trim_right(copy);
    for (char* p = copy; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    int n = 0;
    while (copy[n] && name_byte(static_cast<unsigned char>(copy[n])))
        ++n;
    // The name ends at the first space, control character or byte above 0x7F: "my file.csv" is
    // stored as "MY".
    copy[n] = '\0';
    char* stored = settings().data_file;
    set_text(settings().data_file, copy);
    if (!stored[0]) {
        open_merge_stream(""); // manual entry
        return;
    }

    // Set before counting, because the last count_more_lines call frames the records by this flag.
    merge_file().names_first = says_yes(settings().field_names);
    if (!open_merge_stream(stored)) {
        screen::put_text(15, 10, screen::reverse_attr(), "Cannot Open Data File");
        screen::put_text(17, 10, screen::reverse_attr(), stored);
        return;
    }
    flow_text(stored);
    flow_text(" - Locating End Of Data.");
    // A block without a record end gives 0, so only the negative result after the end of the data
    // stops the loop.
    for (long found; (found = count_more_lines()) >= 0;) {
        flow_dots(found);
        host::present_lazy(); // let the dots be seen on a long count
    }
    rewind_merge_file();
    read_record();
}

void use_field_names(bool on) {
    MergeFile& m = merge_file();
    if (on == m.names_first)
        return;
    m.names_first = on;
    if (!data_file_open() || !m.count.done)
        return;
    // Renumbers from the finished count without reading the file through again: 10 record ends
    // become 9 once the first record is a header.
    frame_records(on);
    rewind_merge_file();
    read_record();
}

void show_record_in_hand() {
    clear_data_window();
    if (data_file_open())
        show_record();
}

void read_record() {
    read_next_record();
    show_record_in_hand();
    host::present_lazy();
}

// The stream stands after the record in hand, so going back takes two steps and one read: from
// record 5 to 4, to 3, then reading makes it 4.
void previous_record() {
    back_to_previous();
    read_record();
}

void reshow_record() {
    // At record 0 or 1 previous_record already rewinds and reads record 1; a further read would
    // move on to record 2.
    if (merge_file().current < 2) {
        previous_record();
        return;
    }
    previous_record();
    read_record();
}

} // namespace label
