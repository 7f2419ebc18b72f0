// Moving through the merge data file: the navigation keys, the browsing loop,
// the record number prompt and the data file name prompt.
#include "host/terminal.hpp"
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstdio>

namespace label {

void handle_record_key(int key) {
    switch (key) {
    case screen::key::pgdn:
        read_record();
        break;
    case screen::key::pgup:
        previous_record();
        break;
    case screen::key::home:
        rewind_merge_file();
        read_record();
        break;
    case screen::key::end:
        seek_last_line();
        read_record();
        break;
    case screen::key::f1:
        screen::show_help("dataview");
        break;
    default:
        break;
    }
    paint_main_screen();
}

void view_records() {
    if (!data_file_open())
        return;
    clear_row(12, 1, 78);
    screen::put_text(
        12, 3, screen::intense_attr(),
        settings().mode == Mode::label
            ? "Viewing Records      PgUp/PgDn Changes Records      Escape For Main Menu"
            : "PgUp/PgDn To Change Records        Escape For Main Menu");
    int key = 0;
    do {
        handle_record_key(key);
        key = screen::read_key();
    } while (key != screen::key::esc);
    clear_row(12, 1, 78);
}

namespace {
// A record passed on the way: shown only when the terminal is due a frame.
void pass_record() {
    read_next_record();
    if (host::frame_due()) {
        show_record_in_hand();
        host::present_lazy();
    }
}
} // namespace

void move_to_record() {
    if (!data_file_open())
        return;
    MergeFile& m = merge_file();
    char buffer[13];
    std::snprintf(buffer, sizeof buffer, "%ld", m.current);
    screen::put_text(12, 2, screen::intense_attr(), "Enter Record (Line) Number In File:");
    if (screen::edit_field(12, 38, 12, buffer, "findrec") == screen::key::esc)
        return;
    clear_row(12, 1, 78);
    long n = parse_long(buffer);
    if (n <= 1) {
        rewind_merge_file();
        read_record();
    } else if (n > m.line_ends) {
        seek_last_line();
        read_record();
    } else {
        // From the top when the record lies before two thirds of the way.
        if (2 * m.current / 3 > n)
            rewind_merge_file();
        while (m.current > n) {
            back_to_previous();
            pass_record();
        }
        while (m.current < n)
            pass_record();
        show_record_in_hand();
    }
}

void ask_data_file() {
    char buffer[41]; // the field is 40 wide
    set_text(buffer, data_file_name());
    screen::put_text(4, 2, screen::intense_attr(), "Data File Drive:\\Path\\File:");
    if (screen::edit_field(4, 31, 40, buffer, "datafile") != screen::key::esc)
        open_merge_file(buffer);
}

} // namespace label
