// The two address windows of the main screen: the label block's prefix and
// data lines, or the 'From' and 'To' data of the envelope block.
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/address_view.hpp"
#include "label/private/line_fit.hpp"
#include "label/private/record_text.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

namespace label {

namespace {
constexpr int frame_line = 0xB3; // the windows' single frame
constexpr int cut_mark = 0x10;   // ►: the line runs on past its end
} // namespace

void put_address_line(int row, int col, int attr, char* part, bool expanded, LinePart what) {
    // What prints of the line, in characters, and whether it is all of it.
    int printed = shown_width;
    bool cut = false;
    if (what == LinePart::label_data) {
        char32_t text[typed_line_capacity + 1];
        LineFit fit = label_line(text, part, expanded);
        printed = printed_on_label(fit.length, decimal_value(settings().labels.wbl));
        cut = fit.whole > printed;
    } else if (what == LinePart::envelope_data) {
        char32_t text[envelope_line_capacity + 1];
        LineFit fit = envelope_line(text, part);
        cut = fit.whole > fit.length;
    }
    if (printed > shown_width)
        printed = shown_width;

    // A longer line read from a file stays inside its window.
    char32_t shown[typed_line_capacity + 1];
    if (expanded)
        expand_line(shown, part, shown_width);
    else
        line_text(shown, part, shown_width);
    std::u32string_view text(shown);
    std::size_t kept = text.size() < static_cast<std::size_t>(printed) ? text.size() : printed;
    int cells = put_record_text(row, col, attr, text.substr(0, kept), shown_width);
    put_record_text(row, col + cells, screen::reverse_attr(), text.substr(kept),
                    shown_width - cells);
    if (cut) {
        screen::set_cursor(row, col + shown_width);
        screen::put_char_attr(cut_mark, screen::intense_attr(), 1);
    }
}

void clear_cut_marks(int col) {
    for (int row = 6; row < 6 + address_lines; ++row) {
        screen::set_cursor(row, col + shown_width);
        screen::put_char_attr(frame_line, screen::intense_attr(), 1);
    }
}

void paint_label_windows() {
    int normal = screen::normal_attr();
    screen::put_text(5, 4, normal, "Prefix Lines");
    screen::put_text(5, 43, normal, "Address Lines");
    for (int i = 0; i < address_lines; ++i) {
        LabelLine& line = settings().label_block[i];
        put_address_line(6 + i, left_window_col, normal, line.prefix, false, LinePart::codes);
        put_address_line(6 + i, right_window_col, normal, line.data, data_file_open(),
                         LinePart::label_data);
    }
}

void paint_envelope_windows() {
    int normal = screen::normal_attr();
    screen::put_text(5, 4, normal, "'From' Address: (Data)");
    screen::put_text(5, 43, normal, "'To' Address: (Data)");
    bool expanded = data_file_open();
    for (int i = 0; i < address_lines; ++i) {
        EnvelopeLine& line = settings().envelope_block[i];
        put_address_line(6 + i, left_window_col, normal, line.from_data, expanded,
                         LinePart::envelope_data);
        put_address_line(6 + i, right_window_col, normal, line.to_data, expanded,
                         LinePart::envelope_data);
    }
}

} // namespace label
