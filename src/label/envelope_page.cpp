// Envelopes: the 'From' and 'To' addresses expanded from the envelope block,
// each closed up and placed by its own top and left margins.
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/printing.hpp"
#include "label/private/line_fit.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/private/record_text.hpp"

#include <algorithm>
#include <cstring>

namespace label {

namespace {
constexpr int envelope_text = envelope_line_capacity;

struct AddressLines {
    // Printer codes, as the destination takes them.
    char prefix[address_lines][max_character_bytes * envelope_text + 1];
    char32_t data[address_lines][envelope_text + 1];
    LineFit fit[address_lines];
};

// Drops the lines whose data is empty, prefix and all, moving the lines below
// up; a line of blanks stays.
void close_up(AddressLines& a) {
    int kept = 0;
    for (int i = 0; i < address_lines; ++i) {
        if (!a.data[i][0])
            continue;
        if (kept != i) {
            std::memcpy(a.prefix[kept], a.prefix[i], sizeof a.prefix[i]);
            std::memcpy(a.data[kept], a.data[i], sizeof a.data[i]);
            a.fit[kept] = a.fit[i];
        }
        ++kept;
    }
    for (int i = kept; i < address_lines; ++i) {
        a.prefix[i][0] = a.data[i][0] = '\0';
        a.fit[i] = {};
    }
    // "+" keeps an empty line in its place.
    for (int i = 0; i < address_lines; ++i)
        if (a.data[i][0] == U'+' && !a.data[i][1])
            a.data[i][0] = U' ';
}

// Writes line n of an address placed at top; returns the data's length.
int print_address_line(const AddressLines& a, int top, int n) {
    if (n < top || n >= top + address_lines)
        return 0;
    const LineFit& fit = a.fit[n - top];
    if (fit.whole > fit.length)
        note_cut_line();
    print_codes(a.prefix[n - top]);
    print_chars(a.data[n - top], static_cast<std::size_t>(fit.length));
    return fit.length;
}

// Up to K envelopes of the record in hand; false when one was not printed,
// or when Esc was pressed after one (a run stops between envelopes).
bool print_copies() {
    for (int c = 0; c < print_state().envelopes.copies; ++c)
        if (print_envelope() == 0 || escape_pressed())
            return false;
    return true;
}
} // namespace

int print_envelope() {
    const EnvelopeNumbers& n = print_state().envelopes;
    AddressLines from{}, to{};
    bool any_to = false;
    for (int i = 0; i < address_lines; ++i) {
        EnvelopeLine& line = settings().envelope_block[i];
        expand_prefix(from.prefix[i], line.from_prefix, envelope_text);
        from.fit[i] = envelope_line(from.data[i], line.from_data);
        expand_prefix(to.prefix[i], line.to_prefix, envelope_text);
        to.fit[i] = envelope_line(to.data[i], line.to_data);
        if (to.data[i][0])
            any_to = true;
    }
    if (!any_to)
        return 0;
    close_up(from);
    close_up(to);
    if (n.pause && !wait_for_paper("Press Any Key When Envelope Is Ready (Escape To Quit) "))
        return 0;

    int first = std::min(n.from_top, n.to_top);
    int margin = std::min(n.from_left, n.to_left);
    int end = std::max(n.from_top, n.to_top) + address_lines;
    bool from_first = n.from_left < n.to_left;
    const AddressLines& left = from_first ? from : to;
    const AddressLines& right = from_first ? to : from;
    int left_top = from_first ? n.from_top : n.to_top;
    int right_top = from_first ? n.to_top : n.from_top;
    int right_col = from_first ? n.to_left : n.from_left;

    print_line_ends(first);
    for (int line = first; line < end; ++line) {
        print_blanks(margin);
        int col = margin + print_address_line(left, left_top, line);
        if (col < right_col)
            print_blanks(right_col - col);
        print_address_line(right, right_top, line);
        print_line_ends(1);
    }
    if (n.height > 0)
        print_line_ends(n.height - end);
    else
        print_form_feed();
    note_printed(1, 1);
    return 1;
}

void print_one_envelope() {
    if (open_envelope_printer() != 0)
        return;
    print_copies();
    close_printer(Mode::envelope);
}

void print_envelope_run() {
    if (open_envelope_printer() != 0)
        return;
    long begin, end;
    if (!data_file_open()) {
        print_copies();
    } else if (ask_record_range(begin, end)) {
        bool going = true;
        while (!record_past(end) && going && printer_ok()) {
            going = print_copies();
            advance_record();
        }
    }
    close_printer(Mode::envelope);
}

} // namespace label
