// The two address windows of the main screen: the label block's prefix and
// data lines, or the 'From' and 'To' data of the envelope block.
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/address_view.hpp"
#include "label/private/record_text.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

namespace label {

void put_address_line(int row, int col, int attr, char* part, bool expanded) {
    if (expanded) {
        char32_t text[shown_width + 1];
        expand_line(text, part, shown_width);
        put_record_text(row, col, attr, text, shown_width);
        return;
    }
    char shown[shown_width + 1];
    set_text(shown, part); // a longer line read from a file stays inside its window
    screen::put_text(row, col, attr, shown);
}

void paint_label_windows() {
    int normal = screen::normal_attr();
    screen::put_text(5, 4, normal, "Prefix Lines");
    screen::put_text(5, 43, normal, "Address Lines");
    for (int i = 0; i < address_lines; ++i) {
        LabelLine& line = settings().label_block[i];
        put_address_line(6 + i, left_window_col, normal, line.prefix, false);
        put_address_line(6 + i, right_window_col, normal, line.data, data_file_open());
    }
}

void paint_envelope_windows() {
    int normal = screen::normal_attr();
    screen::put_text(5, 4, normal, "'From' Address: (Data)");
    screen::put_text(5, 43, normal, "'To' Address: (Data)");
    bool expanded = data_file_open();
    for (int i = 0; i < address_lines; ++i) {
        EnvelopeLine& line = settings().envelope_block[i];
        put_address_line(6 + i, left_window_col, normal, line.from_data, expanded);
        put_address_line(6 + i, right_window_col, normal, line.to_data, expanded);
    }
}

} // namespace label
