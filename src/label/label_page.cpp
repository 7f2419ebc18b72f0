// Pages of labels: a top margin, rows of labels several across filled from
// the label block one record after another, each label closed up, and the
// page end by line count or form feed.
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/printing.hpp"
#include "label/private/line_fit.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/private/record_text.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

namespace label {

namespace {
constexpr int max_across = 6;

// One label of the row being composed: its five lines, each with its
// length and its whole line's (see LineFit), closed up.
struct Label {
    char32_t text[address_lines][typed_line_capacity + 1];
    LineFit fit[address_lines];
};

// Lines from on are empty.
void empty_lines(Label& label, int from) {
    for (int i = from; i < address_lines; ++i) {
        label.text[i][0] = U'\0';
        label.fit[i] = {};
    }
}

// The label block's lines, each read once for a page of records.
struct LabelBlock {
    CompiledLine lines[address_lines];
};

void compile_label_block(LabelBlock& block) {
    for (int i = 0; i < address_lines; ++i)
        compile_line(block.lines[i], settings().label_block[i].data);
}

// Fills a label from the label block and closes it up: its empty lines go,
// the lines below them moving up.
void fill_label(Label& label, const LabelBlock& block) {
    bool expanded = data_file_open(); // else the manual address as typed
    int kept = 0;
    for (int i = 0; i < address_lines; ++i) {
        LineFit fit = expanded ? label_line(label.text[kept], block.lines[i])
                               : label_line(label.text[kept], settings().label_block[i].data, false);
        if (fit.length > 0)
            label.fit[kept++] = fit;
    }
    empty_lines(label, kept);
}

void print_label_line(const Label* row, int across, int d) {
    const LabelNumbers& n = print_state().labels;
    if (char* source = settings().label_block[d].prefix; source[0]) {
        char prefix[max_character_bytes * label_line_capacity + 1];
        expand_prefix(prefix, source, label_line_capacity);
        print_codes(prefix);
    }
    PaddedText parts[max_across];
    for (int k = 0; k < across; ++k) {
        const LineFit& fit = row[k].fit[d];
        int length = printed_on_label(fit.length, n.label_width);
        if (fit.whole > length)
            note_cut_line();
        // Every label but the last is padded to the pitch.
        parts[k] = {row[k].text[d], static_cast<std::size_t>(length),
                    k < across - 1 ? n.label_width : 0};
    }
    print_line(n.left_margin > 0 ? (n.left_margin + 1) / 2 : 0, parts, across);
}
} // namespace

int print_label_page(long last) {
    const LabelNumbers& n = print_state().labels;
    int& placed = print_state().copies_placed;
    if (n.copies <= 0) {
        screen::put_text(12, 10, screen::reverse_attr(), "Illegal Number Of Copies Set");
        print_state().totals_due = false; // the message says it: no count of none over it
        return 1;
    }
    if (n.pause && !wait_for_paper("Press Any Key When Page Is Ready (Escape To Quit) "))
        return 1;

    // The grid holds six labels across.
    int across = n.across < max_across ? n.across : max_across;
    int lines = 0;
    int top = n.top_margin > 0 ? n.top_margin : 0;
    print_line_ends(top);
    lines += top;
    int labels_on_page = 0;
    LabelBlock block;
    compile_label_block(block);
    for (int rows = 0; rows < n.down;) {
        Label row[max_across];
        for (int k = 0; k < across; ++k) {
            if (data_file_open() && record_past(last)) {
                for (; k < across; ++k)
                    empty_lines(row[k], 0); // the rest of the row stays empty
                break;
            }
            fill_label(row[k], block);
            ++labels_on_page;
            if (++placed >= n.copies && data_file_open()) {
                advance_record();
                placed = 0;
            }
        }

        for (int d = 0; d < n.label_height; ++d) {
            if (d < address_lines) {
                print_label_line(row, across, d);
                ++lines;
            } else if (rows < n.down - 1) {
                print_line_ends(1);
                ++lines;
            }
            if (escape_pressed() || !printer_ok()) {
                note_printed(labels_on_page, 1); // the page as far as it went
                return 1;
            }
        }
        ++rows;
        if (data_file_open() && record_past(last))
            break;
    }

    if (n.page_length > 0) {
        if (lines < n.page_length)
            print_line_ends(n.page_length - lines);
    } else {
        print_form_feed();
    }
    note_printed(labels_on_page, 1);
    if (escape_pressed() || !printer_ok())
        return 1;
    // A layout that places no label would never reach the end of the range.
    if (data_file_open() && labels_on_page == 0)
        return 1;
    return 0;
}

void print_sample_page() {
    if (open_label_printer() != 0)
        return;
    start_at_record_in_hand();
    print_label_page(data_record_count());
    close_printer(Mode::label);
}

void print_label_run() {
    if (open_label_printer() != 0)
        return;
    long begin, end;
    if (!data_file_open()) {
        print_label_page(data_record_count());
    } else if (ask_record_range(begin, end)) {
        while (!record_past(end))
            if (print_label_page(end) == 1)
                break;
    }
    close_printer(Mode::label);
}

} // namespace label
