// The four address editors: one loop over five lines of one window, Enter and
// the arrows moving between lines, Tab switching the envelope editors between
// data and prefix parts, the record keys changing the record while editing.
#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/private/address_view.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

namespace label {

namespace {
enum class Part { label_prefix, label_data, from_prefix, from_data, to_prefix, to_data };
// When the window shows the edited part expanded against the record in hand.
enum class Expansion { never, with_data_file, always };

struct EditorSpec {
    const char* title;
    int title_col;
    const char* hint;
    int hint_col;
    int window_col;
    Part data_part;   // the part edited first
    Part prefix_part; // the part Tab switches to; same as data_part when none
    const char* data_topic;
    const char* prefix_topic;
    Expansion data_expansion; // prefix parts are never expanded
    LinePart data_use;        // how the printing takes the data parts
    int marker_col;           // where Tab writes "(Prefix)" or "(Data)  "
};

const char* const envelope_hint =
    "Tab Toggles Prefix/Data       PgUp/PgDn changes Records        Esc When Done";

char* part_text(Part part, int line) {
    Settings& s = settings();
    switch (part) {
    case Part::label_prefix:
        return s.label_block[line].prefix;
    case Part::label_data:
        return s.label_block[line].data;
    case Part::from_prefix:
        return s.envelope_block[line].from_prefix;
    case Part::from_data:
        return s.envelope_block[line].from_data;
    case Part::to_prefix:
        return s.envelope_block[line].to_prefix;
    case Part::to_data:
        return s.envelope_block[line].to_data;
    }
    return s.label_block[line].data;
}

bool expands(Expansion e) {
    return e == Expansion::always || (e == Expansion::with_data_file && data_file_open());
}

void run_editor(const EditorSpec& spec) {
    int intense = screen::intense_attr();
    screen::put_text(5, spec.title_col, intense, spec.title);
    clear_row(12, 2, 78);
    screen::put_text(12, spec.hint_col, intense, spec.hint);
    bool can_toggle = spec.prefix_part != spec.data_part;
    bool on_prefix = false;
    int n = 0;
    int key = 0;
    do {
        Part part = on_prefix ? spec.prefix_part : spec.data_part;
        bool expanded = !on_prefix && expands(spec.data_expansion);
        screen::scroll_window(6, spec.window_col, 10, spec.window_col + shown_width - 1,
                              screen::normal_attr(), 0);
        clear_cut_marks(spec.window_col);
        for (int i = 0; i < address_lines; ++i)
            put_address_line(6 + i, spec.window_col, intense, part_text(part, i), expanded,
                             on_prefix ? LinePart::codes : spec.data_use);

        // The field holds what fits in the window: edit_field cuts a longer
        // line from an options file to it.
        key = screen::edit_field(6 + n, spec.window_col, shown_width, part_text(part, n),
                                 on_prefix ? spec.prefix_topic : spec.data_topic);
        if (key == screen::key::enter || key == screen::key::down) {
            n = (n + 1) % address_lines;
        } else if (key == screen::key::up) {
            n = (n + address_lines - 1) % address_lines;
        } else if (key == screen::key::tab && can_toggle) {
            on_prefix = !on_prefix;
            screen::put_text(5, spec.marker_col, intense, on_prefix ? "(Prefix)" : "(Data)  ");
        } else {
            handle_record_key(key);
        }
    } while (key != screen::key::esc);
    paint_main_screen();
}
} // namespace

void edit_prefix_lines() {
    run_editor({"Prefix Lines", 4, "Esc When Done", 55, left_window_col, Part::label_prefix,
                Part::label_prefix, "prefix", "prefix", Expansion::never, LinePart::codes, 0});
}

void edit_address_lines() {
    run_editor({"To Address: (Data)", 43, "Esc When Done", 55, right_window_col, Part::label_data,
                Part::label_data, "addlines", "addlines", Expansion::with_data_file,
                LinePart::label_data, 0});
}

void edit_from_address() {
    run_editor({"'From' Address: (Data)", 4, envelope_hint, 2, left_window_col, Part::from_data,
                Part::from_prefix, "retaddr", "retxaddr", Expansion::always,
                LinePart::envelope_data, 20});
}

void edit_to_address() {
    run_editor({"'To' Address: (Data)", 43, envelope_hint, 2, right_window_col, Part::to_data,
                Part::to_prefix, "toaddr", "toxaddr", Expansion::always, LinePart::envelope_data,
                57});
}

} // namespace label
