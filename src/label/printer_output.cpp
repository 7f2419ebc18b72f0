// The printer destination: opened as a text file (or a printer device) for a
// print run, framed by the mode's set-up and reset strings.
#include "host/dos_identity.hpp"
#include "host/keyboard.hpp"
#include "host/terminal.hpp"
#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/printing.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

namespace {
PrintState the_state;

// A set-up or reset string, expanded like an address line; an empty one
// sends nothing.
void print_control_string(char* text) {
    if (!text[0])
        return;
    char expanded[printer_string_capacity + 1];
    expand_line(expanded, text, printer_string_capacity);
    print_text(expanded);
}

void report_printer_failure() {
    screen::put_text(12, 2, screen::reverse_attr(), "Cannot Access The Printer");
    screen::read_key();
}

// Opens the destination and sends the set-up string; 0 or 1.
int open_destination(char* setup) {
    PrintState& p = the_state;
    // Opening for writing empties the file: never the data being printed
    // from, nor the options file.
    const char* name = settings().printer_destination;
    if (host::dos_names_open_file(name, merge_file().stream) ||
        host::dos_same_file(name, settings().options_file)) {
        report_printer_failure();
        return 1;
    }
    p.destination = host::dos_open(name, host::OpenMode::write, host::Translation::text);
    if (!p.destination.is_open()) {
        report_printer_failure();
        return 1;
    }
    p.copies_placed = 0;
    p.charset = print_charset(p.via_text_filter);
    print_control_string(setup);
    return 0;
}

bool yes(const char* text) {
    return text[0] == 'Y';
}
} // namespace

PrintState& print_state() {
    return the_state;
}

void reset_print_state() {
    the_state.destination.close();
    the_state.via_text_filter = false;
    the_state.charset = PrintCharset::cp437;
    the_state.labels = {};
    the_state.envelopes = {};
    the_state.copies_placed = 0;
}

int open_label_printer() {
    const LabelSettings& l = settings().labels;
    LabelNumbers& n = the_state.labels;
    n.page_length = decimal_value(l.paglen);
    n.top_margin = decimal_value(l.topmar);
    n.left_margin = decimal_value(l.leftmar);
    n.label_height = decimal_value(l.hbl);
    n.label_width = decimal_value(l.wbl);
    n.across = decimal_value(l.noacross);
    n.down = decimal_value(l.noupdown);
    n.copies = decimal_value(l.copies);
    n.pause = yes(l.pause);
    return open_destination(settings().label_preprt);
}

int open_envelope_printer() {
    const EnvelopeSettings& e = settings().envelopes;
    EnvelopeNumbers& n = the_state.envelopes;
    n.height = decimal_value(e.height);
    n.from_top = decimal_value(e.fmtopmar);
    n.to_top = decimal_value(e.totopmar);
    n.from_left = decimal_value(e.fmlmar);
    n.to_left = decimal_value(e.tolmar);
    n.copies = decimal_value(e.copies);
    n.pause = yes(e.pause);
    return open_destination(settings().envelope_preprt);
}

void close_printer(Mode mode) {
    print_control_string(mode == Mode::label ? settings().label_postprt
                                             : settings().envelope_postprt);
    if (the_state.destination.close() != 0)
        report_printer_failure();
}

// Every byte printed goes out here, in the run's charset.
void print_bytes(const char* data, std::size_t size) {
    write_in_charset(the_state.destination, the_state.charset, data, size);
}

void print_text(const char* text) {
    print_bytes(text, std::strlen(text));
}

void print_blanks(int count) {
    static const char blanks[] = "                                                                ";
    constexpr int run = sizeof blanks - 1;
    while (count > 0) {
        int n = count < run ? count : run;
        print_bytes(blanks, static_cast<std::size_t>(n));
        count -= n;
    }
}

void print_line_ends(int count) {
    for (int i = 0; i < count; ++i)
        print_bytes("\n", 1);
}

void print_form_feed() {
    print_bytes("\f", 1);
}

bool printer_ok() {
    return !the_state.destination.failed();
}

bool escape_pressed() {
    if (!host::bios_key_waiting(nullptr))
        return false;
    return screen::read_key() == screen::key::esc;
}

bool wait_for_paper(const char* prompt) {
    for (;;) {
        screen::put_text(12, 10, screen::reverse_attr(), prompt);
        int key = screen::read_key();
        if (key == screen::key::esc)
            return false;
        if (key != screen::key::f1)
            return true;
        screen::show_help("killprt");
    }
}

void advance_record() {
    read_record();
    paint_main_screen();
}

} // namespace label
