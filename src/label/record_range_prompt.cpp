// The first and last record of a print run, asked on row 12.
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstdio>

namespace label {

int ask_record_number(long& value, const char* word, const char* topic) {
    for (;;) {
        screen::put_text(12, 10, screen::intense_attr(), word);
        screen::put_text(12, 16, screen::intense_attr(), "ing Record Number:");
        char buffer[11];
        std::snprintf(buffer, sizeof buffer, "%ld", value);
        int key = screen::edit_field(12, 35, 10, buffer, topic);
        clear_row(12, 1, 78);
        if (key == screen::key::esc)
            return 27;
        long n = parse_long(buffer);
        if (n >= 1 && n <= data_record_count()) {
            value = n;
            return 0;
        }
    }
}

bool ask_record_range(long& begin, long& end) {
    begin = 1;
    end = data_record_count();
    if (ask_record_number(begin, "Beginn", "begnum") == 27)
        return false;
    if (ask_record_number(end, "   End", "endnum") == 27)
        return false;
    char range[48];
    std::snprintf(range, sizeof range, "%ld - %ld", begin, end);
    screen::put_text(12, 10, screen::intense_attr(), range);
    rewind_merge_file();
    while (merge_file().current < begin)
        advance_record();
    return true;
}

} // namespace label
